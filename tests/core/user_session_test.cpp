// The signed-in user's session: one at a time, its parts gone with it.
#include "app/core/user_session.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace {

using orvo::UserSession;

// Notes its destruction in a shared list.
struct Recorder {
    // The list is held by reference, so it must outlive the recorder. In these tests it is a local
    // variable, gone before TearDown ends the session; each test therefore has to destroy its
    // parts before its body returns.
    Recorder(QStringList& log, QString name) : log(log), name(std::move(name)) {}
    ~Recorder() { log << name; }
    QStringList& log;
    QString name;
};
// Two distinct types, because a session finds its parts by type and holds one of each.
struct First : Recorder {
    using Recorder::Recorder;
};
struct Second : Recorder {
    using Recorder::Recorder;
};

class UserSessionTest : public ::testing::Test {
protected:
    // The current session is static, so one left behind would be seen by the next test.
    void TearDown() override { UserSession::end(); }
};

TEST_F(UserSessionTest, EndingDestroysEveryPartNewestFirst)
{
    QStringList log;
    EXPECT_FALSE(UserSession::current());
    auto session = UserSession::begin(QStringLiteral("amira"));
    session->setPart(std::make_shared<First>(log, QStringLiteral("file")));
    session->setPart(std::make_shared<Second>(log, QStringLiteral("money")));
    EXPECT_EQ(UserSession::current()->username(), QStringLiteral("amira"));
    EXPECT_EQ(UserSession::current()->part<First>()->name, QStringLiteral("file"));

    UserSession::end();
    // Reverse order of setting: "money" was added last and goes first, so a part may still use an
    // older one while it is destroyed.
    EXPECT_EQ(log, (QStringList{QStringLiteral("money"), QStringLiteral("file")}));
    EXPECT_FALSE(UserSession::current());
    EXPECT_FALSE(session->part<First>()) << "a holder of the ended session finds nothing in it";
}

TEST_F(UserSessionTest, TheNextUsersSessionStartsEmpty)
{
    QStringList log;
    // The returned session is not kept here, so the static one is its remaining owner.
    UserSession::begin(QStringLiteral("amira"))->setPart(std::make_shared<First>(log, QStringLiteral("amira's")));
    const auto omar = UserSession::begin(QStringLiteral("omar"));
    EXPECT_EQ(log, QStringList{QStringLiteral("amira's")}) << "beginning a session ends the previous one";
    EXPECT_EQ(UserSession::current(), omar);
    EXPECT_FALSE(omar->part<First>());

    // Both parts are of type First, so the second takes the place of the first instead of joining
    // it.
    omar->setPart(std::make_shared<First>(log, QStringLiteral("old")));
    omar->setPart(std::make_shared<First>(log, QStringLiteral("new")));
    EXPECT_EQ(log.last(), QStringLiteral("old")) << "a part replaced is destroyed";
    omar->removePart<First>();
    EXPECT_EQ(log.last(), QStringLiteral("new"));
    EXPECT_FALSE(omar->part<First>());
}

TEST_F(UserSessionTest, AReaderKeepsItsPartAliveUntilItLetsGo)
{
    QStringList log;
    UserSession::begin(QStringLiteral("amira"))->setPart(std::make_shared<First>(log, QStringLiteral("money")));
    // part() hands out shared ownership: ending the session drops its own share, and the object
    // lives until `held` is reset.
    auto held = UserSession::current()->part<First>();
    UserSession::end();
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(held->name, QStringLiteral("money"));
    held.reset();
    EXPECT_EQ(log, QStringList{QStringLiteral("money")});
}

}  // namespace
