// The state of the main window's two-pane split view: on or off, direction,
// ratio (kept within 1/3 and 2/3), the page and title of each pane and the
// pane that blinks. In memory only; one process-wide instance, UI thread.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

namespace orvo {

class SplitViewService : public QObject {
    Q_OBJECT
public:
    static constexpr double kMinRatio = 1.0 / 3.0;
    static constexpr double kMaxRatio = 2.0 / 3.0;
    static constexpr int kBlinkMs = 400;

    [[nodiscard]] static SplitViewService& instance();

    void enableSplit(Qt::Orientation direction, const std::optional<QString>& leftPageId,
                     const std::optional<QString>& leftPageTitle, const std::optional<QString>& rightPageId,
                     const std::optional<QString>& rightPageTitle);
    // Off, both panes cleared; direction and ratio kept for the next split.
    void disableSplit();
    void toggleSplitDirection();
    void swapPanes();
    void updateLeftPane(const std::optional<QString>& pageId, const std::optional<QString>& title);
    void updateRightPane(const std::optional<QString>& pageId, const std::optional<QString>& title);
    // Stored clamped to [1/3, 2/3]; a value that is not a number is ignored.
    void updateSplitRatio(double ratio);
    // "left" or "right" blinks for 400 ms from the latest call.
    void blinkPane(const QString& pane);
    // "left", else "right", else nullopt; does not look at isSplitEnabled.
    [[nodiscard]] std::optional<QString> getPageLocation(const QString& pageId) const;

    [[nodiscard]] bool isSplitEnabled() const { return splitEnabled_; }
    [[nodiscard]] Qt::Orientation splitDirection() const { return direction_; }
    [[nodiscard]] double splitRatio() const { return ratio_; }
    [[nodiscard]] const std::optional<QString>& leftPageId() const { return leftPageId_; }
    [[nodiscard]] const std::optional<QString>& rightPageId() const { return rightPageId_; }
    [[nodiscard]] const std::optional<QString>& leftPageTitle() const { return leftPageTitle_; }
    [[nodiscard]] const std::optional<QString>& rightPageTitle() const { return rightPageTitle_; }
    [[nodiscard]] const std::optional<QString>& blinkingPane() const { return blinkingPane_; }

    // Milliseconds until the blink ends; -1 when none runs.
    [[nodiscard]] int blinkRemainingMs() const { return blinkTimer_.remainingTime(); }

    [[nodiscard]] static double clampRatio(double ratio);

    // Tests only: back to the start state.
    void resetForTesting();

signals:
    void changed();

private:
    SplitViewService();

    bool splitEnabled_ = false;
    Qt::Orientation direction_ = Qt::Horizontal;
    double ratio_ = 0.5;
    std::optional<QString> leftPageId_, rightPageId_, leftPageTitle_, rightPageTitle_, blinkingPane_;
    QTimer blinkTimer_;
};

}  // namespace orvo
