/*
 * Brings the local chats in line with the conversations the server lists the user as an active
 * participant of. run() asks the server and reads the local chats side by side, and
 * matchMemberships() goes on once both are there. Missing groups are then created one by one,
 * after which names, group data and member lists are refreshed in turn. One shared Tally travels
 * through all callbacks and carries the state, the counts and the promise. Failures are logged,
 * not passed on: the returned future finishes without an exception either way.
 */
#include "chat/services/membership_chat_sync.h"

#include "chat/database/chat_queries.h"
#include "chat/services/database_service.h"
#include "chat/services/future_failure.h"
#include "chat/services/placeholder_chat_rejected.h"
#include "chat/services/status_continuation.h"
#include "chat/utils/logger.h"

#include <QJsonArray>
#include <QPromise>
#include <QSet>

#include <optional>
#include <utility>

namespace orvo::chat {

namespace {

// A missing or null "left_at" means still a member; any other value, even an empty string, counts
// as left. Used for the user's own rows and for those of group members alike.
bool activeMembership(const QJsonObject& row)
{
    const QJsonValue left = row.value(QStringLiteral("left_at"));
    const QJsonValue invite = row.value(QStringLiteral("invite_status"));
    return (left.isNull() || left.isUndefined()) &&
           (invite.isNull() || invite.isUndefined() || invite.toString() == QLatin1String("accepted"));
}

// Empty text stands for success; the callers end the pass or log a warning on anything else.
template <class T>
QString errorOf(QFuture<T> done)
{
    return futureFailure(done);
}

}  // namespace

// State of one run, kept alive by the callbacks that capture it. Each distinct conversation ends
// up in exactly one of local, created and deferred when the pass completes. Of 10 conversations
// with 6 local, 3 unknown groups and 1 unknown direct chat, one rejected group gives local 6,
// created 2, deferred 2.
struct MembershipChatSync::Tally {
    QString userId;
    std::shared_ptr<QPromise<void>> promise = std::make_shared<QPromise<void>>();
    QStringList toCreate;
    QSet<QString> localIds;
    std::vector<Chat> localChats;
    bool placeholders = false;  // placeholder direct chats were here as the run began
    bool localRead = false;     // localChats hold the chats the memberships are matched with
    bool ended = false;
    std::optional<backend::QueryResult> answer;  // the memberships, once the server answered
    std::optional<QFuture<void>> hydrating;      // the direct peers' names, asked before the answer
    int distinct = 0;
    int local = 0;
    int created = 0;
    int deferred = 0;
};

MembershipChatSync::MembershipChatSync(DatabaseService& store, Query query, QObject* parent)
    : QObject(parent), store_(store), query_(std::move(query))
{
}

QFuture<void> MembershipChatSync::run(const QString& userId)
{
    auto tally = std::make_shared<Tally>();
    tally->userId = userId;
    tally->promise->start();
    QFuture<void> future = tally->promise->future();
    // Without a user there is nothing to ask for, so the future is finished before it is handed
    // back.
    if (userId.isEmpty()) {
        tally->promise->finish();
        return future;
    }
    // The server is asked at once, while the local chats are read: the pass
    // runs beside a backfill page, whose run waits for it, and a local read
    // before the request would queue it behind the page's stores.
    const auto query = backend::RestQuery::from(QStringLiteral("participants"))
                           .select(QStringLiteral("conversation_id, left_at, invite_status, conversations!inner(is_group)"))
                           .eq(QStringLiteral("user_id"), tally->userId);
    // Only stores the answer, good or bad. It may come before or after the local read;
    // matchMemberships() sorts that out.
    query_(QStringLiteral("sync_memberships"), query, 2, 15000, this, [this, tally](const backend::QueryResult& result) {
        tally->answer = result;
        matchMemberships(tally);
    });
    // Started before it is known whether placeholders exist. If they do, this result is left
    // unused and the chats are read again after the repair.
    QFuture<std::vector<Chat>> chats = store_.getAllChats();
    // Without placeholder chats there is nothing to repair nor prune, and the
    // chats read beside them are the ones to match.
    whenDone(ChatQueries(store_.database()).getDirectChatsWithPlaceholderPeer(), this, [this, tally, chats](QFuture<std::vector<Chat>> read) {
        if (const QString error = errorOf(read); !error.isEmpty()) return end(tally, error);
        tally->placeholders = !read.result().empty();
        if (!tally->placeholders) return readLocalChats(tally, chats);
        // Repair comes before pruning, so that pruning judges the chats as the repair left them.
        // Each step waits for the one before, and a failure ends the pass.
        whenDone(store_.membership().repairChatsWithPlaceholderDirectPeer(tally->userId), this, [this, tally](QFuture<void> done) {
            if (const QString error = errorOf(done); !error.isEmpty()) return end(tally, error);
            whenDone(store_.membership().pruneEmptyPlaceholderDirectChats(), this, [this, tally](QFuture<int> pruned) {
                if (const QString error = errorOf(pruned); !error.isEmpty()) return end(tally, error);
                readLocalChats(tally, store_.getAllChats());
            });
        });
    });
    return future;
}

void MembershipChatSync::readLocalChats(const std::shared_ptr<Tally>& tally, QFuture<std::vector<Chat>> chats)
{
    whenDone(chats, this, [this, tally](QFuture<std::vector<Chat>> read) {
        if (tally->ended) return;  // the answer failed meanwhile
        try {
            tally->localChats = read.result();
        } catch (const std::exception& error) {
            return end(tally, QString::fromUtf8(error.what()));
        }
        // The ids go into a set because each membership row is looked up in it.
        for (const Chat& chat : tally->localChats) tally->localIds.insert(chat.id);
        tally->localRead = true;
        // The direct peers' names need nothing of the answer (groups made from
        // it are never direct): read while it is on its way.
        if (!tally->placeholders) tally->hydrating = store_.hydrateDirectChatPeerProfiles(tally->localChats);
        matchMemberships(tally);
    });
}

void MembershipChatSync::matchMemberships(const std::shared_ptr<Tally>& tally)
{
    // Called from both sides, by the answer and by the local read. The earlier call finds the
    // other half missing and returns, so the later one does the work.
    if (tally->ended || !tally->answer || !tally->localRead) return;
    const backend::QueryResult& result = *tally->answer;
    if (!result.success) return end(tally, result.error);
    QSet<QString> seen;
    for (const QJsonValue& value : result.data.toArray()) {
        const QJsonObject row = value.toObject();
        const QString id = row.value(QStringLiteral("conversation_id")).toString();
        // An inactive row is skipped without being remembered, so an active row for the same
        // conversation further down still counts. Repeated active rows count once.
        if (!activeMembership(row) || id.isEmpty() || seen.contains(id)) continue;
        seen.insert(id);
        if (tally->localIds.contains(id)) ++tally->local;
        else if (row.value(QStringLiteral("conversations")).toObject().value(QStringLiteral("is_group")) != QJsonValue(true))
            ++tally->deferred;
        else tally->toCreate << id;
    }
    tally->distinct = int(seen.size());
    createNext(tally);
}

// Takes one id from the queue, waits for its chat and calls itself again; the empty queue leads on
// to the refresh. Creation is therefore strictly one after another, and `toCreate` must not be
// needed afterwards.
void MembershipChatSync::createNext(const std::shared_ptr<Tally>& tally)
{
    if (tally->toCreate.isEmpty()) return refreshChats(tally);
    const QString id = tally->toCreate.takeFirst();
    ChatEnsureOptions options;
    // Makes the store reject the chat with PlaceholderChatRejected rather than make a placeholder;
    // the handler below counts that as deferred and goes on with the next id.
    options.forbidPlaceholderDirect = true;
    whenDone(store_.getOrCreateChatForConversation(id, tally->userId, options), this, [this, tally](QFuture<Chat> made) {
        try {
            // Rethrows an exception stored in the future, so the count rises only for a chat that
            // was made.
            made.waitForFinished();
            ++tally->created;
        } catch (const PlaceholderChatRejected&) {
            ++tally->deferred;
        } catch (const std::exception& error) {
            // Any other failure ends the pass with the remaining ids not created; chats made so
            // far are not undone.
            return end(tally, QString::fromUtf8(error.what()));
        }
        createNext(tally);
    });
}

void MembershipChatSync::refreshChats(const std::shared_ptr<Tally>& tally)
{
    // The chats read with the memberships are still the local ones unless groups were made.
    if (tally->created == 0) return refreshKnownChats(tally);
    // The new groups are not in `localChats` yet, and the group and member refreshes work from
    // that list.
    whenDone(store_.getAllChats(), this, [this, tally](QFuture<std::vector<Chat>> read) {
        try {
            tally->localChats = read.result();
        } catch (const std::exception& error) {
            return end(tally, QString::fromUtf8(error.what()));
        }
        refreshKnownChats(tally);
    });
}

// Refreshes the direct peers' names, then the groups' data, then the members, each after the one
// before has succeeded. With placeholders at the start, it first prunes and reads the chats again,
// so that the refresh works on chats that still exist.
void MembershipChatSync::refreshKnownChats(const std::shared_ptr<Tally>& tally)
{
    // Captures by value because it may run from a later callback, after this method has returned.
    const auto refresh = [this, tally] {
        // Reuses the request begun in readLocalChats(). It is unset when placeholders were found,
        // as pruning could still change the list; then the names are asked for here.
        const QFuture<void> hydrating = tally->hydrating ? *tally->hydrating : store_.hydrateDirectChatPeerProfiles(tally->localChats);
        whenDone(hydrating, this, [this, tally](QFuture<void> hydrated) {
            if (const QString error = errorOf(hydrated); !error.isEmpty()) return end(tally, error);
            whenDone(store_.membership().refreshGroupChatsMetadataFromServer(tally->localChats), this, [this, tally](QFuture<void> refreshed) {
                if (const QString error = errorOf(refreshed); !error.isEmpty()) return end(tally, error);
                refreshMembers(tally);
            });
        });
    };
    // Made groups are never placeholders: only those there at the start are pruned again.
    if (!tally->placeholders) return refresh();
    whenDone(store_.membership().pruneEmptyPlaceholderDirectChats(), this, [this, tally, refresh](QFuture<int> pruned) {
        if (const QString error = errorOf(pruned); !error.isEmpty()) return end(tally, error);
        // Read again: the chats pruned are gone.
        whenDone(store_.getAllChats(), this, [this, tally, refresh](QFuture<std::vector<Chat>> read) {
            try {
                tally->localChats = read.result();
            } catch (const std::exception& error) {
                return end(tally, QString::fromUtf8(error.what()));
            }
            refresh();
        });
    });
}

// Fetches the members of all local groups in one query and writes the member and admin ids of each
// group. A failure here costs only a warning: the summary is still logged and the pass ends
// normally.
void MembershipChatSync::refreshMembers(const std::shared_ptr<Tally>& tally)
{
    QStringList groups;
    for (const Chat& chat : tally->localChats)
        if (chat.type == QLatin1String("group")) groups << chat.id;
    const auto summary = [tally] {
        Logger::info(QStringLiteral("✅ Local chats synced from participant membership (%1 conversations: %2 already local, "
                                    "%3 newly created, %4 DM deferred)")
                         .arg(tally->distinct).arg(tally->local).arg(tally->created).arg(tally->deferred));
    };
    // No groups, no query: the filter would have an empty list.
    if (groups.isEmpty()) {
        summary();
        return end(tally);
    }
    const auto query = backend::RestQuery::from(QStringLiteral("participants"))
                           .select(QStringLiteral("conversation_id, user_id, role, left_at, invite_status"))
                           .in(QStringLiteral("conversation_id"), groups);
    query_(QStringLiteral("sync_group_members"), query, 2, 15000, this, [this, tally, groups, summary](const backend::QueryResult& result) {
        if (!result.success) {
            Logger::warning(QStringLiteral("group participantIds refresh skipped: ") + result.error);
            summary();
            return end(tally);
        }
        // Keyed by conversation id. An admin is entered in both lists: with u1 as admin, u2 as
        // member and u3 gone, the members are u1 and u2, the admins u1.
        QHash<QString, QStringList> members;
        QHash<QString, QStringList> admins;
        for (const QJsonValue& value : result.data.toArray()) {
            const QJsonObject row = value.toObject();
            if (!activeMembership(row)) continue;
            const QString conversation = row.value(QStringLiteral("conversation_id")).toString();
            const QString user = row.value(QStringLiteral("user_id")).toString();
            members[conversation] << user;
            if (row.value(QStringLiteral("role")).toString() == QLatin1String("admin")) admins[conversation] << user;
        }
        QList<QFuture<void>> writes;
        ChatQueries queries(store_.database());
        // Goes through the groups asked for, not those answered. A group without active rows gets
        // two empty lists, which replaces what was stored.
        for (const QString& id : groups) {
            writes << queries.updateGroupParticipantIds(id, members.value(id));
            writes << queries.updateGroupAdminIds(id, admins.value(id));
        }
        // whenAll() waits for every write and hands back the finished futures, so one failed write
        // neither hides nor stops the others; each is checked for itself.
        whenDone(QtFuture::whenAll(writes.begin(), writes.end()), this, [this, tally, summary](QFuture<QList<QFuture<void>>> all) {
            for (QFuture<void> write : all.result())
                if (const QString error = errorOf(write); !error.isEmpty())
                    Logger::warning(QStringLiteral("group participantIds refresh skipped: ") + error);
            summary();
            end(tally);
        });
    });
}

// Finishes the promise on success and failure alike, since whoever waits for the pass must be
// released. Later calls are ignored; a promise is finished once.
void MembershipChatSync::end(const std::shared_ptr<Tally>& tally, const QString& warning)
{
    // The answer and the local reads fail apart: the first failure ends the pass.
    if (std::exchange(tally->ended, true)) return;
    if (!warning.isEmpty()) Logger::warning(QStringLiteral("⚠️ syncLocalChatsFromRemoteMembership: ") + warning);
    tally->promise->finish();
}

}  // namespace orvo::chat
