// Date-time text of the chat database, in a zone an hour east of UTC: the
// written forms, which texts read as local and which as UTC, and rows that
// go through the generated chat tables.
#include "chat/database/chat_database.h"
#include "chat/database/chat_time_text.h"
#include "chat/database/tables/chats_tables.h"
#include "chat/database/tables/messages_tables.h"

#include "base/sqlite/sql_error.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ctime>

using namespace orvo;
using namespace orvo::chat;

namespace {

// Local times depend on the process's zone, so it is fixed to Berlin for each test. The expected
// offsets and local texts below hold only there.
class ChatTimeTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        oldTz_ = qgetenv("TZ");
        qputenv("TZ", "Europe/Berlin");
        // Has to follow the change of TZ, so that the C library's local time functions use it.
        tzset();
    }
    void TearDown() override
    {
        qputenv("TZ", oldTz_);
        tzset();
    }

private:
    QByteArray oldTz_;
};

TEST_F(ChatTimeTextTest, WritesUtcWithZAndLocalWithItsOffset)
{
    EXPECT_EQ(ChatTimeText::write(sql::DateTime::fromMSecsSinceEpoch(1500, true)),
              QStringLiteral("1970-01-01T00:00:01.500Z"));
    // Berlin is one hour east of UTC in winter, two in summer.
    EXPECT_EQ(ChatTimeText::write(sql::DateTime::fromLocal(2024, 1, 15, 10, 30)),
              QStringLiteral("2024-01-15T10:30:00.000 +01:00"));
    // Same clock time as in January but another offset: it comes from the date, not from the
    // offset in force today.
    EXPECT_EQ(ChatTimeText::write(sql::DateTime::fromLocal(2024, 7, 15, 10, 30)),
              QStringLiteral("2024-07-15T10:30:00.000 +02:00"));
    // Local instants at the zone's changes and before 1970 carry the offset of that instant.
    const qint64 springUtc = QDateTime(QDate(2024, 3, 31), QTime(1, 0), Qt::UTC).toMSecsSinceEpoch();
    // Summer time ends at this instant; the clock goes from 03:00 back to 02:00, and only the
    // offset tells the repeated hour apart.
    const qint64 autumnUtc = QDateTime(QDate(2024, 10, 27), QTime(1, 0), Qt::UTC).toMSecsSinceEpoch();
    // Each change is tested at its last millisecond before and at the instant itself. The negative
    // values need rounding down: -1500 ms is two seconds before 1970 plus 500 ms, so local 01:00
    // becomes 00:59:58.500. With -3600001 the local date also falls back into 1969.
    const struct {
        qint64 ms;
        const char* text;
    } local[] = {
        {springUtc - 1, "2024-03-31T01:59:59.999 +01:00"}, {springUtc, "2024-03-31T03:00:00.000 +02:00"},
        {autumnUtc - 1, "2024-10-27T02:59:59.999 +02:00"}, {autumnUtc, "2024-10-27T02:00:00.000 +01:00"},
        {-1500, "1970-01-01T00:59:58.500 +01:00"},         {-3600001, "1969-12-31T23:59:59.999 +01:00"},
    };
    // The false asks for a local value, so the text is in Berlin time with an offset and not in Z
    // form.
    for (const auto& c : local)
        EXPECT_EQ(ChatTimeText::write(sql::DateTime::fromMSecsSinceEpoch(c.ms, false)), QString::fromLatin1(c.text)) << c.ms;
    // Years beyond four digits keep their whole number.
    EXPECT_EQ(ChatTimeText::write(sql::DateTime::fromMicrosSinceEpoch(253402300800000001, true)),
              QStringLiteral("10000-01-01T00:00:00.000001Z"));
}

// The offset in the text decides the kind of the result, and the instant is worked out from it:
// 12:00 at +02:00 and 08:00 at -02 are both 10:00 UTC. The result is local even where the offset
// is not Berlin's own for that day.
TEST_F(ChatTimeTextTest, ReadsTextWithAnOffsetAsLocalAndOtherTextAsUtc)
{
    const qint64 tenUtc = QDateTime(QDate(2024, 1, 15), QTime(10, 0), Qt::UTC).toMSecsSinceEpoch();
    struct Case {
        const char* text;
        // No value stands for text that must be refused, such as another date format or month 13.
        std::optional<sql::DateTime> expected;
    };
    // Seconds, fraction and Z may be missing, and T or a space may separate date and time. Of
    // seven fraction digits the last is dropped, not rounded: .1234567 gives 123 ms and 456 µs.
    const std::vector<Case> cases = {
        {"2024-01-15 10:00:00", sql::DateTime::fromMSecsSinceEpoch(tenUtc, true)},
        {"2024-01-15T10:00:00", sql::DateTime::fromMSecsSinceEpoch(tenUtc, true)},
        {"2024-01-15T10:00:00.000Z", sql::DateTime::fromMSecsSinceEpoch(tenUtc, true)},
        {"2024-01-15T10:00", sql::DateTime::fromMSecsSinceEpoch(tenUtc, true)},
        {"2024-01-15T10:00:00.1234567Z", sql::DateTime::fromMicrosSinceEpoch((tenUtc + 123) * 1000 + 456, true)},
        {"2024-01-15T12:00:00.000 +02:00", sql::DateTime::fromMSecsSinceEpoch(tenUtc, false)},
        {"2024-01-15T12:00:00+0200", sql::DateTime::fromMSecsSinceEpoch(tenUtc, false)},
        {"2024-01-15T08:00:00 -02", sql::DateTime::fromMSecsSinceEpoch(tenUtc, false)},
        {"15.01.2024", std::nullopt},
        {"2024-13-01 10:00:00", std::nullopt},
    };
    // The comparison covers the kind as well as the instant, so a UTC value would not pass for a
    // local one.
    for (const Case& c : cases) EXPECT_EQ(ChatTimeText::read(QString::fromLatin1(c.text)), c.expected) << c.text;
}

