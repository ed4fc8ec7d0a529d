// The chat database file: creation of a new file, upgrades of older ones, the
// refusal of a newer one, the opening conversion of integer date-times and
// clearAllData. Real files in a temporary folder.
#include "chat/database/chat_database.h"
#include "chat/database/chat_schema_steps.h"
#include "chat/database/tables/chats_tables.h"
#include "chat/database/tables/messages_tables.h"
#include "chat/utils/diagnostic_log_buffer.h"

#include "base/sqlite/connection.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvo;
using namespace orvo::chat;

namespace {

// The query must give its result column the name v, because each row is searched by that name and
// the result is dereferenced directly. Rows come out in query order, so the callers' ORDER BY
// decides what the list comparison sees.
QStringList column(sql::Connection& c, const char* query)
{
    QStringList out;
    for (const auto& row : c.query(query)) out << row.find(QStringLiteral("v"))->text();
    return out;
}

// Takes one value of the result and reads it as an integer. The callers pass SELECT COUNT(*)
// statements, which yield a row even when nothing matches, so the dereference has something to
// read.
qint64 scalar(sql::Connection& c, const std::string& query)
{
    return c.queryValue(query)->integer();
}

// Opens the file through a ChatDatabase and waits for the opening to finish.
void openThrough(const QString& path)
{
    // The empty task is there for its future: waiting on it also waits for the creation or
    // upgrade, and an opening that failed is thrown again here. The database object dies on
    // return, so callers can then inspect the file with a plain connection.
    ChatDatabase db(path);
    db.run([](ChatDatabaseBase&) {}).waitForFinished();
}

// Matches a part of a line, so a caller can pass a bare prefix such as "Migration v4->v5" and need
// not know the rest of the text. The buffer belongs to no database object; lines from earlier
// openings stay in it until clear() is called.
bool logged(const QString& text)
{
    for (const QString& line : DiagnosticLogBuffer::lines()) {
        if (line.contains(text)) return true;
    }
    return false;
}

// A file as an older program left it: today's tables without the columns and
// tables that later versions added.
void writeLegacyFile(const QString& path, int version, bool withVoiceColumn = false)
{
    // Leaves write-ahead logging off, so the legacy rows are written to the database file itself.
    sql::ConnectionOptions options;
    options.walJournal = false;
    sql::Connection c(path, options);
    // What each later version added.
    const QHash<QString, int> laterColumns = {{"reply_media_path", 2}, {"reply_message_type", 2},
                                              {"voice_local_max_position_ms", 3}, {"voice_local_fully_played", 3},
                                              {"is_starred", 4}, {"admin_ids", 5}, {"is_announcement", 7},
                                              {"remote_media_path", 11}};
    // Maps a name to the version that introduced it; laterColumns is read in the same way. A file
    // of version 4 therefore has is_starred (4) but lacks admin_ids (5) and group_invites (9). A
    // new schema step needs an entry here, or the legacy file would already contain what the step
    // is meant to add.
    const QHash<QString, int> laterTables = {{"sticker_packs", 6}, {"stickers", 6}, {"recent_stickers", 6},
                                             {"friendships", 8}, {"group_invites", 9}, {"pending_message_queue", 10}};
    for (const sql::SchemaEntity& e : ChatDatabaseBase::allSchemaEntities()) {
        // A table that is not listed gives 0, which is below the versions used here, so it is
        // always written. At version 9, group_invites (9 > 9 is false) is created and
        // pending_message_queue (10 > 9) is left out.
        if (laterTables.value(QLatin1String(e.name)) > version) continue;
        QString text = QString::fromUtf8(e.sql);
        // Cuts the newer columns out of the CREATE text. The pattern takes the comma before the
        // column along with it, so the remaining list stays valid SQL, and for the same reason it
        // could not remove a table's first column. For is_starred it passes over the comma inside
        // IN (0, 1), because that lies in parentheses, and stops at the comma before the next
        // column or at the table's closing parenthesis. Names absent from this table match
        // nothing.
        for (auto it = laterColumns.cbegin(); it != laterColumns.cend(); ++it) {
            if (it.value() <= version) continue;
            // Keeps this column in a file whose version says it is not there yet, so that the step
            // adding it meets a duplicate.
            if (withVoiceColumn && it.key() == QLatin1String("voice_local_max_position_ms")) continue;
            // A column runs to the next comma outside parentheses (CHECK (... IN (0, 1))).
            text.remove(QRegularExpression(
                QStringLiteral(R"(, "%1" (?:[^,()]|\([^()]*(?:\([^()]*\))?[^()]*\))*)").arg(it.key())));
        }
        // Older programs kept date-times as Unix seconds.
        if (qstrcmp(e.name, "messages") == 0) {
            // The replacement needs the exact text of today's schema. If that wording changed,
            // nothing would be replaced, the column would keep its TEXT affinity, and SQLite would
            // store the inserted 0 as the text '0' instead of an integer.
            text.replace(QStringLiteral(R"("created_at" TEXT NOT NULL DEFAULT (CURRENT_TIMESTAMP))"),
                         QStringLiteral(R"("created_at" INTEGER NOT NULL DEFAULT 0)"));
        }
        c.exec(text.toStdString());
    }
    // admin_ids may be named only where the table has it; below version 5 the column was cut out
    // above and the longer statement would fail.
    c.exec(version >= 5 ? "INSERT INTO chats (id, type, participant_ids, notification_settings, permissions, "
                          "admin_ids) VALUES ('c', 'direct', '[]', '{}', '{}', '[]')"
                        : "INSERT INTO chats (id, type, participant_ids, notification_settings, permissions) "
                          "VALUES ('c', 'direct', '[]', '{}', '{}')");
    // The row carries two inputs for the date-time conversion: an integer 0, which must become the
    // epoch, and a NULL, which must stay NULL.
    c.exec("INSERT INTO messages (id, conversation_id, sender_id, type, status, reactions, mentions, "
           "link_previews, created_at, delivered_at) VALUES ('m', 'c', 's', 'text', 'sent', '{}', '[]', '[]', 0, NULL)");
    // The opening chooses its upgrade steps by this number. Left at SQLite's default of 0, the
    // file would be taken for a new one and go through creation instead.
    c.setUserVersion(version);
}

// GoogleTest builds a new fixture for each test, so every test starts with an empty folder of its
// own and an emptied log. Without the clearing, a line logged by an earlier test in the same
// process could satisfy logged() or break an EXPECT_FALSE on it.
class ChatDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override { DiagnosticLogBuffer::clear(); }
    QString path(const QString& name = QStringLiteral("orvo_chat.db")) const { return dir_.filePath(name); }

