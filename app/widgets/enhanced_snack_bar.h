// The program's one way of telling the user that something succeeded,
// failed, needs attention or is worth knowing: a card in the bottom-right
// corner of the window of `context`, over whatever is open. At most one card
// in the process: a new one replaces the one on screen at once. A card shown
// while a user is signed in ends with that user's session. UI thread;
// nothing here throws or waits for the card to go.
#pragma once

#include <QColor>
#include <QFuture>
#include <QIcon>
#include <QString>

#include <chrono>
#include <functional>

class QWidget;

namespace orvo {

class NotificationCard;

class EnhancedSnackBar {
public:
    using Duration = std::chrono::milliseconds;

    static void showSuccess(QWidget* context, const QString& message, const QString& actionLabel = {},
                            std::function<void()> onAction = {}, Duration duration = Duration(3000));
    // A success that is only true once the write is on the disk: `durable` is
    // the writing connection's whenDurable(), taken after the write. The card
    // shows when the disk confirms (at once if it already has); a refused
    // flush shows an error with the disk's reason instead. Never blocks.
    static void showSuccessOnceDurable(QWidget* context, QFuture<void> durable, const QString& message,
                                       Duration duration = Duration(3000));
    static void showSuccessOnceDurable(QWidget* context, QFuture<void> durable, const QString& message,
                                       const QString& actionLabel, std::function<void()> onAction,
                                       Duration duration = Duration(3000));
    static void showError(QWidget* context, const QString& message, Duration duration = Duration(4000));
    static void showWarning(QWidget* context, const QString& message, Duration duration = Duration(3000));
    static void showInfo(QWidget* context, const QString& message);
    static void showCustom(QWidget* context, const QColor& background, const QIcon& icon, const QString& message,
                           const QString& actionLabel = {}, std::function<void()> onAction = {},
                           Duration duration = Duration(3000));

    // The card on screen, or nullptr.
    [[nodiscard]] static NotificationCard* current();

private:
    static void showSnackBar(QWidget* context, const QString& actionLabel, const QColor& background,
                             Duration duration, const QIcon& icon, const QString& message,
                             std::function<void()> onAction);
};

}  // namespace orvo
