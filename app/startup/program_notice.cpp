/*
 * Tells the user one message in two independent ways: as a desktop notification under the caller's
 * key, and as an info snack bar when the application has an active window.
 */
#include "app/startup/program_notice.h"

#include "app/widgets/enhanced_snack_bar.h"
#include "chat/notifications/freedesktop_notifier.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace orvo {

void showProgramNotice(const QString& key, const QString& title, const QString& body)
{
    // One notifier for the process, owned by the application.
    static QPointer<chat::FreedesktopNotifier> notifier;
    // The QPointer turns null when the application deletes the notifier, so a dead one is not
    // used. Without an application none is made.
    if (!notifier && qApp) notifier = new chat::FreedesktopNotifier(QDBusConnection::sessionBus(),
                                                                     QStringLiteral("orvo"), qApp);
    if (notifier) {
        chat::DesktopNotification notification;
        notification.summary = title;
        notification.body = body;
        notification.category = QStringLiteral("presence");
        notification.actionText = QString();
        notifier->show(key, notification);
    }
    // Title and body share one line here: "Shift" and "Ana is in" read "Shift: Ana is in".
    if (QWidget* window = QApplication::activeWindow()) EnhancedSnackBar::showInfo(window, title + QStringLiteral(": ") + body);
}

}  // namespace orvo
