// Queries built by `RestQuery` read by the stand-in's grammar: awkward values
// at top level, in `in` lists and in nested groups find the row they name, and
// a unique violation comes back as code 23505.
#include "backend/client/backend_error.h"
#include "backend/client/rest_query.h"
#include "tests/backend/standin_process.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace orvo::backend {
namespace {

// The process is a member, so each test starts its own server with nothing left over from another
// test.
class RestQueryStandinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        if (!server.start({}, &error)) GTEST_SKIP() << error.toStdString();
    }
    // Sends the built request without `RestClient`, so the server's reading of the text from
    // `RestQuery` is what gets tested. The service key makes a sign-in unnecessary.
    test::HttpAnswer send(const RestQuery& query)
    {
        const RestRequest request = query.toRequest();
        QString path = request.path;
        // The encoded query is already percent-encoded, so reading it as Latin-1 loses nothing.
        // The question mark is left out when there are no parameters.
        if (!request.query.isEmpty()) path += QLatin1Char('?') + QString::fromLatin1(request.encodedQuery());
        return server.send(request.method, path, request.body, server.serviceKey(), request.headers);
    }
    test::StandinProcess server;
};

TEST_F(RestQueryStandinTest, AwkwardValuesFindTheirRowAndDuplicatesComeBackAs23505)
{
    // Mixes characters that mean something in a URL, such as the plus and the space, with those of
    // the filter grammar: comma, quote, backslash, parentheses and star.
    const QString awkward = QStringLiteral(" a,b \"q\" \\ (x) +02:00 é*");
    const test::StandinProcess::User user = server.createUser(QStringLiteral("query"));
    const QJsonDocument row(QJsonObject{{QStringLiteral("id"), user.id},
                                        {QStringLiteral("username"), user.id},
                                        {QStringLiteral("display_name"), awkward}});
    const RestQuery profiles = RestQuery::from(QStringLiteral("profiles"));
    // Integer division accepts any 2xx status, for instance 201 / 100 = 2. The upsert on `id`
    // works whether or not the user already has a profile row.
    ASSERT_EQ(send(profiles.upsert(row, QStringLiteral("id"))).status / 100, 2);

    const RestQuery read = profiles.select(QStringLiteral("id, display_name"));
    // Each query must find exactly the one awkward row. The other list values and the all-zero id
    // are there to match nothing. In `ilike` the outer stars are wildcards and the capital X
    // checks that case is ignored; in `eq` the star is an ordinary character.
    const QList<QPair<const char*, RestQuery>> reads = {
        {"top-level eq", read.eq(QStringLiteral("display_name"), awkward)},
        {"in list", read.in(QStringLiteral("display_name"), {QStringLiteral("other"), awkward, QString()})},
        {"and inside or",
         read.where(RestFilter::anyOf({RestFilter::eq(QStringLiteral("id"), QStringLiteral("00000000-0000-0000-0000-000000000000")),
                                       RestFilter::allOf({RestFilter::eq(QStringLiteral("display_name"), awkward),
                                                          RestFilter::eq(QStringLiteral("id"), user.id)})}))},
        {"star in ilike", read.where(RestFilter::ilike(QStringLiteral("display_name"), QStringLiteral("*(X) +02*")))
                              .eq(QStringLiteral("id"), user.id)},
    };
    for (const auto& [name, query] : reads) {
        const test::HttpAnswer answer = send(query);
        EXPECT_EQ(answer.status, 200) << name << " " << answer.body.toStdString();
        const QJsonArray rows = answer.json().array();
        ASSERT_EQ(rows.size(), 1) << name << " " << answer.body.toStdString();
        EXPECT_EQ(rows[0].toObject().value(QStringLiteral("display_name")).toString(), awkward) << name;
    }

    const test::StandinProcess::User other = server.createUser(QStringLiteral("other"));
    // The upsert merges only on a clash of `id`. This row has a new id but the first user's
    // username, so the clash falls on another unique column and is reported as an error.
    const test::HttpAnswer duplicate = send(profiles.upsert(
        QJsonDocument(QJsonObject{{QStringLiteral("id"), other.id}, {QStringLiteral("username"), user.id}}), QStringLiteral("id")));
    const BackendError error = BackendError::fromReply(duplicate.status, duplicate.body);
    EXPECT_EQ(error.status, 409);
    EXPECT_TRUE(error.isUniqueViolation()) << error.code.toStdString() << " " << error.message.toStdString();
}

}  // namespace
}  // namespace orvo::backend
