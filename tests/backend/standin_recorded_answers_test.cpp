// Answers as the official client libraries' test suites recorded them from a
// real server (status, body shape, headers), re-expressed on our own schema and
// replayed against the stand-in: the parts of each answer a client reads.
#include "tests/backend/standin_process.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>

#include <gtest/gtest.h>

namespace orvo::test {
namespace {

// One request and the answer it has to get. Both tests fill their tables by position, so the order
// of the members is part of each table: a field added in the middle shifts the values of the
// existing rows.
struct Recorded {
    const char* what;
    QByteArray method;
    QString path;
    QByteArray body;
    // Extra request headers. The access token is not listed here; the loops pass it to send on its
    // own.
    QList<QPair<QByteArray, QByteArray>> headers;
    int status;
    // The byte-for-byte comparison and the "*" wildcard belong to RestAnswers.
    // AuthAndStorageAnswers parses this text as JSON instead, so there it must be a complete
    // object.
    QByteArray expected;        // exact body after placeholders; "*" for any
    QByteArray contentRange;    // expected Content-Range, when given
};

class StandinRecordedAnswersTest : public ::testing::Test {
protected:
    // Runs once before the first test, so both tests talk to the same process and what one writes
    // is still there for the other. A failed start is kept in started and startError and reported
    // by SetUp.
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
        if (!started) GTEST_SKIP() << startError.toStdString();
    }
    static inline StandinProcess* server = nullptr;
    static inline bool started = false;
    static inline QString startError;
};

TEST_F(StandinRecordedAnswersTest, RestAnswers)
{
    const auto a = server->createUser(QStringLiteral("rec_a"));
    const auto b = server->createUser(QStringLiteral("rec_b"));
    // The procedure answers with a bare JSON string, the id in double quotes. Dropping the quotes
    // gives the form that the paths and bodies below need.
    const QString conv = QString::fromUtf8(server->sendJson("POST", QStringLiteral("/rest/v1/rpc/get_or_create_direct_conversation"),
                                                            QJsonDocument(QJsonObject{{QStringLiteral("user1_id"), a.id},
                                                                                      {QStringLiteral("user2_id"), b.id}}),
                                                            a.accessToken).body).remove(QLatin1Char('"'));
    // The test picks the message ids itself, so the paths and expected bodies can be written out
    // before any request is sent. PostgreSQL prints a UUID without braces, and the bodies are
    // compared byte for byte.
    const QString m1 = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString m2 = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const auto row = [&](const QString& id) {
        return QStringLiteral(R"({"id":"%1","conversation_id":"%2","sender_id":"%3","encrypted_content":"e"})").arg(id, conv, a.id).toUtf8();
    };
    const QByteArray minimal = "return=minimal";
    const QByteArray representation = "return=representation";
    const QString messages = QStringLiteral("/rest/v1/messages");
    // The rows depend on their order. The first two insert m1 and m2, the third repeats m1 to hit
    // the primary key, and the reads after that count on exactly two messages in the conversation.
    // With the delete of m2 moved up, "single of two rows" would find one row and succeed, and
    // "exact count" would end in /1 instead of /2.
    const QList<Recorded> cases = {
        {"insert, return=minimal", "POST", messages, row(m1), {{"Prefer", minimal}}, 201, "", {}},
        {"insert, representation", "POST", messages + QStringLiteral("?select=id,status"), row(m2), {{"Prefer", representation}},
         201, QStringLiteral(R"([{"id":"%1","status":"sent"}])").arg(m2).toUtf8(), {}},
        {"unique violation", "POST", messages, row(m1), {}, 409,
         // Under row-level security PostgreSQL leaves the key's values out of the details.
         R"({"code":"23505","details":null,"hint":null,"message":"duplicate key value violates unique constraint \"messages_pkey\""})", {}},
        {"not-null violation", "POST", messages,
         QStringLiteral(R"({"conversation_id":"%1","sender_id":"%2","message_type":null})").arg(conv, a.id).toUtf8(), {}, 400, "*", {}},
        {"single of two rows", "GET", messages + QStringLiteral("?select=id&conversation_id=eq.") + conv,
         {}, {{"Accept", "application/vnd.pgrst.object+json"}}, 406,
         R"({"code":"PGRST116","details":"The result contains 2 rows","hint":null,"message":"JSON object requested, multiple (or no) rows returned"})", {}},
        {"single of no row", "GET", messages + QStringLiteral("?id=eq.") + QUuid::createUuid().toString(QUuid::WithoutBraces),
         {}, {{"Accept", "application/vnd.pgrst.object+json"}}, 406,
         R"({"code":"PGRST116","details":"The result contains 0 rows","hint":null,"message":"JSON object requested, multiple (or no) rows returned"})", {}},
        {"exact count", "GET", messages + QStringLiteral("?select=id&limit=1&conversation_id=eq.") + conv, {},
         {{"Prefer", "count=exact"}}, 200, "*", "0-0/2"},
        {"empty read", "GET", messages + QStringLiteral("?select=id&id=eq.") + QUuid::createUuid().toString(QUuid::WithoutBraces), {},
         {{"Prefer", "count=exact"}}, 200, "[]", "*/0"},
        {"embedded filter keeps parents", "GET",
         QStringLiteral("/rest/v1/conversations?select=messages(id)&messages.id=eq.%1&id=eq.%2").arg(m1, conv), {}, {}, 200,
         QStringLiteral(R"([{"messages":[{"id":"%1"}]}])").arg(m1).toUtf8(), {}},
        {"embedded filter, nothing matches", "GET",
         QStringLiteral("/rest/v1/conversations?select=messages(id)&messages.status=eq.read&id=eq.%1").arg(conv), {}, {}, 200,
         R"([{"messages":[]}])", {}},
        {"update, representation", "PATCH", messages + QStringLiteral("?select=id,forward_count&id=eq.") + m1,
         R"({"forward_count":2})", {{"Prefer", representation}}, 200,
         QStringLiteral(R"([{"id":"%1","forward_count":2}])").arg(m1).toUtf8(), {}},
        {"update, minimal", "PATCH", messages + QStringLiteral("?id=eq.") + m1, R"({"forward_count":3})", {}, 204, "", {}},
        {"delete, representation", "DELETE", messages + QStringLiteral("?select=id&id=eq.") + m2, {}, {{"Prefer", representation}},
         200, QStringLiteral(R"([{"id":"%1"}])").arg(m2).toUtf8(), {}},
        {"void procedure", "POST", QStringLiteral("/rest/v1/rpc/reset_badge_count"), R"({"p_count":1})", {}, 204, "", {}},
    };
    for (const Recorded& item : cases) {
        SCOPED_TRACE(item.what);
        // Every row is sent as user A, who belongs to the conversation and sends its messages, so
        // row-level security does not hide the rows these answers are about.
        const HttpAnswer answer = server->send(item.method, item.path, item.body, a.accessToken, item.headers);
        EXPECT_EQ(answer.status, item.status) << answer.body.toStdString();
        // An empty expected body is still compared: the 201 of return=minimal and the 204 answers
        // must carry no bytes at all. Just "*" turns the comparison off.
        if (item.expected != "*") { EXPECT_EQ(answer.body, item.expected); }
        if (!item.contentRange.isEmpty()) { EXPECT_EQ(answer.header("Content-Range"), item.contentRange); }
        // A client parses the error body to find its code, so these answers must also be labelled
        // as JSON. Matching the start of the header leaves room for a charset after it.
        if (item.status == 406 || item.status == 409 || item.status == 400) {
            EXPECT_TRUE(answer.header("Content-Type").startsWith("application/json"));
        }
    }
}

