// Writes through the generated chat tables check their fields by themselves:
// a failing insert, upsert or update is refused with the whole message before
// any SQL, so the stored rows stay as they were; the check read straight from
// a record's fields agrees with the one over its column map.
#include "chat/database/chat_database.h"
#include "chat/database/tables/chats_tables.h"
#include "chat/database/tables/messages_tables.h"
#include "chat/database/tables/stickers_tables.h"
#include "chat/database/tables/users_tables.h"

#include "base/sqlite/sql_error.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace orvo;
using namespace orvo::chat;

namespace {

// Builds values that sit exactly on a length limit or one character beside it. The length counts
// QChar units.
QString ofLength(int n, char c = 'a')
{
    return QString(n, QLatin1Char(c));
}

// Ids must have exactly 36 characters: the cases below show 35 and 37 being refused. The different
// letters keep the three ids apart in the rows and in failure output.
const QString kUserId = ofLength(36, 'u');
const QString kChatId = ofLength(36, 'c');
const QString kMessageId = ofLength(36, 'm');

// Sets the required fields and leaves the others absent. The upsert test depends on this:
// isBlocked and createdAt are not part of the record, so the stored values must survive.
UsersCompanion someUser()
{
    return UsersCompanion::insert(kUserId, QStringLiteral("nadia"), QStringLiteral("Nadia"), QStringLiteral("system"));
}

ChatsCompanion someChat()
{
    return ChatsCompanion::insert(kChatId, QStringLiteral("group"), QStringLiteral("[]"), QStringLiteral("{}"),
                                  QStringLiteral("[]"), QStringLiteral("{}"));
}

MessagesCompanion someMessage()
{
    return MessagesCompanion::insert(kMessageId, kChatId, kUserId, QStringLiteral("text"), QStringLiteral("sent"),
                                     QStringLiteral("{}"), QStringLiteral("[]"), QStringLiteral("[]"));
}

// Everything the rows of the four written tables hold, as one text.
QString contents(ChatDatabaseBase& db)
{
    // Serves as a snapshot: taken before and after the refused writes, the two texts must be
    // equal. It covers just the four tables the cases write to, so a case for another table needs
    // a line here, or a row that slipped through would go unnoticed.
    QString text;
    for (const auto& r : db.users().select()) text += r.toString() + QLatin1Char('\n');
    for (const auto& r : db.chats().select()) text += r.toString() + QLatin1Char('\n');
    for (const auto& r : db.messages().select()) text += r.toString() + QLatin1Char('\n');
    for (const auto& r : db.stickerPacks().select()) text += r.toString() + QLatin1Char('\n');
    return text;
}

class ChatDatabaseWritesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        db_ = std::make_unique<ChatDatabase>(dir_.filePath(QStringLiteral("orvo_chat.db")));
        run([](ChatDatabaseBase& db) {
            auto user = someUser();
            // The block and the 2020 creation time differ from what a new user would get, so an
            // upsert that reset either one would be caught.
            user.isBlocked = true;
            user.createdAt = sql::DateTime::fromMSecsSinceEpoch(1'600'000'000'000, true);
            db.users().insert(user);
            db.chats().insert(someChat());
            db.messages().insert(someMessage());
            db.stickerPacks().insert(
                StickerPacksCompanion::insert(QStringLiteral("p1"), QStringLiteral("Cats"), QStringLiteral("local")));
        });
    }
    // Blocks until the work is done, which is why callers may capture locals by reference. An
    // exception that leaves the work is thrown again here.
    void run(std::function<void(ChatDatabaseBase&)> work)
    {
        db_->run([work = std::move(work)](ChatDatabaseBase& db) { work(db); }).waitForFinished();
    }

    // Declared before db_ and so destroyed after it: the database closes its file before the
    // folder is removed.
    QTemporaryDir dir_;
    std::unique_ptr<ChatDatabase> db_;
};

