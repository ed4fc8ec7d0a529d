// Grabs of the sales documents list in both languages and themes, at the
// widths where the tabs change form, for a person to look at.
#include "tests/data/data_service/data_service_fixture.h"
#include "tests/support/screenshot.h"

#include "app/features/documents/documents_registration.h"
#include "app/widgets/document_list/orders_proxy_model.h"
#include "app/features/sales_orders/pages/sales_orders_page.h"
#include "app/widgets/document_list/orders_filter_popup.h"
#include "app/features/sales_orders/widgets/returns_dropdown_card.h"
#include "app/l10n/app_localizations.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QTest>

namespace orvo {
namespace {

// Shows the sales page over eight fixed documents and saves pictures of its states for each
// pairing of English or Arabic with the light or dark theme. sample() fills the common fields, and
// samples() adds what single cards need. Within a pairing one page is reused, so the test walks it
// through its states in order and undoes popups, sizes and groupings where the next picture needs
// it. Language, direction, theme and palette belong to the whole process: they are set before a
// page is built and put back in TearDown. The few checks only make sure there is something to
// picture.
Invoice sample(qint64 id, const char* raw, const char* name, double total, PaymentStatus status)
{
    Invoice invoice;
    invoice.id = id;
    invoice.rawOrderType = QString::fromLatin1(raw);
    // Parsed from the raw text, which may carry a state, as in "quotation_CONFIRMED", so the two
    // fields cannot disagree.
    invoice.orderType = parseStoredOrderType(invoice.rawOrderType);
    invoice.customer.name = QString::fromUtf8(name);
    // The date grows with the id: 112 falls on 25 June 2025 and 105 a week earlier, both at 09:07,
    // so newest first is also highest id first.
    invoice.date = QDateTime(QDate(2025, 3, 5), QTime(9, 7)).addDays(id);
    invoice.total = total;
    invoice.paymentStatus = status;
    InvoiceLine line;
    line.quantity = 1;
    invoice.lines = {line};
    return invoice;
}

std::vector<Invoice> samples()
{
    // The additions below go by position, so a sample put in or moved here shifts which document
    // they change.
    std::vector<Invoice> out{
        sample(112, "posOrder", "Walk-in Customer", 94.05, PaymentStatus::paid),
        sample(111, "salesOrder", "Adam Haddad", 250, PaymentStatus::partiallyPaid),
        sample(110, "quotation", "Maya Khoury", 1200, PaymentStatus::unpaid),
        sample(109, "quotation_CONFIRMED", "Adam Haddad", 480, PaymentStatus::unpaid),
        sample(108, "deliveryOrder", "Rana Saleh", 65.5, PaymentStatus::partiallyPaid),
        sample(107, "salesOrder_CANCELLED", "Zed Co", 30, PaymentStatus::unpaid),
        sample(106, "deliveryOrder", "Rana Saleh", 40, PaymentStatus::unpaid),
        sample(105, "salesOrder", "أحمد علي", 1500000, PaymentStatus::unpaid),
    };
    out[0].paymentMethod = QStringLiteral("Cash");
    out[0].posSessionId = QStringLiteral("s1");
    // 113 is not among the samples; no step of the test follows the link.
    out[3].confirmedSalesOrderId = 113;
    // sample() leaves the delivery details empty, so they must be created before the arrows below
    // write into them.
    out[4].deliveryOrder = DeliveryOrder{};
    out[4].deliveryOrder->deliveryType = DeliveryType::free;
    out[4].deliveryOrder->orderBarcode = QStringLiteral("ORD-108");
    out[6].deliveryOrder = DeliveryOrder{};
    out[6].deliveryOrder->deliveryStatus = DeliveryStatus::packed;
    out[6].deliveryOrder->orderBarcode = QStringLiteral("ORD-106");
    // A seven-digit total with its own currency, beside an Arabic name, gives a long amount to lay
    // out in both directions.
    out[7].historicalMainCurrency = QStringLiteral("LBP");
    InvoiceLine a;
    a.quantity = 1;
    a.discountPercent = 10;
    InvoiceLine b;
    b.quantity = 4;
    b.discountPercent = 20;
    // Three lines with unlike discounts, 10% on one unit, 20% on four and none set on the last, so
    // no single percentage holds for the document.
    out[1].lines = {a, b, InvoiceLine{}};
    return out;
}

class SalesOrdersPageGrabsTest : public test::DataServiceFixture {
protected:
    void SetUp() override
    {
        DataServiceFixture::SetUp();
        // Loaded before a page is built, so that its icons can be drawn in the pictures.
        MaterialIcons::ensureLoaded();
    }
    void TearDown() override
    {
        // The test ends in Arabic, right to left and dark. Without this reset, later tests in the
        // same process would start that way.
        AppLocalizations::setActiveLocale(QStringLiteral("en"));
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        AppTheme::setCurrent(AppTheme::lightTheme());
        QApplication::setPalette(AppTheme::lightTheme().palette());
        DataServiceFixture::TearDown();
    }
};

// Lets posted layouts, deferred deletes and delayed item layouts run.
void settle()
{
    // Handling one round of events may post more, hence three rounds. Deferred deletes are sent by
    // name because processEvents() can leave those posted outside an event loop waiting.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

void grab(QWidget* page, const QString& name)
{
    settle();
    test::grabToPng(page, name);
}

// The page with a popup of its own drawn where it stands on screen.
void grabWithPopup(QWidget* page, QWidget* popup, const QString& name)
{
    settle();
    QPixmap shot = page->grab();
    // The popup is a window of its own, so grabbing the page leaves it out. Its position is on the
    // screen and is mapped into the page before it is drawn. Without a popup the picture is the
    // page alone.
    if (popup) {
        // Lives only in this block: painting on the pixmap has to end before the label takes it.
        QPainter painter(&shot);
        painter.drawPixmap(page->mapFromGlobal(popup->geometry().topLeft()), popup->grab());
    }
    // grabToPng() takes a widget, so the finished picture is wrapped in a label of its own size.
    QLabel label;
    label.setPixmap(shot);
    label.resize(shot.size());
    test::grabToPng(&label, name);
}

TEST_F(SalesOrdersPageGrabsTest, CardsTableGroupsPopupAndSelectionInBothLanguagesAndThemes)
{
    const struct {
        ThemeData theme;
        const char* name;
    } looks[] = {{AppTheme::lightTheme(), "light"}, {AppTheme::darkTheme(), "dark"}};
    for (const char* language : {"en", "ar"}) {
        for (const auto& look : looks) {
            AppLocalizations::setActiveLocale(QString::fromLatin1(language));
            // As the program runs in Arabic: right to left as a whole, not only the page.
            QGuiApplication::setLayoutDirection(QLatin1String(language) == QLatin1String("ar") ? Qt::RightToLeft
                                                                                               : Qt::LeftToRight);
            AppTheme::setCurrent(look.theme);
            QApplication::setPalette(look.theme.palette());
            // Ends each file name, as in "sales_cards_450_ar_dark", so no pairing overwrites
            // another's pictures.
            const QString suffix = QStringLiteral("%1_%2").arg(QLatin1String(language), QLatin1String(look.name));
            // Owns the page and goes out of scope with each look, so the next page is built afresh
            // under the new language and theme.
            QWidget window;
            window.resize(1100, 760);
            SalesOrdersPageOptions options{.onEditQuotation = [](const Invoice&) {},
                                           .makeDocumentDetails = &makeDocumentDetailsPage};
            options.invoices = samples();
            // Turns the Delivery tab on, which the filter popup's picture uses further down.
            options.isEcommerceEnabled = [] { return true; };
            auto* page = new SalesOrdersPage(*db, std::move(options), &window);
            page->resize(1100, 760);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            EXPECT_EQ(page->proxy()->rowCount(), 8);
            grab(page, QStringLiteral("sales_cards_") + suffix);
            // Widths of the tab row, on both sides of the changes of form: 449 is the last
            // compact, 450 the first short and 700 the first long. The page is 24 wider for the
            // 12-pixel margins at each side, so 449 needs 473.
            for (int width : {449, 450, 700}) {
                page->resize(width + 24, 560);
                grab(page, QStringLiteral("sales_cards_%1_").arg(width) + suffix);
            }
            page->resize(1100, 760);
            page->setGroupByCustomer(true);
            grab(page, QStringLiteral("sales_group_customer_") + suffix);
            // Sessions group the POS tab only, so without this tab the picture would show no
            // session headers.
            page->selectTab(OrderType::posOrder);
            page->setGroupBySession(true);
            grab(page, QStringLiteral("sales_group_session_") + suffix);
            page->setGroupBySession(false);
            page->selectTab(std::nullopt);
            page->setTableView(true);
            grab(page, QStringLiteral("sales_table_") + suffix);
            page->setTableView(false);
            page->selectTab(OrderType::deliveryOrder);
            page->showFilterPopup();
            // Stops here if no popup opened; grabWithPopup() would otherwise quietly save the page
            // without one.
            ASSERT_NE(page->filterPopup(), nullptr);
            grabWithPopup(page, page->filterPopup(), QStringLiteral("sales_popup_") + suffix);
            page->closeFilterPopup();
            page->selectTab(OrderType::creditNote);
            page->returnsCard()->openDropdown();
            grabWithPopup(page, page->returnsCard()->dropdown(), QStringLiteral("sales_returns_") + suffix);
            // Closed before the tab changes, so the list does not stay open into the selection
            // picture.
            page->returnsCard()->closeDropdown();
            page->selectTab(std::nullopt);
            // Starts the selection with 111 already in it; adding the cancelled 107 makes a mixed
            // choice of two.
            page->enterMultiSelectMode(111);
            page->toggleOrderSelection(107);
            grab(page, QStringLiteral("sales_multiselect_") + suffix);
        }
    }
}

}  // namespace
}  // namespace orvo
