/*
 * Stores who reacted with which emoji as JSON text in the message row, and holds reactions back in
 * a queue until they are applied to their parent message. Each local edit reads the row, changes
 * the parsed map and writes it back, inside a transaction run by edit or by
 * applyPendingReactionsOn. Queued reactions live both in pending_ and in the settings, and the two
 * are changed together under MessageSequence's preferences lock. Applying takes them out of both
 * places, orders them by time, drops repeats and sends them through the same helpers as direct
 * edits. Database exceptions derived from std::exception are logged in both paths rather than
 * passed to the caller.
 */
#include "chat/services/message_reactions.h"

#include "chat/database/tables/messages_tables.h"
#include "chat/services/message_sequence.h"
#include "chat/utils/logger.h"

#include "base/sqlite/transaction.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSet>
#include <QSettings>

#include <algorithm>

namespace orvo::chat {

namespace {

// Holds an object that maps a parent message id to an array of queued entries, while the key below
// holds a plain array of ids. Entries already saved are found only under these exact keys.
const QString kPendingKey = QStringLiteral("pending_reactions_v1");
const QString kFailedKey = QStringLiteral("orvo_failed_reaction_ingest_ids");

// The object's keys in the order the text gives them (QJsonObject sorts them).
QStringList keysInTextOrder(const QString& text)
{
    // Expects text that has already parsed as a JSON object, since the scan itself checks nothing.
    // For {"b":["u1"],"a":["u2"]} it gives b, a, where QJsonObject would list a first.
    QStringList keys;
    int depth = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'"') {
            // A string is stepped over as a whole, so brackets and braces inside it do not change
            // depth. A backslash skips two units, which keeps an escaped quote from ending the
            // string.
            qsizetype end = i + 1;
            while (end < text.size() && text.at(end) != u'"') end += text.at(end) == u'\\' ? 2 : 1;
            // Depth 1 is the outer object itself; user ids sit inside arrays at depth 2 and are
            // passed by.
            if (depth == 1) {
                qsizetype next = end + 1;
                while (next < text.size() && text.at(next).isSpace()) ++next;
                if (next < text.size() && text.at(next) == u':') {
                    // The quoted slice is wrapped in an array so that Qt decodes its escapes. The
                    // result must equal the key QJsonObject holds, or the later lookup by this
                    // name would find nothing.
                    const QJsonDocument key = QJsonDocument::fromJson(
                        QStringLiteral("[%1]").arg(text.mid(i, end - i + 1)).toUtf8());
                    const QString name = key.array().at(0).toString();
                    keys.removeAll(name);  // a repeated key counts where it last stood, as its value does
                    keys.append(name);
                }
            }
            // Moves to the closing quote; the loop's own increment then goes past it.
            i = end;
        } else if (c == u'{' || c == u'[') {
            ++depth;
        } else if (c == u'}' || c == u']') {
            --depth;
        }
    }
    return keys;
}

// The map is a sequence of pairs in display order, so this is a linear scan; it returns end() when
// the emoji is absent. Look an entry up again after the map has gained or lost elements.
ReactionMap::iterator find(ReactionMap& map, const QString& emoji)
{
    return std::find_if(map.begin(), map.end(), [&](const auto& entry) { return entry.first == emoji; });
}

// Step shared by adding and removing all: the user leaves every emoji.
void leaveAll(ReactionMap& map, const QString& userId)
{
    for (auto& entry : map) entry.second.removeAll(userId);
    // An emoji nobody uses any more is dropped with its key, so no empty list is stored for it.
    std::erase_if(map, [](const auto& entry) { return entry.second.isEmpty(); });
}

// Replaces the whole stored map and sets only the two fields below. The result of the update is
// discarded, so a caller that must know whether the message exists reads it first, as addOn does.
void writeReactions(ChatDatabaseBase& db, const QString& messageId, const ReactionMap& map)
{
    MessagesCompanion change;
    change.reactions = MessageReactions::reactionsJson(map);
    change.updatedAt = sql::DateTime::currentDateTime();
    (void)db.messages().update(change, QStringLiteral("\"id\" = ?"), {messageId});
}

