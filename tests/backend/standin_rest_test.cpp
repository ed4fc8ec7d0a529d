// REST layer of the stand-in over the backend schema: row-level security
// decides what each caller sees, embeds and filters read as the hosted service
// reads them, and bad requests get the service's error answers.
#include "tests/backend/standin_process.h"
#include "tests/support/pg_env.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>
#include <pqxx/pqxx>

namespace orvo::test {
namespace {

using Headers = QList<QPair<QByteArray, QByteArray>>;

// One server process and its database serve the whole suite, while SetUp gives each test its own
// users, conversation and message. Rows of earlier tests stay in the database, so a test has to
// filter by its own ids and not count whole tables.
class StandinRestTest : public ::testing::Test {
protected:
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
    void SetUp() override
    {
        // Returns before the first request, since there is no running server to create users on.
        // The test body is skipped as well.
        if (!started) GTEST_SKIP() << startError.toStdString();
        a = server->createUser(QStringLiteral("ana"));
        b = server->createUser(QStringLiteral("ben"));
        c = server->createUser(QStringLiteral("cleo"));
        // A direct conversation of A and C with one message of A's.
        const HttpAnswer conv = server->sendJson("POST", QStringLiteral("/rest/v1/rpc/get_or_create_direct_conversation"),
                                                 QJsonDocument(QJsonObject{{QStringLiteral("user1_id"), a.id},
                                                                           {QStringLiteral("user2_id"), c.id}}),
                                                 a.accessToken);
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on the
        // conversation and the message being there.
        ASSERT_EQ(conv.status, 200) << conv.body.toStdString();
        // The id comes as a bare JSON string, for which json() is expected to give a null
        // document; the raw text without its quotes is then the id. If the answer does parse as a
        // document, the id stays empty.
        conversation = conv.json().isNull() ? QString::fromUtf8(conv.body).remove(QLatin1Char('"')) : QString();
        message = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const HttpAnswer sent = insertMessage(a, message, conversation);
        ASSERT_EQ(sent.status, 201) << sent.body.toStdString();
    }

    // Returns the answer unchecked because the tests also use it for inserts that must fail: 403
    // for an outsider, 409 for a repeated id. The sender_id and the token come from the same user,
    // so a refusal is not about a false sender.
    static HttpAnswer insertMessage(const StandinProcess::User& sender, const QString& id, const QString& conv)
    {
        return server->sendJson("POST", QStringLiteral("/rest/v1/messages"),
                                QJsonDocument(QJsonObject{{QStringLiteral("id"), id},
                                                          {QStringLiteral("conversation_id"), conv},
                                                          {QStringLiteral("sender_id"), sender.id},
                                                          {QStringLiteral("content"), QString()},
                                                          {QStringLiteral("encrypted_content"), QStringLiteral("c1ph3r")},
                                                          {QStringLiteral("message_type"), QStringLiteral("text")}}),
                                sender.accessToken);
    }