TEST_F(ChatDatabaseWritesTest, EveryKindOfWriteIsRefusedBeforeAnySql)
{
    struct Case {
        const char* what;
        std::function<void(ChatDatabaseBase&)> write;
        QString failure;  // the one "• field: message" line expected
    };
    const std::vector<Case> cases = {
        {"insert of a record without its type",
         [](ChatDatabaseBase& db) {
             // The new id keeps the record from clashing with the stored chat, so the missing type
             // is the one reason for refusal, and an insert that got through would show up as an
             // extra row.
             auto chat = someChat();
             chat.id = ofLength(36, 'd');
             // A default-constructed Value means absent, which is not the same as a present empty
             // text.
             chat.type = sql::Value<QString>();
             db.chats().insert(chat);
         },
         QStringLiteral("type: This value was required, but isn't present")},
        {"insert of a row with a 37-character id",
         [](ChatDatabaseBase& db) {
             // Starts from a copy of the stored row, so this case goes through the full row type
             // instead of a companion. Id and user name are both changed so that neither collides
             // with the original.
             auto row = *db.users().findByKey(kUserId);
             row.id = ofLength(37);
             row.username = QStringLiteral("other");
             db.users().insert(row);
         },
         QStringLiteral("id: Must at most be 36 characters long.")},
        {"insert-or-replace with a 35-character id",
         [](ChatDatabaseBase& db) {
             auto chat = someChat();
             chat.id = ofLength(35);
             db.chats().insertOrReplace(chat);
         },
         QStringLiteral("id: Must at least be 36 characters long.")},
        {"upsert of a 2-character user name",
         [](ChatDatabaseBase& db) {
             // The id is that of the stored user, so an upsert that was not stopped would rename
             // the user and alter the snapshot.
             auto user = someUser();
             user.username = QStringLiteral("ab");
             db.users().upsert(user);
         },
         QStringLiteral("username: Must at least be 3 characters long.")},
        {"update of a 101-character reply preview",
         [](ChatDatabaseBase& db) {
             // The change carries one field and the row is chosen by the condition, so the length
             // rule must hold for partial updates too. The limit is 100, and the message names the
             // record's field, replyPreview, not the SQL column.
             MessagesCompanion change;
             change.replyPreview = ofLength(101);
             db.messages().update(change, QStringLiteral("id = ?"), {kMessageId});
         },
         QStringLiteral("replyPreview: Must at most be 100 characters long.")},
        {"update by key of a 121-character pack name",
         [](ChatDatabaseBase& db) {
             StickerPacksCompanion change;
             change.id = QStringLiteral("p1");
             change.name = ofLength(121);
             db.stickerPacks().updateByKey(change);
         },
         QStringLiteral("name: Must at most be 120 characters long.")},
        {"update by key of an empty pack name",
         [](ChatDatabaseBase& db) {
             StickerPacksCompanion change;
             change.id = QStringLiteral("p1");
             // An empty QString counts as present with length 0, so the minimum of 1 applies. Were
             // it taken for absent, the update would pass without touching the name.
             change.name = QString();
             db.stickerPacks().updateByKey(change);
         },
         QStringLiteral("name: Must at least be 1 characters long.")},
    };
    QString before;
    run([&before](ChatDatabaseBase& db) { before = contents(db); });
    for (const Case& c : cases) {
        QString error;
        run([&](ChatDatabaseBase& db) {
            // Caught inside the task, and just this type: an error raised by SQLite itself would
            // leave through run() and fail the test, which is how a check that came too late would
            // show. If nothing is thrown, error stays empty and the expectations below fail.
            try {
                c.write(db);
            } catch (const sql::InvalidDataError& e) {
                error = QString::fromUtf8(e.what());
            }
        });
        EXPECT_TRUE(error.startsWith(QStringLiteral("Sorry, "))) << c.what << ": " << error.toStdString();
        // The bullet follows directly on the heading and a line break on the message, so the
        // expected text must be the complete first entry, not part of a longer one.
        EXPECT_TRUE(error.contains(QStringLiteral(" cannot be used for that because: \n\u2022 ") + c.failure +
                                   QLatin1Char('\n')))
            << c.what << ": " << error.toStdString();
    }
    QString after;
    run([&after](ChatDatabaseBase& db) { after = contents(db); });
    EXPECT_EQ(after, before);
}

