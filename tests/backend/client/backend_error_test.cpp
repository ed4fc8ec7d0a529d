/*
 * Feeds sample replies from several services through BackendError::fromReply and checks the
 * status, code and message that come out, then the two predicates isUniqueViolation and
 * isTransport.
 */
#include "backend/client/backend_error.h"

#include <gtest/gtest.h>

using orvo::backend::BackendError;

TEST(BackendErrorTest, KeepsStatusCodeAndMessageOfEachServiceShape)
{
    struct Row {
        const char* name;
        int status;
        QByteArray body;
        QString code;
        QString message;
    };
    // The rows show which field wins. A string "code" such as "23505" is kept, but the auth body's
    // numeric code 400 gives way to "error_code", and the storage body's "statusCode" 409 is
    // passed over for "error". A body that is no JSON becomes the message itself, with no code.
    const QList<Row> rows = {
        {"rest unique violation", 409,
         R"({"code":"23505","details":"Key (id)=(1) already exists.","hint":null,"message":"duplicate key value violates unique constraint \"m_pkey\""})",
         QStringLiteral("23505"), QStringLiteral("duplicate key value violates unique constraint \"m_pkey\"")},
        {"auth refusal", 400, R"({"code":400,"error_code":"invalid_credentials","msg":"Invalid login credentials"})",
         QStringLiteral("invalid_credentials"), QStringLiteral("Invalid login credentials")},
        {"storage refusal", 400, R"({"statusCode":"409","error":"Duplicate","message":"The resource already exists"})",
         QStringLiteral("Duplicate"), QStringLiteral("The resource already exists")},
        {"body that is not JSON", 502, "Bad Gateway", QString(), QStringLiteral("Bad Gateway")},
    };
    for (const Row& row : rows) {
        const BackendError error = BackendError::fromReply(row.status, row.body);
        EXPECT_EQ(error.status, row.status) << row.name;
        EXPECT_EQ(error.code, row.code) << row.name;
        EXPECT_EQ(error.message, row.message) << row.name;
    }
    EXPECT_TRUE(BackendError::fromReply(409, rows[0].body).isUniqueViolation());
    // Same status and similar wording as a real duplicate, so only 23503 against 23505 can decide.
    EXPECT_FALSE(BackendError::fromReply(409, R"({"code":"23503","message":"duplicate key"})").isUniqueViolation());
    EXPECT_TRUE(BackendError::transport(QStringLiteral("Connection refused")).isTransport());
}
