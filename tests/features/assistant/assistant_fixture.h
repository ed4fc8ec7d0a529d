// A signed-in user's real business file in a temporary local data folder,
// with writers of the records the assistant reads, and a context over the UI
// thread's connection at a fixed moment.
#pragma once

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/tables/catalogue_tables.h"
#include "app/data/tables/contacts_tables.h"
#include "app/data/tables/planning_tables.h"
#include "app/data/tables/sales_tables.h"
#include "app/data/tables/school_tables.h"
#include "app/features/assistant/services/search_context.h"
#include "app/services/money/currency_service.h"
#include "tests/support/temp_env.h"
#include "tests/support/temp_preferences.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace orvo::test {

// Gives each test its own business file: SetUp points the local data folder at a temporary
// directory, then starts the logger, the database and the currency settings, and TearDown undoes
// this in reverse. The writers insert rows straight through the tables of the same database that
// context() hands to the code under test, so what a test adds is what a search reads. Dates
// default to kNow, which keeps answers about today or this month repeatable.
class AssistantFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The folder has to be redirected before the logger and the database start, so that both
        // look up the temporary path.
        localData = std::make_unique<ScopedEnv>("LOCALAPPDATA", dir.path().toUtf8());
        AppLogger::resetForTesting();
        AppLogger::initialize();
        AppDatabase::reinitializeForUser(QStringLiteral("asker"));
        CurrencyService::updateSettings(QStringLiteral("USD"), 89500);
    }
    void TearDown() override
    {
        // Runs before the folder variable is restored and the directory removed, so the file is no
        // longer open by then.
        AppDatabase::closeDatabase();
        MoneySettings::resetForTesting();
        AppLogger::resetForTesting();
        localData.reset();
    }

    static AppDatabase& db() { return AppDatabase::getInstance(); }

    // Every switch on, at `now`, over the UI thread's connection.
    static SearchContext context(const QDateTime& now = kNow)
    {
        // The money settings are taken at the time of the call, and the first day of the week
        // keeps its own default; a test that needs another sets it on the returned context.
        SearchContext c;
        c.db = &db();
        c.now = now;
        c.money = MoneySettings::current();
        c.nurseryEnabled = true;
        c.expensesEnabled = true;
        return c;
    }

    // Tests fill this by position, as in {"p1", "Saffron Tea", 5, nullopt, nullopt, 3, 3}, where
    // the two threes are the stock figures. A new field belongs at the end, or those values shift.
    struct ProductSpec {
        QString id;
        QString name;
        double price = 5;
        std::optional<QString> barcode;
        std::optional<QString> category;
        qint64 stock = 0;
        qint64 displayStock = 0;
        bool active = true;
        bool deleted = false;
    };
    static void addProduct(const ProductSpec& p)
    {
        auto row = db::ProductsCompanion::insert(p.id, p.name, p.price, 1);
        if (p.barcode) row.barcode = *p.barcode;
        if (p.category) row.categoryName = *p.category;
        row.stockQty = p.stock;
        row.displayStockQty = p.displayStock;
        row.isActive = p.active;
        // A deleted record is still inserted and only carries a deletion time, taken from the real
        // clock and not from kNow.
        if (p.deleted) row.deletedAt = sql::DateTime::currentDateTime();
        (void)db().products().insert(row);
    }

    struct ContactSpec {
        QString id;
        QString name;
        std::optional<QString> phone;
        std::optional<QString> email;
        std::optional<QString> address;
        bool customer = true;
        bool vendor = false;
        bool deleted = false;
    };
    static void addContact(const ContactSpec& c)
    {
        auto row = db::ContactsCompanion::insert(c.id, c.name);
        if (c.phone) row.phoneNumber = *c.phone;
        if (c.email) row.email = *c.email;
        if (c.address) row.address = *c.address;
        row.isCustomer = c.customer;
        row.isVendor = c.vendor;
        if (c.deleted) row.deletedAt = sql::DateTime::currentDateTime();
        (void)db().contacts().insert(row);
    }

    // `paid` is an amount and does not follow `paymentStatus`: a document left at the defaults has
    // status "paid" with 0 paid, so a test that depends on the amount passes both.
    struct DocumentSpec {
        QString customerId;
        double total = 100;
        QDateTime date = kNow;
        QString orderType = QStringLiteral("posOrder");
        QString paymentStatus = QStringLiteral("paid");
        QString currency = QStringLiteral("USD");
        double rate = 89500;
        double paid = 0;
        std::optional<qint64> id;
        bool deleted = false;
    };
    static qint64 addDocument(const DocumentSpec& d)
    {
        auto row = db::InvoicesCompanion::insert(sql::DateTime::fromQDateTime(d.date), d.customerId, d.total, 0, d.total);
        // Without an id the database assigns one, which the insert returns for use with addLine.
        if (d.id) row.id = *d.id;
        row.orderType = d.orderType;
        row.paymentStatus = d.paymentStatus;
        row.historicalMainCurrency = d.currency;
        row.historicalExchangeRate = d.rate;
        row.amountPaid = d.paid;
        if (d.deleted) row.deletedAt = sql::DateTime::currentDateTime();
        return db().invoices().insert(row);
    }
    static void addLine(qint64 documentId, const QString& productId, qint64 quantity, bool deleted = false)
    {
        // The unit price is 1 with no discount, so the line total equals the quantity: 3 units
        // give 3.0.
        auto row = db::InvoiceLinesCompanion::insert(documentId, quantity, 1, 0, double(quantity));
        row.productId = productId;
        if (deleted) row.deletedAt = sql::DateTime::currentDateTime();
        (void)db().invoiceLines().insert(row);
    }

    static const QDateTime kNow;

    // Declared first and so destroyed last, after the members that may still refer to the folder.
    QTemporaryDir dir;
    TempPreferences preferences;
    std::unique_ptr<ScopedEnv> localData;
};

// A Wednesday.
inline const QDateTime AssistantFixture::kNow(QDate(2025, 6, 18), QTime(14, 0));

}  // namespace orvo::test
