// A business file with one contact, documents written straight into it, and
// a statement page over that file read on a worker as the program does.
#pragma once

#include "tests/data/data_service/data_service_fixture.h"

#include "app/data/tables/sales_tables.h"
#include "app/features/statements/pages/contact_statement_page.h"
#include "app/l10n/locale_service.h"
#include "app/widgets/material_icons.h"

#include <QTest>

#include <memory>

namespace orvo::test {

// Tests describe a document as a spec, store it with addDoc, then call open for a page already
// shown and loaded; taps and back presses land in fields the test can read. SetUp makes the
// contact first, because each stored row and the page itself are tied to its id. Documents go in
// before open, so that the page's first load can find them.
struct DocSpec {
    QString type = QStringLiteral("salesOrder");
    double total = 0;
    double paid = 0;
    QDateTime date = QDateTime(QDate(2026, 3, 10), QTime(12, 0));
    QString status = QStringLiteral("unpaid");
    QString currency = QStringLiteral("USD");
    double rate = 1;
    bool deleted = false;
    std::optional<QString> number;              // the till's number, when it has one
    std::optional<qint64> confirmedSalesOrder;  // a confirmed quotation's order
    std::optional<qint64> original;             // a return's original document
};

class StatementPageFixture : public DataServiceFixture {
protected:
    void SetUp() override
    {
        DataServiceFixture::SetUp();
        MaterialIcons::ensureLoaded();
        contact = customer(QStringLiteral("Rana Haddad"));
    }
    void TearDown() override
    {
        // The page goes first: its callbacks write into this fixture and it reads the fixture's
        // file. The locale is shared by the whole process, so it is set back to English for the
        // next test.
        page.reset();
        LocaleService::instance().setLocale(QStringLiteral("en"), false);
        DataServiceFixture::TearDown();
    }

    qint64 addDoc(const DocSpec& spec)
    {
        auto row = db::InvoicesCompanion::insert(sql::DateTime::fromQDateTime(spec.date), *contact.id, spec.total, 0.0,
                                                 spec.total);
        row.orderType = spec.type;
        row.amountPaid = spec.paid;
        // The status is stored as given and not worked out from the amounts: a spec with 100 paid
        // of 100 still says unpaid unless the test sets it.
        row.paymentStatus = spec.status;
        row.historicalMainCurrency = spec.currency;
        row.historicalExchangeRate = spec.rate;
        row.orderNumber = spec.number;
        row.confirmedSalesOrderId = spec.confirmedSalesOrder;
        row.originalInvoiceId = spec.original;
        // A deleted document keeps its row and only gains a deletion time, here its own date.
        if (spec.deleted) row.deletedAt = std::optional(sql::DateTime::fromQDateTime(spec.date));
        return db->invoices().insert(row);
    }

    // A page over the file, its first load ended.
    ContactStatementPage& open(int width = 520)
    {
        page = std::make_unique<ContactStatementPage>(
            contact,
            [this](const Invoice& invoice, const std::vector<Invoice>& shown, int index) {
                tapped = invoice;
                tappedList = shown;
                tappedIndex = index;
            },
            [this] { ++backs; }, ContactStatementSources::forContact(*contact.id, path));
        page->resize(width, 640);
        page->show();
        // A load still running after ten seconds marks the test failed, but the page is returned
        // all the same.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !page->isLoading(); }, 10000));
        return *page;
    }

    Contact contact;
    std::unique_ptr<ContactStatementPage> page;
    std::optional<Invoice> tapped;
    std::vector<Invoice> tappedList;
    // Stays -1 until a document is tapped, so a test can tell no tap from a tap on the first row.
    int tappedIndex = -1;
    int backs = 0;
};

}  // namespace orvo::test
