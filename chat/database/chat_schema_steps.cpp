#include "chat/database/chat_schema_steps.h"

#include "chat/database/chat_time_text.h"
#include "chat/database/tables/chat_database_base.h"
#include "chat/utils/logger.h"

#include "base/sqlite/connection.h"
#include "base/sqlite/sql_error.h"
#include "base/sqlite/transaction.h"

#include <array>

namespace orvo::chat {

namespace {

struct UpgradeStatement {
    int below;  // runs when the old version is below this
    // Either a complete ALTER statement or just the name of a table, which upgrade() turns into
    // that table's CREATE text.
    const char* sql;
    const char* done;
    // Start of the log line for a failure; from below = 3 on, upgrade() appends the error text,
    // hence the trailing colon there.
    const char* failed;
};

// Looks up the CREATE text in the current schema, so an upgrade builds a table in today's form,
// not in the form it had at that version. A later step that adds a column such a table already has
// fails with "duplicate column name" and is passed over.
QString tableSql(const char* name)
{
    for (const sql::SchemaEntity& e : ChatDatabaseBase::allSchemaEntities()) {
        if (e.kind == sql::SchemaEntity::Kind::table && qstrcmp(e.name, name) == 0) return QString::fromUtf8(e.sql);
    }
    // A misspelt name in the upgrade list ends here; upgrade() calls this outside its try block,
    // so the error leaves the opening.
    throw std::logic_error(std::string("no chat table ") + name);
}

// An upgrade statement whose effect is already there: the only failure an
// upgrade may go past.
bool alreadyApplied(const std::exception& error)
{
    // The test rests on SQLite's English message wording, so the error's text must carry that
    // message through.
    const QString text = QString::fromUtf8(error.what());
    return text.contains(QLatin1String("duplicate column name")) || text.contains(QLatin1String("already exists"));
}

// Statements run in list order, so entries stay sorted by rising `below`. A new one goes at the
// end, together with a higher schemaVersion and a larger array size.
const std::array<UpgradeStatement, 14>& upgradeStatements()
{
    static const std::array<UpgradeStatement, 14> list = {{
        {2, "ALTER TABLE messages ADD COLUMN reply_media_path TEXT", "Migration v1->v2: Added reply_media_path column",
         "Migration v1->v2: reply_media_path column already exists"},
        {2, "ALTER TABLE messages ADD COLUMN reply_message_type TEXT",
         "Migration v1->v2: Added reply_message_type column",
         "Migration v1->v2: reply_message_type column already exists"},
        {3, "ALTER TABLE messages ADD COLUMN voice_local_max_position_ms INTEGER",
         "Migration v2->v3: Added voice_local_max_position_ms",
         "Migration v2->v3: voice_local_max_position_ms may already exist: "},
        {3, "ALTER TABLE messages ADD COLUMN voice_local_fully_played INTEGER NOT NULL DEFAULT 0",
         "Migration v2->v3: Added voice_local_fully_played",
         "Migration v2->v3: voice_local_fully_played may already exist: "},
        {4, "ALTER TABLE messages ADD COLUMN is_starred INTEGER NOT NULL DEFAULT 0", "Migration v3->v4: Added is_starred",
         "Migration v3->v4: is_starred may already exist: "},
        {5, "ALTER TABLE chats ADD COLUMN admin_ids TEXT NOT NULL DEFAULT '[]'", "Migration v4->v5: Added admin_ids",
         "Migration v4->v5: admin_ids may already exist: "},
        {6, "sticker_packs", "Migration v5->v6: Created sticker_packs",
         "Migration v5->v6: sticker_packs may already exist: "},
        {6, "stickers", "Migration v5->v6: Created stickers", "Migration v5->v6: stickers may already exist: "},
        {6, "recent_stickers", "Migration v5->v6: Created recent_stickers",
         "Migration v5->v6: recent_stickers may already exist: "},
        {7, "ALTER TABLE messages ADD COLUMN is_announcement INTEGER NOT NULL DEFAULT 0",
         "Migration v6->v7: Added is_announcement", "Migration v6->v7: is_announcement may already exist: "},
        {8, "friendships", "Migration v7->v8: Created friendships", "Migration v7->v8: friendships may already exist: "},
        {9, "group_invites", "Migration v8->v9: Created group_invites",
         "Migration v8->v9: group_invites may already exist: "},
        {10, "pending_message_queue", "Migration v9->v10: Created pending_message_queue",
         "Migration v9->v10: pending_message_queue may already exist: "},
        {11, "ALTER TABLE messages ADD COLUMN remote_media_path TEXT", "Migration v10->v11: Added remote_media_path",
         "Migration v10->v11: remote_media_path may already exist: "},
    }};
    return list;
}

// One index as the pieces of its CREATE INDEX statement, pasted in as SQL text, so they must stay
// constants.
struct IndexSpec {
    const char* name;
    const char* on;  // table(columns)
    // Null for an index over all rows; otherwise the condition of a partial index, which SQLite
    // uses only for queries whose own WHERE implies it.
    const char* where;
};

// The array size must equal the number of entries: too large a size still compiles and leaves null
// names at the end.
constexpr std::array<IndexSpec, 30> kIndexes = {{
    {"idx_users_is_current_user", "users(is_current_user)", "is_current_user = 1"},
    {"idx_users_is_contact", "users(is_contact, is_blocked)", "is_contact = 1 AND is_blocked = 0"},
    {"idx_users_username", "users(username)", nullptr},
    {"idx_users_display_name", "users(display_name)", nullptr},
    {"idx_users_online_status", "users(is_online, last_seen)", nullptr},
    {"idx_chats_type_participant", "chats(type, participant_id)", nullptr},
    {"idx_chats_archived", "chats(is_archived)", "is_archived = 0"},
    {"idx_chats_pinned", "chats(is_pinned, last_message_at DESC)", nullptr},
    {"idx_chats_last_message", "chats(last_message_at DESC)", nullptr},
    {"idx_chats_unread_count", "chats(unread_count)", "unread_count > 0"},
    {"idx_messages_conversation_created", "messages(conversation_id, created_at DESC)", nullptr},
    {"idx_messages_conversation_deleted", "messages(conversation_id, is_deleted)", "is_deleted = 0"},
    {"idx_messages_sender", "messages(sender_id, created_at DESC)", nullptr},
    {"idx_messages_type", "messages(type, created_at DESC)", nullptr},
    {"idx_messages_status", "messages(status, created_at DESC)", nullptr},
    {"idx_messages_encryption", "messages(is_encrypted, encryption_status)", nullptr},
    {"idx_messages_content_search", "messages(content)", "content IS NOT NULL AND content != ''"},
    {"idx_messages_pending_status", "messages(status)", "status IN ('pending', 'sending', 'failed')"},
    {"idx_messages_delivery_status", "messages(status, delivered_at DESC)", "status = 'delivered'"},
    {"idx_messages_read_status", "messages(status, read_at DESC)", "status = 'read'"},
    {"idx_settings_category", "settings(category, display_name)", nullptr},
    {"idx_settings_user_configurable", "settings(is_user_configurable)", "is_user_configurable = 1"},
    {"idx_settings_key", "settings(key)", nullptr},
    {"idx_user_public_keys_user_id", "user_public_keys(user_id)", nullptr},
    {"idx_user_public_keys_active", "user_public_keys(user_id, is_active)", nullptr},
    {"idx_user_public_keys_version", "user_public_keys(user_id, key_version DESC)", nullptr},
    {"idx_status_retry_queue_next_retry", "status_retry_queue(next_retry_at)", nullptr},
    {"idx_status_retry_queue_message", "status_retry_queue(message_id)", nullptr},
    {"idx_outgoing_ack_queue_next_retry", "outgoing_ack_queue(next_try_at)", nullptr},
    {"idx_outgoing_ack_queue_idempotency", "outgoing_ack_queue(idempotency_key)", nullptr},
}};

struct DateTimeColumns {
    const char* table;
    std::vector<const char*> columns;
};

// Columns that may hold Unix seconds as integers. The names go straight into the UPDATE text, and
// each must exist in its table or the opening fails.
const std::vector<DateTimeColumns>& convertedColumns()
{
    static const std::vector<DateTimeColumns> list = {
        {"messages",
         {"created_at", "updated_at", "server_timestamp", "delivered_at", "read_at", "edited_at", "deleted_at",
          "upload_started_at", "upload_completed_at", "download_started_at", "download_completed_at"}},
        {"chats", {"created_at", "updated_at", "last_message_at", "last_opened_at", "mute_expires_at"}},
        {"users", {"created_at", "updated_at", "last_seen"}},
        {"settings", {"created_at", "updated_at"}},
    };
    return list;
}

}  // namespace

NewerChatFileError::NewerChatFileError(int version)
    : std::runtime_error(QStringLiteral("The chat database file has version %1, newer than this program (%2); "
                                        "it was left unchanged")
                             .arg(version)
                             .arg(ChatSchemaSteps::schemaVersion)
                             .toStdString())
{
}

void ChatSchemaSteps::open(sql::Connection& connection)
{
    // Read before any pragma so a newer file is refused without a single write.
    const int version = connection.userVersion();
    if (version > schemaVersion) throw NewerChatFileError(version);
    setUpConnection(connection);
    // SQLite reports user version 0 for a file in which none was ever set, so 0 means new. A file
    // at version 11 skips both branches.
    if (version == 0) {
        create(connection);
    } else if (version != schemaVersion) {
        upgrade(connection, version);
    }
    convertIntegerDateTimes(connection);
    // Last on purpose: if a step above throws, the file keeps its old number and the next opening
    // repeats the work.
    if (version != schemaVersion) connection.setUserVersion(schemaVersion);
}

void ChatSchemaSteps::setUpConnection(sql::Connection& connection)
{
    // foreign_keys is off by default, holds per connection and has no effect inside a transaction,
    // so this must run at each opening, before the first transaction. The busy timeout is in
    // milliseconds, the positive cache size in pages.
    for (const char* pragma : {"PRAGMA journal_mode = WAL", "PRAGMA synchronous = NORMAL", "PRAGMA cache_size = 10000",
                               "PRAGMA temp_store = MEMORY", "PRAGMA foreign_keys = ON",
                               "PRAGMA busy_timeout = 5000"}) {
        (void)connection.query(pragma);
    }
    Logger::info(QStringLiteral("Standard SQLite database initialized successfully"));
}

void ChatSchemaSteps::create(sql::Connection& connection)
{
    // Tables and default settings are committed together, so a file never has the tables without
    // their settings.
    sql::Transaction tx(connection);
    for (const sql::SchemaEntity& e : ChatDatabaseBase::allSchemaEntities()) connection.exec(e.sql);
    insertDefaultSettings(connection);
    tx.commit();
    // After the commit, because a failed index is only logged and must not cost the tables.
    createPerformanceIndexes(connection);
}

void ChatSchemaSteps::insertDefaultSettings(sql::Connection& connection)
{
    struct Default {
        const char* key;
        // Stored as text whatever the type; dataType tells how to read it, as with "true" and
        // "bool".
        const char* value;
        const char* dataType;
        const char* category;
    };
    static constexpr Default defaults[] = {
        {"theme_mode", "system", "string", "appearance"},
        {"read_receipts_enabled", "true", "bool", "privacy"},
        {"typing_indicators_enabled", "true", "bool", "privacy"},
        {"notifications_enabled", "true", "bool", "notifications"},
        {"auto_download_photos", "true", "bool", "media"},
        {"auto_download_videos", "false", "bool", "media"},
        {"media_compression_level", "medium", "string", "media"},
    };
    // Taken once, so all defaults share the same creation and update time.
    const QString now = ChatTimeText::write(sql::DateTime::currentDateTime());
    for (const Default& d : defaults) {
        // On an existing key every other column is overwritten, the value included. Running this
        // on a file in use would therefore put the user's choices for these keys back to the
        // defaults.
        connection.execute(
            "INSERT INTO \"settings\" (\"key\", \"value\", \"data_type\", \"category\", \"display_name\", "
            "\"description\", \"requires_restart\", \"is_user_configurable\", \"default_value\", \"min_value\", "
            "\"max_value\", \"valid_options\", \"created_at\", \"updated_at\") "
            "VALUES (?, ?, ?, ?, NULL, NULL, 0, 1, NULL, NULL, NULL, NULL, ?, ?) ON CONFLICT (\"key\") DO UPDATE SET "
            "\"value\" = excluded.\"value\", \"data_type\" = excluded.\"data_type\", "
            "\"category\" = excluded.\"category\", \"display_name\" = NULL, \"description\" = NULL, "
            "\"requires_restart\" = 0, \"is_user_configurable\" = 1, \"default_value\" = NULL, "
            "\"min_value\" = NULL, \"max_value\" = NULL, \"valid_options\" = NULL, "
            "\"created_at\" = excluded.\"created_at\", \"updated_at\" = excluded.\"updated_at\"",
            {d.key, d.value, d.dataType, d.category, now, now});
    }
}

void ChatSchemaSteps::createPerformanceIndexes(sql::Connection& connection)
{
    Logger::info(QStringLiteral("Creating database performance indexes..."));
    try {
        for (const IndexSpec& index : kIndexes) {
            // For idx_chats_archived this gives CREATE INDEX IF NOT EXISTS idx_chats_archived ON
            // chats(is_archived) WHERE is_archived = 0. IF NOT EXISTS lets the method run again
            // over indexes already made.
            QString text = QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2")
                               .arg(QLatin1String(index.name), QLatin1String(index.on));
            if (index.where) text += QStringLiteral(" WHERE ") + QLatin1String(index.where);
            connection.exec(text.toStdString());
        }
    } catch (const std::exception& error) {
        // None of these indexes is unique, so a missing one costs speed, not correct results; the
        // caller carries on.
        Logger::error(QStringLiteral("Failed to create performance indexes"), QString::fromUtf8(error.what()));
        return;
    }
    Logger::info(QStringLiteral("Performance indexes created successfully"));
}

void ChatSchemaSteps::upgrade(sql::Connection& connection, int fromVersion)
{
    for (const UpgradeStatement& step : upgradeStatements()) {
        // From version 9, entries with below 2 to 9 are skipped, and pending_message_queue (10)
        // and remote_media_path (11) run.
        if (fromVersion >= step.below) continue;
        // Anything that does not begin with "ALTER" is taken for a table name, so another kind of
        // statement in the list would need its own case here.
        const bool createsTable = qstrncmp(step.sql, "ALTER", 5) != 0;
        const std::string text = createsTable ? tableSql(step.sql).toStdString() : std::string(step.sql);
        // One transaction per statement: a failure leaves nothing half done.
        sql::Transaction tx(connection);
        try {
            connection.exec(text);
            tx.commit();
            Logger::info(QString::fromUtf8(step.done));
        } catch (const std::exception& error) {
            // Rolled back before the error is judged, so that the next statement can begin its own
            // transaction when this one is passed over.
            tx.rollback();
            const QString line = QString::fromUtf8(step.failed) + (step.below >= 3 ? QString::fromUtf8(error.what())
                                                                                   : QString());
            Logger::info(line);
            // Any other error ends the opening with the version unwritten. Steps committed before
            // it stay, and the next opening passes them as already applied.
            if (!alreadyApplied(error)) throw;
        }
    }
}

// Safe to repeat: a converted value is text, so the typeof test skips it next time, as it does
// NULL.
void ChatSchemaSteps::convertIntegerDateTimes(sql::Connection& connection)
{
    // Only seconds of the years 1 to 9999: beyond them strftime gives NULL, which
    // would erase a nullable time and make a NOT NULL one refuse the file at
    // every opening. Such a figure stays as it is.
    sql::Transaction tx(connection);
    for (const DateTimeColumns& group : convertedColumns()) {
        for (const char* column : group.columns) {
            // 1700000000 becomes "2023-11-14T22:13:20", in UTC and without a zone, which
            // ChatTimeText::read also takes as UTC. QString::arg fills only markers with a number,
            // so strftime's own %Y or %S stay intact.
            connection.exec(QStringLiteral("UPDATE %1 SET %2 = strftime('%Y-%m-%dT%H:%M:%S', %2, 'unixepoch') "
                                           "WHERE typeof(%2) = 'integer' AND %2 BETWEEN -62135596800 AND 253402300799")
                                .arg(QLatin1String(group.table), QLatin1String(column))
                                .toStdString());
        }
    }
    tx.commit();
}

}  // namespace orvo::chat