// nullopt means there is no such row. An empty map means the row exists but has no reactions, or
// holds text that could not be parsed.
std::optional<ReactionMap> readReactions(ChatDatabaseBase& db, const QString& messageId)
{
    const std::optional<Message> row = db.messages().findByKey(messageId);
    if (!row) return std::nullopt;
    return MessageReactions::_parseReactionsJson(row->reactions);
}

// A user has at most one reaction on a message after this call. With 👍 from u1 and u2 and ❤ from
// u3, u1 adding ❤ leaves 👍 to u2 and gives ❤ to u3, u1. A new emoji goes to the end of the order.
void addOn(ChatDatabaseBase& db, const QString& messageId, const QString& emoji, const QString& userId)
{
    std::optional<ReactionMap> map = readReactions(db, messageId);
    if (!map) {
        Logger::error(QStringLiteral("❌ Cannot add reaction: Message not found: ") + messageId);
        return;
    }
    leaveAll(*map, userId);
    // Looked up after leaveAll, because that step may erase entries and would leave an earlier
    // iterator unusable. The emoji itself may have vanished if this user was its last.
    const auto entry = find(*map, emoji);
    if (entry == map->end()) {
        map->emplace_back(emoji, QStringList{userId});
    } else {
        entry->second.append(userId);
    }
    writeReactions(db, messageId, *map);
    Logger::info(QStringLiteral("✅ Added reaction %1 locally to message: %2").arg(emoji, messageId));
}

void removeOn(ChatDatabaseBase& db, const QString& messageId, const QString& emoji, const QString& userId)
{
    std::optional<ReactionMap> map = readReactions(db, messageId);
    if (!map) {
        Logger::error(QStringLiteral("❌ Cannot remove reaction: Message not found: ") + messageId);
        return;
    }
    const auto entry = find(*map, emoji);
    // An emoji that is not on the message means nothing to remove, and the row with its updatedAt
    // stays untouched.
    if (entry == map->end()) return;
    entry->second.removeAll(userId);
    if (entry->second.isEmpty()) map->erase(entry);
    writeReactions(db, messageId, *map);
    Logger::info(QStringLiteral("✅ Removed reaction %1 locally from message: %2").arg(emoji, messageId));
}

// Unlike removeOn this takes no emoji and writes the row even if the user had no reaction on it.
// Queued entries with an empty emoji end up here.
void removeAllOn(ChatDatabaseBase& db, const QString& messageId, const QString& userId)
{
    std::optional<ReactionMap> map = readReactions(db, messageId);
    if (!map) {
        Logger::error(QStringLiteral("❌ Cannot remove reactions: Message not found: ") + messageId);
        return;
    }
    leaveAll(*map, userId);
    writeReactions(db, messageId, *map);
    Logger::info(QStringLiteral("✅ Removed all reactions by %1 from message: %2").arg(userId, messageId));
}

// Absent optional fields are left out instead of being written as null or empty text. nonEmptyText
// reads a missing key back as nullopt, so an entry survives the round trip unchanged, and
// takePending can match the stored copy with the one in memory.
QJsonObject entryJson(const PendingReaction& entry)
{
    QJsonObject json{{QStringLiteral("emoji"), entry.emoji}, {QStringLiteral("senderId"), entry.senderId}};
    if (entry.reactionMessageId) json.insert(QStringLiteral("reactionMessageId"), *entry.reactionMessageId);
    if (entry.createdAt) json.insert(QStringLiteral("createdAt"), *entry.createdAt);
    if (entry.conversationId) json.insert(QStringLiteral("conversationId"), *entry.conversationId);
    return json;
}

// Missing, null and empty values all count as absent. Values of other types are converted where
// possible, so a number 42 reads as "42".
std::optional<QString> nonEmptyText(const QJsonObject& json, const QString& key)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    const QString text = value.isString() ? value.toString() : value.toVariant().toString();
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

