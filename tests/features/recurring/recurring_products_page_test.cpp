// The Services page offscreen on a real file: the products tab, the filter
// popup, the subscriptions tab with its panel, renewal and the on/off
// switch, the price plan dialogs and the subscribe dialog.
#include "app/features/inventory/inventory_registration.h"
#include "app/features/inventory/widgets/product_details_page.h"
#include "app/features/recurring/pages/recurring_products_page.h"
#include "app/features/recurring/widgets/add_price_sheet.h"
#include "app/features/recurring/widgets/price_plans_dialog.h"
#include "app/features/recurring/widgets/recurring_filter_popup.h"
#include "app/features/recurring/widgets/recurring_product_grid.h"
#include "app/features/recurring/widgets/subscribe_dialog.h"
#include "app/features/recurring/widgets/subscription_details_panel.h"
#include "app/features/recurring/widgets/subscription_list_view.h"
#include "app/l10n/app_localizations.h"
#include "app/models/money_settings.h"
#include "app/services/money/currency_service.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/theme_change.h"
#include "app/widgets/notification_card.h"
#include "tests/support/drawn_order.h"
#include "tests/features/recurring/recurring_fixture.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/screenshot.h"

#include <QApplication>
#include <QComboBox>
#include <QGraphicsDropShadowEffect>
#include <QLineEdit>
#include <QListWidget>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>

#include <algorithm>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "tests/support/english_left.h"
#include "tests/support/readability.h"

#include <gtest/gtest.h>

namespace orvo::test {
namespace {

// Opens the page on the fixture's database. Language, direction, theme and rows that a test needs
// from the first load are set before open(), since the page builds its texts and reads its data
// then. A test that needs several pages deletes the old one and clears the pointer before opening
// the next.
class RecurringProductsPageTest : public RecurringFixture {
protected:
    void SetUp() override
    {
        RecurringFixture::SetUp();
        applyTheme();
    }
    // The page goes before the base tears down, because it was built on the fixture's database.
    // Deleting a null page is harmless for tests that never opened one. Language and direction
    // belong to the whole process, so they are put back or they would leak into the next test.
    void TearDown() override
    {
        delete page;
        QApplication::setLayoutDirection(Qt::LeftToRight);
        AppLocalizations::setActiveLocale(QStringLiteral("en"));
        RecurringFixture::TearDown();
    }

    // Builds a page and returns once its first load has ended, so tests can read its lists
    // straight away. It overwrites the pointer without deleting an earlier page.
    void open()
    {
        const auto productPage = [](AppDatabase& file, ProductDetailsOptions options) {
            return makeProductDetailsPage(file, std::move(options), [](const QString&) { return false; });
        };
        page = new RecurringProductsPage(*db, productPage, [this] { ++dataChanged; });
        // The probe reads the flag when it is asked, not when it is set.
        page->setNurseryProbe([this] { return nursery; });
        page->resize(1100, 720);
        page->show();
        waitLoaded();
    }
    // Runs the event loop until the load ends. On a timeout the assertion marks the test as failed
    // but leaves just this helper, so the calling test goes on.
    void waitLoaded() { ASSERT_TRUE(QTest::qWaitFor([this] { return !page->isLoading(); })); }
    // An empty string when no snack bar is up, so comparisons need no null check.
    static QString snack() { return EnhancedSnackBar::current() ? EnhancedSnackBar::current()->message() : QString(); }
    // Counts the first invoice of a subscription as well as its renewals, so tests compare with a
    // count taken beforehand.
    qint64 invoices() const
    {
        return db->connection().queryValue("SELECT COUNT(*) FROM invoices WHERE order_type = 'subscriptionOrder'")->integer();
    }
    // Waits for a visible widget of the type anywhere below the page, which works for dialogs
    // parented to it. On a timeout it records a failure and returns whatever was last found,
    // possibly null, so callers assert before using it.
    template <class T>
    T* waitFor()
    {
        T* found = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (found = page->findChild<T*>()) && found->isVisible(); }));
        return found;
    }

    RecurringProductsPage* page = nullptr;
    // How often the page has reported a change to its owner. Tests use it both as a signal to wait
    // for and to show that one action reports once.
    int dataChanged = 0;
    bool nursery = false;
};

TEST_F(RecurringProductsPageTest, ProductsTabListsFiltersAndPaintsPlanChips)
{
    (void)plans().addRecurringPrice(product, 3, QStringLiteral("months"), QStringLiteral("Standard"), 80.0);
    (void)plans().addRecurringPrice(product, 1, QStringLiteral("years"), QStringLiteral("Standard"), 300.0);
    // Made inactive by SQL before the page opens, so that the first load already sees it that way.
    const QString swim = recurringProduct(QStringLiteral("ABC Swim"), 5.0);
    (void)plans().addRecurringPrice(swim, 1, QStringLiteral("weeks"), QStringLiteral("Standard"), 9.0);
    db->connection().execute("UPDATE products SET is_active = 0 WHERE id = ?", {swim});
    open();
    EXPECT_EQ(page->emptyText(),
              QStringLiteral("No active subscriptions\nCustomers will appear here once subscribed to recurring products"));
    EXPECT_EQ(page->emptyIcon(), char16_t(0xe8f8)) << "the large subscriptions icon above the texts";
    page->setTab(RecurringProductsPage::kProductsTab);
    EXPECT_EQ(page->addButton()->text(), QStringLiteral("Add Service"));
    RecurringProductGrid* grid = page->productGrid();
    ASSERT_EQ(grid->products().size(), 1u);  // the inactive one is hidden under "active"
    // The chip shows one plan and the badge counts the rest: Gym has the fixture's monthly plan
    // and the two added above, hence "+2".
    EXPECT_EQ(grid->chipText(0), QStringLiteral("$30.00 / 1 month"));
    EXPECT_EQ(grid->badgeText(0), QStringLiteral("+2"));
    grabToPng(page, QStringLiteral("recurring_products_tab"));

    page->showFilterPopup();
    RecurringFilterPopup* popup = page->filterPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->hasGroupBy());
    EXPECT_TRUE(popup->choose(QStringLiteral("Inactive")));
    ASSERT_EQ(grid->products().size(), 1u);
    EXPECT_EQ(grid->products()[0].name, QStringLiteral("ABC Swim"));
    EXPECT_EQ(page->subscriptionStatusFilter(), QStringLiteral("active"));  // only the products tab's filter
    // Brings both products back, so that the single match for "abc" below is the search's doing
    // and not the filter's. That match also shows that case is ignored, as the product is stored
    // as "ABC Swim".
    popup->choose(QStringLiteral("All"));
    page->closeFilterPopup();

    page->toggleSearch();
    page->searchField()->setText(QStringLiteral("zzz"));
    EXPECT_EQ(page->emptyText(), QStringLiteral("No products found\nTry adjusting your search or filter"));
    EXPECT_EQ(page->emptyIcon(), char16_t(0xea76)) << "the search-off icon above the texts";
    page->searchField()->setText(QStringLiteral("abc"));
    EXPECT_EQ(grid->products().size(), 1u);
    // A tab switch closes the search and empties both texts.
    page->setTab(RecurringProductsPage::kSubscriptionsTab);
    EXPECT_FALSE(page->isSearchOpen());
    EXPECT_TRUE(page->productSearchText().isEmpty());
    EXPECT_TRUE(page->subscriptionSearchText().isEmpty());
}

TEST_F(RecurringProductsPageTest, GridColumnsFollowThePageWidth)
{
    open();
    page->setTab(RecurringProductsPage::kProductsTab);
    // 424 and 411 lie on either side of the width where a second column appears. The column count
    // is read right after the resize, so it must follow without waiting for the event loop.
    for (const auto& [width, columns] : {std::pair{1000, 4}, std::pair{424, 2}, std::pair{411, 1}}) {
        page->productGrid()->resize(width, 600);
        EXPECT_EQ(page->productGrid()->columnCount(), columns) << width;
    }
}

