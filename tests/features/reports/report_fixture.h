// A signed-in user's real business file in a temporary local data folder,
// with small writers of documents, lines, products and expenses as the
// program stores them, and a wait for a report future.
#pragma once

#include "app/data/app_database.h"
#include "app/features/reports/services/sales_report_service.h"
#include "tests/support/temp_env.h"

#include <QDateTime>
#include <QFuture>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace orvo::test {

// Fields are filled by name in the tests, and designated initializers must follow the declaration
// order, so moving a field can break their callers. The defaults make a paid cash sale to the
// customer SetUp adds.
struct DocumentSpec {
    QDateTime date = QDateTime(QDate(2025, 5, 3), QTime(12, 0));
    QString customerId = QStringLiteral("c-rana");
    double total = 0.0;
    // Already inside the total: addDocument stores the subtotal as total minus tax, so 110 with a
    // tax of 10 gives 100.
    double tax = 0.0;  // the part of the total that is tax
    QString orderType = QStringLiteral("posOrder");
    QString paymentStatus = QStringLiteral("paid");
    std::optional<QString> paymentMethod = QStringLiteral("Cash");
    std::optional<double> amountPaid;  // none: the total
    QString currency = QStringLiteral("USD");
    double rate = 89500;
};

// Tests fill this by position: {"p-tea", "Tea", 3, 10} is three units at a price of 10. Reordering
// the fields would silently change what such lines mean.
struct LineSpec {
    QString productId;
    QString name;
    qint64 quantity = 1;
    double price = 0.0;
    double cost = 0.0;  // US dollars
    double taxes = 0.0;
    double discountPercent = 0.0;
    bool taxIncluded = false;
};

// The database is reached through one global instance, so separation between tests rests on SetUp
// opening it in a new temporary folder and TearDown closing it again.
class ReportFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Must come before the database is opened, so that the file is looked for under the
        // temporary folder and not under the real user's data.
        localData = std::make_unique<ScopedEnv>("LOCALAPPDATA", dir.path().toUtf8());
        AppDatabase::reinitializeForUser(QStringLiteral("reports"));
        addCustomer(QStringLiteral("c-rana"), QStringLiteral("Rana"));
    }
    void TearDown() override
    {
        // Closed while the folder still exists; Windows does not normally let an open file be
        // deleted, and the folder is removed when the members are destroyed, after TearDown.
        AppDatabase::closeDatabase();
        localData.reset();
    }

    static AppDatabase& db() { return AppDatabase::getInstance(); }
    static void exec(const char* sql, const sql::Args& args = {}) { db().connection().execute(sql, args); }

    static void addCustomer(const QString& id, const QString& name)
    {
        exec("INSERT INTO contacts (id, name) VALUES (?, ?)", {id, name});
    }
    static void addProduct(const QString& id, const QString& name, std::optional<QString> category, double cost = 1)
    {
        // The price is always twice the cost, so the default cost of 1 gives 2. A missing category
        // and an empty one are different inputs, and the grouping tests use both.
        exec("INSERT INTO products (id, name, price, cost, category_name) VALUES (?, ?, ?, ?, ?)",
             {id, name, cost * 2, cost, category});
    }
    static qint64 addDocument(const DocumentSpec& d, const std::vector<LineSpec>& lines = {})
    {
        exec("INSERT INTO invoices (date, customer_id, subtotal, tax, total, order_type, payment_status,"
             " payment_method, amount_paid, historical_main_currency, historical_exchange_rate)"
             " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {d.date.toSecsSinceEpoch(), d.customerId, d.total - d.tax, d.tax, d.total, d.orderType, d.paymentStatus,
              d.paymentMethod, d.amountPaid.value_or(d.total), d.currency, d.rate});
        // Read before the lines are written, because every later insert changes the last row id.
        const qint64 id = db().connection().lastInsertRowId();
        for (const auto& l : lines) {
            // Lines point at catalogue rows; a product not added before comes without category or cost.
            if (!l.productId.isEmpty()) {
                // OR IGNORE leaves a product added earlier as it is, with its category and cost.
                exec("INSERT OR IGNORE INTO products (id, name, price, cost) VALUES (?, ?, 0, 0)", {l.productId, l.name});
            }
            // line_total is written as 0, so expected amounts in the tests follow from quantity
            // and price: 3 units at 10 are 30. Currency and rate are copied from the document to
            // each line.
            exec("INSERT INTO invoice_lines (invoice_id, product_id, product_name, quantity, price, taxes,"
                 " discount_percent, line_total, cost, historical_tax_included, historical_main_currency,"
                 " historical_exchange_rate) VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?)",
                 {id, l.productId.isEmpty() ? std::optional<QString>() : std::optional<QString>(l.productId),
                  l.name, l.quantity, l.price, l.taxes, l.discountPercent, l.cost, l.taxIncluded, d.currency,
                  d.rate});
        }
        return id;
    }
    static void addExpense(const QString& id, double amountUsd, const QDateTime& when)
    {
        exec("INSERT INTO expenses (id, title, description, amount, category, expense_date_time, color)"
             " VALUES (?, 'Rent', '', ?, 'Rent', ?, 0)",
             {id, amountUsd, when.toSecsSinceEpoch()});
    }

    // The answer of a report call; fails the test when it is an error.
    template <typename T>
    static T answer(QFuture<ReportOutcome<T>> future)
    {
        // Blocks the calling thread without running its event loop.
        future.waitForFinished();
        const auto outcome = future.result();
        EXPECT_TRUE(outcome.ok()) << outcome.error.toStdString();
        // The failed expectation above does not stop the test, so an error gives the caller a
        // default T; check sizes before indexing into it.
        return outcome.value.value_or(T{});
    }

    // Declared before localData, so it is destroyed after it and the folder outlasts the changed
    // environment variable.
    QTemporaryDir dir;
    std::unique_ptr<ScopedEnv> localData;
};

}  // namespace orvo::test
