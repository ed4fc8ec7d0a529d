// The flash over the bubble a jump lands on: it pulses for a while, then
// fades back and stops. A level, not a widget: the list paints the tint.
// UI thread; owned by its parent.
#pragma once

#include <QObject>

class QTimer;
class QVariantAnimation;

namespace orvo {

class BubbleFlash : public QObject {
    Q_OBJECT
public:
    static constexpr int halfCycleMs = 380;  // up, or down again
    static constexpr int runMs = 1900;       // then back to nothing
    static constexpr double peakOpacity = 0.45;

    explicit BubbleFlash(QObject* parent = nullptr);

    void start();
    void stop();
    // 0 (nothing shown) to 1 (the tint at its peak).
    [[nodiscard]] double level() const { return level_; }
    [[nodiscard]] bool isRunning() const;

signals:
    void changed();

private:
    void fadeOut();

    QVariantAnimation* animation_ = nullptr;
    QTimer* end_ = nullptr;
    bool fading_ = false;
    bool configuring_ = false;
    double level_ = 0;
};

}  // namespace orvo
