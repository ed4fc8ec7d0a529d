// A page of received messages stored at once: the rows, then one chat preview
// and one unread step per chat instead of one per row, and the look-ups their
// notifications need, in the same task.
#include "chat/services/database_service.h"

#include "chat/database/chat_queries.h"
#include "chat/utils/logger.h"

#include "base/sqlite/transaction.h"

namespace orvo::chat {

// The answer's `stored` list has one entry per message in the page's order: true for a new row,
// false for a duplicate. Pages given the same `halted` flag depend on each other: once one fails,
// those that run later store nothing and answer false for each row.
QFuture<DatabaseService::StoredPage> DatabaseService::insertMessagesIfNew(const QList<NewMessage>& messages,
                                                                          const QStringList& namedUserIds,
                                                                          std::shared_ptr<bool> halted)
{
    // Asked once, before the task is queued, so the whole page is judged against the same open
    // chat even if the user switches chats meanwhile.
    const std::optional<QString> active = activeChat_ ? activeChat_() : std::nullopt;
    std::vector<Insert> inserts;
    inserts.reserve(messages.size());
    for (const NewMessage& m : messages) {
        logBeforeInsert(m.message);
        inserts.push_back(
            Insert{m.message, rowOf(m.message, m.message.createdAt.toMSecsSinceEpoch(), m.serverTime), active, {}});
    }
    QStringList named = namedUserIds;
    named.removeDuplicates();
    QList<ChatMessage> told;
    for (const NewMessage& m : messages) told << m.message;
    return inTurn(told, [this, inserts = std::move(inserts), named, halted](const SentenceNames& names) mutable {
        for (Insert& insert : inserts)
            if (names.contains(insert.message.id)) insert.names = names.value(insert.message.id);
        return database_.run([inserts = std::move(inserts), reactions = reactions_, named, halted](ChatDatabaseBase& db) {
            if (halted && *halted) return StoredPage{QList<bool>(qsizetype(inserts.size()), false), {}, {}};
            try {
                return readForNotificationsOn(db, inserts, storePageOn(db, inserts, *reactions), named);
            } catch (...) {
                // Set before rethrowing, so that a later page sharing the flag is not stored
                // behind the gap this one leaves.
                if (halted) *halted = true;
                throw;
            }
        });
    });
}

// One transaction covers rows, reactions, previews and counters. The commit is reached only when
// each row was either new or a duplicate; an unexpected error leaves before it and goes to the
// caller.
QList<bool> DatabaseService::storePageOn(ChatDatabaseBase& db, const std::vector<Insert>& inserts,
                                         MessageReactions& reactions)
{
    const std::optional<User> currentUser = db.users().selectOne(QStringLiteral("WHERE \"is_current_user\" = 1 LIMIT 1"));
    // Without a current user row no message counts as own, so each new row raises the unread
    // count.
    const std::optional<QString> me = currentUser ? std::optional(currentUser->id) : std::nullopt;
    // Per chat, in the page's order: its newest stored row and how many are others'.
    struct ChatStep {
        QString chatId;
        const Insert* last = nullptr;
        int unread = 0;
    };
    std::vector<ChatStep> steps;
    QList<bool> stored;
    QStringList ids;
    sql::Transaction tx(db.connection());
    for (const Insert& insert : inserts) {
        const ChatMessage& m = insert.message;
        // Duplicates are listed too, so a reaction still waiting for an already stored message is
        // applied as well.
        ids << m.id;
        // A refused insert undoes only itself: the page's transaction goes on.
        try {
            db.messages().insert(insert.row);
        } catch (const std::exception& error) {
            if (!isDuplicate(error)) {
                Logger::error(QStringLiteral("IDEMPOTENT: Unexpected error inserting message %1: %2")
                                  .arg(m.id, QString::fromUtf8(error.what())));
                throw;
            }
            Logger::info(QStringLiteral("IDEMPOTENT: Message %1... already exists, skipping insert").arg(m.id.left(8)));
            stored << false;
            continue;
        }
        stored << true;
        // Rows A1, A2 (duplicate), B1, A3, all from others, give two steps: chat A with last A3
        // and unread 2, chat B with last B1 and unread 1. The later row in the page wins as
        // `last`, whatever its creation time.
        auto step = std::find_if(steps.begin(), steps.end(), [&](const ChatStep& s) { return s.chatId == m.conversationId; });
        if (step == steps.end()) step = steps.insert(steps.end(), ChatStep{m.conversationId});
        step->last = &insert;
        if (!me || *me != m.senderId) ++step->unread;
    }
    // Reactions that came before their message apply once it is stored.
    reactions.applyPendingReactionsOn(db, ids);
    for (const ChatStep& step : steps) {
        writeChatPreviewOn(db, step.last->message, chatPreviewOn(db, *step.last, me));
        // Only own messages came in for this chat: its preview has moved on, its counter stays.
        if (step.unread == 0) continue;
        if (step.last->activeChatId == step.chatId) ChatQueries::markReadOn(db, step.chatId);
        else ChatQueries::incrementUnreadOn(db, step.chatId, step.unread);
    }
    tx.commit();
    for (const ChatStep& step : steps) {
        Logger::info(QStringLiteral("Received messages stored with their chat updates: chat %1, preview %2, %3")
                         .arg(step.chatId, step.last->message.id,
                              step.unread == 0                                ? QStringLiteral("unread unchanged")
                              : step.last->activeChatId == step.chatId ? QStringLiteral("open, marked read")
                                                                              : QStringLiteral("unread +%1").arg(step.unread)));
    }
    return stored;
}

// Runs after storePageOn has committed. An exception caught here must not escape:
// insertMessagesIfNew would set `halted` and report a failure for rows that are already stored.
DatabaseService::StoredPage DatabaseService::readForNotificationsOn(ChatDatabaseBase& db, const std::vector<Insert>& inserts,
                                                                    QList<bool> stored, const QStringList& namedUserIds)
{
    StoredPage page;
    page.stored = std::move(stored);
    try {
        QSet<QString> chats;
        for (qsizetype i = 0; i < page.stored.size(); ++i)
            if (page.stored.at(i)) chats.insert(inserts.at(size_t(i)).message.conversationId);
        const sql::DateTime now = sql::DateTime::currentDateTime();
        for (const QString& chat : chats)
            if (isMutedAt(db.chats().findByKey(chat), now)) page.mutedChats.insert(chat);
        // The ids travel as one JSON text bound to a single parameter, so a long list does not run
        // into SQLite's limit on bound variables.
        if (!namedUserIds.isEmpty())
            page.users = db.users().select(QStringLiteral("WHERE \"id\" IN (SELECT value FROM json_each(?))"),
                                           {ChatQueries::idListText(namedUserIds)});
    } catch (const std::exception& error) {
        // The rows are stored; their notifications show what is known.
        Logger::error(QStringLiteral("❌ NOTIFICATION: reading chats and names failed: ") + QString::fromUtf8(error.what()));
        // A failure half way could leave one set filled and the other not; clearing both keeps the
        // look-ups whole or empty.
        page.mutedChats.clear();
        page.users.clear();
    }
    return page;
}

}  // namespace orvo::chat