// Three fraction digits are written when the value is whole milliseconds, six otherwise: 1,500,000
// µs gives .500 and 1,500,250 µs gives .500250.
TEST_F(ChatTimeTextTest, MicrosecondsAreWrittenWhenThereAreSomeAndKept)
{
    const auto utc = [](qint64 us) { return sql::DateTime::fromMicrosSinceEpoch(us, true); };
    const qint64 localTen = sql::DateTime::fromLocal(2024, 1, 15, 10, 30).toMicrosSinceEpoch();
    struct Case {
        sql::DateTime value;
        const char* text;
    };
    // One microsecond before 1970 has to borrow from the second, giving 23:59:59.999999 of the day
    // before. Seven microseconds keep their leading zeros, .000007.
    const std::vector<Case> cases = {
        {utc(1'500'000), "1970-01-01T00:00:01.500Z"},
        {utc(1'500'250), "1970-01-01T00:00:01.500250Z"},
        {utc(-1), "1969-12-31T23:59:59.999999Z"},
        {sql::DateTime::fromMicrosSinceEpoch(localTen + 7), "2024-01-15T10:30:00.000007 +01:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChatTimeText::write(c.value), QString::fromLatin1(c.text));
        // Reading the written text gives back the same value, with its microseconds and its kind.
        EXPECT_EQ(ChatTimeText::read(QString::fromLatin1(c.text)), c.value) << c.text;
    }

    // Through a stored message: JSON in whole milliseconds rounded down, the text form with the digits.
    QTemporaryDir dir;
    ChatDatabase db(dir.filePath(QStringLiteral("orvo_chat.db")));
    // The lambda refers to local variables, which holds because result() waits for it before the
    // test goes on.
    const auto stored = db.run([&](ChatDatabaseBase& base) {
                              std::vector<Message> rows;
                              // Before, on and between whole milliseconds: the three cases the
                              // JSON and text forms below treat differently.
                              for (const qint64 us : {qint64(-1), qint64(1'500'000), qint64(1'500'250)}) {
                                  // Adding one keeps the number in the id from being negative: -1
                                  // gives twelve zeros.
                                  auto m = MessagesCompanion::insert(
                                      QStringLiteral("00000000-0000-4000-8000-%1").arg(us + 1, 12, 10, QLatin1Char('0')),
                                      QString(36, QLatin1Char('c')), QString(36, QLatin1Char('u')),
                                      QStringLiteral("text"), QStringLiteral("sent"), QStringLiteral("{}"),
                                      QStringLiteral("[]"), QStringLiteral("[]"));
                                  m.createdAt = utc(us);
                                  base.messages().insert(m);
                              }
                              // Rows come back in the order they were inserted, so the indexes
                              // below follow the list of times above.
                              return base.messages().select(QStringLiteral("ORDER BY rowid"));
                          }).result();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0].createdAt, utc(-1));
    // Rounded down, -1 µs is -1 ms; cutting toward zero would give 0 and move the time past the
    // epoch.
    EXPECT_EQ(stored[0].toJson().value(QStringLiteral("createdAt")).toInteger(), -1);
    EXPECT_EQ(stored[1].toJson().value(QStringLiteral("createdAt")).toInteger(), 1500);
    // The text form separates date and time with a space, unlike the stored text with its T.
    EXPECT_TRUE(stored[1].toString().contains(QStringLiteral("createdAt: 1970-01-01 00:00:01.500Z,")));
    EXPECT_EQ(stored[2].createdAt, utc(1'500'250));
    EXPECT_TRUE(stored[2].toString().contains(QStringLiteral("createdAt: 1970-01-01 00:00:01.500250Z,")));
}