TEST_F(StandinRecordedAnswersTest, AuthAndStorageAnswers)
{
    const auto user = server->createUser(QStringLiteral("rec_c"));
    const QString object = QStringLiteral("/storage/v1/object/media_files/encrypted_voice_messages/") + user.id + QStringLiteral("/v.enc");
    // Puts the object in place for the "duplicate object" row, which would otherwise be a first
    // upload and succeed. That row sends "y" where this sends "x", so the path alone makes it a
    // duplicate.
    server->send("POST", object, "x", user.accessToken, {{"Content-Type", "application/octet-stream"}});
    // The storage rows carry two codes that differ: the HTTP status is 400, while statusCode in
    // the body is the text "409" or "404". The auth rows repeat the HTTP status in the body, as
    // the number 400.
    const QList<Recorded> cases = {
        {"wrong password", "POST", QStringLiteral("/auth/v1/token?grant_type=password"),
         QStringLiteral(R"({"email":"%1","password":"wrong-one"})").arg(user.email).toUtf8(), {}, 400,
         R"({"code":400,"error_code":"invalid_credentials","msg":"Invalid login credentials"})", {}},
        {"unknown refresh token", "POST", QStringLiteral("/auth/v1/token?grant_type=refresh_token"), R"({"refresh_token":"zz"})",
         {}, 400, R"({"code":400,"error_code":"refresh_token_not_found","msg":"Invalid Refresh Token: Refresh Token Not Found"})", {}},
        {"duplicate object", "POST", object, "y", {{"Content-Type", "application/octet-stream"}}, 400,
         R"({"error":"Duplicate","message":"The resource already exists","statusCode":"409"})", {}},
        {"missing object", "GET", QStringLiteral("/storage/v1/object/public/media_files/none.enc"), {}, {}, 400,
         R"({"error":"not_found","message":"Object not found","statusCode":"404"})", {}},
        {"missing bucket", "GET", QStringLiteral("/storage/v1/bucket/none"), {}, {}, 400,
         R"({"error":"Bucket not found","message":"Bucket not found","statusCode":"404"})", {}},
    };
    for (const Recorded& item : cases) {
        SCOPED_TRACE(item.what);
        // The user's own token goes along with the sign-in and refresh rows too; they must fail on
        // the password or refresh token in the body all the same.
        const HttpAnswer answer = server->send(item.method, item.path, item.body, user.accessToken, item.headers);
        EXPECT_EQ(answer.status, item.status) << answer.body.toStdString();
        // Key order is the server's choice; compare the objects.
        EXPECT_EQ(answer.json(), QJsonDocument::fromJson(item.expected)) << answer.body.toStdString();
    }
}

}  // namespace
}  // namespace orvo::test
