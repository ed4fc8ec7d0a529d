// What a sync run's own connection commits reaches the connection the open
// views watch: held while the spacing runs, at once when a table's step ends
// or the run does, and by itself once the spacing has passed.
#include "app/data/app_database.h"
#include "app/services/sync/table_change_relay.h"
#include "tests/services/sync/commit_touching.h"
#include "tests/support/temp_env.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace orvo {
namespace {

using test::commitTouching;

class TableChangeRelayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        localData = std::make_unique<test::ScopedEnv>("LOCALAPPDATA", dir.path().toUtf8());
        AppDatabase::reinitializeForUser(QStringLiteral("relayed"));
        run = AppDatabase::open(AppDatabase::getInstance().connection().path());
        run->stopReportingWrites();
        watched = AppDatabase::getInstance().connection().subscribe([this](const QSet<QString>& tables) {
            announced.unite(tables);
        });
    }
    void TearDown() override
    {
        watched.reset();
        run.reset();
        AppDatabase::closeDatabase();
    }
    // The hand-overs queued so far, and nothing that waits for time.
    static void deliverQueued() { QCoreApplication::sendPostedEvents(); }

    QTemporaryDir dir;
    std::unique_ptr<test::ScopedEnv> localData;
    std::unique_ptr<AppDatabase> run;  // the sync run's own connection to the shown file
    sql::ChangeSubscription watched;
    QSet<QString> announced;
    QObject ui;
};

TEST_F(TableChangeRelayTest, HeldWhileTheSpacingRunsAndAnnouncedAtOnceAtAStepsOrTheRunsEnd)
{
    // A spacing no test run reaches: only the relay's own calls can announce.
    constexpr int kLongSpacingMs = 10 * 60 * 1000;
    struct Case {
        const char* name;
        std::function<void(std::optional<TableChangeRelay>&)> then;
        bool announcedAtOnce;
    };
    const Case cases[] = {
        {"nothing more: the spacing has not passed", [](auto&) {}, false},
        {"a table's step ended", [](auto& relay) { relay->flush(); }, true},
        {"the run ended", [](auto& relay) { relay.reset(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        announced.clear();
        std::optional<TableChangeRelay> relay;
        relay.emplace(&ui, run->connection(), TableChangeRelay::shownFile(), kLongSpacingMs);
        commitTouching(run->connection(), QStringLiteral("table_orders"));
        deliverQueued();
        EXPECT_TRUE(announced.isEmpty()) << "announced before the spacing passed";
        c.then(relay);
        deliverQueued();
        EXPECT_EQ(announced.contains(QStringLiteral("table_orders")), c.announcedAtOnce);
        relay.reset();  // what the case left goes out before the next one looks
        deliverQueued();
    }
}

TEST_F(TableChangeRelayTest, WhatWaitsGoesOutByItselfOnceTheSpacingHasPassed)
{
    int announcements = 0;
    const auto counted = AppDatabase::getInstance().connection().subscribe([&](const QSet<QString>&) { ++announcements; });
    TableChangeRelay relay(&ui, run->connection(), TableChangeRelay::shownFile(), 1000);
    commitTouching(run->connection(), QStringLiteral("restaurant_tables"));
    commitTouching(run->connection(), QStringLiteral("table_orders"));
    deliverQueued();
    if (announcements > 0) GTEST_SKIP() << "the commits took longer than the spacing: nothing was held";
    // No flush and no end of the run: the relay's own timer brings both, in one announcement.
    EXPECT_TRUE(QTest::qWaitFor([&] { return announcements > 0; }, 30000));
    EXPECT_TRUE(announced.contains(QStringLiteral("restaurant_tables")));
    EXPECT_TRUE(announced.contains(QStringLiteral("table_orders")));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(announcements, 1);
}

}  // namespace
}  // namespace orvo
