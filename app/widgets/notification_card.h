// The coloured card EnhancedSnackBar shows in the bottom-right corner of a
// window: icon, wrapped message, close button and an optional action. It
// slides in from the right over 400 ms and keeps its place when the window
// resizes. A child of the window it covers; UI thread.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace orvo {

class NotificationCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMargin = 20;
    static constexpr int kMinWidth = 300;
    static constexpr int kMaxWidth = 400;
    static constexpr int kSlideMs = 400;
    static constexpr int kUnpaintedGraceMs = 10000;
    // A window's part the cards keep clear of (its navigation column, with
    // the status buttons at its foot), for as long as it lives. Held in a list
    // rather than found by walking the window at each notice.
    static void keepClearOf(QWidget* part);

    NotificationCard(QWidget* overlay, const QString& message, const QIcon& icon, const QColor& background,
                     const QString& actionLabel, std::function<void()> onAction);

    [[nodiscard]] QString message() const { return message_; }
    // The kind's colour as asked, and the shade painted behind the white text.
    [[nodiscard]] QColor background() const { return background_; }
    [[nodiscard]] QColor paintedBackground() const { return painted_; }
    // How long the card stays when nothing dismisses it, counted from its
    // first paint: a busy window that paints it late still shows it that
    // long (and reads it to assistive tools meanwhile). timeUp() then.
    [[nodiscard]] int durationMs() const { return durationMs_; }
    void setDurationMs(int ms);
    // Where the card rests once slid in (overlay coordinates).
    [[nodiscard]] QPoint restingPosition() const;

    // Removes the card from the overlay (once) and emits dismissed().
    void dismiss();

signals:
    void dismissed();
    void timeUp();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildContent(const QIcon& icon, const QString& actionLabel);
    void place();

    QString message_;
    QColor background_;
    QColor painted_;
    std::function<void()> onAction_;
    QVariantAnimation* slide_ = nullptr;
    QList<QPointer<QWidget>> keptClear_;
    int slideOffset_ = 0;
    int durationMs_ = 0;
    bool painted_once_ = false;
    bool dismissed_ = false;
};

}  // namespace orvo
