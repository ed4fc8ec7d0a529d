// The document details page under the program's own theme, light and dark:
// a delivery order with every delivery row, a long line note and a place in
// a list, and a discounted return with a scheduled date that the sync held
// back. Every label reads
// whole (contrast, nothing cut without an ellipsis and the whole text in its
// tooltip).
#include "app/data/queries/sync_hold_queries.h"
#include "app/features/documents/pages/invoice_details_page.h"
#include "tests/support/app_look_guard.h"
#include "tests/data/data_service/data_service_fixture.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/readability.h"
#include "tests/support/screenshot.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <optional>

namespace orvo {
namespace {

// Shows the page in real windows under each theme and collects what the readability check finds.
// The look guard is held only between SetUp and TearDown, inside the lifetime of the base
// fixture's database.
class InvoiceDetailsReadability : public test::DataServiceFixture {
protected:
    void SetUp() override
    {
        DataServiceFixture::SetUp();
        look_.emplace();
    }
    void TearDown() override
    {
        // Let go before the base is torn down, the reverse of the order in SetUp.
        look_.reset();
        DataServiceFixture::TearDown();
    }
    // A paid delivery order: 2 x 10 plus 10% tax makes the total of 22.0, all of it paid. It fills
    // the second address, second phone, bags and four attentions so that their rows have something
    // to show.
    static Invoice freeDelivery()
    {
        Invoice invoice;
        invoice.id = 7;
        invoice.date = QDateTime(QDate(2025, 3, 5), QTime(9, 7));
        invoice.customer.name = QStringLiteral("Rana");
        invoice.customer.address = QStringLiteral("Verdun, building 4");
        invoice.orderType = OrderType::deliveryOrder;
        invoice.rawOrderType = QStringLiteral("deliveryOrder");
        invoice.historicalTaxPercentage = 10.0;
        invoice.total = 22.0;
        invoice.amountPaid = 22.0;
        invoice.paymentStatus = PaymentStatus::paid;
        invoice.paymentMethod = QStringLiteral("Cash");
        invoice.notes = QStringLiteral("Ring twice");
        InvoiceLine line;
        line.product.id = QStringLiteral("p-tea");
        line.product.name = QStringLiteral("Tea");
        line.quantity = 2;
        line.price = 10.0;
        line.historicalTaxPercentage = 10.0;
        // Has to stay too long for two lines at the page width used below; a shorter text would
        // not be cut and the ellipsis check would fail. Its opening words are also how the test
        // finds the label.
        line.notes = QStringLiteral("No sugar, served hot in the large cups, with a slice of lemon on the side and two "
                                    "spoons; the customer asked twice that the lid be closed tight for the road, and "
                                    "that the tea be strong, brewed for at least five minutes before it is poured.");
        invoice.lines = {line};
        DeliveryOrder delivery;
        delivery.address2 = QStringLiteral("Hamra street");
        delivery.phoneNumber2 = QStringLiteral("+961 3 654321");
        delivery.deliveryType = DeliveryType::free;
        delivery.attentions = {DeliveryAttention::breakable, DeliveryAttention::sensitive, DeliveryAttention::heavy,
                               DeliveryAttention::dontUpside};
        delivery.numberOfBags = 2;
        invoice.deliveryOrder = delivery;
        return invoice;
    }
    // Optional so that SetUp decides when the guard begins and TearDown when it ends, instead of
    // the fixture's construction and destruction.
    std::optional<test::AppLookGuard> look_;
};

TEST_F(InvoiceDetailsReadability, DeliveryOrderReadsWholeInBothThemes)
{
    const Invoice shown = freeDelivery();
    // A second document with its own id, there only so that the list has more than one entry and
    // the page a place within it.
    Invoice other = shown;
    other.id = 8;
    const std::vector<Invoice> list{shown, other};
    const auto& looks = orvo::test::kLightAndDark;
    // Findings from both themes and both pages are gathered here and judged once at the end, so
    // one run reports them all instead of stopping at the first.
    QStringList all;
    for (const auto& look : looks) {
        // Comes before the page is built, so that the page takes its colours from this theme from
        // the start.
        test::applyTheme(look.theme());
        InvoiceDetailsPage page(*db, {.invoice = shown, .invoices = list, .initialIndex = 0});
        page.resize(980, 1100);
        page.show();
        // The grab and the label sizes below count on a window that is really on screen and laid
        // out.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        const QString shot = QStringLiteral("invoice_details_delivery_%1").arg(QLatin1String(look.name));
        test::grabToPng(&page, shot);
        // Each finding is prefixed with the screenshot's name, which tells the page and the theme
        // it belongs to.
        for (const QString& finding : test::unreadableTexts(&page)) all << shot + QStringLiteral(": ") + finding;
        // The long line note stops at two lines with an ellipsis and keeps the whole in its tooltip.
        bool noteFound = false;
        for (const QLabel* label : page.findChildren<QLabel*>()) {
            if (!label->toolTip().startsWith(QStringLiteral("No sugar"))) continue;
            noteFound = true;
            // U+2026 is the single ellipsis character; three full stops would not match.
            EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << label->text().toStdString();
            // The height the text needs at its present width may be two lines at most, with two
            // pixels to spare for rounding.
            EXPECT_LE(label->heightForWidth(label->width()), label->fontMetrics().lineSpacing() * 2 + 2) << "two lines";
            EXPECT_EQ(label->toolTip(), *shown.lines.front().notes);
        }
        EXPECT_TRUE(noteFound) << "the line note keeps its whole text in a tooltip";

        // A discounted return with a scheduled date, held by the sync: red discounts, the banners, the scheduled box.
        Invoice discounted = shown;
        // The same id as the hold recorded next, which is how the page can tell that this document
        // is held.
        discounted.id = 9;
        // Runs once for each theme, so the second pass records a hold for the same document again.
        SyncHoldQueries(db->connection())
            .hold(QStringLiteral("invoices"), QStringLiteral("9"),
                  QStringLiteral("Return total (19.95) exceeds what is still refundable on the server (0)"), 0);
        discounted.orderType = OrderType::salesReturn;
        // Turns the copy from a delivery into a plain return; the delivery rows were covered by
        // the first page.
        discounted.deliveryOrder.reset();
        discounted.originalInvoiceId = 3;
        discounted.orderDiscountPercent = 5.0;
        discounted.lines.front().discountPercent = 10.0;
        discounted.scheduledDate = QDateTime(QDate(2025, 3, 7), QTime(18, 30));
        // This name hides the second invoice of the list for the rest of the loop body. The page
        // is opened without a list, so it also covers a document shown on its own.
        InvoiceDetailsPage other(*db, {.invoice = discounted});
        other.resize(980, 900);
        other.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
        const QString second = QStringLiteral("invoice_details_discounted_%1").arg(QLatin1String(look.name));
        test::grabToPng(&other, second);
        for (const QString& finding : test::unreadableTexts(&other)) all << second + QStringLiteral(": ") + finding;
    }
    // On failure every finding is printed on a line of its own.
    EXPECT_TRUE(all.isEmpty()) << all.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace orvo
