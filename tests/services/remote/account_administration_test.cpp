/*
 * Checks two static name rules on plain strings, with no connection or sign-in set up: whether a
 * user owns a database, judged from the two names alone, and how a user name loses its prefix.
 */
#include "app/services/remote/account_administration.h"

#include <gtest/gtest.h>

using orvo::AccountAdministration;

namespace {

TEST(AccountAdministration, OwnerComesFromTheDatabaseName)
{
    struct Case {
        const char* dbName;
        const char* user;
        bool owner;
    };
    // One leading real_ or test_ is ignored in the user name, so real_alice matches
    // real_user_alice_db, while real_test_alice still leaves test_alice and fails. Case counts,
    // and the database name needs both its prefix and the _db ending.
    const Case cases[] = {
        {"real_user_alice_db", "alice", true},
        {"real_user_alice_db", "real_alice", true},
        {"real_user_alice_db", "test_alice", true},
        {"test_user_alice_db", "alice", true},
        {"real_user_alice_db", "Alice", false},
        {"real_user_alice_db", "bob", false},
        {"real_user_alice_db", "real_test_alice", false},
        {"alice_db", "alice", false},
        {"real_user_alice", "alice", false},
        {"shop", "shop", false},
        {"real_user__db", "", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AccountAdministration::isOwner(QString::fromUtf8(c.dbName), QString::fromUtf8(c.user)), c.owner)
            << c.dbName << " / " << c.user;
    }
    // With no database name, nobody counts as owner.
    EXPECT_FALSE(AccountAdministration::isOwner(std::nullopt, QStringLiteral("alice")));
}

TEST(AccountAdministration, PrefixTestFirstThenReal)
{
    // At most one prefix goes, so test_real_x keeps its real_.
    EXPECT_EQ(AccountAdministration::withoutUserPrefix(QStringLiteral("test_real_x")), QStringLiteral("real_x"));
    EXPECT_EQ(AccountAdministration::withoutUserPrefix(QStringLiteral("real_test_x")), QStringLiteral("test_x"));
    EXPECT_EQ(AccountAdministration::withoutUserPrefix(QStringLiteral("plain")), QStringLiteral("plain"));
}

}  // namespace