TEST_F(RecurringProductsPageTest, SubscriptionsTabShowsDueRenewsOnceAndSwitches)
{
    const Contact sam = customer(QStringLiteral("Sam"));
    const qint64 rana = subscriptions().createSubscription(request(now));
    // A second customer is needed because the same customer cannot subscribe twice to one product.
    NewSubscription other = request(now);
    other.customerId = *sam.id;
    const qint64 samId = subscriptions().createSubscription(other);
    open();
    EXPECT_EQ(page->addButton()->text(), QStringLiteral("Add Subscription"));
    EXPECT_TRUE(page->filterButtonTinted());
    EXPECT_EQ(page->subscriptionList()->rowCountShown(), 2);

    // A month later Rana's is due.
    now = now.addMonths(1).addSecs(60);
    // Moving the clock changes nothing on an open page until it loads again. The extra minute puts
    // the present past the due moment rather than exactly on it.
    page->loadData();
    waitLoaded();
    page->selectSubscription(rana);
    SubscriptionDetailsPanel* panel = page->detailsPanel();
    ASSERT_NE(panel->renewButton(), nullptr);
    EXPECT_EQ(panel->valueOf(QStringLiteral("Price")), QStringLiteral("$30.00"));
    {
        // "Renew Now" reads on its warning-coloured fill.
        const QImage shot = panel->renewButton()->grab().toImage();
        // Taken 8 pixels in at half height, a spot expected to be clear of the lettering, as the
        // colour the text must stand out from.
        const QColor fill = shot.pixelColor(8, shot.height() / 2);
        // The strongest contrast in the whole shot stands for the lettering, since the blended
        // pixels at the edges of letters score lower. It starts at 1, the ratio of a colour to
        // itself.
        double best = 1;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) best = std::max(best, toneContrast(shot.pixelColor(x, y), fill));
        EXPECT_GE(best, 4.5) << fill.name().toStdString();
    }
    // Each quick-info row starts with its icon.
    for (const char* row : {"Name", "Product", "Price", "Plan", "Quantity", "Status", "Start Date", "Next Invoice"}) {
        // Icons are found by object name, "icon:" followed by the row's English label.
        auto* icon = panel->findChild<QLabel*>(QStringLiteral("icon:") + QLatin1String(row));
        EXPECT_TRUE(icon && !icon->pixmap().isNull()) << row;
    }
    grabToPng(page, QStringLiteral("recurring_subscriptions_due"));
    const qint64 before = invoices();
    // A guarded pointer, because renewing may delete the button while the clicks are still being
    // sent. It then turns null, and the check before the next click skips it.
    QPointer<QPushButton> renew = panel->renewButton();
    // A double click, another click and a direct call all arrive before the reload is waited for.
    // Together they may create one invoice, or the customer would be billed several times for one
    // period.
    QTest::mouseDClick(renew, Qt::LeftButton);
    if (renew) renew->click();
    page->renewSubscription(rana);
    EXPECT_EQ(invoices(), before + 1);
    EXPECT_TRUE(snack().contains(QStringLiteral("Created POS invoice #"))) << snack().toStdString();
    waitLoaded();
    // Counted again after the reload, to catch a second invoice that was merely late.
    EXPECT_EQ(invoices(), before + 1);
    EXPECT_EQ(panel->renewButton(), nullptr);
    EXPECT_EQ(panel->valueOf(QStringLiteral("Last Invoice")), QLocale(QLocale::English).toString(now, "MMM dd, yyyy"));
    // One report to the owner for all the presses, matching the one invoice.
    EXPECT_EQ(dataChanged, 1);
    grabToPng(page, QStringLiteral("recurring_subscription_renewed"));

    // Deactivation asks first; reactivation does not.
    page->toggleSubscriptionActive(samId);
    // The toggle has already returned when the box is looked for, so the question must not block
    // its caller. A modal loop inside the call would never reach this line.
    auto* box = waitFor<QMessageBox>();
    ASSERT_NE(box, nullptr);
    // The button is found by object name, which does not change with the language.
    box->findChild<QPushButton*>(QStringLiteral("confirm"))->click();
    waitLoaded();
    EXPECT_EQ(snack(), QStringLiteral("Subscription deactivated"));
    // -1 means that the list has no row for the subscription.
    EXPECT_EQ(page->subscriptionList()->rowOfSubscription(samId), -1);  // hidden under "active"
    // Under "All" the inactive subscription has a card again, which is needed to read its button's
    // tooltip.
    page->showFilterPopup();
    page->filterPopup()->choose(QStringLiteral("All"));
    page->closeFilterPopup();
    const int row = page->subscriptionList()->rowOfSubscription(samId);
    ASSERT_GE(row, 0);
    EXPECT_EQ(page->subscriptionList()->actionTooltip(row), QStringLiteral("Reactivate"));
    // No box is waited for here: the change must go through at once, and the message and the
    // stored row below confirm it.
    page->toggleSubscriptionActive(samId);
    waitLoaded();
    EXPECT_EQ(snack(), QStringLiteral("Subscription reactivated"));
    EXPECT_TRUE(stored(samId).isActive);
}

// A renewal that arrives while the page is open (made on another device and
// brought by a sync) takes "Renew Now" off the open panel: a second press
// there would bill the customer twice.
TEST_F(RecurringProductsPageTest, ARenewalMadeElsewhereTakesRenewNowOffTheOpenPanel)
{
    const qint64 rana = subscriptions().createSubscription(request(now));
    // The clock moves before the page opens, so the subscription is due from the first load.
    now = now.addMonths(1).addSecs(60);
    open();
    page->selectSubscription(rana);
    SubscriptionDetailsPanel* panel = page->detailsPanel();
    ASSERT_NE(panel->renewButton(), nullptr);
    const qint64 before = invoices();
    // Renewed through the service, without telling the page. The page has to notice the changed
    // data and reload by itself, so the wait covers both the end of the load and the button's
    // removal.
    subscriptions().renewSubscription(rana);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !page->isLoading() && panel->renewButton() == nullptr; }, 5000));
    EXPECT_EQ(invoices(), before + 1);
}

// Names, price lists and notes are shown as typed: a "<b>" in one is text,
// not bold (nor a hidden tag) in the details panel and the price plans dialog.
TEST_F(RecurringProductsPageTest, MarkupTypedInNamesIsShownAsTyped)
{
    const QString gym = QStringLiteral("<b>Gym</b> & Co");
    db->connection().execute("UPDATE products SET name = ? WHERE id = ?", {gym, product});
    db->connection().execute("UPDATE contacts SET name = '<i>Rana</i>' WHERE id = ?", {*rana.id});
    (void)plans().addRecurringPrice(product, 2, QStringLiteral("weeks"), QStringLiteral("<u>VIP</u>"), 12.0);
    NewSubscription r = request(now);
    r.notes = QStringLiteral("<h1>call first</h1>");
    const qint64 id = subscriptions().createSubscription(r);
    // QLabel by default guesses from the text whether it is markup, so every label that holds a
    // "<" must be set to plain text explicitly. Labels without one are skipped, and the counter
    // makes sure that at least one was tested; otherwise an empty panel would pass.
    const auto expectPlain = [](QWidget* where, const char* what) {
        int marked = 0;
        for (const QLabel* label : where->findChildren<QLabel*>()) {
            if (!label->text().contains(QLatin1Char('<'))) continue;
            ++marked;
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << what << ": " << label->text().toStdString();
        }
        EXPECT_GT(marked, 0) << what;
    };
    open();
    page->selectSubscription(id);
    // The value alone does not prove how it is drawn, since the string is the same either way. The
    // text format checked next settles that.
    EXPECT_EQ(page->detailsPanel()->valueOf(QStringLiteral("Name")), QStringLiteral("<i>Rana</i>"));
    expectPlain(page->detailsPanel(), "details panel");
    page->setTab(RecurringProductsPage::kProductsTab);
    page->openPricesDialog(0);
    auto* dialog = waitFor<PricePlansDialog>();
    ASSERT_NE(dialog, nullptr);
    expectPlain(dialog, "price plans");
    dialog->reject();
}

// Without an invoice to read what it was sold at (one brought by a sync
// alone), the panel shows the product's own price in the main currency, as a
// renewal would bill it, not its stored dollars.
TEST_F(RecurringProductsPageTest, APanelWithoutASalePriceShowsTheProductsPriceInTheMainCurrency)
{
    const qint64 rana = subscriptions().createSubscription(request(now));
    // Overwriting this column takes away the recorded sale price, which forces the panel to fall
    // back on the product.
    db->connection().execute("UPDATE invoices SET payment_method = 'Cash' WHERE subscription_id = ?", {rana});
    MoneySettings::update([](MoneySettings& m) {
        m.mainCurrency = QStringLiteral("LBP");
        m.exchangeRate = 89500;
    });
    open();
    page->selectSubscription(rana);
    // 20 is the product's own price, not the plan's 30: 20 × 89500 = 1,790,000 in the main
    // currency.
    EXPECT_EQ(page->detailsPanel()->valueOf(QStringLiteral("Price")), CurrencyService::formatMainCurrency(20.0 * 89500));
}