TEST_F(ChatDatabaseWritesTest, WritesAtTheBoundsPassAndAnUpsertKeepsWhatItLeavesAbsent)
{
    run([](ChatDatabaseBase& db) {
        MessagesCompanion change;
        change.replyPreview = ofLength(100);
        // The return value is the number of changed rows, so 1 also shows that the condition found
        // the message.
        EXPECT_EQ(db.messages().update(change, QStringLiteral("id = ?"), {kMessageId}), 1);
        // An update need not carry the required fields.
        ChatsCompanion rename;
        rename.id = kChatId;
        rename.name = ofLength(100);
        EXPECT_EQ(db.chats().updateByKey(rename), 1);

        // A profile refresh: the block and the first-seen time stay.
        auto refresh = someUser();
        refresh.username = ofLength(30);
        refresh.displayName = QStringLiteral("Nadia K.");
        db.users().upsert(refresh);
        const auto user = db.users().findByKey(kUserId);
        // The assertion leaves just this lambda when the user is missing, which keeps the
        // dereferences below from running.
        ASSERT_TRUE(user);
        EXPECT_EQ(user->username, ofLength(30));
        EXPECT_EQ(user->displayName, QStringLiteral("Nadia K."));
        EXPECT_TRUE(user->isBlocked);
        EXPECT_EQ(user->createdAt, sql::DateTime::fromMSecsSinceEpoch(1'600'000'000'000, true));
    });
}

// The rules exist in two forms, one reading the record's fields and one its column map, and a
// limit changed in one alone would make them drift apart. Comparing the results for the same
// record, both inserting and updating, reveals that.
TEST(ChatIntegrityForms, FieldCheckAgreesWithTheColumnMapCheck)
{
    std::vector<std::pair<const char*, UsersCompanion>> users;
    users.emplace_back("complete", someUser());
    // With nothing set, the two modes differ: absent required fields are a failure when inserting
    // but not when updating.
    users.emplace_back("empty", UsersCompanion());
    auto bad = someUser();
    bad.id = ofLength(35);
    bad.username = ofLength(31);
    bad.displayName = QString();
    bad.bio = ofLength(141);
    bad.nickname = std::optional<QString>();  // a present null passes
    users.emplace_back("every bound broken", bad);
    auto emoji = someUser();
    // 451 single units plus 25 emoji of two units each make 501 UTF-16 units but only 476 code
    // points. If one form counted units and the other code points, a limit between the two numbers
    // would make them disagree.
    emoji.notes = QString(451, QChar(0x263A)) + QStringLiteral("\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600"
                                                               "\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600"
                                                               "\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600"
                                                               "\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600"
                                                               "\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600");
    users.emplace_back("UTF-16 units", emoji);
    for (const auto& [what, record] : users) {
        for (const bool inserting : {true, false}) {
            EXPECT_EQ(UsersTable::integrityFailures(record, inserting),
                      UsersTable::integrityFailures(record.toColumns(), inserting))
                << what << (inserting ? " inserting" : " updating");
        }
    }
    auto chat = someChat();
    chat.type = sql::Value<QString>();
    chat.name = ofLength(101);
    chat.lastMessageText = ofLength(201);
    for (const bool inserting : {true, false}) {
        EXPECT_EQ(ChatsTable::integrityFailures(chat, inserting), ChatsTable::integrityFailures(chat.toColumns(), inserting));
    }
    // The three failures are the absent type, the name of 101 and the last message text of 201
    // characters. The number guards against both forms agreeing on an empty result.
    EXPECT_EQ(ChatsTable::integrityFailures(chat, true).size(), 3u);

    // Repeats the comparison for the full row type. The id of 36 characters passes; the user name
    // (2), the display name (51) and the bio (141) are each one character outside their limit,
    // which gives 3.
    User row;
    row.id = ofLength(36);
    row.username = ofLength(2);
    row.displayName = ofLength(51);
    row.bio = ofLength(141);
    EXPECT_EQ(UsersTable::integrityFailures(row, true), UsersTable::integrityFailures(row.toColumns(), true));
    EXPECT_EQ(UsersTable::integrityFailures(row, true).size(), 3u);
}

}  // namespace
