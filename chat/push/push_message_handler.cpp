/*
 * Brings one push data message from arrival to a finished future, whatever happens on the way. The
 * message is either left alone, because the application is resumed, or sent by its `type` text to
 * one of the callbacks given at construction, so the sync and call work stays outside this code.
 * Exceptions thrown before a route returns its future and exceptions carried by that future both
 * end in `failed`, which logs them and records them in the preference store.
 */
#include "chat/push/push_message_handler.h"

#include "chat/push/wake_sync_records.h"
#include "chat/utils/log_store.h"
#include "chat/utils/logger.h"

#include <QDateTime>
#include <QSettings>

namespace orvo::chat {

PushMessageHandler::PushMessageHandler(QSettings& preferences, const ApplicationState* state, PushRoutes routes,
                                       QObject* parent)
    : QObject(parent), preferences_(preferences), state_(state), routes_(std::move(routes))
{
}

QFuture<void> PushMessageHandler::orvoChatFirebaseHandler(const PushData& data)
{
    LogStore::setWorkerLabel(QStringLiteral("bg"));
    const QString line(40, QLatin1Char('='));
    Logger::info(line);
    Logger::info(QStringLiteral("BACKGROUND HANDLER: Wake signal received"));
    Logger::info(QStringLiteral("Handler: background push handler"));
    Logger::info(line);
    QStringList keys = data.keys();
    // A hash gives its keys in no fixed order; sorting keeps the log lines of similar messages
    // comparable.
    keys.sort();
    // Keys only: values can be secrets (a call's session description carries its ICE password).
    Logger::info(QStringLiteral("DIAG data keys: ") + keys.join(QStringLiteral(", ")));
    // A null state falls through to processing. This exit comes before the flag is cleared, so the
    // sync flag of a resumed application is left as it is.
    if (state_ && state_->isResumed()) {
        Logger::info(QStringLiteral("App is RESUMED - real-time subscription is handling messages"));
        Logger::info(QStringLiteral("Background handler EXITING - no processing needed"));
        return QtFuture::makeReadyFuture();
    }
    Logger::info(state_ ? QStringLiteral("App state: not resumed - background handler will process")
                        : QStringLiteral("App state unknown: the application is closed - background handler will process"));
    // Declared outside the `try` so the continuation can be attached below. The `try` itself
    // covers only what is thrown before the route has returned its future.
    QFuture<void> run;
    try {
        if (WakeSyncRecords(preferences_).clearForegroundSyncFlag())
            Logger::warning(QStringLiteral("BACKGROUND: Clearing sync_in_progress flag (background handler always proceeds)"));
        run = dispatch(data);
    } catch (const std::exception& error) {
        failed(QString::fromUtf8(error.what()));
        return QtFuture::makeReadyFuture();
    }
    // The continuation takes the future, not its result, so it runs after a failed route too.
    // `waitForFinished` rethrows the stored exception, and catching it here lets the returned
    // future finish normally.
    return run.then(this, [this](QFuture<void> done) {
        try {
            done.waitForFinished();
        } catch (const std::exception& error) {
            failed(QString::fromUtf8(error.what()));
        }
    });
}

QFuture<void> PushMessageHandler::dispatch(const PushData& data)
{
    const QString type = data.value(QStringLiteral("type"));
    // An unset route counts as work already done, so `PushRoutes` may be filled in part.
    const auto route = [](const std::function<QFuture<void>(const PushData&)>& to, const PushData& d) {
        return to ? to(d) : QtFuture::makeReadyFuture();
    };
    if (type == QLatin1String("notification_trigger") || type == QLatin1String("notification_trigger_batch"))
        return route(routes_.wake, data);
    if (type == QLatin1String("call.invite")) return route(routes_.callInvite, data);
    if (type == QLatin1String("call.missed")) {
        Logger::info(QStringLiteral("BACKGROUND: call.missed received"));
        return route(routes_.callMissed, data);
    }
    if (type == QLatin1String("social_event")) {
        _processSocialEvent(data);
        return QtFuture::makeReadyFuture();
    }
    Logger::info(QStringLiteral("Unknown message type: ") + type);
    return QtFuture::makeReadyFuture();
}

void PushMessageHandler::_processSocialEvent(const PushData& data)
{
    // The stale mark is stored before the callback runs. `status` is read after `sync` because
    // that is when write errors show, and a failed write still lets the callback run.
    preferences_.setValue(QLatin1String(WakeSyncRecords::kSocialStale), true);
    preferences_.sync();
    if (preferences_.status() != QSettings::NoError)
        Logger::warning(QStringLiteral("SOCIAL: failed to mark cache stale: preference store not writable"));
    if (routes_.socialEvent) routes_.socialEvent(data);
}

void PushMessageHandler::failed(const QString& error)
{
    Logger::error(QStringLiteral("Background handler error: ") + error);
    WakeSyncRecords(preferences_).recordFailure(error, QDateTime::currentDateTime());
}

}  // namespace orvo::chat