TEST_F(RecurringProductsPageTest, GroupingFoldsEveryGroupAndHeadersUnfold)
{
    const Contact sam = customer(QStringLiteral("Sam"));
    (void)subscriptions().createSubscription(request(now));
    NewSubscription other = request(now);
    other.customerId = *sam.id;
    (void)subscriptions().createSubscription(other);
    open();
    page->showFilterPopup();
    ASSERT_TRUE(page->filterPopup()->hasGroupBy());
    page->filterPopup()->choose(QStringLiteral("Customer"));
    // Choosing a grouping folds every group at once. The folded set is keyed by the group's title,
    // here the customer's name.
    EXPECT_EQ(page->collapsedGroups(), (QSet<QString>{QStringLiteral("Rana"), QStringLiteral("Sam")}));
    EXPECT_EQ(page->subscriptionList()->rowCountShown(), 2);  // two folded headers
    page->closeFilterPopup();
    EXPECT_EQ(page->subscriptionList()->arrowTurn(QStringLiteral("Sam")), -90) << "folded: pointing right";
    page->toggleGroup(QStringLiteral("Sam"));
    // Two headers plus the one subscription under Sam.
    EXPECT_EQ(page->subscriptionList()->rowCountShown(), 3);
    // The arrow turns down over 200 ms from where it stood.
    EXPECT_EQ(page->subscriptionList()->arrowTurn(QStringLiteral("Sam")), -90);
    // Waits for the end state instead of a fixed time, so that a slow machine does not fail the
    // test.
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->subscriptionList()->arrowTurn(QStringLiteral("Sam")) == 0; }, 5000));
    EXPECT_EQ(page->subscriptionList()->arrowTurn(QStringLiteral("Rana")), -90);
    grabToPng(page, QStringLiteral("recurring_grouped"));
    page->showFilterPopup();
    page->filterPopup()->choose(QStringLiteral("None"));
    // Without grouping there are no headers to unfold, so the folded set must be emptied as well.
    EXPECT_TRUE(page->collapsedGroups().isEmpty());
}

TEST_F(RecurringProductsPageTest, AddPriceSheetValidatesAndReportsRefusals)
{
    (void)plans().addRecurringPrice(product, 1, QStringLiteral("weeks"), QStringLiteral("Premium"), 10.0);
    (void)plans().addRecurringPrice(product, 2, QStringLiteral("weeks"), QStringLiteral("basic"), 10.0);
    // Shown without a modal loop, so the test can fill the fields and call savePrice directly, and
    // read the result afterwards.
    AddPriceSheet sheet(*db, product);
    sheet.show();
    {
        // The header: a drawn card icon and a close button, and the currency symbol shown once.
        auto* icon = sheet.findChild<QLabel*>(QStringLiteral("sheetIcon"));
        auto* close = sheet.findChild<QAbstractButton*>(QStringLiteral("sheetClose"));
        ASSERT_TRUE(icon && close);
        EXPECT_FALSE(icon->pixmap().isNull());
        EXPECT_FALSE(close->icon().isNull());
        EXPECT_TRUE(close->text().isEmpty());
        EXPECT_TRUE(sheet.findChild<QWidget*>(QStringLiteral("sheetHandle")));
        EXPECT_NE(sheet.priceField()->placeholderText(), CurrencyService::mainCurrencySymbol());
        // A second sheet is used to try the close button, because the first must stay open for the
        // checks that follow.
        AddPriceSheet other(*db, product);
        other.show();
        other.findChild<QAbstractButton*>(QStringLiteral("sheetClose"))->click();
        EXPECT_EQ(other.result(), QDialog::Rejected);
        EXPECT_TRUE(other.isHidden());
    }
    // The lists stored for the product, without duplicates, in case-sensitive order: capitals come
    // first, so "basic" follows "Standard".
    EXPECT_EQ(sheet.priceLists(), (QStringList{"Premium", "Standard", "basic"}));
    EXPECT_EQ(sheet.priceListBox()->currentText(), QStringLiteral("Standard"));
    struct Case {
        const char* period;
        const char* price;
        const char* periodError;
        const char* priceError;
    };
    // Each row breaks one field and expects no error on the other. As the same sheet is used
    // throughout, this also shows that an error from an earlier row is cleared on the next save.
    // The Arabic rows repeat 1.5 and 0 as periods and 0 as a price, to show that those digits are
    // read and judged by the same rules.
    for (const Case& c : {Case{"0", "5", "Invalid", ""}, Case{"-1", "5", "Invalid", ""}, Case{"1.5", "5", "Invalid", ""},
                          Case{"", "5", "Required", ""}, Case{"1", "0", "", "Please enter a valid price"},
                          Case{"1", "abc", "", "Please enter a valid price"}, Case{"1", "", "", "Please enter a price"},
                          // The toolkit reads these as numbers; no invoice can charge them.
                          Case{"1", "inf", "", "Please enter a valid price"}, Case{"1", "nan", "", "Please enter a valid price"},
                          Case{"١٫٥", "٥", "Invalid", ""}, Case{"٠", "٥", "Invalid", ""}, Case{"١", "٠", "", "Please enter a valid price"}}) {
        sheet.periodValueField()->setText(QString::fromUtf8(c.period));
        sheet.priceField()->setText(QString::fromUtf8(c.price));
        sheet.savePrice();
        EXPECT_EQ(sheet.errorOf(QStringLiteral("Period Value")), QString::fromUtf8(c.periodError)) << c.period;
        EXPECT_EQ(sheet.errorOf(QStringLiteral("Price")), QString::fromUtf8(c.priceError)) << c.price;
        // A refused save must leave the sheet open with what was typed.
        EXPECT_FALSE(sheet.isHidden());
    }
    // 1000 is a whole positive number, so it passes the sheet's own check and is refused by the
    // service. That refusal appears in the snack bar and not beside the field.
    sheet.periodValueField()->setText(QStringLiteral("1000"));
    sheet.priceField()->setText(QStringLiteral("5"));
    sheet.savePrice();
    EXPECT_TRUE(snack().startsWith(QStringLiteral("Error saving price: Invalid period"))) << snack().toStdString();
    // The fixture's plan is 1 month in Standard: a duplicate.
    sheet.periodValueField()->setText(QStringLiteral("1"));
    sheet.savePrice();
    // The price of 5 differs from the stored plan's, but price does not make a plan distinct. The
    // expected text comes from the service's own function, so the two cannot drift apart.
    EXPECT_EQ(snack(), RecurringPriceService::duplicateMessage(1, QStringLiteral("months"), QStringLiteral("Standard"),
                                                               std::nullopt));
    EXPECT_TRUE(sheet.isVisible());
    // The button works again after a refusal, or the user could not correct the entry and retry.
    EXPECT_TRUE(sheet.addButton()->isEnabled());
    // Notes take up to two lines in view.
    EXPECT_GE(sheet.notesField()->viewport()->height(), 2 * sheet.notesField()->fontMetrics().lineSpacing());
    // The upper bound: less than three lines, with 8 pixels allowed for margins.
    EXPECT_LT(sheet.notesField()->viewport()->height(), 3 * sheet.notesField()->fontMetrics().lineSpacing() + 8);
    // Notes made of spaces alone must be stored as no notes, which the check on the saved plan
    // confirms.
    sheet.notesField()->setPlainText(QStringLiteral("   "));
    // Index 3 is years, as the saved plan shows. One year in Standard is not taken, so this save
    // succeeds where one month was refused.
    sheet.periodUnitBox()->setCurrentIndex(3);
    sheet.savePrice();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    const auto saved = plans().getRecurringPricesForProduct(product);
    EXPECT_TRUE(std::any_of(saved.begin(), saved.end(),
                            [](const RecurringPrice& p) { return p.periodUnit == QLatin1String("years") && !p.notes; }));

    // Typed on an Arabic keyboard: Arabic-Indic digits and the Arabic decimal separator.
    AddPriceSheet arabic(*db, product);
    arabic.show();
    arabic.periodValueField()->setText(QStringLiteral("٣"));
    arabic.priceField()->setText(QStringLiteral("١٢٫٥"));
    arabic.savePrice();
    EXPECT_EQ(arabic.errorOf(QStringLiteral("Period Value")), QString());
    EXPECT_EQ(arabic.errorOf(QStringLiteral("Price")), QString());
    EXPECT_EQ(arabic.result(), QDialog::Accepted);
    // "٣" is read as 3 and "١٢٫٥" as 12.5. The unit was left alone, so it is the sheet's default,
    // months.
    const auto withArabic = plans().getRecurringPricesForProduct(product);
    EXPECT_TRUE(std::any_of(withArabic.begin(), withArabic.end(), [](const RecurringPrice& p) {
        return p.periodValue == 3 && p.periodUnit == QLatin1String("months") && p.price == 12.5;
    }));
}