    QTemporaryDir dir_;
};

TEST_F(ChatDatabaseTest, NewFileInMissingFolderGetsTheWholeSchema)
{
    // Neither a nor a/b exists yet, so the opening has to create both folders before SQLite can
    // create the file.
    const QString file = dir_.filePath(QStringLiteral("a/b/orvo_chat.db"));
    openThrough(file);

    sql::Connection c(file);
    EXPECT_EQ(c.userVersion(), 11);
    // The rowid order of sqlite_master is the order of creation, so this pins the sequence of the
    // tables as well as their names. The NOT LIKE filter drops SQLite's internal tables.
    EXPECT_EQ(column(c, "SELECT name AS v FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' "
                        "ORDER BY rowid"),
              QStringList({"users", "chats", "messages", "settings", "user_public_keys", "status_retry_queue",
                           "outgoing_ack_queue", "sticker_packs", "stickers", "recent_stickers", "friendships",
                           "group_invites", "pending_message_queue"}));
    EXPECT_EQ(column(c, "SELECT key AS v FROM settings ORDER BY rowid"),
              QStringList({"theme_mode", "read_receipts_enabled", "typing_indicators_enabled", "notifications_enabled",
                           "auto_download_photos", "auto_download_videos", "media_compression_level"}));
    // The indexes SQLite makes by itself for primary keys and unique columns are named
    // sqlite_autoindex_..., so they do not enter the count of 30. A new index in the schema
    // changes this number.
    EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name LIKE 'idx_%'"), 30);
    // SQLite keeps the WHERE clause in the stored statement, so the comparison shows that this is
    // a partial index, covering just the chats with unread messages.
    EXPECT_EQ(c.queryValue("SELECT sql FROM sqlite_master WHERE name = 'idx_chats_unread_count'")->text(),
              QStringLiteral("CREATE INDEX idx_chats_unread_count ON chats(unread_count) WHERE unread_count > 0"));
    const QString chats = c.queryValue("SELECT sql FROM sqlite_master WHERE name = 'chats'")->text();
    EXPECT_TRUE(chats.contains(R"("is_pinned" INTEGER NOT NULL DEFAULT 0 CHECK ("is_pinned" IN (0, 1)))"));
    EXPECT_TRUE(chats.contains(R"("created_at" TEXT NOT NULL DEFAULT (CURRENT_TIMESTAMP))"));
    // The closing parenthesis right after the key makes permissions the last column and id the
    // sole primary key.
    EXPECT_TRUE(chats.contains(R"("permissions" TEXT NOT NULL, PRIMARY KEY ("id")))")) << chats.toStdString();
    EXPECT_EQ(c.queryValue("PRAGMA journal_mode")->text(), QStringLiteral("wal"));
    // Settings are written in local time with the zone's offset.
    const QString settingTime = c.queryValue("SELECT created_at FROM settings LIMIT 1")->text();
    // Accepts a text like 2024-05-01T09:30:00.000 +02:00: exactly three digits of milliseconds,
    // one space, then a signed offset. A time ending in Z or without an offset would not match.
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3} [+-]\d\d:\d\d$)"))
                    .match(settingTime)
                    .hasMatch())
        << settingTime.toStdString();
    EXPECT_TRUE(logged(QStringLiteral("Performance indexes created successfully")));
}

