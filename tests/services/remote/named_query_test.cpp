/*
 * Runs @name queries through NamedQuery, first as text alone and then against a real server. The
 * rewriting test needs no database; the other two take theirs from RemoteTestEnv and stop at once
 * if it is not ready. Their transactions are never committed, so pqxx::work rolls back what they
 * insert.
 */
#include "app/services/remote/named_query.h"

#include "tests/services/remote/remote_test_env.h"

#include <gtest/gtest.h>
#include <pqxx/transaction>

using orvo::NamedQuery;

namespace {

TEST(NamedQuery, NamesBecomePositionalOutsideQuotesAndComments)
{
    struct Case {
        const char* sql;
        const char* positional;
        std::vector<QString> names;
    };
    // A repeated name keeps its first number, so @a, @b, @a gives $1, $2, $1 and only two names. A
    // doubled quote does not end a literal, and the @ of the @> operator starts no name.
    const Case cases[] = {
        {"SELECT id FROM users WHERE username = @username", "SELECT id FROM users WHERE username = $1", {"username"}},
        {"UPDATE t SET a = @a, b = @b WHERE a = @a", "UPDATE t SET a = $1, b = $2 WHERE a = $1", {"a", "b"}},
        {"SELECT '@x', \"@y\" FROM t WHERE c = @z -- @w\n", "SELECT '@x', \"@y\" FROM t WHERE c = $1 -- @w\n", {"z"}},
        {"SELECT 'it''s @x' WHERE j @> @doc::jsonb", "SELECT 'it''s @x' WHERE j @> $1::jsonb", {"doc"}},
        {"SELECT 1", "SELECT 1", {}},
    };
    for (const Case& c : cases) {
        const auto [sql, names] = NamedQuery::toPositional(QString::fromUtf8(c.sql));
        EXPECT_EQ(sql, c.positional);
        EXPECT_EQ(names, c.names) << c.sql;
    }
}

TEST(NamedQuery, HostileValuesStayValues)
{
    orvo::test::RemoteTestEnv env;
    ASSERT_TRUE(env.ready());
    auto connection = env.connectMain();
    pqxx::work tx(*connection);
    const QString hostile = QStringLiteral("x'; DROP TABLE users; --");
    NamedQuery(QStringLiteral("INSERT INTO users (username, db_name) VALUES (@name, @db)"))
        .bind(QStringLiteral("name"), hostile)
        .bind(QStringLiteral("db"), QVariant())
        .exec(tx);
    // The same transaction sees its own uncommitted row, and the QVariant() bound to db must have
    // arrived as NULL.
    const auto r = NamedQuery(QStringLiteral("SELECT username, db_name IS NULL FROM users WHERE username = @name"))
                       .bind(QStringLiteral("name"), hostile)
                       .exec(tx);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(QString::fromUtf8(r[0][0].c_str()), hostile);
    EXPECT_TRUE(r[0][1].as<bool>());
}

TEST(NamedQuery, MissingOrUnusedValueIsRefused)
{
    orvo::test::RemoteTestEnv env;
    ASSERT_TRUE(env.ready());
    auto connection = env.connectMain();
    pqxx::work tx(*connection);
    // One direction each: a name with no value, then a value that no name asks for.
    EXPECT_THROW(NamedQuery(QStringLiteral("SELECT @a")).exec(tx), std::invalid_argument);
    EXPECT_THROW(NamedQuery(QStringLiteral("SELECT 1")).bind(QStringLiteral("a"), 1).exec(tx), std::invalid_argument);
}

}  // namespace
