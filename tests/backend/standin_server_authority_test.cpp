// What the server decides whatever a member writes: a message's time (the
// server's clock on insert, never changed after), the actor a group's system
// message names (its sender, doing only what he may) and who signals a call
// (its two parties). Members post through the REST layer with their own tokens,
// as their clients do.
#include "tests/backend/standin_process.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>
#include <QUuid>

#include <gtest/gtest.h>

namespace orvo::test {
namespace {

// Drops the braces QUuid adds by default, because ids are pasted into filters such as id=eq.<id>
// and compared as text with the ids the server returns.
QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// Also builds the content of system messages, where one JSON object travels as a string inside
// another.
QByteArray compact(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

// One server process serves the whole suite, while SetUp gives each test a new group with ada as
// admin and milo and olga as plain members. Rows that only prepare a test go in with the service
// key through asService; the writes being judged go through post or postMessage with a member's
// token, and createdAt then reads back what was really stored.
class StandinServerAuthorityTest : public ::testing::Test {
protected:
    // Runs once before the first test. A failed start is kept in startError instead of asserted
    // here, so that each test can skip itself with the reason.
    static void SetUpTestSuite()
    {
        server = new StandinProcess;
        QString error;
        started = server->start({}, &error);
        if (!started) startError = error;
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    // The users come first because the group row names admin.id, and the group comes before the
    // participants that name it. If one of these posts fails, asService records a fatal failure
    // and GoogleTest does not run the test body.
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp and keeps the body from running, so no request goes to a
        // server that did not start.
        if (!started) GTEST_SKIP() << startError.toStdString();
        admin = server->createUser(QStringLiteral("ada"));
        member = server->createUser(QStringLiteral("milo"));
        other = server->createUser(QStringLiteral("olga"));
        group = newId();
        asService("POST", QStringLiteral("conversations"), {{"id", group}, {"is_group", true}, {"created_by", admin.id}});
        const auto join = [this](const StandinProcess::User& who, const char* role) {
            asService("POST", QStringLiteral("participants"), {{"conversation_id", group}, {"user_id", who.id}, {"role", role}});
        };
        join(admin, "admin");
        join(member, "member");
        join(other, "member");
    }
    // Returns void because ASSERT_ macros can only be used in such functions. The assertion leaves
    // this function alone, not its caller.
    static void asService(const QByteArray& method, const QString& path, const QJsonObject& body)
    {
        const HttpAnswer answer = server->send(method, QStringLiteral("/rest/v1/") + path, compact(body), server->serviceKey());
        ASSERT_LT(answer.status, 300) << answer.body.toStdString();
    }
    // Only the token comes from the given user. Whatever sender the row names is up to the caller,
    // which lets a test write in another's name.
    static HttpAnswer post(const StandinProcess::User& from, const QString& table, const QJsonObject& row)
    {
        return server->send("POST", QStringLiteral("/rest/v1/") + table, compact(row), from.accessToken);
    }
    // The fields in extra go in last and replace defaults of the same key: {"message_type",
    // "system"} takes the place of "text", while created_at, absent from the defaults, is added.
    HttpAnswer postMessage(const StandinProcess::User& from, const QString& id, const QJsonObject& extra = {})
    {
        QJsonObject row{{"id", id}, {"conversation_id", group}, {"sender_id", from.id}, {"content", "hello"},
                        {"message_type", "text"}};
        for (auto it = extra.begin(); it != extra.end(); ++it) row.insert(it.key(), it.value());
        return post(from, QStringLiteral("messages"), row);
    }
    // Returns an empty string when there is no such row, so a test can also use it to ask whether
    // a message was stored at all. The time stays the server's own text, ready for exact
    // comparison or for use as a cursor.
    static QString createdAt(const QString& id)
    {
        const QJsonArray rows = server->send("GET", QStringLiteral("/rest/v1/messages?select=created_at&id=eq.") + id, {},
                                             server->serviceKey()).json().array();
        return rows.isEmpty() ? QString() : rows.first()[QStringLiteral("created_at")].toString();
    }
    // A reader's backfill from the compound cursor "<time>|<id>": the ids after it, in the server's order.
    QStringList backfillAfter(const StandinProcess::User& reader, const QString& time, const QString& id)
    {
        // A timestamp can carry a + in its offset, which a query string may read as a space, so it
        // is encoded first.
        const QString t = QString::fromLatin1(QUrl::toPercentEncoding(time));
        // Takes rows with a later time, or with the same time and a greater id, so messages
        // sharing a timestamp are neither skipped nor repeated and the cursor's own row is left
        // out. All three values must go into one arg() call: the encoded time holds sequences such
        // as %3A, which a chained arg() would take for the place marker %3.
        const QString path = QStringLiteral("/rest/v1/messages?select=id&conversation_id=eq.%1"
                                            "&or=(created_at.gt.%2,and(created_at.eq.%2,id.gt.%3))&order=created_at.asc,id.asc")
                                 .arg(group, t, id);
        const HttpAnswer answer = server->send("GET", path, {}, reader.accessToken);
        // EXPECT and not ASSERT, since the function returns a value.
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
        QStringList ids;
        for (const QJsonValue& row : answer.json().array()) ids << row[QStringLiteral("id")].toString();
        return ids;
    }

    static inline StandinProcess* server = nullptr;
    static inline bool started = false;
    static inline QString startError;
    StandinProcess::User admin, member, other;
    QString group;
};

// Each round sends three messages, before, dated and after, and checks that the dated one stays
// between its neighbours for all three readers.
TEST_F(StandinServerAuthorityTest, AMessageCarriesTheServersTimeWhateverItsSenderNamesAndKeepsIt)
{
    struct Case {
        const char* what;
        // Without a value, created_at is left out of the row altogether.
        std::optional<qint64> shiftSeconds;  // the sender's claimed time, from now
    };
    // Were the claimed time kept, -86400 seconds would put the message behind the cursor and
    // readers would miss it, and 86400 would sort it behind the message sent after it.
    const QList<Case> cases = {{"dated a day back", -86400}, {"dated a day ahead", 86400}, {"no time named", std::nullopt}};
    for (const Case& item : cases) {
        SCOPED_TRACE(item.what);
        // Every reader's cursor stands on the last message before.
        const QString before = newId();
        ASSERT_EQ(postMessage(admin, before).status, 201);
        // The cursor uses the stored time, not the local clock, so it matches the server's row
        // exactly. Messages of earlier rounds lie before it and stay out of the backfill.
        const QString cursorTime = createdAt(before);
        const QString dated = newId();
        QJsonObject claimed;
        if (item.shiftSeconds)
            claimed.insert("created_at", QDateTime::currentDateTimeUtc().addSecs(*item.shiftSeconds).toString(Qt::ISODateWithMs));
        const HttpAnswer sent = postMessage(member, dated, claimed);
        ASSERT_EQ(sent.status, 201) << sent.body.toStdString();
        const QString after = newId();
        ASSERT_EQ(postMessage(admin, after).status, 201);

        const QDateTime stored = QDateTime::fromString(createdAt(dated), Qt::ISODateWithMs);
        ASSERT_TRUE(stored.isValid());
        // secsTo is signed, hence abs. Ten minutes leave room for a slow run, yet are far below
        // the 86400 seconds claimed, so a kept claim fails in either direction.
        EXPECT_LT(std::abs(stored.secsTo(QDateTime::currentDateTimeUtc())), 600);
        // The comparison covers order as well as content: {after, dated} would fail.
        for (const StandinProcess::User* reader : {&admin, &member, &other})
            EXPECT_EQ(backfillAfter(*reader, cursorTime, before), (QStringList{dated, after})) << reader->email.toStdString();

        // No update moves it, the sender's own included; his other changes still go.
        const QString time = createdAt(dated);
        const HttpAnswer moved = server->send("PATCH", QStringLiteral("/rest/v1/messages?id=eq.") + dated,
                                              compact({{"created_at", "2000-01-01T00:00:00Z"}}), member.accessToken);
        EXPECT_EQ(moved.status, 403) << moved.body.toStdString();
        // The same sender and the same row, but other columns: this shows that the 403 above was
        // about created_at and not about updates in general.
        EXPECT_EQ(server->send("PATCH", QStringLiteral("/rest/v1/messages?id=eq.") + dated,
                               compact({{"content", "edited"}, {"is_edited", true}}), member.accessToken).status, 204);
        // Checked after both the refused and the accepted update, so an edit must not renew the
        // time either.
        EXPECT_EQ(createdAt(dated), time);
    }
}

// A message passes when "by" is its sender and the sender's role allows the act. The refused cases
// break one of the two: milo writing as ada fails on the name, milo renaming the group under his
// own id fails on the role.
TEST_F(StandinServerAuthorityTest, AGroupSystemMessageNamesItsSenderAndTellsOnlyWhatHeMayDo)
{
    struct Case {
        const char* what;
        const StandinProcess::User* from;
        QJsonObject body;
        // Decides both the expected status and whether a row may exist afterwards.
        bool stored;
    };
    // The kind alone does not settle the answer: group_member_removed from a plain member is
    // stored when the list holds his own id and refused when it holds olga's.
    const QList<Case> cases = {
        {"an admin removes a member", &admin, {{"k", "group_member_removed"}, {"by", admin.id}, {"removed", QJsonArray{other.id}}}, true},
        {"an admin adds a member", &admin, {{"k", "group_member_added"}, {"by", admin.id}, {"added", QJsonArray{other.id}}}, true},
        {"an admin renames the group", &admin, {{"k", "group_name_changed"}, {"by", admin.id}, {"to", "Till crew"}}, true},
        {"a member leaves", &member, {{"k", "group_member_left"}, {"by", member.id}}, true},
        {"a member joins", &member, {{"k", "group_member_joined"}, {"by", member.id}}, true},
        {"a member takes himself out", &member, {{"k", "group_member_removed"}, {"by", member.id}, {"removed", QJsonArray{member.id}}}, true},
        {"another kind, no actor", &member, {{"k", "pinned"}}, true},
        {"a member in the admin's name", &member, {{"k", "group_member_removed"}, {"by", admin.id}, {"removed", QJsonArray{other.id}}}, false},
        {"a member says another left", &member, {{"k", "group_member_left"}, {"by", other.id}}, false},
        {"a member removes another", &member, {{"k", "group_member_removed"}, {"by", member.id}, {"removed", QJsonArray{other.id}}}, false},
        {"a member adds someone", &member, {{"k", "group_member_added"}, {"by", member.id}, {"added", QJsonArray{other.id}}}, false},
        {"a member renames the group", &member, {{"k", "group_name_changed"}, {"by", member.id}, {"to", "Mine"}}, false},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.what);
        const QString id = newId();
        const HttpAnswer answer = postMessage(*item.from, id, {{"message_type", "system"}, {"type", "system"},
                                                                {"content", QString::fromUtf8(compact(item.body))}});
        EXPECT_EQ(answer.status, item.stored ? 201 : 403) << answer.body.toStdString();
        // Looks for the row itself, so a 403 that still left a message behind would fail.
        EXPECT_EQ(createdAt(id).isEmpty(), !item.stored);
    }
    // A text turned into a forged sentence afterwards is refused as well.
    const QString text = newId();
    // The plain text has to be stored first, otherwise the update below would have no row to act
    // on.
    ASSERT_EQ(postMessage(member, text).status, 201);
    const QJsonObject forged{{"message_type", "system"},
                             {"content", QString::fromUtf8(compact({{"k", "group_member_left"}, {"by", other.id}}))}};
    EXPECT_EQ(server->send("PATCH", QStringLiteral("/rest/v1/messages?id=eq.") + text, compact(forged), member.accessToken).status, 403);
}

// Ada calls milo and olga stands outside. A signal must come from a party under his own id, go to
// the other party and be of a kind his side may send.
TEST_F(StandinServerAuthorityTest, OnlyTheTwoPartiesOfACallSignalIt)
{
    const QString call = newId();
    // The row names the callee but no caller; ada is the caller because the request carries her
    // token. This local started hides the fixture's flag of the same name.
    const HttpAnswer started = post(admin, QStringLiteral("calls"), {{"id", call}, {"callee_id", member.id}});
    ASSERT_LT(started.status, 300) << started.body.toStdString();
    struct Case {
        const char* what;
        const StandinProcess::User* from;
        // Kept apart from the token's owner, so that olga can post a row that names ada.
        QString fromId;  // the sender the row names
        QString to;
        const char* type;
        bool stored;
    };
    // call:cancel shows the rule of sides: stored from caller to callee, refused from callee to
    // caller, although both are parties.
    const QList<Case> cases = {
        {"the callee rings back", &member, member.id, admin.id, "call:ringing", true},
        {"the callee declines", &member, member.id, admin.id, "call:reject", true},
        {"the caller cancels", &admin, admin.id, member.id, "call:cancel", true},
        {"the caller hangs up", &admin, admin.id, member.id, "call:hangup", true},
        {"another member cancels their call", &other, other.id, member.id, "call:cancel", false},
        {"another member hangs up on the caller", &other, other.id, admin.id, "call:hangup", false},
        {"another member in the caller's name", &other, admin.id, member.id, "call:cancel", false},
        {"the callee cancels the caller's call", &member, member.id, admin.id, "call:cancel", false},
        {"the caller signals a third member", &admin, admin.id, other.id, "call:hangup", false},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.what);
        const QJsonObject signal{{"signalType", item.type}, {"callId", call}};
        const HttpAnswer answer = post(*item.from, QStringLiteral("call_signals"),
                                       {{"call_id", call}, {"from_user_id", item.fromId}, {"to_user_id", item.to},
                                        {"signal_type", item.type}, {"payload", signal}});
        EXPECT_EQ(answer.status, item.stored ? 201 : 403) << answer.body.toStdString();
    }
    const QJsonArray kept = server->send("GET", QStringLiteral("/rest/v1/call_signals?select=from_user_id&call_id=eq.") + call, {},
                                         server->serviceKey()).json().array();
    // Equals the number of cases marked true above, so it has to change when such a case is added
    // or taken away.
    EXPECT_EQ(kept.size(), 4);
    for (const QJsonValue& row : kept) {
        const QString from = row[QStringLiteral("from_user_id")].toString();
        EXPECT_TRUE(from == admin.id || from == member.id) << from.toStdString();
    }
}

}  // namespace
}  // namespace orvo::test
