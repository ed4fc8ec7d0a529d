// A fresh business database file per test, created from the generated schema
// entity list with foreign keys enforced, plus the helpers the table cases share:
// parent rows of other table groups, the fields an insert check names, and row
// JSON compared with time stamps taken "now".
#pragma once

#include "app/data/tables/app_database_base.h"

#include "base/sqlite/sql_error.h"

#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace orvo::test {

class TableCaseFixture : public ::testing::Test {
protected:
    void SetUp() override;

    [[nodiscard]] db::AppDatabaseBase& db() { return *db_; }
    [[nodiscard]] sql::Connection& c() { return db_->connection(); }

    // Parents owned by other table groups, written by plain SQL.
    void addContact(const QString& id);
    void addProduct(const QString& id);
    // A document with only its required values; returns its key.
    qint64 addInvoice(const QString& customerId = QStringLiteral("c1"));
    // Floor "f<n>", section "s<n>" and dining table "t<n>" for suffix n.
    void addDiningTable(const QString& n);
    void addWarehouse(const QString& id);

    // Runs `write` and answers whether SQLite refused it with a constraint error.
    [[nodiscard]] static bool refusedByConstraint(const std::function<void()>& write);

    // The field names that the insert check reports as missing (in column
    // order), or {"<inserted>"} when the write went through.
    template <typename Table>
    [[nodiscard]] static QStringList missingOnInsert(Table& table, const typename Table::CompanionType& companion)
    {
        try {
            table.insert(companion);
        } catch (const sql::InvalidDataError& error) {
            return missingFields(QString::fromUtf8(error.what()));
        }
        return {QStringLiteral("<inserted>")};
    }
    [[nodiscard]] static QStringList missingFields(const QString& message);

    // `row` as "key=value" lines, keys sorted; a key of `nowFields` reads
    // "key=\"now\"" (as the string "now" would) when it holds whole seconds
    // between `beforeSecs` and now, so expectations write it as the text "now".
    [[nodiscard]] static std::string jsonLines(const QJsonObject& row, const QStringList& nowFields = {},
                                               qint64 beforeSecs = 0);

    QTemporaryDir dir_;
    std::unique_ptr<db::AppDatabaseBase> db_;
};

}  // namespace orvo::test
