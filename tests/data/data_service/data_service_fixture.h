// A fresh business database in a temporary folder, with a recording stand-in
// bound for the sync triggers and a signed-in session whose money settings were
// loaded from that file (a new file: the start values).
#pragma once

#include "app/core/service_locator.h"
#include "tests/support/reported_commits.h"
#include "app/core/user_session.h"
#include "app/data/app_database.h"
#include "app/data/data_service.h"
#include "app/models/money_settings.h"
#include "app/services/money/money_settings_loader.h"
#include "app/data/tables/catalogue_tables.h"
#include "app/data/tables/contacts_tables.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace orvo::test {

class DataServiceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("app_test.db"));
        db = AppDatabase::open(path);
        sl().resetForTesting();
        bound.emplace(&triggers);
        // A signed-in user whose money settings were read from this file, as at sign-in.
        UserSession::begin(QStringLiteral("test"));
        MoneySettingsLoader::load(*db);
    }
    void TearDown() override
    {
        sl().resetForTesting();
        bound.reset();
        UserSession::end();
        db.reset();
    }

    [[nodiscard]] DataService ds() const { return DataService(*db); }

    // A product row written directly, in USD.
    QString addProductRow(const QString& name, double price, std::optional<QString> barcode = std::nullopt,
                          qint64 stock = 0)
    {
        const QString id = QStringLiteral("p-") + name;
        auto row = db::ProductsCompanion::insert(id, name, price, price / 2);
        row.barcode = barcode;
        row.stockQty = stock;
        row.displayStockQty = stock;
        db->products().insert(row);
        return id;
    }

    [[nodiscard]] Contact customer(const QString& name = QStringLiteral("Rana"))
    {
        Contact c;
        c.name = name;
        c.id = ds().contacts().addContact(c);
        return c;
    }

    [[nodiscard]] InvoiceLine line(const QString& productId, qint64 quantity, double price,
                                   double discountPercent = 0.0) const
    {
        InvoiceLine l;
        l.product.id = productId;
        l.product.name = productId;
        l.quantity = quantity;
        l.price = price;
        l.discountPercent = discountPercent;
        return l;
    }

    [[nodiscard]] qint64 scalar(const char* sql, const sql::Args& args = {}) const
    {
        const auto v = db->connection().queryValue(sql, args);
        return v && !v->isNull() ? v->integer() : 0;
    }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<AppDatabase> db;
    ReportedCommits triggers;
    std::optional<SyncTriggers::Scope> bound;
};

}  // namespace orvo::test
