/*
 * Asks the encryption service to check the public keys of a conversation's other members and
 * answers with the ids it reports as refreshed. The steps follow one another through callbacks:
 * our own keys, then the member list for a group, then the check. They share one promise, which
 * finishWith() completes; a failed step answers with an empty list, not with an exception.
 */
#include "chat/services/public_key_check.h"

#include "backend/client/rest_query.h"
#include "backend/client/supabase_query_service.h"
#include "chat/services/encryption_service.h"
#include "chat/utils/logger.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QPromise>

#include <chrono>
#include <memory>

namespace orvo::chat {

namespace {

using Promise = std::shared_ptr<QPromise<QStringList>>;

// The result goes in first: a finished promise takes no more, and a caller reading result() needs
// one even when the list is empty.
void finishWith(const Promise& promise, const QStringList& refreshed)
{
    promise->addResult(refreshed);
    promise->finish();
}

void checkUsers(EncryptionService& keys, const QStringList& users, QObject* context, const Promise& promise)
{
    if (users.isEmpty()) return finishWith(promise, {});
    keys.checkAndRefreshMultiplePublicKeys(users, context, [promise](const CryptoOutcome<QMap<QString, bool>>& checked) {
        QStringList refreshed;
        if (checked.ok()) {
            // Only users marked true count: {a: true, b: false} gives [a].
            for (auto it = checked.value->constBegin(); it != checked.value->constEnd(); ++it)
                if (it.value()) refreshed << it.key();
        } else {
            Logger::warning(QStringLiteral("Public key check failed: ") + checked.error);
        }
        if (!refreshed.isEmpty())
            Logger::info(QStringLiteral("Public keys refreshed on opening: ") + refreshed.join(QStringLiteral(", ")));
        finishWith(promise, refreshed);
    });
}

}  // namespace

QFuture<QStringList> PublicKeyCheck::run(EncryptionService& keys, backend::SupabaseQueryService& queries,
                                         backend::RestClient& rest, const Target& target, QObject* context)
{
    auto promise = std::make_shared<QPromise<QStringList>>();
    promise->start();
    QFuture<QStringList> answer = promise->future();
    if (target.userId.isEmpty()) {
        finishWith(promise, {});
        return answer;
    }
    // The callbacks may come after either object is gone, so both are held weakly and tested
    // before use. `queries` and `rest` are plain references and have to live until the first
    // callback has run.
    QPointer<EncryptionService> service(&keys);
    QPointer<QObject> guard(context);
    keys.hasUserKeys(target.userId, context, [service, guard, &queries, &rest, target, promise](const CryptoOutcome<bool>& has) {
        // No keys of our own yet: nothing can be sealed, nothing to refresh for.
        if (!has.ok() || !*has.value || !service || !guard) return finishWith(promise, {});
        // A group id decides alone; otherUserId is then not read.
        if (!target.groupConversationId) {
            if (!target.otherUserId || target.otherUserId->isEmpty()) return finishWith(promise, {});
            return checkUsers(*service, {*target.otherUserId}, guard.data(), promise);
        }
        const backend::RestQuery members = backend::RestQuery::from(QStringLiteral("participants"))
                                               .select(QStringLiteral("user_id"))
                                               .eq(QStringLiteral("conversation_id"), *target.groupConversationId);
        queries.query(QStringLiteral("public_key_check_members"), rest, members, 1, std::chrono::seconds(10), guard.data(),
                      [service, guard, target, promise](const backend::QueryResult& result) {
                          if (!result.success) {
                              Logger::warning(QStringLiteral("Public key check: members unreadable: ") + result.error);
                              return finishWith(promise, {});
                          }
                          QStringList users;
                          for (const QJsonValue& row : result.data.toArray()) {
                              const QString id = row.toObject().value(QStringLiteral("user_id")).toString();
                              // Our own id, empty ids and repeats are left out: for user "me", the
                              // rows a, me, a, b give [a, b].
                              if (!id.isEmpty() && id != target.userId && !users.contains(id)) users << id;
                          }
                          // Tested again, as either may have gone while the query ran.
                          if (!service || !guard) return finishWith(promise, {});
                          checkUsers(*service, users, guard.data(), promise);
                      });
    });
    return answer;
}

}  // namespace orvo::chat
