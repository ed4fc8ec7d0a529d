// A signed-in user's real business file in a temporary local data folder,
// preferences in a temporary folder, the log written there, and the
// process-wide sync service registered, and a recorder of the tables each
// commit reported (how a write asks for its sync).
#pragma once

#include "app/core/app_logger.h"
#include "app/core/service_locator.h"
#include "app/data/app_database.h"
#include "app/data/tables/planning_tables.h"
#include "app/features/expenses/services/expense_service.h"
#include "app/services/money/currency_service.h"
#include "tests/support/reported_commits.h"
#include "app/services/sync/auto_sync_service.h"
#include "tests/support/temp_env.h"
#include "tests/support/temp_preferences.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace orvo::test {

class ExpenseFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        localData = std::make_unique<ScopedEnv>("LOCALAPPDATA", dir.path().toUtf8());
        AppLogger::resetForTesting();
        AppLogger::initialize();
        AppDatabase::reinitializeForUser(QStringLiteral("spender"));
        sl().resetForTesting();
        sl().registerInstanceRef(&AutoSyncService::instance());
        bound.emplace(&reported);
        forgetSyncAsk();
    }
    void TearDown() override
    {
        bound.reset();
        AutoSyncService::instance().resetForTesting();
        sl().resetForTesting();
        AppDatabase::closeDatabase();
        AppLogger::resetForTesting();
        localData.reset();
    }

    static AppDatabase& db() { return AppDatabase::getInstance(); }
    // Whether a commit since the last forgetSyncAsk() wrote the expenses.
    [[nodiscard]] bool syncAsked() const { return reported.tables.contains(QStringLiteral("expenses")); }
    void forgetSyncAsk() { reported.tables.clear(); }

    ReportedCommits reported;

    [[nodiscard]] static QString logText()
    {
        QFile file(AppLogger::currentLogFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    static Expense expense(const QString& title, double amount, const QDateTime& when,
                           const QString& category = QStringLiteral("Other"), const QString& description = {})
    {
        Expense e;
        e.title = title;
        e.description = description;
        e.amount = amount;
        e.category = category;
        e.dateTime = when;
        e.color = 0xFFE57373;
        return e;
    }

    QTemporaryDir dir;
    TempPreferences preferences;
    std::unique_ptr<ScopedEnv> localData;
    std::optional<SyncTriggers::Scope> bound;
};

}  // namespace orvo::test