// A missing or unreadable time counts as 0, which sorts such entries ahead of those dated after
// 1970.
qint64 createdMs(const PendingReaction& entry)
{
    if (!entry.createdAt) return 0;
    const QDateTime time = QDateTime::fromString(*entry.createdAt, Qt::ISODateWithMs);
    return time.isValid() ? time.toMSecsSinceEpoch() : 0;
}

}  // namespace

MessageReactions::MessageReactions(ChatDatabase& database, QSettings* preferences)
    : database_(database), preferences_(preferences)
{
}

// Hands use the settings object given to the constructor or, when that is null, a default one that
// exists only for this call, so the result must not refer to it. No lock is taken here; callers
// that read and then write hold the preferences lock around both.
template <typename Use>
auto MessageReactions::withPreferences(Use use)
{
    if (preferences_) return use(*preferences_);
    QSettings preferences;
    return use(preferences);
}

ReactionMap MessageReactions::_parseReactionsJson(const QString& text)
{
    if (text.isEmpty() || text == QLatin1String("{}")) return {};
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    QString problem = error.error != QJsonParseError::NoError ? error.errorString() : QString();
    if (problem.isEmpty() && !document.isObject()) problem = QStringLiteral("not a JSON object");
    const QJsonObject object = document.object();
    // One value that is no array rejects the whole text: the loop stops at the first problem,
    // which is logged, and the message counts as having no reactions.
    for (auto it = object.begin(); problem.isEmpty() && it != object.end(); ++it) {
        if (!it.value().isArray()) problem = QStringLiteral("value of \"%1\" is not an array").arg(it.key());
    }
    if (!problem.isEmpty()) {
        Logger::error(QStringLiteral("❌ Error parsing reactions JSON: ") + problem);
        return {};
    }
    ReactionMap map;
    // The scan is used only now that the text is known to be a valid object. It supplies the
    // order, while the parsed object supplies the values.
    for (const QString& key : keysInTextOrder(text)) {
        QStringList users;
        for (const QJsonValue& user : object.value(key).toArray()) users.append(user.toVariant().toString());
        map.emplace_back(key, users);
    }
    return map;
}

QString MessageReactions::reactionsJson(const ReactionMap& reactions)
{
    // Written by hand: the emojis' order is part of the value.
    QString text = QStringLiteral("{");
    for (const auto& [emoji, users] : reactions) {
        if (text.size() > 1) text += u',';
        // Qt quotes and escapes the emoji as the single element of an array, and the slice then
        // removes the two brackets: ["b"] becomes "b". An entry b with u1 followed by a with u2
        // gives {"b":["u1"],"a":["u2"]}, and an empty map gives "{}".
        const QByteArray key = QJsonDocument(QJsonArray{emoji}).toJson(QJsonDocument::Compact);
        text += QString::fromUtf8(key.mid(1, key.size() - 2)) + u':' +
                QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(users)).toJson(QJsonDocument::Compact));
    }
    return text + u'}';
}

// Runs apply as one database job and commits only if it did not throw. An early return inside
// apply, as for a message that is not found, still reaches the commit with nothing changed. A
// caught exception ends in the log under the given prefix, so the future finishes normally and
// does not tell its holder of the failure.
template <typename Apply>
QFuture<void> MessageReactions::edit(const QString& failure, Apply apply)
{
    return database_.run([failure, apply](ChatDatabaseBase& db) {
        try {
            sql::Transaction tx(db.connection());
            apply(db);
            tx.commit();
        } catch (const std::exception& error) {
            Logger::error(failure + QString::fromUtf8(error.what()));
        }
    });
}

// Puts the given map in place of the stored one without merging, so reactions missing from it are
// lost.
QFuture<void> MessageReactions::updateMessageReactions(const QString& messageId, const ReactionMap& reactions)
{
    return edit(QStringLiteral("❌ Error updating message reactions: "), [messageId, reactions](ChatDatabaseBase& db) {
        writeReactions(db, messageId, reactions);
        Logger::info(QStringLiteral("✅ Updated reactions for message: ") + messageId);
    });
}