    static inline StandinProcess* server = nullptr;
    static inline bool started = false;
    static inline QString startError;
    // A and C are the members of the conversation and A wrote the message. B belongs to neither
    // side and stands for the outsider.
    StandinProcess::User a, b, c;
    QString conversation;
    QString message;
};

TEST_F(StandinRestTest, OutsiderNeitherReadsNorChangesAConversation)
{
    // An empty expectBody means that the body is not checked; the two write cases are judged by
    // status here and by the stored row afterwards.
    struct Case {
        const char* what;
        QByteArray method;
        QString path;
        QByteArray body;
        int status;
        QByteArray expectBody;
    };
    const QString byId = QStringLiteral("?id=eq.") + message;
    // Row-level security filters rows instead of refusing the request. B's reads therefore give
    // 200 with an empty list, and his update and delete match no row and still answer 204. The
    // status alone does not show that nothing changed.
    const QList<Case> cases = {
        {"read messages", "GET", QStringLiteral("/rest/v1/messages") + byId, {}, 200, "[]"},
        {"read conversation", "GET", QStringLiteral("/rest/v1/conversations?id=eq.") + conversation, {}, 200, "[]"},
        {"read members", "GET", QStringLiteral("/rest/v1/participants?conversation_id=eq.") + conversation, {}, 200, "[]"},
        {"update message", "PATCH", QStringLiteral("/rest/v1/messages") + byId, R"({"status":"read"})", 204, {}},
        {"delete message", "DELETE", QStringLiteral("/rest/v1/messages") + byId, {}, 204, {}},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.what);
        const HttpAnswer answer = server->send(item.method, item.path, item.body, b.accessToken);
        EXPECT_EQ(answer.status, item.status) << answer.body.toStdString();
        if (!item.expectBody.isEmpty()) { EXPECT_EQ(answer.body, item.expectBody); }
    }
    // The service key sees the row, untouched.
    const HttpAnswer row = server->send("GET", QStringLiteral("/rest/v1/messages?select=status&id=eq.") + message, {},
                                        server->serviceKey());
    // One read settles both writes: "read" here would mean that the PATCH got through, and an
    // empty list that the DELETE did.
    EXPECT_EQ(row.body, R"([{"status":"sent"}])");
    // A participant sees it too; a message into a foreign conversation is refused.
    EXPECT_EQ(server->send("GET", QStringLiteral("/rest/v1/messages?select=id&id=eq.") + message, {}, c.accessToken)
                  .json().array().size(), 1);
    // An insert has no existing row to filter out, so the policy's check on the new row fails with
    // an error. 42501 is PostgreSQL's code for insufficient privilege.
    const HttpAnswer intrusion = insertMessage(b, QUuid::createUuid().toString(QUuid::WithoutBraces), conversation);
    EXPECT_EQ(intrusion.status, 403);
    EXPECT_EQ(intrusion.json().object().value(QStringLiteral("code")).toString(), QStringLiteral("42501"));
}

TEST_F(StandinRestTest, OnlyTheSenderRewritesAMessage)
{
    // Receivers move statuses through the status procedure; a plain update of
    // someone else's row would let a member rewrite it or claim it.
    const QString byId = QStringLiteral("?id=eq.") + message;
    // Each body is one thing a receiver might try on A's message: replace the ciphertext, claim
    // the row as his own, put plain text in its place, or set the status directly.
    const QList<QByteArray> forgeries = {
        R"({"encrypted_content":"f0rg3d","is_edited":true})",
        QByteArray(R"({"sender_id":")") + c.id.toUtf8() + "\"}",
        R"({"content":"forged","encrypted_content":null,"is_encrypted":false,"is_edited":true})",
        R"({"status":"read"})",
    };
    for (const QByteArray& body : forgeries) {
        SCOPED_TRACE(body.toStdString());
        const HttpAnswer answer = server->send("PATCH", QStringLiteral("/rest/v1/messages") + byId, body, c.accessToken);
        // Either answer is fine: 204 when the policy hides the row from the update, 403 when it
        // refuses the change. What counts is the stored row, read back after the loop.
        EXPECT_TRUE(answer.status == 204 || answer.status == 403) << answer.status << answer.body.toStdString();
    }
    const QString select = QStringLiteral("/rest/v1/messages?select=sender_id,encrypted_content,content,status&id=eq.") + message;
    // Read with the service key after all four attempts, so one look covers them together and does
    // not depend on what C or A may see.
    const QJsonObject kept = server->send("GET", select, {}, server->serviceKey()).json().array().first().toObject();
    EXPECT_EQ(kept.value(QStringLiteral("sender_id")).toString(), a.id);
    EXPECT_EQ(kept.value(QStringLiteral("encrypted_content")).toString(), QStringLiteral("c1ph3r"));
    EXPECT_EQ(kept.value(QStringLiteral("status")).toString(), QStringLiteral("sent"));

    // The sender still re-seals his own message, but cannot hand it to another.
    EXPECT_EQ(server->send("PATCH", QStringLiteral("/rest/v1/messages") + byId, R"({"encrypted_content":"r3s34l3d"})",
                           a.accessToken).status, 204);
    // A may update this row, so it passes the filter, but the row as changed would belong to C and
    // fails the check on new values. Hence a plain 403 here, unlike the forgeries, where 204 is
    // accepted too.
    const HttpAnswer handOver = server->send("PATCH", QStringLiteral("/rest/v1/messages") + byId,
                                             QByteArray(R"({"sender_id":")") + c.id.toUtf8() + "\"}", a.accessToken);
    EXPECT_EQ(handOver.status, 403) << handOver.body.toStdString();
    // Read after both updates: the new ciphertext shows that the 204 really wrote something, and
    // the unchanged sender that the refused update left no trace.
    const QJsonObject resealed = server->send("GET", select, {}, server->serviceKey()).json().array().first().toObject();
    EXPECT_EQ(resealed.value(QStringLiteral("encrypted_content")).toString(), QStringLiteral("r3s34l3d"));
    EXPECT_EQ(resealed.value(QStringLiteral("sender_id")).toString(), a.id);
}

TEST_F(StandinRestTest, AMemberWhoLeftReadsOnlyTheMessagesOfHisTime)
{
    const QString group = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Builds the test's data with the service key instead of a user's token. The body may be a
    // list of rows or one object of changes, and QJsonDocument needs to be told which. Any status
    // below 300 passes, which covers both the inserts and the update.
    const auto service = [](const QByteArray& method, const QString& path, const QJsonValue& body) {
        const HttpAnswer answer = server->sendJson(method, QStringLiteral("/rest/v1/") + path,
                                                   body.isArray() ? QJsonDocument(body.toArray()) : QJsonDocument(body.toObject()),
                                                   server->serviceKey());
        EXPECT_LT(answer.status, 300) << answer.body.toStdString();
    };
    // The group comes first because the members refer to it, and the members come before the
    // messages because A writes those with his own token.
    service("POST", QStringLiteral("conversations"),
            QJsonArray{QJsonObject{{"id", group}, {"is_group", true}, {"created_by", a.id}}});
    service("POST", QStringLiteral("participants"),
            QJsonArray{QJsonObject{{"conversation_id", group}, {"user_id", a.id}, {"role", "admin"}},
                       QJsonObject{{"conversation_id", group}, {"user_id", c.id}, {"role", "member"}}});
    const QString before = QUuid::createUuid().toString(QUuid::WithoutBraces);
    ASSERT_EQ(insertMessage(a, before, group).status, 201);
    // He leaves the moment the server wrote that message.
    const QString beforeAt = server->send("GET", QStringLiteral("/rest/v1/messages?select=created_at&id=eq.") + before, {},
                                          server->serviceKey()).json().array().first()[QStringLiteral("created_at")].toString();
    // Leaving fills left_at and keeps the participant row. That row is what still entitles C to
    // the older messages.
    service("PATCH", QStringLiteral("participants?conversation_id=eq.%1&user_id=eq.%2").arg(group, c.id),
            QJsonObject{{"left_at", beforeAt}});
    // Written after he left.
    const QString after = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // No created_at is sent, so the server stamps the message itself, in a later request than the
    // one whose time became left_at.
    ASSERT_EQ(server->sendJson("POST", QStringLiteral("/rest/v1/messages"),
                               QJsonDocument(QJsonObject{{"id", after}, {"conversation_id", group}, {"sender_id", a.id},
                                                         {"content", "later"}, {"message_type", "text"}}),
                               a.accessToken).status, 201);
    // Lists the message ids of the group that the given user can see, asked with his own token.
    // The request names no order and the ids are random, so both sides of the comparison are
    // sorted.
    const auto ids = [&](const StandinProcess::User& who) {
        QStringList seen;
        const QJsonArray rows = server->send("GET", QStringLiteral("/rest/v1/messages?select=id&conversation_id=eq.") + group,
                                             {}, who.accessToken).json().array();
        for (const QJsonValue& row : rows) seen << row.toObject().value(QStringLiteral("id")).toString();
        seen.sort();
        return seen;
    };
    QStringList both{before, after};
    both.sort();
    // A, still a member, sees both messages; C sees the one up to his leaving; B, who was never
    // added, sees none.
    EXPECT_EQ(ids(a), both);
    EXPECT_EQ(ids(c), QStringList{before});
    EXPECT_TRUE(ids(b).isEmpty());
}

TEST_F(StandinRestTest, InnerEmbedDropsRowsWhoseEmbeddedRowIsHidden)
{
    // The in filter takes its values as a list in parentheses, here the profiles of the two
    // members.
    const QString ids = QStringLiteral("(%1,%2)").arg(a.id, c.id);
    // A plain embed works like a left join. B can read both profiles but not the participant rows
    // of a conversation he is not in, so both profiles come back with an empty list.
    const HttpAnswer left = server->send("GET", QStringLiteral("/rest/v1/profiles?select=id,participants(conversation_id)&id=in.") + ids,
                                         {}, b.accessToken);
    ASSERT_EQ(left.status, 200) << left.body.toStdString();
    // Without this check the loop below would pass on an empty answer without testing anything.
    ASSERT_EQ(left.json().array().size(), 2);
    for (const QJsonValue& row : left.json().array())
        EXPECT_TRUE(row[QStringLiteral("participants")].toArray().isEmpty());
    // With !inner a profile stays only if at least one embedded row is visible. B sees none for
    // either profile, so the two rows of the previous answer shrink to an empty list.
    const HttpAnswer inner = server->send("GET", QStringLiteral("/rest/v1/profiles?select=id,participants!inner(conversation_id)&id=in.") + ids,
                                          {}, b.accessToken);
    EXPECT_EQ(inner.body, "[]");
    // The same request sent by C, who may read the participant rows, keeps both profiles. So the
    // empty answer above comes from the caller's rights and not from the query.
    const HttpAnswer seen = server->send("GET", QStringLiteral("/rest/v1/profiles?select=id,participants!inner(conversation_id)&id=in.") + ids,
                                         {}, c.accessToken);
    EXPECT_EQ(seen.json().array().size(), 2) << seen.body.toStdString();
}

TEST_F(StandinRestTest, ReadsWithEmbedsFiltersOrderAndSingle)
{
    // A message from C next to A's gives the filters something to tell apart. The two differ in
    // sender and time; both have the status "sent", the same ciphertext and no edit, and the
    // counts in the table below rest on that.
    const HttpAnswer second = insertMessage(c, QUuid::createUuid().toString(QUuid::WithoutBraces), conversation);
    ASSERT_EQ(second.status, 201);
    const QString base = QStringLiteral("/rest/v1/messages?conversation_id=eq.") + conversation;
    // The name before the colon becomes the key in the answer, and !sender_id says which foreign
    // key leads to the profile. A message has one sender and one conversation, so these embeds
    // come back as objects and not as lists.
    const HttpAnswer embedded = server->send(
        "GET", base + QStringLiteral("&select=id,sender:profiles!sender_id(username),conversations(is_group)&order=created_at.asc"),
        {}, a.accessToken);
    ASSERT_EQ(embedded.status, 200) << embedded.body.toStdString();
    const QJsonArray rows = embedded.json().array();
    // Fatal, because the lines below index into the rows.
    ASSERT_EQ(rows.size(), 2);
    // In ascending order of created_at the message from SetUp comes before C's.
    EXPECT_EQ(rows[0][QStringLiteral("id")].toString(), message);
    EXPECT_TRUE(rows[0][QStringLiteral("sender")][QStringLiteral("username")].toString().startsWith(QStringLiteral("ana.")));
    // The default of true makes a missing or non-boolean value fail; only a real false in the
    // answer passes.
    EXPECT_FALSE(rows[0][QStringLiteral("conversations")][QStringLiteral("is_group")].toBool(true));

    struct Case {
        const char* query;
        int rows;
    };
    // The counts are out of two messages. In the nested or, no message is "read", so just the
    // sender arm matches and gives 1. Its negation leaves C's message, also 1. In like patterns *
    // stands for any text, and ilike ignores case, so C1PH* finds both. The is.null filter matches
    // both and limit=1 cuts that to one; offset=1 skips one of two. An empty in list is valid and
    // matches nothing.
    const QList<Case> cases = {
        {"&sender_id=eq.%A", 1},
        {"&sender_id=neq.%A", 1},
        {"&or=(sender_id.eq.%A,sender_id.eq.%C)", 2},
        {"&or=(sender_id.eq.%A,and(status.eq.read,is_edited.is.false))", 1},
        {"&not.or=(sender_id.eq.%A,status.eq.read)", 1},
        {"&sender_id=not.in.(%A)", 1},
        {"&encrypted_content=like.c1*", 2},
        {"&encrypted_content=ilike.C1PH*", 2},
        {"&edited_at=is.null&limit=1", 1},
        {"&order=created_at.desc.nullslast&limit=5&offset=1", 1},
        {"&id=in.()", 0},
    };
    for (const Case& item : cases) {
        QString query = QString::fromLatin1(item.query);
        // %A and %C stand for the ids of A and C, which are new in each test and so cannot be
        // written into the table.
        query.replace(QStringLiteral("%A"), a.id).replace(QStringLiteral("%C"), c.id);
        SCOPED_TRACE(query.toStdString());
        const HttpAnswer answer = server->send("GET", base + query, {}, a.accessToken);
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
        EXPECT_EQ(answer.json().array().size(), item.rows) << answer.body.toStdString();
    }

    // This media type asks for one bare object in place of a list, which works only if exactly one
    // row matches.
    const Headers single{{"Accept", "application/vnd.pgrst.object+json"}};
    const HttpAnswer one = server->send("GET", base + QStringLiteral("&id=eq.") + message, {}, a.accessToken, single);
    EXPECT_EQ(one.status, 200);
    EXPECT_EQ(one.json().object().value(QStringLiteral("id")).toString(), message);
    // Without the id filter both messages match, so the same header now leads to 406.
    const HttpAnswer many = server->send("GET", base, {}, a.accessToken, single);
    EXPECT_EQ(many.status, 406);
    EXPECT_EQ(many.json().object().value(QStringLiteral("code")).toString(), QStringLiteral("PGRST116"));
    // The limit cuts the rows returned but not the count: 0-0 is the range of the single row sent,
    // and 2 is the number of rows that match.
    const HttpAnswer counted = server->send("GET", base + QStringLiteral("&limit=1"), {}, a.accessToken,
                                            {{"Prefer", "count=exact"}});
    EXPECT_EQ(counted.header("Content-Range"), "0-0/2");
}

TEST_F(StandinRestTest, WritesUpsertsAndProcedures)
{
    // Repeats the id that SetUp inserted, so the primary key refuses it; 23505 is PostgreSQL's
    // code for a unique violation.
    const HttpAnswer duplicate = insertMessage(a, message, conversation);
    EXPECT_EQ(duplicate.status, 409);
    EXPECT_EQ(duplicate.json().object().value(QStringLiteral("code")).toString(), QStringLiteral("23505"));

    // A key published twice with merge-duplicates keeps one row with the last value.
    const QString keyId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The first pass inserts the key and the second finds it through on_conflict=key_id and
    // updates it. Both answer 201, so the returned value is what shows that "second" replaced
    // "first".
    for (const char* value : {"first", "second"}) {
        const HttpAnswer upsert = server->sendJson(
            "POST", QStringLiteral("/rest/v1/user_public_keys?on_conflict=key_id&select=public_key"),
            QJsonDocument(QJsonObject{{QStringLiteral("key_id"), keyId}, {QStringLiteral("user_id"), a.id},
                                      {QStringLiteral("public_key"), QString::fromLatin1(value)}}),
            a.accessToken, {{"Prefer", "return=representation,resolution=merge-duplicates"}});
        EXPECT_EQ(upsert.status, 201) << upsert.body.toStdString();
        EXPECT_EQ(upsert.json().array().first()[QStringLiteral("public_key")].toString(), QString::fromLatin1(value));
    }
    // With ignore-duplicates the existing row is left alone. The representation lists the rows
    // that were written, so a skipped row gives an empty list.
    const HttpAnswer ignored = server->sendJson(
        "POST", QStringLiteral("/rest/v1/user_public_keys?on_conflict=key_id"),
        QJsonDocument(QJsonObject{{QStringLiteral("key_id"), keyId}, {QStringLiteral("user_id"), a.id},
                                  {QStringLiteral("public_key"), QStringLiteral("third")}}),
        a.accessToken, {{"Prefer", "return=representation,resolution=ignore-duplicates"}});
    EXPECT_EQ(ignored.body, "[]");

    // The receiver's delivery report moves the status forward; the sender's own report is refused.
    const QJsonDocument report(QJsonObject{{QStringLiteral("updates"),
                                            QJsonArray{QJsonObject{{QStringLiteral("message_id"), message},
                                                                   {QStringLiteral("status"), QStringLiteral("delivered")},
                                                                   {QStringLiteral("delivered_at"), QStringLiteral("2026-12-17T10:00:00Z")}}}}});
    // The same report goes out twice and only the caller differs. A's attempt must come first,
    // while the status is still "sent"; after C's report there would be no step to "delivered"
    // left to refuse. The refusal is counted under results.failed, so it is read from the body.
    const HttpAnswer own = server->sendJson("POST", QStringLiteral("/rest/v1/rpc/update_message_status_batch"), report, a.accessToken);
    EXPECT_EQ(own.json().object()[QStringLiteral("results")][QStringLiteral("failed")].toInt(), 1);
    const HttpAnswer theirs = server->sendJson("POST", QStringLiteral("/rest/v1/rpc/update_message_status_batch"), report, c.accessToken);
    EXPECT_EQ(theirs.json().object()[QStringLiteral("results")][QStringLiteral("successful")].toInt(), 1);
    // Read with A's token: the sender sees the status that the receiver reported.
    EXPECT_EQ(server->send("GET", QStringLiteral("/rest/v1/messages?select=status&id=eq.") + message, {}, a.accessToken).body,
              R"([{"status":"delivered"}])");

    // A procedure that returns nothing answers 204, not 200 with a null body.
    const HttpAnswer voidCall = server->sendJson("POST", QStringLiteral("/rest/v1/rpc/reset_badge_count"),
                                                 QJsonDocument(QJsonObject{{QStringLiteral("p_count"), 4}}), a.accessToken);
    EXPECT_EQ(voidCall.status, 204);
    // The same pair gets the same conversation back.
    const HttpAnswer again = server->sendJson("POST", QStringLiteral("/rest/v1/rpc/get_or_create_direct_conversation"),
                                              QJsonDocument(QJsonObject{{QStringLiteral("user1_id"), c.id},
                                                                        {QStringLiteral("user2_id"), a.id}}),
                                              c.accessToken);
    // This call swaps the two users and is made by C, while SetUp named A first and called as A.
    // Getting the same id back shows that neither the order nor the caller matters.
    EXPECT_EQ(QString::fromUtf8(again.body).remove(QLatin1Char('"')), conversation);
}

// Procedures that run with their owner's rights search a caller's temporary
// tables last, including one a backend made before named otherwise.
TEST_F(StandinRestTest, ProceduresWithTheirOwnersRightsSearchTemporaryTablesLast)
{
    const auto pg = pgTestServer();
    ASSERT_TRUE(pg.has_value());
    // Lists the functions marked SECURITY DEFINER whose search_path does not end in pg_temp.
    // PostgreSQL looks in the temporary schema first for tables unless the path names it, so it
    // has to be named, and named last. A function without settings is listed too, because unnest
    // of a null array gives no rows. With nothing to list string_agg returns null, which coalesce
    // turns into an empty string.
    const std::string unsafe =
        "SELECT coalesce(string_agg(p.oid::regprocedure::text, ', ' ORDER BY p.oid::regprocedure::text), '') FROM pg_proc p "
        "JOIN pg_namespace n ON n.oid = p.pronamespace "
        "WHERE p.prosecdef AND n.nspname IN ('public', 'nursery', 'realtime') "
        "AND NOT EXISTS (SELECT 1 FROM unnest(p.proconfig) c WHERE c ~ '^search_path=.*pg_temp$')";
    {
        // The inner block closes this connection before the server is started again.
        pqxx::connection c(pg->connectionString(server->database()));
        // A nontransaction lets each statement take effect at once, so the ALTER below needs no
        // commit.
        pqxx::nontransaction w(c);
        EXPECT_EQ(w.exec1(unsafe)[0].as<std::string>(), "");
        // Takes pg_temp off the path of one function, to stand for a database set up with the
        // earlier setting.
        w.exec0("ALTER FUNCTION public.is_participant(uuid) SET search_path = public");
        // Shows that the query does find such a function; without this, the empty results before
        // and after could come from a query that matches nothing.
        ASSERT_EQ(w.exec1(unsafe)[0].as<std::string>(), "is_participant(uuid)");
    }
    QString error;
    // The second start meets a database that already holds the changed function and has to bring
    // its setting back in line, not just create what is absent.
    ASSERT_TRUE(server->startAgain(&error)) << error.toStdString();
    pqxx::connection c(pg->connectionString(server->database()));
    EXPECT_EQ(pqxx::nontransaction(c).exec1(unsafe)[0].as<std::string>(), "");
}

TEST_F(StandinRestTest, BadRequestsGetClearErrors)
{
    struct Case {
        const char* what;
        QByteArray method;
        QString path;
        QByteArray body;
        // Empty means A's valid token, so that just the "bad token" case fails on its sign-in.
        QByteArray token;
        int status;
        QString code;
    };
    // Codes that begin with PGRST come from the REST layer itself; 42703 (undefined column) and
    // 22P02 (text not valid for the type) are PostgreSQL's. An unknown column therefore has two
    // answers: 42703 in a select or filter, PGRST204 as a key of an insert body.
    const QList<Case> cases = {
        {"malformed json", "POST", QStringLiteral("/rest/v1/messages"), "{\"id\":", {}, 400, QStringLiteral("PGRST102")},
        {"unknown table", "GET", QStringLiteral("/rest/v1/no_such_table"), {}, {}, 404, QStringLiteral("PGRST205")},
        {"unknown column", "GET", QStringLiteral("/rest/v1/profiles?select=nope"), {}, {}, 400, QStringLiteral("42703")},
        {"unknown filter column", "GET", QStringLiteral("/rest/v1/profiles?nope=eq.1"), {}, {}, 400, QStringLiteral("42703")},
        {"unknown insert column", "POST", QStringLiteral("/rest/v1/profiles"), R"({"nope":1})", {}, 400, QStringLiteral("PGRST204")},
        {"bad operator", "GET", QStringLiteral("/rest/v1/profiles?id=approx.1"), {}, {}, 400, QStringLiteral("PGRST100")},
        {"json path", "GET", QStringLiteral("/rest/v1/profiles?select=id->x"), {}, {}, 400, QStringLiteral("PGRST100")},
        {"no relationship", "GET", QStringLiteral("/rest/v1/profiles?select=id,badge_counts_x(count)"), {}, {}, 400, QStringLiteral("PGRST200")},
        {"unknown function", "POST", QStringLiteral("/rest/v1/rpc/nope"), "{}", {}, 404, QStringLiteral("PGRST202")},
        {"bad value for type", "GET", QStringLiteral("/rest/v1/profiles?id=eq.not-a-uuid"), {}, {}, 400, QStringLiteral("22P02")},
        {"bad token", "GET", QStringLiteral("/rest/v1/profiles"), {}, "a.b.c", 401, QStringLiteral("PGRST301")},
        {"hidden schema", "GET", QStringLiteral("/rest/v1/profiles"), {}, {}, 406, QStringLiteral("PGRST106")},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.what);
        // The extra header hangs on the label of the case. If "hidden schema" is renamed in the
        // table, this line must change too, or the request becomes an ordinary read of profiles.
        const Headers headers = QByteArray(item.what) == "hidden schema" ? Headers{{"Accept-Profile", "auth"}} : Headers{};
        const HttpAnswer answer = server->send(item.method, item.path, item.body,
                                               item.token.isEmpty() ? a.accessToken : item.token, headers);
        EXPECT_EQ(answer.status, item.status) << answer.body.toStdString();
        EXPECT_EQ(answer.json().object().value(QStringLiteral("code")).toString(), item.code) << answer.body.toStdString();
    }
    // The school schema shows a user only his company's rows; without a company, none.
    const HttpAnswer school = server->send("GET", QStringLiteral("/rest/v1/calendar_events"), {}, a.accessToken,
                                           {{"Accept-Profile", "nursery"}});
    // Unlike auth, the nursery schema is open to requests. A's read succeeds, and row-level
    // security leaves it without rows.
    EXPECT_EQ(school.status, 200) << school.body.toStdString();
    EXPECT_EQ(school.json().array().size(), 0) << school.body.toStdString();
    // Just the status is checked for the service key, as the number of rows it sees depends on the
    // data in the schema.
    EXPECT_EQ(server->send("GET", QStringLiteral("/rest/v1/calendar_events"), {}, server->serviceKey(),
                           {{"Accept-Profile", "nursery"}}).status, 200);
}