TEST_F(ChatTimeTextTest, RowsKeepTheKindOfTheirDateTimes)
{
    QTemporaryDir dir;
    ChatDatabase db(dir.filePath(QStringLiteral("orvo_chat.db")));
    // In Berlin this is 09:30 UTC, so a value that came back as UTC would show a different clock
    // time.
    const sql::DateTime localTime = sql::DateTime::fromLocal(2024, 1, 15, 10, 30);
    const QString id(36, QLatin1Char('c'));
    const Chat chat = db.run([&](ChatDatabaseBase& base) {
                            auto record = ChatsCompanion::insert(id, QStringLiteral("direct"), QStringLiteral("[]"),
                                                                 QStringLiteral("{}"), QStringLiteral("[]"),
                                                                 QStringLiteral("{}"));
                            // The one optional column that is set; created_at is left to the
                            // database.
                            record.lastMessageAt = localTime;
                            // The insert form of the check, which demands the required columns; it
                            // throws if one is absent.
                            ChatsTable::checkIntegrity(record, true);
                            base.chats().insert(record);
                            // The row is read back through the table, so the values below have
                            // passed through their stored text.
                            return *base.chats().findByKey(id);
                        }).result();
    // Required fields only: the rest are the declared defaults.
    EXPECT_EQ(chat.unreadCount, 0);
    // Neither this nor the flags were set on the record, so the values come from the table's
    // defaults.
    EXPECT_EQ(chat.maxParticipants, 256);
    EXPECT_TRUE(chat.typingIndicatorsEnabled);
    EXPECT_FALSE(chat.isPinned);
    // CURRENT_TIMESTAMP reads as UTC; a written local time comes back local.
    EXPECT_TRUE(chat.createdAt.isUtc());
    // CURRENT_TIMESTAMP has whole seconds only, so even an immediate read can differ by almost one
    // second; five leave room for a slow run.
    EXPECT_LE(std::abs(chat.createdAt.toMSecsSinceEpoch() - QDateTime::currentMSecsSinceEpoch()), 5000);
    EXPECT_EQ(chat.lastMessageAt, localTime);
    // A copy that differs only in the kind of one time, with the instant unchanged.
    Chat sameInstantUtc = chat;
    sameInstantUtc.lastMessageAt = localTime.toUtc();
    // Row equality sees that difference, so code that compares rows must not convert their times
    // first.
    EXPECT_FALSE(chat == sameInstantUtc);
}

TEST_F(ChatTimeTextTest, UpgradedValuesReadAsTheirColumnsSay)
{
    QTemporaryDir dir;
    ChatDatabase db(dir.filePath(QStringLiteral("orvo_chat.db")));
    const QString id(36, QLatin1Char('m'));
    // The row is written with raw SQL, since the usual insert would not produce this old text form
    // or the flag value 2.
    const Message message = db.run([&](ChatDatabaseBase& base) {
                                  // As an older program and the opening conversion leave a row.
                                  base.connection().execute(
                                      "INSERT INTO messages (id, conversation_id, sender_id, type, status, reactions, "
                                      "mentions, link_previews, created_at) VALUES (?, ?, ?, 'text', 'sent', '{}', "
                                      "'[]', '[]', '1970-01-01T00:00:00')",
                                      {id, id, id});
                                  // The table's check on the column would refuse the 2, so checks
                                  // are off for this one update and on again right after.
                                  base.connection().exec("PRAGMA ignore_check_constraints = ON");
                                  base.connection().exec("UPDATE messages SET is_starred = 2");
                                  base.connection().exec("PRAGMA ignore_check_constraints = OFF");
                                  return *base.messages().findByKey(id);
                              }).result();
    // T form without a zone is read as UTC. Read as Berlin time it would be an hour before the
    // epoch.
    EXPECT_EQ(message.createdAt, sql::DateTime::fromMSecsSinceEpoch(0, true));
    // A stored 2 reads as true, not only a 1.
    EXPECT_TRUE(message.isStarred);
    EXPECT_EQ(message.toJson().value(QStringLiteral("createdAt")).toInteger(), 0);
}

TEST_F(ChatTimeTextTest, AChatWithoutTypeAndPermissionsIsRefusedOnInsertOnly)
{
    // Starts with each column absent. Type and permissions are left that way, and they are what
    // the insert check must name.
    ChatsCompanion record;
    record.id = QString(36, QLatin1Char('c'));
    record.participantIds = QStringLiteral("[]");
    record.notificationSettings = QStringLiteral("{}");
    record.adminIds = QStringLiteral("[]");
    try {
        ChatsTable::checkIntegrity(record, true);
        // Reached only if nothing was thrown. It records a failure and leaves the test; it is not
        // an exception, so the catch below does not take it.
        FAIL() << "refusal expected";
    } catch (const sql::InvalidDataError& error) {
        const QString text = QString::fromUtf8(error.what());
        // Only the start and the end of the message are compared. The record's own printed fields
        // stand between them and may change without breaking the test.
        EXPECT_TRUE(text.startsWith(QStringLiteral("Sorry, ChatsCompanion(")));
        // Both missing columns are listed in one message, so the check does not stop at the first.
        EXPECT_TRUE(text.endsWith(QStringLiteral(" cannot be used for that because: \n"
                                                 "\u2022 type: This value was required, but isn't present\n"
                                                 "\u2022 permissions: This value was required, but isn't present\n")))
            << text.toStdString();
    }
    // With false the same record passes, so absent columns are accepted when the record is not for
    // an insert.
    EXPECT_NO_THROW(ChatsTable::checkIntegrity(record, false));
}

}  // namespace