QFuture<void> MessageReactions::addReactionLocally(const QString& messageId, const QString& emoji,
                                                   const QString& userId)
{
    // The job works on its own copies of the strings and uses no member of this object, so the
    // caller's arguments may go away before it runs. The two removals below do the same.
    return edit(QStringLiteral("❌ Error adding reaction locally: "),
                [=](ChatDatabaseBase& db) { addOn(db, messageId, emoji, userId); });
}

QFuture<void> MessageReactions::removeReactionLocally(const QString& messageId, const QString& emoji,
                                                      const QString& userId)
{
    return edit(QStringLiteral("❌ Error removing reaction locally: "),
                [=](ChatDatabaseBase& db) { removeOn(db, messageId, emoji, userId); });
}

QFuture<void> MessageReactions::removeAllReactionsByUser(const QString& messageId, const QString& userId)
{
    return edit(QStringLiteral("❌ Error removing reactions by user: "),
                [=](ChatDatabaseBase& db) { removeAllOn(db, messageId, userId); });
}

void MessageReactions::queuePendingReaction(const QString& parentId, const QString& emoji, const QString& senderId,
                                            const std::optional<QString>& createdAt,
                                            const QString& reactionMessageId, const QString& conversationId)
{
    // The three optional fields start empty and are filled only from non-empty text. An empty
    // emoji is kept on purpose of meaning: when applied, it removes the sender's reactions.
    PendingReaction entry{emoji, senderId, std::nullopt, std::nullopt, std::nullopt};
    if (!reactionMessageId.isEmpty()) entry.reactionMessageId = reactionMessageId;
    if (createdAt && !createdAt->isEmpty()) entry.createdAt = createdAt;
    if (!conversationId.isEmpty()) entry.conversationId = conversationId;
    {
        // Memory and the stored copy change together, so two queues never lose one.
        const QMutexLocker lock(&MessageSequence::preferencesLock());
        pending_[parentId].append(entry);
        PendingReactionMap stored = _readPendingReactionsFromPrefs();
        stored[parentId].append(entry);
        _writePendingReactionsToPrefs(stored);
    }
    Logger::info(QStringLiteral("⏳ Queued pending reaction %1 for message: %2").arg(emoji, parentId));
}

// Hands over the queued entries of these parents and deletes them from memory and settings before
// they are applied, so a later call does not return them again. Parents with nothing queued are
// absent from the result.
PendingReactionMap MessageReactions::takePending(const QStringList& parentIds)
{
    PendingReactionMap taken;
    {
        const QMutexLocker lock(&MessageSequence::preferencesLock());
        // One read of the stored copy for all of them, and one write when it changed.
        PendingReactionMap stored = _readPendingReactionsFromPrefs();
        // Stays false if the settings held nothing for these parents, which spares a write and a
        // sync.
        bool changed = false;
        for (const QString& parentId : parentIds) {
            QList<PendingReaction> all = pending_.take(parentId);
            QList<PendingReaction> fromPrefs = stored.take(parentId);
            changed = changed || !fromPrefs.isEmpty();
            // An entry queued by this process is in both lists; without a reaction
            // id it would otherwise apply twice, out of order with its neighbours.
            for (const PendingReaction& entry : all) {
                // Takes away one stored copy for each entry in memory. With A in memory and A, B
                // stored, B is left over and the result is A, B; an entry queued twice is in both
                // lists twice and still counts twice.
                const qsizetype copy = fromPrefs.indexOf(entry);
                if (copy >= 0) fromPrefs.removeAt(copy);
            }
            all += fromPrefs;
            // A parent id repeated in the argument finds both lists empty the second time.
            // Skipping empty lists keeps that from overwriting what the first round collected.
            if (!all.isEmpty()) taken.insert(parentId, all);
        }
        if (changed) _writePendingReactionsToPrefs(stored);
    }
    for (QList<PendingReaction>& all : taken) {
        // Oldest first, because addOn lets a user's last reaction replace the earlier one: 👍 at
        // 1000 ms and ❤ at 2000 ms must end as ❤. Equal times are ordered by reaction id, with a
        // missing id first, and full ties keep their queue order.
        std::stable_sort(all.begin(), all.end(), [](const PendingReaction& a, const PendingReaction& b) {
            const qint64 ta = createdMs(a);
            const qint64 tb = createdMs(b);
            if (ta != tb) return ta < tb;
            return a.reactionMessageId.value_or(QString()) < b.reactionMessageId.value_or(QString());
        });
        // Of several entries with the same reaction id the first in sorted order is kept. Entries
        // without an id cannot be recognised as repeats here and all stay.
        QSet<QString> seen;
        QList<PendingReaction> kept;
        for (const PendingReaction& entry : all) {
            if (entry.reactionMessageId) {
                if (seen.contains(*entry.reactionMessageId)) continue;
                seen.insert(*entry.reactionMessageId);
            }
            kept.append(entry);
        }
        all = kept;
    }
    return taken;
}