TEST_F(StandinRestTest, BrokenConnectionsLeaveTheServerServing)
{
    // These cases need raw sockets, because an HTTP client would not send such malformed or
    // unfinished requests.
    const QUrl url(server->url());
    struct Case {
        const char* what;
        QByteArray bytes;
        QByteArray expectStatus;  // empty: the server waits for more
    };
    // The huge body is only announced: no byte of it follows, so the 413 has to come from the
    // Content-Length. In the bad chunk, "zz" stands where a hexadecimal size belongs. The half
    // request lacks the blank line that ends its headers, so there is nothing to answer yet.
    const QList<Case> cases = {
        {"garbage", "\x01\x02 NOT HTTP\r\n\r\n", "400"},
        {"huge header", "GET / HTTP/1.1\r\nX: " + QByteArray(40000, 'a') + "\r\n\r\n", "431"},
        {"huge body", "POST /rest/v1/profiles HTTP/1.1\r\nContent-Length: 99999999999\r\n\r\n", "413"},
        {"bad chunk", "POST /rest/v1/profiles HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", "400"},
        {"half a request", "GET /auth/v1/health HTTP/1.1\r\nHost: x", {}},
    };
    // The sockets are kept open past the loop, so that the health request at the end runs while
    // they are still held.
    QList<QTcpSocket*> sockets;
    for (const Case& item : cases) {
        SCOPED_TRACE(item.what);
        auto* socket = new QTcpSocket;
        sockets.append(socket);
        socket->connectToHost(url.host(), quint16(url.port()));
        ASSERT_TRUE(socket->waitForConnected(5000));
        socket->write(item.bytes);
        socket->flush();
        // No answer is due for the unfinished request, and waiting for one would use up the whole
        // timeout.
        if (item.expectStatus.isEmpty()) continue;
        QByteArray answer;
        // The answer may arrive in pieces, so they are collected until the blank line that ends
        // the headers. qWaitFor runs the event loop meanwhile, which the socket needs in order to
        // receive anything.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            answer += socket->readAll();
            return answer.contains("\r\n\r\n");
        }, 10000));
        // Compares the start of the status line, for example "HTTP/1.1 431"; the reason phrase
        // after the number is left open.
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 " + item.expectStatus)) << answer.left(100).toStdString();
    }
    // The slow client still holds its socket; others are served.
    EXPECT_EQ(server->send("GET", QStringLiteral("/auth/v1/health")).status, 200);
    // Comes after the health request on purpose: deleting a socket closes it, and the half request
    // would no longer be pending.
    qDeleteAll(sockets);
}

}  // namespace
}  // namespace orvo::test
