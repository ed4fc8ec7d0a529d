// The business schema in a temporary SQLite file with the parent rows that the
// recruiting, onboarding, performance and talent tables refer to, for their
// table tests. One per test, on the test's thread; the folder goes with it.
#pragma once

#include "app/data/tables/app_database_base.h"

#include "base/sqlite/date_time.h"
#include "tests/data/tables/problem_fields.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace orvo::test {

inline constexpr qint64 kStart = 1735689600;  // 2025-01-01 00:00 UTC
inline constexpr qint64 kEnd = 1767225600;    // 2026-01-01 00:00 UTC

[[nodiscard]] inline sql::DateTime at(qint64 secs)
{
    return sql::DateTime::fromSecsSinceEpoch(secs);
}

// The fields an insert refusal names as missing.
[[nodiscard]] QStringList missingIn(const QString& message);

class PeopleTalentFixture : public ::testing::Test {
protected:
    void SetUp() override;

    db::AppDatabaseBase& db() { return *db_; }
    sql::Connection& c() { return db_->connection(); }

    // Rows of the tables that only the sync writes, with their NOT NULL columns.
    void addCycle(const QString& id);
    void addReview(const QString& id, const QString& cycleId);
    void addSkill(const QString& id);
    // Rows written through companions, with their required fields only.
    void addRequisition(const QString& id);
    void addApplication(const QString& id, const QString& requisitionId);
    void addChecklist(const QString& id);

    [[nodiscard]] qint64 count(const char* table);

    // Runs `write` and answers whether SQLite refused it with a constraint error.
    [[nodiscard]] static bool refusedByConstraint(const std::function<void()>& write);

    QTemporaryDir dir_;
    std::unique_ptr<db::AppDatabaseBase> db_;
};

}  // namespace orvo::test