TEST_F(ChatDatabaseTest, OlderFilesRunTheStepsAboveTheirVersion)
{
    struct Case {
        int version;
        QStringList ran;
        QStringList skipped;
    };
    // The lists are samples of the log, not complete records of it. A skipped entry may be a
    // prefix: for version 11, "Migration v" rules out every step at once. The version 5 case shows
    // the boundary, since v4->v5 must not run again while v5->v6 must.
    const std::vector<Case> cases = {
        {1,
         {"Migration v1->v2: Added reply_media_path column", "Migration v2->v3: Added voice_local_fully_played",
          "Migration v4->v5: Added admin_ids", "Migration v8->v9: Created group_invites",
          "Migration v9->v10: Created pending_message_queue", "Migration v10->v11: Added remote_media_path"},
         {}},
        {5, {"Migration v5->v6: Created sticker_packs", "Migration v8->v9: Created group_invites"},
         {"Migration v4->v5", "Migration v1->v2", "Migration v3->v4"}},
        {9, {"Migration v9->v10: Created pending_message_queue"}, {"Migration v8->v9"}},
        {10, {"Migration v10->v11: Added remote_media_path"}, {"Migration v9->v10"}},
        {11, {}, {"Migration v"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        DiagnosticLogBuffer::clear();
        const QString file = path(QStringLiteral("v%1.db").arg(c.version));
        // A current file is made by the program itself, not by writeLegacyFile. The log is emptied
        // after that first opening, so the checks below see just what the second one writes.
        if (c.version == 11) {
            openThrough(file);
            DiagnosticLogBuffer::clear();
        } else {
            writeLegacyFile(file, c.version);
        }
        openThrough(file);
        for (const QString& line : c.ran) EXPECT_TRUE(logged(line)) << line.toStdString();
        for (const QString& line : c.skipped) EXPECT_FALSE(logged(line)) << line.toStdString();

        sql::Connection db(file);
        EXPECT_EQ(db.userVersion(), 11);
        // A version 11 file came from creation and holds 30 indexes and 7 settings, so the zero
        // counts below would not apply to it.
        if (c.version == 11) continue;
        // Every column of today's tables is there, and the old row reads through the generated classes.
        for (const char* name : {"reply_media_path", "reply_message_type", "voice_local_max_position_ms",
                                 "voice_local_fully_played", "is_starred", "is_announcement", "remote_media_path"}) {
            // A count of 1 holds whether the column was in the legacy file or was added by a step.
            // admin_ids is missing from the list because it belongs to chats; it is read
            // separately below.
            EXPECT_EQ(scalar(db, std::string("SELECT COUNT(*) FROM pragma_table_info('messages') WHERE name = '") +
                                     name + "'"),
                      1)
                << name;
        }
        // For files below version 5 this '[]' comes from the upgrade, for the later ones from the
        // row that writeLegacyFile inserted.
        EXPECT_EQ(db.queryValue("SELECT admin_ids FROM chats")->text(), QStringLiteral("[]"));
        EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name IN ('sticker_packs', "
                             "'stickers', 'recent_stickers', 'friendships', 'group_invites', 'pending_message_queue')"),
                  6);
        // Indexes and settings come only with creation.
        EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name LIKE 'idx_%'"), 0);
        EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM settings"), 0);
        // The integer 0 of an older program became the epoch as text, read as UTC.
        EXPECT_EQ(db.queryValue("SELECT created_at FROM messages")->text(), QStringLiteral("1970-01-01T00:00:00"));
        EXPECT_TRUE(db.queryValue("SELECT delivered_at FROM messages")->isNull());
    }
}

// Only integers that are Unix seconds of a date the text form can hold are
// turned into text; a figure outside that range (a millisecond count, say) is
// kept as it is: the file still opens and no time is erased.
TEST_F(ChatDatabaseTest, IntegerTimesOutsideTheDateRangeAreKeptAndTheFileStillOpens)
{
    writeLegacyFile(path(), 9);
    {
        sql::Connection c(path());
        // The three values lie around the limits. 253402300799 is the last second of the year 9999
        // and must still be converted; 1700000000000 is far beyond it; -62135596801 is one second
        // before the year 1 begins. The row 'm' from writeLegacyFile adds the plain case, 0.
        c.exec("INSERT INTO messages (id, conversation_id, sender_id, type, status, reactions, mentions, "
               "link_previews, created_at) VALUES ('late', 'c', 's', 'text', 'sent', '{}', '[]', '[]', 253402300799), "
               "('ms', 'c', 's', 'text', 'sent', '{}', '[]', '[]', 1700000000000), "
               "('early', 'c', 's', 'text', 'sent', '{}', '[]', '[]', -62135596801)");
    }
    // An assertion rather than an expectation, because the queries below mean nothing if the
    // opening failed.
    ASSERT_NO_THROW(openThrough(path()));
    sql::Connection c(path());
    EXPECT_EQ(c.userVersion(), 11);
    struct Case {
        const char* query;
        const char* text;
    };
    const Case cases[] = {
        {"SELECT created_at FROM messages WHERE id = 'm'", "1970-01-01T00:00:00"},
        {"SELECT created_at FROM messages WHERE id = 'late'", "9999-12-31T23:59:59"},
        {"SELECT created_at FROM messages WHERE id = 'ms'", "1700000000000"},
        {"SELECT created_at FROM messages WHERE id = 'early'", "-62135596801"},
    };
    for (const Case& t : cases) {
        const auto value = c.queryValue(t.query);
        ASSERT_TRUE(value && !value->isNull()) << t.query;
        // Converted times are stored as text and kept ones still as integers, so the value is read
        // by its storage type before both are compared as text.
        EXPECT_EQ(value->type() == sql::SqlValue::Type::integer ? QString::number(value->integer()) : value->text(),
                  QLatin1String(t.text))
            << t.query;
    }
}

TEST_F(ChatDatabaseTest, AColumnThatAlreadyExistsIsLoggedAndPassed)
{
    // Version 2 makes the v2->v3 step run, and that step adds two voice columns. The first is
    // already present and fails as a duplicate; the second must be added all the same, and the
    // remaining steps must still bring the file to 11.
    writeLegacyFile(path(), 2, /*withVoiceColumn=*/true);
    openThrough(path());
    EXPECT_TRUE(logged(QStringLiteral("Migration v2->v3: voice_local_max_position_ms may already exist: ")));
    EXPECT_TRUE(logged(QStringLiteral("duplicate column name")));
    EXPECT_TRUE(logged(QStringLiteral("Migration v2->v3: Added voice_local_fully_played")));
    sql::Connection c(path());
    EXPECT_EQ(c.userVersion(), 11);
}

// Version 0 is also what SQLite reports for an empty file, so creation runs here over tables that
// already exist and must cope with them. It also writes the default settings again: the deleted
// theme_mode returns, making 6 + 1 = 7 rows with no duplicates, and the changed 'x' goes back to
// "false".
TEST_F(ChatDatabaseTest, VersionZeroWithTablesRunsCreationAgain)
{
    openThrough(path());
    {
        sql::Connection c(path());
        c.exec("DELETE FROM settings WHERE key = 'theme_mode'");
        c.exec("UPDATE settings SET value = 'x' WHERE key = 'auto_download_videos'");
        c.setUserVersion(0);
    }
    openThrough(path());
    sql::Connection c(path());
    EXPECT_EQ(c.userVersion(), 11);
    EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM settings"), 7);
    EXPECT_EQ(c.queryValue("SELECT value FROM settings WHERE key = 'auto_download_videos'")->text(),
              QStringLiteral("false"));
}

TEST_F(ChatDatabaseTest, NewerFileIsRefusedUntouchedAndTheRefusalIsFinal)
{
    {
        // Write-ahead logging stays off here, so a -wal file found at the end could not have come
        // from this preparation.
        sql::ConnectionOptions options;
        options.walJournal = false;
        sql::Connection c(path(), options);
        c.exec("CREATE TABLE later (x)");
        c.setUserVersion(12);
    }
    // Hashes the complete file, so a changed header field such as the version or the journal mode
    // would show as well as a changed row.
    const auto digest = [this] {
        QFile f(path());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    };
    const QByteArray before = digest();
    {
        // The inner scope closes the database before the second digest is taken, so anything
        // written while closing would be noticed too.
        ChatDatabase db(path());
        // The same object is asked twice: the second task must meet the same error, not run
        // against a half-opened file. The exception travels through the future and appears when it
        // is waited for.
        for (int attempt = 0; attempt < 2; ++attempt) {
            auto future = db.run([](ChatDatabaseBase&) { return 1; });
            EXPECT_THROW(future.waitForFinished(), NewerChatFileError) << attempt;
        }
    }
    EXPECT_EQ(digest(), before);
    EXPECT_FALSE(QFile::exists(path() + QStringLiteral("-wal")));
}

TEST_F(ChatDatabaseTest, AnUpgradeThatFailsOtherwiseFailsTheOpeningAndKeepsTheVersion)
{
    // From version 4 the next step is v4->v5, which adds admin_ids to chats. Replacing that table
    // with a view makes exactly this ALTER TABLE fail.
    writeLegacyFile(path(), 4);
    {
        // A view cannot gain a column: a failure other than "already there".
        sql::Connection c(path());
        c.exec("DROP TABLE chats");
        c.exec("CREATE VIEW chats AS SELECT 1 AS id");
    }
    {
        ChatDatabase db(path());
        EXPECT_ANY_THROW(db.run([](ChatDatabaseBase&) {}).waitForFinished());
    }
    // The log text is the same as for a column that is already there, so this line alone does not
    // tell whether the opening went on. The exception above and the unchanged version 4 below do.
    EXPECT_TRUE(logged(QStringLiteral("Migration v4->v5: admin_ids may already exist: ")));
    sql::Connection c(path());
    EXPECT_EQ(c.userVersion(), 4);
}

TEST_F(ChatDatabaseTest, ClearAllDataEmptiesSevenTablesAndKeepsTheOthers)
{
    ChatDatabase db(path());
    // Puts one row into each table except settings, which creation has already filled with its
    // seven defaults. An emptied table then shows 0 and a kept one shows 1, so neither result can
    // come from a table that was empty before.
    db.run([](ChatDatabaseBase& base) {
          sql::Connection& c = base.connection();
          c.exec("INSERT INTO users (id, username, display_name, preferred_theme) VALUES ('u', 'abc', 'A', 'system')");
          c.exec("INSERT INTO chats (id, type, participant_ids, notification_settings, admin_ids, permissions) "
                 "VALUES ('c', 'direct', '[]', '{}', '[]', '{}')");
          c.exec("INSERT INTO messages (id, conversation_id, sender_id, type, status, reactions, mentions, "
                 "link_previews) VALUES ('m', 'c', 'u', 'text', 'sent', '{}', '[]', '[]')");
          c.exec("INSERT INTO user_public_keys (key_id, user_id, public_key, key_version) VALUES ('k', 'u', 'p', 1)");
          c.exec("INSERT INTO status_retry_queue (id, message_id, target_status, target_timestamp, next_retry_at, "
                 "source) VALUES ('q', 'm', 'read', 'x', 'x', 's')");
          c.exec("INSERT INTO outgoing_ack_queue (message_ids, type, idempotency_key, payload, next_try_at) "
                 "VALUES ('[]', 't', 'i', '{}', 'x')");
          c.exec("INSERT INTO sticker_packs (id, name, source) VALUES ('p', 'P', 'local')");
          c.exec("INSERT INTO stickers (id, pack_id, file_path, file_size) VALUES ('s', 'p', '/s.webp', 1)");
          c.exec("INSERT INTO recent_stickers (sticker_id) VALUES ('s')");
          c.exec("INSERT INTO friendships (user_a, user_b, status, requested_by) VALUES ('a', 'b', 'accepted', 'a')");
          c.exec("INSERT INTO group_invites (conversation_id, invitee_user_id) VALUES ('c', 'u')");
          c.exec("INSERT INTO pending_message_queue (message_id, conversation_id, sender_id, content) "
                 "VALUES ('m', 'c', 'u', 'unsent')");
      }).waitForFinished();
    db.clearAllData().waitForFinished();

    const auto counts = db.run([](ChatDatabaseBase& base) {
                              QStringList out;
                              for (const char* t : {"messages", "chats", "users", "user_public_keys",
                                                    "status_retry_queue", "outgoing_ack_queue", "settings",
                                                    "sticker_packs", "stickers", "recent_stickers", "friendships",
                                                    "group_invites", "pending_message_queue"}) {
                                  // A table name cannot be bound as a parameter, so it is joined
                                  // into the statement; the names come from the fixed list above.
                                  out << QStringLiteral("%1=%2").arg(QLatin1String(t)).arg(
                                             base.connection().queryValue(std::string("SELECT COUNT(*) FROM ") + t)
                                                 ->integer());
                              }
                              return out;
                          }).result();
    // Messages still waiting to be sent are wiped with the rest, whereas stickers, friendships and
    // group invites outlive the wipe.
    EXPECT_EQ(counts, QStringList({"messages=0", "chats=0", "users=0", "user_public_keys=0", "status_retry_queue=0",
                                   "outgoing_ack_queue=0", "settings=7", "sticker_packs=1", "stickers=1",
                                   "recent_stickers=1", "friendships=1", "group_invites=1",
                                   "pending_message_queue=0"}));
    // The counts in the START line must be taken before the first delete; read later, they would
    // be 0.
    EXPECT_TRUE(logged(QStringLiteral("[LOCAL_DB] clearAllData() START \u2014 messages=1 chats=1 users=1")));
    EXPECT_TRUE(logged(QStringLiteral("[LOCAL_DB] clearAllData() DONE")));
}

TEST_F(ChatDatabaseTest, AFailingDeleteRollsTheWholeWipeBack)
{
    ChatDatabase db(path());
    db.run([](ChatDatabaseBase& base) {
          sql::Connection& c = base.connection();
          c.exec("INSERT INTO users (id, username, display_name, preferred_theme) VALUES ('u', 'abc', 'A', 'system')");
          c.exec("INSERT INTO messages (id, conversation_id, sender_id, type, status, reactions, mentions, "
                 "link_previews) VALUES ('m', 'c', 'u', 'text', 'sent', '{}', '[]', '[]')");
          // The fourth delete fails.
          c.exec("CREATE TRIGGER keep_keys BEFORE DELETE ON user_public_keys BEGIN SELECT RAISE(ABORT, 'kept'); END");
          // SQLite triggers fire per row, so without this key the delete would touch nothing and
          // the wipe would succeed. Inserting it after the trigger exists is fine, as the trigger
          // reacts to deletes alone.
          c.exec("INSERT INTO user_public_keys (key_id, user_id, public_key, key_version) VALUES ('k', 'u', 'p', 1)");
      }).waitForFinished();
    EXPECT_ANY_THROW(db.clearAllData().waitForFinished());
    // The same object must still accept tasks after the failed wipe. One message and one user give
    // 2; a rollback that missed either of them would give less.
    const qint64 left = db.run([](ChatDatabaseBase& base) {
                              return base.connection().queryValue("SELECT (SELECT COUNT(*) FROM messages) + "
                                                                  "(SELECT COUNT(*) FROM users)")
                                  ->integer();
                          }).result();
    EXPECT_EQ(left, 2);
    EXPECT_FALSE(logged(QStringLiteral("[LOCAL_DB] clearAllData() DONE")));
}

TEST_F(ChatDatabaseTest, EachBackendUserHasAFileOfTheirOwn)
{
    const QString x = QStringLiteral("0b9c7a2e-3f41-4d7a-9a55-2c1f0e8d4b61");
    const QString y = QStringLiteral("5e2d9f10-8c3b-4b6e-b1a4-7d0c6f2e9a83");
    {
        // X signs in and the program dies without signing out.
        ChatDatabase db(ChatDatabase::filePathFor(dir_.path(), x));
        db.run([](ChatDatabaseBase& base) {
              base.connection().exec("INSERT INTO messages (id, conversation_id, sender_id, type, status, reactions, "
                                     "mentions, link_previews) VALUES ('m', 'c', 'x', 'text', 'sent', '{}', '[]', "
                                     "'[]')");
          }).waitForFinished();
    }
    ChatDatabase db(ChatDatabase::filePathFor(dir_.path(), y));
    EXPECT_EQ(db.run([](ChatDatabaseBase& base) {
                    return base.connection().queryValue("SELECT COUNT(*) FROM messages")->integer();
                }).result(),
              0);
    EXPECT_NE(ChatDatabase::filePathFor(dir_.path(), x), db.filePath());
    EXPECT_TRUE(db.filePath().endsWith(y + QStringLiteral("/orvo_chat.db")));
    // Each of these would otherwise become a folder name: the first climbs out of the base folder
    // and the empty one would put the file into the base folder itself. The braced form is one
    // that QUuid can parse, so being parseable is not enough. The exception comes straight from
    // the call, not through a future.
    for (const char* bad : {"../../etc", "", "not-a-uuid", "{0b9c7a2e-3f41-4d7a-9a55-2c1f0e8d4b61}"}) {
        EXPECT_THROW((void)ChatDatabase::filePathFor(dir_.path(), QString::fromLatin1(bad)), std::invalid_argument)
            << bad;
    }
}

}  // namespace