void MessageReactions::applyPendingReactionsOn(ChatDatabaseBase& db, const QString& parentId)
{
    applyPendingReactionsOn(db, QStringList{parentId});
}

// Works on the connection it is given, so it belongs inside a database job. The queue is emptied
// for all parents at once, then each parent's entries are applied in the order takePending
// settled.
void MessageReactions::applyPendingReactionsOn(ChatDatabaseBase& db, const QStringList& parentIds)
{
    const PendingReactionMap taken = takePending(parentIds);
    for (const QString& parentId : parentIds) {
        const QList<PendingReaction> entries = taken.value(parentId);
        if (entries.isEmpty()) continue;
        Logger::info(QStringLiteral("📬 Applying %1 pending reactions to message: %2").arg(entries.size()).arg(parentId));
        // Read once per parent, for the conversation check only. If the row is missing, the check
        // is passed over and addOn or removeAllOn logs that the message was not found.
        const std::optional<Message> parent = db.messages().findByKey(parentId);
        for (const PendingReaction& entry : entries) {
            if (entry.senderId.isEmpty()) continue;
            // As for a parent already stored: a reaction sent in one conversation
            // never lands on a message of another.
            if (parent && entry.conversationId && *entry.conversationId != parent->conversationId) {
                Logger::warning(QStringLiteral("REACTION: %1 names message %2 of another conversation; dropped")
                                    .arg(entry.reactionMessageId.value_or(entry.senderId), parentId));
                continue;
            }
            // Each entry has its own transaction, so one that fails is logged while those before
            // it stay committed and those after it are still tried.
            try {
                sql::Transaction tx(db.connection());
                // An empty emoji stands for withdrawal: all of this sender's reactions leave the
                // message.
                if (entry.emoji.isEmpty()) {
                    removeAllOn(db, parentId, entry.senderId);
                } else {
                    addOn(db, parentId, entry.emoji, entry.senderId);
                }
                tx.commit();
            } catch (const std::exception& error) {
                Logger::error(QStringLiteral("❌ Error adding reaction locally: ") + QString::fromUtf8(error.what()));
            }
        }
    }
}

QFuture<void> MessageReactions::applyPendingReactions(const QString& parentId)
{
    // The job captures this and reaches pending_ and the settings through it, so the object must
    // stay alive until the future has finished.
    return database_.run([this, parentId](ChatDatabaseBase& db) { applyPendingReactionsOn(db, parentId); });
}