TEST_F(RecurringProductsPageTest, PricePlansDialogEndsWithWhetherAPlanWasAdded)
{
    open();
    page->setTab(RecurringProductsPage::kProductsTab);
    // The round without a new plan comes first, while the product still has its single plan. The
    // second round then sees two.
    for (const bool add : {false, true}) {
        const int counter = page->priceRefreshCounter();
        page->openPricesDialog(0);
        auto* dialog = waitFor<PricePlansDialog>();
        ASSERT_NE(dialog, nullptr);
        // Stands in for the modal sheet, which would otherwise block the test. It receives the
        // product's id and answers whether a plan was added, and that answer decides whether the
        // page refreshes.
        dialog->setSheetRunner([this, add](const QString& id) {
            if (add) (void)plans().addRecurringPrice(id, 2, QStringLiteral("months"), QStringLiteral("Standard"), 55.0);
            return add;
        });
        dialog->showAddPriceDialog();
        EXPECT_EQ(dialog->prices().size(), add ? 2u : 1u);
        if (add) grabToPng(dialog, QStringLiteral("recurring_price_plans"));
        dialog->findChild<QPushButton*>(QStringLiteral("close"))->click();
        // The counter rises by one when a plan was added and stays put otherwise, so closing the
        // dialog does not reload prices for nothing.
        EXPECT_EQ(page->priceRefreshCounter(), counter + (add ? 1 : 0));
        // Waits until the dialog is destroyed, so that the next round's search cannot return the
        // old one.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !page->findChild<PricePlansDialog*>(); }));
    }
    EXPECT_EQ(page->productGrid()->badgeText(0), QStringLiteral("+1"));
    // Dismissed without an answer: no refresh.
    const int counter = page->priceRefreshCounter();
    page->openPricesDialog(0);
    auto* dialog = waitFor<PricePlansDialog>();
    dialog->reject();
    EXPECT_EQ(page->priceRefreshCounter(), counter);
}

TEST_F(RecurringProductsPageTest, SubscribeDialogChoosesAndRefuses)
{
    // Gives the contact a username in capitals and a phone number, so that suggestions can be
    // found by either one and not just by name.
    Contact omar;
    omar.name = QStringLiteral("Omar");
    omar.username = QStringLiteral("OMAR_K");
    omar.phoneNumber = QStringLiteral("+961 3 555");
    omar.id = ds().contacts().addContact(omar);
    const QString yoga = recurringProduct(QStringLiteral("Yoga"), 5.0);
    (void)plans().addRecurringPrice(yoga, 1, QStringLiteral("weeks"), QStringLiteral("Standard"), 7.0);
    open();
    page->showSubscribeDialog();
    auto* dialog = waitFor<SubscribeDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->studentNote(), QStringLiteral("Student selection is available when Nursery feature is enabled "
                                                    "in Apps page."));
    // The information notes open with their icon, beside the text.
    const auto expectInfoIcon = [dialog](const char* name) {
        auto* icon = dialog->findChild<QLabel*>(QString::fromLatin1(name) + QStringLiteral("Icon"));
        auto* note = dialog->findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_TRUE(icon && note) << name;
        EXPECT_FALSE(icon->pixmap().isNull()) << name;
        QApplication::processEvents();
        EXPECT_LT(std::abs(icon->geometry().top() - note->geometry().top()), 6) << name;
    };
    expectInfoIcon("studentNote");
    {
        // "Cancel" lies on the dialog's ground; only the two subscribe buttons are filled.
        auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("cancel"));
        ASSERT_TRUE(cancel);
        // The dialog must be on screen and laid out before its pixels are compared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        const QImage drawn = dialog->grab().toImage();
        // The ground is read 2 pixels to the left of the button, then compared with a point just
        // inside the button's corner. Equal colours mean that the button paints no fill.
        const QColor ground(drawn.pixel(cancel->mapTo(dialog, QPoint(-2, cancel->height() / 2))));
        EXPECT_EQ(QColor(drawn.pixel(cancel->mapTo(dialog, QPoint(3, 3)))).name().toStdString(), ground.name().toStdString())
            << "Cancel is filled";
        for (const char* name : {"subscribeUnpaid", "subscribePaid"}) {
            auto* button = dialog->findChild<QPushButton*>(QString::fromLatin1(name));
            ASSERT_TRUE(button) << name;
            // The two subscribe buttons are read near their left edge at half height and must
            // differ from the ground.
            EXPECT_NE(QColor(drawn.pixel(button->mapTo(dialog, QPoint(4, button->height() / 2)))), ground) << name;
        }
    }
    // Typed in small letters against a username stored in capitals: the match ignores case.
    QTest::keyClicks(dialog->customerField(), QStringLiteral("omar_k"));
    EXPECT_EQ(dialog->suggestions(), QStringList{QStringLiteral("Omar")});
    dialog->customerField()->clear();
    // Part of the phone number is enough, with its space typed as stored.
    QTest::keyClicks(dialog->customerField(), QStringLiteral("3 55"));
    EXPECT_EQ(dialog->suggestions(), QStringList{QStringLiteral("Omar")});
    dialog->pickCustomer(0);
    // Typing on after a pick must not drop the customer already chosen.
    QTest::keyClicks(dialog->customerField(), QStringLiteral("xyz"));
    ASSERT_TRUE(dialog->customer());
    EXPECT_EQ(dialog->customer()->name, QStringLiteral("Omar"));
    // The untouched start is the moment of opening, not midnight.
    EXPECT_NE(dialog->startDate().time(), QTime(0, 0));

    // The row is looked up by text, so the test does not depend on the order. With two products in
    // the box, 1 minus this row is the other one: 0 gives 1 and 1 gives 0.
    const int yogaRow = dialog->productBox()->findText(QStringLiteral("Yoga"));
    dialog->productBox()->setCurrentIndex(1 - yogaRow);
    // A plan is picked for the other product first, so that there is a choice to lose when the
    // product changes.
    dialog->planBox()->setCurrentIndex(0);
    dialog->productBox()->setCurrentIndex(yogaRow);
    EXPECT_EQ(dialog->planBox()->currentIndex(), -1);  // another product clears the plan
    expectInfoIcon("planNote");
    // Customer and product are set and just the plan is missing. The same message covers all
    // three.
    dialog->confirm(true);
    EXPECT_EQ(snack(), QStringLiteral("Please select customer, product, and price plan"));
    dialog->planBox()->setCurrentIndex(0);
    for (const char* quantity : {"0", "-2"}) {
        dialog->quantityField()->setText(QString::fromUtf8(quantity));
        dialog->confirm(true);
        EXPECT_EQ(snack(), QStringLiteral("Quantity must be at least 1")) << quantity;
    }
    // Two, typed on an Arabic keyboard.
    dialog->quantityField()->setText(QStringLiteral("٢"));
    // The end is set one day before the start, whatever the start is, so the test does not depend
    // on the current date.
    dialog->pickEndDay(dialog->startDate().date().addDays(-1));
    dialog->confirm(true);
    EXPECT_EQ(snack(), QStringLiteral("End date cannot be before the start date"));
    EXPECT_TRUE(dialog->isVisible());
    // No day clears the end again and leaves the subscription open-ended, so that the next
    // confirmation can succeed.
    dialog->pickEndDay(std::nullopt);
    grabToPng(dialog, QStringLiteral("recurring_subscribe_dialog"));
    dialog->confirm(true);
    // The page's report shows that the subscription was made and handled, so the message and the
    // rows are read after it.
    ASSERT_TRUE(QTest::qWaitFor([this] { return dataChanged == 1; }));
    EXPECT_TRUE(snack().startsWith(QStringLiteral("Subscribed Omar to Yoga\nPlan: 1 week - $7.00\nSubscription #")));
    EXPECT_TRUE(snack().endsWith(QStringLiteral(" (Paid)")));
    // Paid means that the amount covers the total. Requiring an amount above zero keeps an invoice
    // for nothing from passing as paid.
    EXPECT_EQ(db->connection()
                  .queryValue("SELECT COUNT(*) FROM invoices WHERE order_type = 'subscriptionOrder' AND amount_paid > 0 "
                              "AND amount_paid >= total")
                  ->integer(),
              1);
    // The Arabic digit typed above must be stored as the number 2.
    EXPECT_EQ(db->connection().queryValue("SELECT quantity FROM subscriptions WHERE customer_id = ?", {*omar.id})->integer(), 2);

    // The same again: the service refuses and the form does not come back.
    page->showSubscribeDialog();
    dialog = waitFor<SubscribeDialog>();
    QTest::keyClicks(dialog->customerField(), QStringLiteral("Omar"));
    dialog->pickCustomer(0);
    dialog->productBox()->setCurrentIndex(dialog->productBox()->findText(QStringLiteral("Yoga")));
    dialog->planBox()->setCurrentIndex(0);
    dialog->confirm(false);
    // Omar already has Yoga, so the refusal comes from the service after the form was accepted,
    // and its text is carried into the message.
    EXPECT_EQ(snack(), QStringLiteral("Failed to create subscription: Exception: Omar is already subscribed to \"Yoga\""));
    // The dialog closes even though the subscription was refused; the user starts again from the
    // page.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !page->findChild<SubscribeDialog*>(); }));
}

