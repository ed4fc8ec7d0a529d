// A peer's text whose sender answered that it cannot seal it again (the keys
// it was sealed between are gone, or its attempts are spent): the copy here
// stops waiting for keys and says it cannot be loaded on this device. Only a
// copy still locked changes; a later rewrite by the sender still opens it. A
// copy waiting for this device's locked keyring waits on: the refusal counts
// only if it then does not open.
#include "chat/database/message_queries.h"
#include "chat/services/database_service.h"
#include "chat/services/message_backfill.h"
#include "chat/services/message_patches.h"
#include "chat/services/message_status.h"
#include "chat/services/message_updates.h"
#include "chat/services/status_continuation.h"
#include "chat/utils/logger.h"

#include <QPromise>

namespace orvo::chat {

QFuture<void> MessageUpdates::_maybeApplyResealRefusalFromServer(const QJsonObject& row)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();
    const std::optional<QString> claimed = claim(row);
    if (!claimed) {
        promise->finish();
        return future;
    }
    const QString id = *claimed;
    const auto done = [this, id, promise](bool) {
        _serverUpdateInFlight.remove(id);
        promise->finish();
    };
    whenDone(MessageQueries(database_).getMessageById(id), this, [this, row, done](QFuture<std::optional<Message>> read) {
        std::optional<Message> local;
        try {
            local = read.result();
        } catch (const std::exception& error) {
            Logger::warning(QStringLiteral("_maybeApplyResealRefusalFromServer: ") + QString::fromUtf8(error.what()));
        }
        if (!local) return done(false);
        markNotLoadable(row, *local, done);
    });
    return future;
}

void MessageUpdates::markNotLoadable(const QJsonObject& row, const Message& local, std::function<void(bool)> done)
{
    const QString content = local.content.value_or(QString());
    const bool locked = content.isEmpty() || content == DatabaseService::encryptedPlaceholder;
    if (local.senderId == userId_ || local.status != MessageStatus::decryptionFailed || !locked) return done(false);
    // Not tried here yet with keys that read.
    if (local.encryptionError == std::optional(DatabaseService::kWaitsForKeys)) {
        if (waitForKeys) waitForKeys(row);
        return done(false);
    }
    const QString id = local.id;
    whenDone(MessagePatches(database_).updateMessagePlaintextAfterDecryption(id, MessageBackfill::kUnreadableText), this,
             [this, id, done](QFuture<void> written) {
                 try {
                     written.waitForFinished();
                 } catch (const std::exception& error) {
                     Logger::warning(QStringLiteral("_maybeApplyResealRefusalFromServer: ") + QString::fromUtf8(error.what()));
                     return done(false);
                 }
                 notifyChanged();
                 Logger::info(QStringLiteral("🔐 TEXT REWRAP: its sender cannot seal %1 again — shown as not loadable here").arg(id));
                 done(true);
             });
}

}  // namespace orvo::chat