// Takes no lock itself; the caller holds the preferences lock, so that a following write cannot
// discard an entry added in between.
PendingReactionMap MessageReactions::_readPendingReactionsFromPrefs()
{
    const QString text = withPreferences([](QSettings& prefs) { return prefs.value(kPendingKey).toString(); });
    if (text.isEmpty()) return {};
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Covers both failures, since a text that does not parse gives a document that is no object.
    // The queue then counts as empty.
    if (!document.isObject()) {
        Logger::warning(QStringLiteral("Could not read pending reactions from prefs: ") +
                        (error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("not an object")));
        return {};
    }
    PendingReactionMap map;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        QList<PendingReaction> entries;
        for (const QJsonValue& element : it.value().toArray()) {
            if (!element.isObject()) continue;
            const QJsonObject json = element.toObject();
            const std::optional<QString> sender = nonEmptyText(json, QStringLiteral("senderId"));
            // An entry without a sender cannot be added or removed for anyone, so it is dropped
            // while its neighbours are kept.
            if (!sender) continue;
            // The values are positional and must follow the field order of PendingReaction; three
            // of them have the same optional text type, so a swap would still compile.
            entries.append({json.value(QStringLiteral("emoji")).toVariant().toString(), *sender,
                            nonEmptyText(json, QStringLiteral("reactionMessageId")),
                            nonEmptyText(json, QStringLiteral("createdAt")),
                            nonEmptyText(json, QStringLiteral("conversationId"))});
        }
        if (!entries.isEmpty()) map.insert(it.key(), entries);
    }
    return map;
}

// Overwrites the whole stored queue, so the map must come from a read under the same lock. Parents
// without entries are left out, and when none remain the key is removed, which the next read takes
// as an empty queue.
void MessageReactions::_writePendingReactionsToPrefs(const PendingReactionMap& pending)
{
    QJsonObject object;
    for (auto it = pending.begin(); it != pending.end(); ++it) {
        QJsonArray entries;
        for (const PendingReaction& entry : it.value()) entries.append(entryJson(entry));
        if (!entries.isEmpty()) object.insert(it.key(), entries);
    }
    withPreferences([&object](QSettings& prefs) {
        if (object.isEmpty()) {
            prefs.remove(kPendingKey);
        } else {
            prefs.setValue(kPendingKey, QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
        }
        // Forces the write now, so that the status tested next reflects it. A failure is only
        // logged, and entries held in pending_ are still there.
        prefs.sync();
        if (prefs.status() != QSettings::NoError) {
            Logger::warning(QStringLiteral("Could not persist pending reactions to prefs: settings not written"));
        }
    });
}

// Appends an id to a stored list that holds each id once and drops its oldest ones past
// failedIngestLimit. If the limit were 3, adding d to a, b, c would leave b, c, d. An empty id is
// ignored.
void MessageReactions::enqueueFailedReactionIngest(const QString& reactionMessageId)
{
    if (reactionMessageId.isEmpty()) return;
    const QMutexLocker lock(&MessageSequence::preferencesLock());
    withPreferences([&](QSettings& prefs) {
        // Missing or unreadable text gives an empty array, so the list then starts afresh with the
        // new id.
        const QJsonDocument stored = QJsonDocument::fromJson(prefs.value(kFailedKey).toString().toUtf8());
        QStringList ids;
        for (const QJsonValue& id : stored.array()) {
            const QString text = id.toVariant().toString();
            if (!text.isEmpty()) ids.append(text);
        }
        // Leaves only the lambda; an id already waiting keeps its place in the list and nothing is
        // written.
        if (ids.contains(reactionMessageId)) return;
        ids.append(reactionMessageId);
        while (ids.size() > failedIngestLimit) ids.removeFirst();
        prefs.setValue(kFailedKey, QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(ids)).toJson(QJsonDocument::Compact)));
        prefs.sync();
        if (prefs.status() != QSettings::NoError) {
            Logger::warning(QStringLiteral("enqueueFailedReactionIngest: settings not written"));
            return;
        }
        Logger::info(QStringLiteral("⏳ enqueueFailedReactionIngest: %1 (queue=%2)").arg(reactionMessageId).arg(ids.size()));
    });
}

}  // namespace orvo::chat