TEST_F(RecurringProductsPageTest, SubscribeDialogOffersTheCustomersChildren)
{
    // Set before the dialog opens, since it decides whether students can be chosen at all.
    nursery = true;
    // The last column ties the child to Rana's contact, which is how the dialog finds the students
    // of the chosen customer. Nour, added next, has none.
    db->connection().execute("INSERT INTO students (id, first_name, last_name, date_of_birth, parent_name, "
                             "parent_phone, emergency_contact_name, emergency_contact_phone, enrollment_date, "
                             "parent_contact_id) VALUES (4, 'Sam', 'Lee', 0, 'P', '1', 'E', '2', 0, ?)",
                             {*rana.id});
    (void)customer(QStringLiteral("Nour"));
    open();
    page->showSubscribeDialog();
    auto* dialog = waitFor<SubscribeDialog>();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(dialog->customerField(), QStringLiteral("nour"));
    dialog->pickCustomer(0);
    EXPECT_EQ(dialog->studentNote(), QStringLiteral("No students found for this customer"));
    dialog->customerField()->clear();
    QTest::keyClicks(dialog->customerField(), QStringLiteral("rana"));
    dialog->pickCustomer(0);
    // Two entries for one child: the first is not a student, so the child is at index 1.
    ASSERT_EQ(dialog->studentBox()->count(), 2);
    EXPECT_EQ(dialog->studentBox()->itemText(1), QStringLiteral("Sam Lee"));
    dialog->studentBox()->setCurrentIndex(1);
    // Setting the index from code does not emit activated, which Qt sends for a user's choice. The
    // test emits it so that the dialog reacts as it would to a click.
    emit dialog->studentBox()->activated(1);
    dialog->productBox()->setCurrentIndex(0);
    dialog->planBox()->setCurrentIndex(0);
    // Beirut's clocks jump at midnight that day: the day's first moment is 01:00.
    dialog->pickStartDay(QDate(2025, 3, 30));
    EXPECT_EQ(dialog->startDate().time(), QTime(1, 0));
    dialog->pickEndDay(QDate(2025, 6, 30));
    dialog->confirm(false);
    ASSERT_TRUE(QTest::qWaitFor([this] { return dataChanged == 1; }));
    EXPECT_TRUE(snack().contains(QStringLiteral("\nStudent: Sam Lee\n"))) << snack().toStdString();
    EXPECT_TRUE(snack().endsWith(QStringLiteral(" (Unpaid)")));
    const auto all = subscriptions().getAllSubscriptions();
    ASSERT_EQ(all.size(), 1u);
    // 4 is the id given to the student row above.
    EXPECT_EQ(all[0].studentId, 4);
    EXPECT_EQ(all[0].startDate, QDateTime(QDate(2025, 3, 30), QTime(1, 0)));
    // The end day is the subscription's last day, not the day it has ended.
    EXPECT_EQ(all[0].endDate, QDateTime(QDate(2025, 6, 30), QTime(23, 59, 59)));
    EXPECT_EQ(all[0].status(QDateTime(QDate(2025, 6, 30), QTime(18, 0))), QStringLiteral("active"));
    // One second after midnight is already past the end stored as 23:59:59, so the status changes
    // overnight.
    EXPECT_EQ(all[0].status(QDateTime(QDate(2025, 7, 1), QTime(0, 0, 1))), QStringLiteral("expired"));
}

// The current tab's card carries its accent bar before the icon (on the
// right in Arabic) and a shadow; the other card has neither.
TEST_F(RecurringProductsPageTest, TheCurrentTabCardAloneCarriesTheAccentBarAndAShadow)
{
    const struct {
        const char* locale;
        Qt::LayoutDirection direction;
    } cases[] = {{"en", Qt::LeftToRight}, {"ar", Qt::RightToLeft}};
    for (const auto& c : cases) {
        AppLocalizations::setActiveLocale(QString::fromLatin1(c.locale));
        QApplication::setLayoutDirection(c.direction);
        open();
        // Cards are found by object name, as their texts change with the language.
        QPushButton* cards[] = {page->findChild<QPushButton*>(QStringLiteral("tab0")),
                                page->findChild<QPushButton*>(QStringLiteral("tab1"))};
        ASSERT_TRUE(cards[0] && cards[1]);
        // Both cards take their turn as the current one, so each is checked with and without the
        // bar and the shadow.
        for (int current : {1, 0}) {
            cards[current]->click();
            for (int i = 0; i < 2; ++i) {
                SCOPED_TRACE(std::string(c.locale) + " current " + std::to_string(current) + " card " + std::to_string(i));
                // The bar is painted into the card's icon, so the icon is examined instead of a
                // shot of the whole card.
                const QImage icon = cards[i]->icon().pixmap(cards[i]->iconSize()).toImage();
                // One pixel in from the edge where reading starts: column 1 from the left in
                // English, the last but one in Arabic.
                const int barX = c.direction == Qt::RightToLeft ? icon.width() - 2 : 1;
                const QColor bar = icon.pixelColor(barX, icon.height() / 2);
                const QColor accent = cards[i]->property("accent").value<QColor>();
                if (i == current) {
                    EXPECT_EQ(bar.rgb(), accent.rgb());
                    EXPECT_NE(qobject_cast<QGraphicsDropShadowEffect*>(cards[i]->graphicsEffect()), nullptr);
                } else {
                    // Full transparency at the same spot means that no bar was drawn there.
                    EXPECT_EQ(bar.alpha(), 0);
                    EXPECT_EQ(cards[i]->graphicsEffect(), nullptr);
                }
            }
        }
        delete page;
        // Cleared so that the tear-down does not delete the same page a second time if the next
        // open() fails.
        page = nullptr;
    }
}

