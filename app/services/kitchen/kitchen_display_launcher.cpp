#include "app/services/kitchen/kitchen_display_launcher.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "host/platform/platform.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

namespace orvo {

QStringList KitchenDisplayLauncher::arguments()
{
    QStringList args{QStringLiteral("0"), QStringLiteral("kitchen_display")};
    if (AppDatabase::hasInstance()) {
        if (const auto user = AppDatabase::currentUsername()) args << *user;
    }
    return args;
}

bool KitchenDisplayLauncher::tryCreateKitchenDisplayWindow(const QString& program)
{
    try {
        const QString executable =
            QFileInfo(program.isEmpty() ? QCoreApplication::applicationFilePath() : program).canonicalFilePath();
        if (executable.isEmpty()) throw std::runtime_error("the program file cannot be resolved");
        const QStringList args = arguments();
        AppLogger::i(QStringLiteral("Launching kitchen display process: %1 with args: %2")
                         .arg(executable, QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(args))
                                                                .toJson(QJsonDocument::Compact))));
        // Each argument is handed over as it is: no shell, so a name with
        // blanks stays one argument.
        if (!platform::startDetached(executable, args)) throw std::runtime_error("the process could not be started");
        return true;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Failed to launch kitchen display process"), error);
        return false;
    }
}

void KitchenDisplayLauncher::openKitchenDisplayOnSeparateScreen(QObject* context,
                                                                const std::function<void()>& openInWindow,
                                                                const QString& program)
{
    QPointer<QObject> guard = context;
    if (tryCreateKitchenDisplayWindow(program)) return;
    if (guard && openInWindow) openInWindow();
}

}  // namespace orvo
