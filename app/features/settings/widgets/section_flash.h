// The flash of one settings section: listens to the hub's notifier and, when
// the notifier names this section, scrolls the owner into view, sweeps the
// band (1500 ms) and holds the strip at full strength for 300 ms before it
// fades (2 s); it ends when the notifier moves on or clears, at the latest
// 2500 ms after it started. Delayed steps run on the notifier's timeline and
// are dropped when a newer start replaced them or the owner is gone.
// Lives inside its owner (a card, or the overlay over another page's card).
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QVariantAnimation;
class QWidget;

namespace orvo {

class SettingsHighlightNotifier;

class SectionFlash : public QObject {
    Q_OBJECT
public:
    static constexpr int kWaveMs = 1500;
    static constexpr int kFadeMs = 2000;
    static constexpr int kFadeDelayMs = 300;
    static constexpr int kEndMs = 2500;
    static constexpr int kScrollMs = 400;

    // `owner` is the widget that is scrolled into view; it owns this object.
    SectionFlash(QString title, SettingsHighlightNotifier* notifier, QWidget* owner);

    [[nodiscard]] const QString& title() const { return title_; }
    [[nodiscard]] bool isHighlighting() const { return highlighting_; }
    // Highlighting and a controller still moving or not yet at rest.
    [[nodiscard]] bool isFlashing() const;
    // 1 for the first 300 ms, then falling to 0 with the fade; 0 at rest.
    [[nodiscard]] double intensity() const;
    // The band's eased progress, 0 at rest.
    [[nodiscard]] double waveProgress() const;

    [[nodiscard]] QVariantAnimation* wave() const { return wave_; }
    [[nodiscard]] QVariantAnimation* fade() const { return fade_; }

signals:
    // Something the owner draws changed.
    void changed();

private:
    void onHighlightChanged();
    void start();
    void stop();
    void scrollIntoView();
    [[nodiscard]] bool ownerShown() const;

    QString title_;
    QPointer<SettingsHighlightNotifier> notifier_;
    QWidget* owner_;
    QVariantAnimation* wave_;
    QVariantAnimation* fade_;
    bool highlighting_ = false;
    int generation_ = 0;
};

}  // namespace orvo