// The add button is a pill in either theme and direction: its corners show
// the page behind, its middle the primary fill (its 20 radius was over half
// its height and the style sheet drew it square). A theme switch on the open
// page gives it the new theme's fill.
TEST_F(RecurringProductsPageTest, TheAddButtonIsAPillThatTakesATheme)
{
    const struct {
        ThemeData (*theme)();
        const char* locale;
        Qt::LayoutDirection direction;
    } cases[] = {{&AppTheme::oceanBlueTheme, "en", Qt::LeftToRight}, {&AppTheme::darkTheme, "ar", Qt::RightToLeft}};
    // Opened once, before the loop, because the test is about an open page that takes a new theme.
    // The first case already switches the theme in place.
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        AppLocalizations::setActiveLocale(QString::fromLatin1(c.locale));
        QApplication::setLayoutDirection(c.direction);
        ThemeChange::apply(c.theme());
        // Lets the changed styles be applied and painted before the shot is taken.
        QApplication::processEvents();
        QPushButton* add = page->addButton();
        ASSERT_TRUE(add->isVisible());
        // Read off the page: a button's own grab is laid on its fill colour.
        const QImage shot =
            page->grab(QRect(add->mapTo(page, QPoint()), add->size())).toImage().convertToFormat(QImage::Format_RGB32);
        // The shot has device pixels while the widget's sizes are logical, so positions are
        // multiplied by this ratio on a scaled screen.
        const qreal dpr = shot.devicePixelRatio();
        // The expected fill is the primary colour adjusted to be readable with white, taken from
        // the theme now in force, so it is worked out anew for each case.
        const QColor fill = readableTone(AppTheme::current().scheme.primary, Qt::white);
        // Adds up the differences in red, green and blue and allows a total under 24, which
        // absorbs slight blending without confusing the fill with the page.
        const auto near = [](const QColor& a, const QColor& b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 24;
        };
        // Half way along and 3 pixels below the top edge, above the label, so that lettering is
        // not mistaken for the fill.
        EXPECT_TRUE(near(shot.pixelColor(int(add->width() / 2 * dpr), int(3 * dpr)), fill));
        // One pixel inside each corner of the button's rectangle. With square corners these points
        // would have the fill's colour.
        for (const QPoint corner : {QPoint(1, 1), QPoint(add->width() - 2, 1), QPoint(1, add->height() - 2),
                                    QPoint(add->width() - 2, add->height() - 2)}) {
            const QColor seen = shot.pixelColor(int(corner.x() * dpr), int(corner.y() * dpr));
            EXPECT_FALSE(near(seen, fill)) << "corner " << corner.x() << "," << corner.y() << " " << seen.name().toStdString();
        }
    }
}

// On an Arabic page a product card's plan chip and its "+N" pill read as on
// the English one: the chip's pixels are the same in both languages. The
// right-to-left painter had made them "month 1 / $30.00" and "2+".
TEST_F(RecurringProductsPageTest, ThePlanChipReadsTheSameInArabic)
{
    (void)plans().addRecurringPrice(product, 3, QStringLiteral("months"), QStringLiteral("Standard"), 80.0);
    (void)plans().addRecurringPrice(product, 1, QStringLiteral("years"), QStringLiteral("Standard"), 300.0);
    // Indexed by the loop's flag: English is 0 and Arabic is 1.
    QImage chips[2];
    for (const bool arabic : {false, true}) {
        AppLocalizations::setActiveLocale(arabic ? QStringLiteral("ar") : QStringLiteral("en"));
        QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        open();
        page->setTab(RecurringProductsPage::kProductsTab);
        QApplication::processEvents();
        RecurringProductGrid* grid = page->productGrid();
        ASSERT_EQ(grid->products().size(), 1u);
        // The grid can hold the product before its plans have arrived, so the chip's text is
        // waited for before its rectangle is read.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !grid->chipText(0).isEmpty(); }));
        const QRect chip = grid->chipRect(0);
        ASSERT_TRUE(chip.isValid());
        // Both shots are converted to one format so that their pixels can be compared directly.
        chips[arabic] = grid->viewport()->grab(chip).toImage().convertToFormat(QImage::Format_RGB32);
        delete page;
        page = nullptr;
    }
    // Needed before the loop, which reads the second image with the first one's coordinates. A
    // different size would already mean a different text.
    ASSERT_EQ(chips[0].size(), chips[1].size());
    int differing = 0;
    for (int y = 0; y < chips[0].height(); ++y)
        for (int x = 0; x < chips[0].width(); ++x)
            if (qGray(chips[0].pixel(x, y)) != qGray(chips[1].pixel(x, y))) ++differing;
    // Less than one pixel in a hundred may differ in grey value. This leaves room for small
    // drawing differences, while words in another order would change far more.
    EXPECT_LT(differing, chips[0].width() * chips[0].height() / 100) << differing << " pixels differ";
}

// On an Arabic page the subscription panel's English title and section
// headings stand at its reading start, the right, as its rows do; a label
// aligned them by the Latin words' own direction, at the panel's far end.
TEST_F(RecurringProductsPageTest, TheDetailsPanelsHeadingsStartFromTheRightInArabic)
{
    const qint64 id = subscriptions().createSubscription(request(now));
    // Language and direction are set before the page opens, so that the panel is built for a
    // right-to-left page.
    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    QApplication::setLayoutDirection(Qt::RightToLeft);
    open();
    page->selectSubscription(id);
    QApplication::processEvents();
    QList<QLabel*> headings;
    for (QLabel* label : page->findChildren<QLabel*>())
        if (label->isVisible() && QStringList{QStringLiteral("Subscription Details"), QStringLiteral("Customer Info"),
                                              QStringLiteral("Product Info")}
                                      .contains(label->text()))
            headings << label;
    // Three texts give four labels, so one of them heads two sections. Hidden labels are left out,
    // as they have no place on screen to check.
    ASSERT_EQ(headings.size(), 4) << "the title and three sections";
    for (QLabel* label : headings) {
        SCOPED_TRACE(label->text().toStdString());
        const QImage drawn = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Taken from the middle of the top row, above the lettering, as the background.
        const QRgb ground = drawn.pixel(drawn.width() / 2, 0);
        int rightmost = -1;
        // Looks for the last column holding a pixel clearly unlike the background, by more than 80
        // grey levels, so that faint blending at the edges of letters does not count.
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if (std::abs(qGray(drawn.pixel(x, y)) - qGray(ground)) > 80) rightmost = std::max(rightmost, x);
        ASSERT_GE(rightmost, 0) << "the words are drawn";
        // The text must reach to within 16 pixels of the right edge. Aligned left, a short heading
        // would end far from it.
        EXPECT_GT(rightmost, drawn.width() - 16) << "ink up to " << rightmost << " of " << drawn.width();
    }
}

TEST_F(RecurringProductsPageTest, ArabicSwitchTextsAndRightToLeftLayout)
{
    const qint64 id = subscriptions().createSubscription(request(now));
    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    QApplication::setLayoutDirection(Qt::RightToLeft);
    open();
    const int row = page->subscriptionList()->rowOfSubscription(id);
    ASSERT_GE(row, 0);
    // The tooltip names what pressing would do, so an active subscription offers to deactivate.
    EXPECT_EQ(page->subscriptionList()->actionTooltip(row), QStringLiteral("إلغاء التنشيط"));
    // The round button sits at the left end of a right-to-left card.
    EXPECT_LT(page->subscriptionList()->actionButtonRect(row).center().x(), page->subscriptionList()->width() / 2);
    page->selectSubscription(id);
    grabToPng(page, QStringLiteral("recurring_subscriptions_arabic"));
    page->toggleSubscriptionActive(id);
    auto* box = waitFor<QMessageBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("إلغاء تنشيط الاشتراك"));
    // Refusing the question must leave the subscription as it was, which the stored row confirms.
    box->findChild<QPushButton*>(QStringLiteral("cancel"))->click();
    EXPECT_TRUE(stored(id).isActive);
}

// On a right-to-left page a Latin name that opens with a sign reads as typed:
// the card draws the same whichever way its painter runs (the "<" of
// "<i>Rana</i>" and the "+" of "+Gym" stood at the far end).
TEST_F(RecurringProductsPageTest, NamesOpeningWithASignReadAsTypedRightToLeft)
{
    // Both ends of the name are signs without a direction of their own. In a right-to-left line
    // such signs move to the other end unless the name is kept together as one run.
    db->connection().execute("UPDATE contacts SET name = '<i>Rana</i> (VIP)' WHERE id = ?", {*rana.id});
    db->connection().execute("UPDATE products SET name = '+Gym' WHERE id = ?", {product});
    const qint64 id = subscriptions().createSubscription(request(now));
    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    QApplication::setLayoutDirection(Qt::RightToLeft);
    open();
    SubscriptionListView* list = page->subscriptionList();
    const int row = list->rowOfSubscription(id);
    ASSERT_GE(row, 0);
    const QModelIndex index = list->model()->index(row, 0);
    // Built by hand to draw a single card outside the list. The option stays right to left, as on
    // the page, while the painter's own direction is varied.
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.direction = Qt::RightToLeft;
    // Moved to the origin but kept at its real size, so that the card fills the picture and is
    // laid out as on screen.
    option.rect = QRect(QPoint(0, 0), list->visualRect(index).size());
    option.font = list->font();
    // Holds the option by reference. The option is refilled for the product card further down, so
    // this must not be called after that point.
    const auto drawn = [&](Qt::LayoutDirection painterDirection) {
        return test::paintedItem(*list->itemDelegate(), option, index, painterDirection);
    };
    EXPECT_TRUE(drawn(Qt::LeftToRight) == drawn(Qt::RightToLeft)) << "subscription card";
    // The product's card on the other tab likewise.
    page->setTab(RecurringProductsPage::kProductsTab);
    RecurringProductGrid* grid = page->productGrid();
    const QModelIndex card = grid->model()->index(0, 0);
    // The grid has just come into view, and an empty rectangle means that its item has not been
    // laid out yet. Drawing at that size would compare two empty pictures.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !grid->visualRect(card).isEmpty(); }));
    option.initFrom(grid->viewport());
    option.direction = Qt::RightToLeft;
    option.rect = QRect(QPoint(0, 0), grid->visualRect(card).size());
    option.font = grid->font();
    const auto drawnCard = [&](Qt::LayoutDirection painterDirection) {
        return test::paintedItem(*grid->itemDelegate(), option, card, painterDirection);
    };
    EXPECT_TRUE(drawnCard(Qt::LeftToRight) == drawnCard(Qt::RightToLeft)) << "product card";
}

// The price plans dialog, its add-price sheet and the subscribe dialog over an
// Arabic page keep no English but the stored names (product, customer, price
// list) and the plan's period, which reads the same in both languages; their
// refusals read in Arabic too.
TEST_F(RecurringProductsPageTest, ThePriceAndSubscribeDialogsReadArabicOnAnArabicPage)
{
    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    QApplication::setLayoutDirection(Qt::RightToLeft);
    // The Latin texts that may remain, each with its reason. Anything else in Latin letters counts
    // as a missed translation, so a new stored name in this test has to be added here.
    const QList<KeptText> kept{{QStringLiteral("Gym"), "the product's name"},
                               {QStringLiteral("Rana"), "the customer's name"},
                               {QStringLiteral("Standard"), "a stored price list"},
                               {QStringLiteral("1 month"), "the plan's period reads the same in both languages"}};
    // Joins the findings into one string, so that an empty result means none were found and a
    // failure prints them all.
    const auto english = [&kept](QWidget* window) {
        return englishLeft(window, kept).join(QLatin1Char('\n')).toStdString();
    };
    open();
    page->setTab(RecurringProductsPage::kProductsTab);
    page->openPricesDialog(0);
    auto* prices = waitFor<PricePlansDialog>();
    ASSERT_NE(prices, nullptr);
    EXPECT_EQ(english(prices), "");
    // The stored names and the period start on the reading side, under the Arabic title.
    for (const char* name : {"productName", "planPeriod", "planList"}) {
        auto* label = prices->findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_TRUE(label) << name;
        const QImage drawn = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The top right corner is taken as the background, as it is usually clear of lettering
        // even when the text starts on that side.
        const QRgb ground = drawn.pixel(drawn.width() - 1, 0);
        int rightmost = -1;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if (std::abs(qGray(drawn.pixel(x, y)) - qGray(ground)) > 60) rightmost = std::max(rightmost, x);
        ASSERT_GE(rightmost, 0) << name << ": the words are drawn";
        EXPECT_GT(rightmost, drawn.width() - 8) << name << ": ink up to " << rightmost << " of " << drawn.width();
    }
    // Set at the end of the queued code. Without it the test would pass even if the sheet never
    // appeared and none of its checks ran.
    bool sheetRead = false;
    // The sheet the dialog opens itself, read while it runs modal.
    QMetaObject::invokeMethod(
        prices,
        [&] {
            // This code is queued before the sheet is opened, because opening it blocks until it
            // closes. The sheet's own event loop then runs the code while the sheet is up.
            AddPriceSheet* sheet = nullptr;
            if (!QTest::qWaitFor([&] { return (sheet = prices->findChild<AddPriceSheet*>()) && sheet->isVisible(); }))
                return;
            EXPECT_EQ(english(sheet), "");
            // With the period emptied and no price typed, one save shows both errors, and the
            // sheet is searched for English once more with them in view.
            sheet->periodValueField()->clear();
            sheet->savePrice();
            EXPECT_EQ(sheet->errorOf(QStringLiteral("Period Value")), QStringLiteral("مطلوب"));
            EXPECT_EQ(sheet->errorOf(QStringLiteral("Price")), QStringLiteral("يرجى إدخال السعر"));
            EXPECT_EQ(english(sheet), "");
            sheetRead = true;
            // Closes the sheet and so ends its loop, which lets the blocked call below return.
            sheet->reject();
        },
        Qt::QueuedConnection);
    prices->showAddPriceDialog();
    EXPECT_TRUE(sheetRead);
    prices->findChild<QPushButton*>(QStringLiteral("close"))->click();

    page->showSubscribeDialog();
    auto* subscribe = waitFor<SubscribeDialog>();
    ASSERT_NE(subscribe, nullptr);
    EXPECT_EQ(english(subscribe), "");
    // Nothing has been chosen yet, so this must be refused, and in Arabic.
    subscribe->confirm(true);
    EXPECT_EQ(snack(), QStringLiteral("يرجى اختيار العميل والمنتج وخطة السعر"));
    QTest::keyClicks(subscribe->customerField(), QStringLiteral("Rana"));
    subscribe->pickCustomer(0);
    subscribe->productBox()->setCurrentIndex(subscribe->productBox()->findText(QStringLiteral("Gym")));
    // Checked again because choosing a product fills the plan box with text that was not there on
    // opening.
    EXPECT_EQ(english(subscribe), "");
    // A plan's Latin line reads left to right as one run on the right-to-left
    // page: its number before the period, its closing sign last.
    const auto readsInOrder = [](const QString& line, const QFont& font, const char* where) {
        // Gives the left edge of each character as laid out in a right-to-left line, so the order
        // on screen can be checked by comparing positions.
        const std::vector<qreal> left = test::leftEdgesRightToLeft(line, font);
        const qsizetype number = line.indexOf(QLatin1Char('1')), word = line.indexOf(QStringLiteral("month"));
        const qsizetype last = line.lastIndexOf(QRegularExpression(QStringLiteral("[0-9)]")));
        // Each index must be valid before it is used to look up an edge, since a search that finds
        // nothing gives -1.
        ASSERT_TRUE(number >= 0 && word >= 0 && last >= 0) << where << ": " << line.toStdString();
        // For "1 month" the 1 must stand to the left of the word. The last digit or bracket must
        // stand to its right, since otherwise the line would have been split and turned round.
        EXPECT_LT(left[size_t(number)], left[size_t(word)]) << where << ": the number is not first";
        EXPECT_GT(left[size_t(last)], left[size_t(word)]) << where << ": the end is not last";
    };
    EXPECT_EQ(subscribe->planBox()->layoutDirection(), Qt::RightToLeft);
    readsInOrder(subscribe->planBox()->itemText(0), subscribe->planBox()->font(), "the plan box");
    subscribe->planBox()->setCurrentIndex(0);
    subscribe->confirm(false);
    ASSERT_TRUE(QTest::qWaitFor([] { return snack().startsWith(QStringLiteral("اشترك Rana في Gym")); }))
        << snack().toStdString();
    EXPECT_TRUE(snack().endsWith(QStringLiteral("(غير مدفوع)"))) << snack().toStdString();
    const QStringList lines = snack().split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 2);
    // The plan is on the second line. The part up to the colon is the Arabic label, so it is cut
    // off and just the Latin part is measured.
    readsInOrder(lines[1].mid(lines[1].indexOf(QLatin1Char(':')) + 1), QApplication::font(), "the confirmation");
}

// The add-price sheet the plans dialog opens rises from the bottom edge of
// the page's window, centred along it, not from the dialog it opens over,
// its upper corners rounded.
TEST_F(RecurringProductsPageTest, TheAddPriceSheetRestsOnTheWindowsBottomEdge)
{
    open();
    // The window must be on screen first, since its geometry is the reference for the sheet's
    // place.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
    page->setTab(RecurringProductsPage::kProductsTab);
    page->openPricesDialog(0);
    auto* prices = waitFor<PricePlansDialog>();
    ASSERT_NE(prices, nullptr);
    // Filled in while the sheet is open and compared after it has closed. A rectangle that is
    // still null means that the queued code never saw the sheet.
    QRect sheetAt;
    QRect window;
    QMetaObject::invokeMethod(
        prices,
        [&] {
            AddPriceSheet* sheet = nullptr;
            if (!QTest::qWaitFor([&] { return (sheet = prices->findChild<AddPriceSheet*>()) && sheet->isVisible(); }))
                return;
            sheetAt = sheet->geometry();
            window = page->window()->geometry();
            // "A sheet with rounded upper corners": they are cut out of the window.
            EXPECT_FALSE(sheet->mask().contains(QPoint(1, 1)));
            EXPECT_FALSE(sheet->mask().contains(QPoint(sheet->width() - 2, 1)));
            // The lower corner stays in the mask, so the cut applies to the top and the sheet
            // meets the window's edge squarely.
            EXPECT_TRUE(sheet->mask().contains(QPoint(1, sheet->height() - 1)));
            sheet->reject();
        },
        Qt::QueuedConnection);
    prices->showAddPriceDialog();
    ASSERT_FALSE(sheetAt.isNull()) << "the sheet did not show";
    // Compared with the window and not the dialog. The dialog's own bottom is printed on failure,
    // to show at once if the sheet was placed against that instead.
    EXPECT_EQ(sheetAt.bottom(), window.bottom()) << "the dialog's bottom: " << prices->geometry().bottom() << "; window "
                                                 << window.y() << "+" << window.height();
    // One pixel is allowed because halving an odd width rounds.
    EXPECT_LE(std::abs(sheetAt.center().x() - window.center().x()), 1);
    EXPECT_TRUE(window.contains(sheetAt)) << sheetAt.x() << "," << sheetAt.y() << " " << sheetAt.width() << "x"
                                          << sheetAt.height();
    prices->findChild<QPushButton*>(QStringLiteral("close"))->click();
}

TEST_F(RecurringProductsPageTest, AddServiceOpensANewRecurringServiceAndReloadsOnClose)
{
    // Gives the product a category, so that the check on the options can show that existing
    // categories are offered to the new service.
    db->connection().execute("UPDATE products SET category_name = 'Sport' WHERE id = ?", {product});
    open();
    page->setTab(RecurringProductsPage::kProductsTab);
    page->addNewService();
    // The page shown comes from the factory passed in open(), so it is cast back to read the
    // options that it was given.
    auto* details = qobject_cast<ProductDetailsPage*>(page->productPage());
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->options().product.type, ProductType::service);
    EXPECT_TRUE(details->options().product.isRecurring);
    EXPECT_TRUE(details->options().startInEditMode);
    EXPECT_EQ(details->options().categories, QStringList{QStringLiteral("Sport")});
    // Calls the callback as the details page would when closed without a result. The page has
    // dropped it after this, so details must not be used again.
    details->options().onClose(std::nullopt);
    EXPECT_EQ(page->productPage(), nullptr);
    // Closing reloads and reports to the owner, even when no product was handed back.
    EXPECT_TRUE(QTest::qWaitFor([this] { return dataChanged == 1; }));
}

TEST_F(RecurringProductsPageTest, OnlyTheNewestLoadApplies)
{
    open();
    int older = 0;
    int newer = 0;
    // Started before the subscription exists and not waited for, so its result would show an empty
    // list.
    page->loadData([&older] { ++older; });
    (void)subscriptions().createSubscription(request(now));
    // Started while the first is still under way. It can see the subscription, so the count below
    // tells which load was applied.
    page->loadData([&newer] { ++newer; });
    ASSERT_TRUE(QTest::qWaitFor([&newer] { return newer == 1; }));
    EXPECT_EQ(page->data().subscriptions.size(), 1u);
    // Whenever the older load ends, its lists and its callback are dropped.
    EXPECT_EQ(older, 0);
}

TEST_F(RecurringProductsPageTest, NoActiveProductMeansNoDialog)
{
    db->connection().execute("UPDATE products SET is_active = 0 WHERE id = ?", {product});
    open();
    page->showSubscribeDialog();
    // Read without waiting, so the refusal must come within the call itself, before a dialog is
    // built.
    EXPECT_EQ(snack(), QStringLiteral("No recurring products available. Please create a recurring product first."));
    EXPECT_EQ(page->findChild<SubscribeDialog*>(), nullptr);
}

// The Services page's two tabs, the panel of a subscription, the price plans
// and the subscribe dialogs under the program's themes, both light ones and
// the dark, in English and Arabic: every label and button reads whole.
TEST_F(RecurringProductsPageTest, TabsAndDialogsReadInBothThemesAndLanguages)
{
    (void)plans().addRecurringPrice(product, 3, QStringLiteral("months"), QStringLiteral("Standard"), 80.0);
    const qint64 id = subscriptions().createSubscription(request(now));
    // Every light theme, not only the ocean one.
    const orvo::test::NamedLook looks[] = {orvo::test::kLightAndDark[0], {&AppTheme::lightTheme, "plain"},
                                           orvo::test::kLightAndDark[1]};
    // Findings are gathered and checked once at the end, so that one run lists the faults of every
    // theme, language and window instead of stopping at the first.
    QStringList all;
    // Lets pending layout and painting finish, saves a picture, then looks for unreadable texts
    // and clipped fields. One kind of finding, about the wheel, is left out, as it does not
    // concern reading. Each finding is prefixed with the picture's name, so the look it belongs to
    // can be found.
    const auto check = [&all](QWidget* window, const QString& shot) {
        QApplication::processEvents();
        grabToPng(window, shot);
        for (const QString& finding : unreadableTexts(window))
            if (!finding.endsWith(QLatin1String("turns under the wheel"))) all << shot + QStringLiteral(": ") + finding;
        for (const QString& finding : clippedFields(window)) all << shot + QStringLiteral(": ") + finding;
    };
    for (const auto& look : looks) {
        // Applied before the page opens, so that the page is built in this theme.
        applyTheme(look.theme());
        for (const bool arabic : {false, true}) {
            AppLocalizations::setActiveLocale(arabic ? QStringLiteral("ar") : QStringLiteral("en"));
            QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
            // Makes the picture names distinct, as in "recurring_read_prices_plain_ar". Three
            // looks in two languages with four windows each give 24 pictures.
            const QString suffix = QStringLiteral("%1_%2").arg(QLatin1String(look.name), arabic ? "ar" : "en");
            open();
            page->selectSubscription(id);
            check(page, QStringLiteral("recurring_read_subscriptions_") + suffix);
            page->setTab(RecurringProductsPage::kProductsTab);
            check(page, QStringLiteral("recurring_read_products_") + suffix);
            page->openPricesDialog(0);
            auto* prices = waitFor<PricePlansDialog>();
            ASSERT_NE(prices, nullptr);
            check(prices, QStringLiteral("recurring_read_prices_") + suffix);
            {
                // "Add Price" is filled: its plus is drawn in the label's colour, not a fixed white.
                auto* add = prices->findChild<QPushButton*>(QStringLiteral("addPrice"));
                ASSERT_TRUE(add);
                const QImage plus = add->icon().pixmap(QSize(18, 18)).toImage();
                int ink = 0, white = 0;
                for (int y = 0; y < plus.height(); ++y)
                    for (int x = 0; x < plus.width(); ++x) {
                        const QColor c = plus.pixelColor(x, y);
                        // Pixels less than half opaque belong to the blended edge or the empty
                        // ground and would blur the count.
                        if (c.alpha() < 128) continue;
                        const auto near = [&c](const QColor& o) {
                            return std::abs(c.red() - o.red()) + std::abs(c.green() - o.green()) +
                                       std::abs(c.blue() - o.blue()) <= 48;
                        };
                        const QColor onPrimary = AppTheme::current().scheme.onPrimary;
                        ink += near(onPrimary);
                        // White counts against the icon just when it is not also the label's
                        // colour. A theme whose label colour is white would otherwise fail for a
                        // correct icon.
                        white += near(Qt::white) && !near(onPrimary);
                    }
                // A minimum of drawn pixels, so that an empty icon does not pass merely for having
                // no white in it.
                EXPECT_GT(ink, 10) << suffix.toStdString();
                EXPECT_EQ(white, 0) << suffix.toStdString();
            }
            prices->findChild<QPushButton*>(QStringLiteral("close"))->click();
            page->showSubscribeDialog();
            auto* subscribe = waitFor<SubscribeDialog>();
            ASSERT_NE(subscribe, nullptr);
            check(subscribe, QStringLiteral("recurring_read_subscribe_") + suffix);
            subscribe->reject();
            // A new page is built for each look and language, so nothing from the previous one can
            // hide a fault.
            delete page;
            page = nullptr;
        }
    }
    // The theme belongs to the whole process, so the default is put back for the tests that
    // follow.
    applyTheme();
    EXPECT_TRUE(all.isEmpty()) << all.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace orvo::test
