// The till's content area layouts and the till page on a real business file:
// the catalogue loads, a scan adds a product of another category than the
// one chosen, and the page is grabbed wide and narrow, English and Arabic.
#include "app/data/queries/settings_queries.h"
#include "app/data/tables/settings_tables.h"
#include "app/features/warehouse/services/warehouse_service.h"
#include "app/features/warehouse/services/warehouse_stock_service.h"
#include "app/features/pos/services/cart_tabs.h"
#include "app/features/pos/services/invoice_editing.h"
#include "app/features/pos/widgets/cart_sidebar.h"
#include "app/features/pos/widgets/cart_sidebar_order_button.h"
#include "app/features/pos/widgets/checkout_dialog.h"
#include "app/features/pos/widgets/customer_selection_dialog.h"
#include "app/features/pos/widgets/order_discount_dialog.h"
#include "app/features/pos/widgets/pos_content.h"
#include "app/features/pos/widgets/product_grid.h"
#include "app/features/pos/widgets/product_grid_model.h"
#include "app/features/pos/widgets/scheduled_time_picker.h"
#include "app/widgets/tables_grid_icon.h"
#include "app/features/pos/widgets/till_page.h"
#include "app/l10n/app_localizations.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/language_change.h"
#include "tests/data/data_service/data_service_fixture.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/screenshot.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QElapsedTimer>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

namespace {

using orvo::POSContent;

TEST(POSContentLayout, WidthChoosesTheLayoutSidebarAndHeader)
{
    orvo::test::applyTheme();
    struct Case {
        int width;
        POSContent::Layout layout;
        int sidebar;  // wide only
    };
    const Case cases[] = {
        {499, POSContent::Layout::narrow, 0},
        {500, POSContent::Layout::wide, 200},
        {799, POSContent::Layout::wide, 319},
        {800, POSContent::Layout::wide, 240},
    };
    POSContent content(nullptr);
    content.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        content.resize(c.width, 600);
        EXPECT_EQ(content.currentLayout(), c.layout);
        if (c.layout == POSContent::Layout::wide) {
            EXPECT_EQ(content.sidebar()->width(), c.sidebar);
            EXPECT_FALSE(content.cartButton()->isVisible());
        } else {
            EXPECT_TRUE(content.cartButton()->isVisible());
            EXPECT_FALSE(content.sidebar()->isVisible());
        }
    }
    // The pane's own width picks chips or the compact menu: 1000 - 30 % = 700.
    content.resize(1000, 600);
    EXPECT_TRUE(content.chipsRow()->isVisible());
    content.resize(850, 600);  // pane 595
    EXPECT_FALSE(content.chipsRow()->isVisible());
    EXPECT_TRUE(content.compactCategoryButton()->isVisible());
}

TEST(POSContentLayout, TabReachesTheCompactCategoryMenuAndTheTablesButton)
{
    orvo::test::applyTheme();
    POSContent content(nullptr);
    orvo::POSContentInputs inputs;
    inputs.categories = {QStringLiteral("All"), QStringLiteral("Bakery"), QStringLiteral("Drinks")};
    inputs.selectedCategory = QStringLiteral("All");
    inputs.tables.showButton = true;
    content.setInputs(inputs);
    content.resize(850, 600);  // pane 595: the compact menu stands for the chips
    content.show();
    QApplication::setActiveWindow(&content);
    ASSERT_TRUE(content.compactCategoryButton()->isVisible());
    auto* tables = content.findChild<QToolButton*>(QStringLiteral("tablesViewButton"));
    ASSERT_TRUE(tables && tables->isVisible());
    QSet<QWidget*> reached;
    content.setFocus();
    for (int i = 0; i < 40; ++i) {
        QWidget* at = QApplication::focusWidget();
        QTest::keyClick(at ? at : &content, Qt::Key_Tab);
        reached.insert(QApplication::focusWidget());
    }
    EXPECT_TRUE(reached.contains(content.compactCategoryButton())) << "a narrow till chooses its category by keys";
    EXPECT_TRUE(reached.contains(tables));
}

// The compact category menu: while a category is chosen its pill ends in a
// clear part that chooses "All" (the menu holds no "All Products" entry),
// and the chosen entry of the menu is bold in the primary colour with a
// check mark instead of its icon's look; with "All" chosen there is nothing
// to clear.
TEST(POSContentLayout, TheCompactMenuClearsOnItsPillAndMarksTheChosenEntry)
{
    orvo::test::applyTheme();
    const orvo::ThemeData& theme = orvo::AppTheme::current();
    for (const QString& selected : {QStringLiteral("Bakery"), QStringLiteral("All")}) {
        SCOPED_TRACE(selected.toStdString());
        POSContent content(nullptr);
        QStringList chosen;
        orvo::POSContentInputs inputs;
        inputs.categories = {QStringLiteral("All"), QStringLiteral("Bakery"), QStringLiteral("Drinks")};
        inputs.selectedCategory = selected;
        inputs.onCategorySelected = [&chosen](const QString& entry) { chosen << entry; };
        content.setInputs(inputs);
        content.resize(850, 600);  // pane 595: the compact menu
        content.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&content));
        const bool all = selected == QLatin1String("All");
        QToolButton* clear = content.compactCategoryClear();
        ASSERT_TRUE(clear);
        EXPECT_EQ(clear->isVisible(), !all);
        QMenu* menu = content.compactCategoryButton()->menu();
        QStringList entries;
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) entries << a->text();
        EXPECT_EQ(entries, (QStringList{QStringLiteral("Bakery"), QStringLiteral("Drinks")}));
        auto* marked = menu->findChild<QToolButton*>(QStringLiteral("compactCategoryChosenEntry"));
        EXPECT_EQ(marked != nullptr, !all);
        if (marked) {
            EXPECT_EQ(marked->text(), selected);
            auto* check = menu->findChild<QLabel*>(QStringLiteral("compactCategoryCheck"));
            ASSERT_TRUE(check);
            EXPECT_FALSE(check->pixmap().isNull());
            marked->ensurePolished();
            EXPECT_GE(marked->font().weight(), QFont::Bold);
            EXPECT_EQ(marked->palette().color(QPalette::ButtonText), theme.scheme.primary);
        }
        orvo::test::grabToPng(content.compactCategoryButton()->parentWidget(), QStringLiteral("pos_compact_pill_") + selected);
        if (!all) {
            clear->click();
            EXPECT_EQ(chosen, QStringList{QStringLiteral("All")});
        }
    }
}

// The tables button's glyph: two rows of two cells, the top cell on the
// reading direction's end side a circle, the other three rounded squares.
// The wide header's category chips are pills: the chosen one's fill reaches
// along its top and bottom edges but not into its corners (a radius above
// half the chip's height was dropped and the corners drawn square).
TEST(POSContentLayout, TheCategoryChipsArePills)
{
    orvo::test::applyTheme();
    const orvo::ThemeData& theme = orvo::AppTheme::current();
    POSContent content(nullptr);
    orvo::POSContentInputs inputs;
    inputs.categories = {QStringLiteral("All"), QStringLiteral("Bakery")};
    inputs.selectedCategory = QStringLiteral("All");
    content.setInputs(inputs);
    content.resize(1280, 720);
    content.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&content));
    ASSERT_TRUE(content.chipsRow()->isVisible());
    QPushButton* chosen = nullptr;
    for (QPushButton* chip : content.findChildren<QPushButton*>(QStringLiteral("categoryChip")))
        if (chip->isChecked()) chosen = chip;
    ASSERT_TRUE(chosen);
    const QImage shot = content.grab().toImage();
    const auto at = [&](int x, int y) { return shot.pixelColor(chosen->mapTo(&content, QPoint(x, y)) * shot.devicePixelRatio()); };
    EXPECT_EQ(at(chosen->width() / 2, 1).rgb(), theme.scheme.primary.rgb()) << "filled along the top";
    // The row is as tall as its chips: it placed them by their size hints and cut the fixed height's rest.
    EXPECT_GE(content.chipsRow()->height(), chosen->geometry().bottom() + 1);
    EXPECT_EQ(at(chosen->width() / 2, chosen->height() - 2).rgb(), theme.scheme.primary.rgb()) << "filled along the bottom";
    EXPECT_NE(at(1, 1).rgb(), theme.scheme.primary.rgb()) << "a rounded corner";
    EXPECT_NE(at(chosen->width() - 2, chosen->height() - 2).rgb(), theme.scheme.primary.rgb()) << "a rounded corner";
}

// The compact pill's drop-down arrow stands at its end, centred on the
// label's line, in both directions (the style drew it in the bottom corner).
TEST(POSContentLayout, TheCompactPillsArrowIsCentredAtItsEnd)
{
    orvo::test::applyTheme();
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
        POSContent content(nullptr);
        content.setLayoutDirection(direction);
        orvo::POSContentInputs inputs;
        inputs.categories = {QStringLiteral("All"), QStringLiteral("Bakery")};
        inputs.selectedCategory = QStringLiteral("All");
        content.setInputs(inputs);
        content.resize(850, 600);  // pane 595: the compact menu
        content.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&content));
        QToolButton* menu = content.compactCategoryButton();
        ASSERT_TRUE(menu && menu->isVisible());
        const QImage shot = menu->grab().toImage();
        const qreal ratio = shot.devicePixelRatio();
        const int w = int(menu->width() * ratio), h = int(menu->height() * ratio);
        const QColor ground = shot.pixelColor(w / 2, 1);
        // The arrow's strokes within the 28 px at the end.
        const int from = direction == Qt::RightToLeft ? 0 : w - int(28 * ratio);
        int top = h, bottom = -1;
        for (int x = from; x < from + int(28 * ratio); ++x)
            for (int y = 0; y < h; ++y)
                if (orvo::toneContrast(shot.pixelColor(x, y), ground) > 2.0) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        ASSERT_GE(bottom, top) << "an arrow at the end";
        EXPECT_LE(std::abs((top + bottom) / 2 - h / 2), int(3 * ratio)) << top << ".." << bottom << " of " << h;
        EXPECT_LT(bottom, h * 3 / 4) << "nothing in the bottom corner: " << top << ".." << bottom << " of " << h;
        orvo::test::grabToPng(menu, direction == Qt::RightToLeft ? QStringLiteral("till_compact_pill_rtl")
                                                           : QStringLiteral("till_compact_pill"));
    }
}

TEST(POSContentLayout, TheTablesGlyphIsATwoByTwoGridWithItsCircleAtTheEnd)
{
    const int size = 100;
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(int(direction));
        const QImage glyph = orvo::TablesGridIcon::pixmap(size, Qt::black, direction).toImage();
        const auto inked = [&glyph](double x, double y) { return qAlpha(glyph.pixel(int(x), int(y))) > 128; };
        // Cells of 38 from 8 and from 54, a gap of 8 between.
        for (const double x : {8 + 19.0, 54 + 19.0})
            for (const double y : {8 + 19.0, 54 + 19.0}) EXPECT_TRUE(inked(x, y)) << x << "," << y;
        EXPECT_FALSE(inked(50, 27)) << "the gap between the columns";
        EXPECT_FALSE(inked(27, 50)) << "the gap between the rows";
        EXPECT_FALSE(inked(2, 2)) << "centred, with a margin";
        // Near a cell's corner: inside a rounded square, outside a circle.
        const double endColumn = direction == Qt::LeftToRight ? 54 : 8;
        const double startColumn = direction == Qt::LeftToRight ? 8 : 54;
        EXPECT_FALSE(inked(endColumn + 5, 8 + 5)) << "the top end cell is a circle";
        EXPECT_TRUE(inked(startColumn + 5, 8 + 5)) << "the top start cell is a square";
        EXPECT_TRUE(inked(endColumn + 5, 54 + 5)) << "the bottom cells are squares";
    }
}

TEST(POSContentLayout, NarrowCartButtonCountsUnitsAndOpensTheFloatingCart)
{
    orvo::test::applyTheme();
    orvo::Product tea;
    tea.id = QStringLiteral("tea");
    EXPECT_EQ(POSContent::cartButtonText({}), QStringLiteral("Cart"));
    EXPECT_EQ(POSContent::cartButtonText({orvo::CartItem::make(tea, 2), orvo::CartItem::make(tea, 3)}),
              QStringLiteral("Cart (5)"));
    POSContent content(nullptr);
    content.resize(400, 600);
    content.show();
    // The button stands whole inside the window, its badge hidden while the cart is empty.
    const QRect button = content.cartButton()->geometry();
    EXPECT_GE(button.height(), 48);
    EXPECT_TRUE(content.rect().contains(button)) << button.y() << "+" << button.height();
    EXPECT_FALSE(content.cartBadge()->isVisible());
    orvo::POSContentInputs inputs;
    inputs.cart = {orvo::CartItem::make(tea, 2), orvo::CartItem::make(tea, 3)};
    content.setInputs(inputs);
    EXPECT_TRUE(content.cartBadge()->isVisible());
    EXPECT_EQ(content.cartBadge()->text(), QStringLiteral("5"));
    EXPECT_TRUE(content.cartButton()->rect().contains(content.cartBadge()->geometry()));
    EXPECT_TRUE(content.rect().contains(content.cartButton()->geometry()));
    // Where the label's letters are drawn (the button with its text in its
    // colour and in none, laid out alike): the badge stands clear of them
    // (it covered the "C" of "Cart").
    const auto labelInk = [&content] {
        QPushButton* b = content.cartButton();
        const bool badge = content.cartBadge()->isVisible();
        content.cartBadge()->hide();
        const QString sheet = b->styleSheet();
        const QImage with = b->grab().toImage();
        b->setStyleSheet(QString(sheet).replace(QRegularExpression(QStringLiteral("([^-])color:\\s*#[0-9a-fA-F]+")),
                                                QStringLiteral("\\1color: transparent")));
        const QImage without = b->grab().toImage();
        b->setStyleSheet(sheet);
        content.cartBadge()->setVisible(badge);
        QRect ink;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x)
                if (with.pixel(x, y) != without.pixel(x, y)) ink |= QRect(x, y, 1, 1);
        return ink;
    };
    EXPECT_FALSE(labelInk().isEmpty());
    EXPECT_FALSE(labelInk().intersects(content.cartBadge()->geometry())) << "the badge covers the label";
    orvo::test::grabToPng(&content, QStringLiteral("pos_content_narrow_cart_button"));
    // Right to left the icon, and its badge, stand at the button's right end, clear of the label.
    content.setLayoutDirection(Qt::RightToLeft);
    QCoreApplication::processEvents();
    EXPECT_TRUE(content.cartBadge()->isVisible());
    EXPECT_GT(content.cartBadge()->geometry().center().x(), content.cartButton()->width() / 2);
    EXPECT_TRUE(content.cartButton()->rect().contains(content.cartBadge()->geometry()));
    EXPECT_FALSE(labelInk().intersects(content.cartBadge()->geometry())) << "the badge covers the label";
    orvo::test::grabToPng(&content, QStringLiteral("pos_content_narrow_cart_button_rtl"));
    content.setLayoutDirection(Qt::LeftToRight);
    QTest::mouseClick(content.cartButton(), Qt::LeftButton);
    EXPECT_TRUE(content.isCartOverlayVisible());
    EXPECT_TRUE(content.sidebar()->isVisible());
    EXPECT_EQ(content.sidebar()->width(), 280);
    EXPECT_FALSE(content.productPane()->isEnabled());
    // The sidebar floats on a surface of its own, not over the bare grid.
    auto* panel = content.findChild<QWidget*>(QStringLiteral("cartOverlayPanel"));
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->geometry(), content.sidebar()->geometry());
    content.resize(900, 600);  // wide: the sidebar stands beside the pane
    EXPECT_TRUE(content.productPane()->isEnabled());
    content.resize(400, 600);
    EXPECT_TRUE(content.isCartOverlayVisible()) << "stays set while wide";
}

class TillPageTest : public orvo::test::DataServiceFixture {
protected:
    void SetUp() override
    {
        DataServiceFixture::SetUp();
        orvo::test::applyTheme();
        for (int i = 0; i < 300; ++i) {
            auto row = orvo::db::ProductsCompanion::insert(QStringLiteral("p%1").arg(i),
                                                           QStringLiteral("Item %1").arg(i), 1.25 + i % 7, 0.5);
            row.barcode = QStringLiteral("200%1").arg(i, 5, 10, QLatin1Char('0'));
            row.categoryName = i % 2 ? QStringLiteral("Drinks") : QStringLiteral("Bakery");
            db->products().insert(row);
        }
    }
    void TearDown() override
    {
        orvo::AppLocalizations::setActiveLocale(QStringLiteral("en"));
        QApplication::setLayoutDirection(Qt::LeftToRight);
        DataServiceFixture::TearDown();
    }
    // Ports whose option picker keeps its answer in `answer` for a product
    // `hasOptions` names; any other product is added at once. `titles` (when
    // given) hears the title of each picker opened.
    static orvo::TillPagePorts pickingPorts(std::function<bool(const orvo::Product&)> hasOptions,
                                            orvo::OptionPickDone& answer, QStringList* titles = nullptr)
    {
        orvo::TillPagePorts ports;
        ports.pickOptions = [hasOptions = std::move(hasOptions), &answer, titles](
                                QWidget*, const orvo::Product& product, const QString& title, orvo::OptionPickDone done) {
            if (!hasOptions(product)) return false;
            if (titles) *titles << title;
            answer = std::move(done);
            return true;
        };
        return ports;
    }
};

TEST_F(TillPageTest, LoadsTheCatalogueAndAScanAddsAProductOfAnotherCategory)
{
    orvo::TillPage page(*db);
    page.resize(1200, 760);
    page.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.isLoaded(); }, 30000));
    EXPECT_EQ(page.content()->grid()->model()->productCount(), 300);
    page.selectCategory(QStringLiteral("Bakery"));
    EXPECT_EQ(page.content()->grid()->model()->productCount(), 150);
    page.content()->handleBarcodeInput(QStringLiteral("20000001"));  // p1 is a drink
    ASSERT_EQ(page.tabs().activeCart().size(), 1u);
    EXPECT_EQ(page.tabs().activeCart().front()->product.id, QStringLiteral("p1"));
    page.addToCart(page.catalogue().products().at(2));
    page.content()->handleBarcodeInput(QStringLiteral("20000001"));
    EXPECT_EQ(page.tabs().activeCart().front()->quantity, 2);
    EXPECT_EQ(page.content()->cartButton()->text(), QStringLiteral("Cart (3)"));

    for (const char* locale : {"en", "ar"}) {
        orvo::AppLocalizations::setActiveLocale(QString::fromLatin1(locale));
        QApplication::setLayoutDirection(QString::fromLatin1(locale) == QLatin1String("ar") ? Qt::RightToLeft
                                                                                             : Qt::LeftToRight);
        orvo::announceLanguageChange();
        const auto chips = page.content()->chipsRow()->findChildren<QPushButton*>();
        ASSERT_FALSE(chips.isEmpty());
        EXPECT_EQ(chips.front()->text(), QString::fromUtf8(QString::fromLatin1(locale) == QLatin1String("ar")
                                                               ? "جميع المنتجات"
                                                               : "All Products"));
        for (const auto& [name, width] : std::initializer_list<std::pair<const char*, int>>{{"wide", 1200}, {"narrow", 460}}) {
            page.resize(width, 760);
            QApplication::processEvents();
            orvo::test::grabToPng(&page, QStringLiteral("till_%1_%2").arg(QString::fromLatin1(name), QString::fromLatin1(locale)));
        }
    }
}

// An empty grid says why, centred over it, in the till's language: a
// catalogue without products, or a search (or category) that matches none;
// nothing while the catalogue is still loading, and gone once products show.
TEST_F(TillPageTest, AnEmptyGridSaysWhy)
{
    const auto texts = [](bool ar, const char* english, const char* arabic) {
        return QString::fromUtf8(ar ? arabic : english);
    };
    for (const bool ar : {false, true}) {
        SCOPED_TRACE(ar ? "ar" : "en");
        orvo::AppLocalizations::setActiveLocale(ar ? QStringLiteral("ar") : QStringLiteral("en"));
        QApplication::setLayoutDirection(ar ? Qt::RightToLeft : Qt::LeftToRight);
        orvo::TillPage page(*db);
        page.resize(1024, 600);
        page.show();
        QLabel* empty = page.content()->grid()->emptyLabel();
        ASSERT_TRUE(QTest::qWaitFor([&] { return page.isLoaded(); }, 30000));
        EXPECT_FALSE(empty->isVisible());
        page.setSearchVisible(true);
        QTest::keyClicks(page.searchField(), QStringLiteral("no such thing"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return page.content()->grid()->model()->productCount() == 0; }, 5000));
        EXPECT_TRUE(empty->isVisible());
        EXPECT_EQ(empty->text(), texts(ar, "No products found", "لم يتم العثور على منتجات"));
        const QRect grid = page.content()->grid()->rect();
        EXPECT_LE((empty->geometry().center() - grid.center()).manhattanLength(), 2);
        EXPECT_GE(empty->width(), empty->sizeHint().width()) << "clipped";
        orvo::test::grabToPng(&page, QStringLiteral("till_no_match_%1").arg(ar ? QStringLiteral("ar") : QStringLiteral("en")));
        page.searchField()->clear();
        ASSERT_TRUE(QTest::qWaitFor([&] { return page.content()->grid()->model()->productCount() == 300; }, 5000));
        EXPECT_FALSE(empty->isVisible());
    }
    // Nothing to sell: a business whose only products are sold by
    // subscription (recurring, never in the grid), then a new business.
    orvo::AppLocalizations::setActiveLocale(QStringLiteral("en"));
    QApplication::setLayoutDirection(Qt::LeftToRight);
    for (const char* change : {"UPDATE products SET is_recurring = 1, type = 'service'", "DELETE FROM products"}) {
        SCOPED_TRACE(change);
        db->connection().exec(change);
        orvo::TillPage page(*db);
        page.resize(1280, 720);
        page.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return page.isLoaded(); }, 30000));
        QLabel* empty = page.content()->grid()->emptyLabel();
        EXPECT_TRUE(empty->isVisible());
        EXPECT_EQ(empty->text(), QStringLiteral("No products available"));
        // The page's own ink on the page's ground: readable in either theme.
        EXPECT_EQ(empty->palette().color(QPalette::WindowText), page.palette().color(QPalette::WindowText));
        orvo::test::grabToPng(&page, QStringLiteral("till_no_products"));
    }
}

// The grid follows the search a turn after the keys; a Return typed before
// that turn still adds the first product the search finds, never the first
// of the list the grid showed before.
TEST_F(TillPageTest, TheSearchNarrowsTheGridAndReturnAddsWhatItFinds)
{
    orvo::TillPage page(*db);
    page.resize(1200, 760);
    page.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.isLoaded(); }, 30000));
    page.setSearchVisible(true);
    QTest::keyClicks(page.searchField(), QStringLiteral("Item 17"));
    QTest::keyClick(page.searchField(), Qt::Key_Return);
    ASSERT_EQ(page.tabs().activeCart().size(), 1u);
    EXPECT_TRUE(page.tabs().activeCart().front()->product.name.startsWith(QStringLiteral("Item 17")))
        << page.tabs().activeCart().front()->product.name.toStdString();
    QTest::keyClicks(page.searchField(), QStringLiteral("5"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return page.content()->grid()->model()->productCount() == 1; }, 5000))
        << page.content()->grid()->model()->productCount();
}

// A first sync stores the catalogue while the till's first load is still
// coming in (its drafts not back yet): what was stored after the load's read
// reaches the grid then, not when the run ends.
TEST_F(TillPageTest, ProductsStoredWhileTheFirstLoadComesInReachTheGrid)
{
    orvo::TillPage page(*db);
    orvo::ProductGridModel* model = page.content()->grid()->model();
    bool stored = false;
    QObject context;
    // Right when the first read shows, before the rest of the load is in.
    QObject::connect(model, &QAbstractItemModel::modelReset, &context, [&] {
        if (stored || model->productCount() != 300) return;
        stored = true;
        EXPECT_FALSE(page.isLoaded());
        auto row = orvo::db::ProductsCompanion::insert(QStringLiteral("p-late"), QStringLiteral("Late Item"), 2.5, 1);
        row.categoryName = QStringLiteral("Drinks");
        db->products().insert(row);
    });
    page.resize(1200, 760);
    page.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.isLoaded(); }, 30000));
    ASSERT_TRUE(stored);
    EXPECT_TRUE(QTest::qWaitFor([&] { return model->productCount() == 301; }, 10000)) << model->productCount();
    EXPECT_TRUE(page.catalogue().productById(QStringLiteral("p-late")).has_value());
}

TEST_F(TillPageTest, ChoosingAScheduledTimeRefreshesTheTillWithoutUsingFreedCallbacks)
{
    // The till answers the chosen time by handing the sidebar and its order
    // actions fresh inputs while the callback that asked still runs.
    orvo::TillPage page(*db);
    page.resize(1200, 760);
    page.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.isLoaded(); }, 30000));
    page.addToCart(page.catalogue().products().at(0));
    auto* trigger = page.findChild<QToolButton*>(QStringLiteral("orderActionsTrigger"));
    ASSERT_TRUE(trigger);
    QTest::mouseClick(trigger, Qt::LeftButton);
    auto* schedule = page.findChild<QWidget*>(QStringLiteral("orderActionsSchedule"));
    ASSERT_TRUE(schedule);
    QTest::mouseClick(schedule, Qt::LeftButton);
    auto* picker = page.findChild<orvo::ScheduledTimePicker*>();
    ASSERT_TRUE(picker);
    const QDateTime when(QDate::currentDate().addDays(1), QTime(18, 30));
    picker->setChoice(when.date(), when.time());
    picker->confirm();  // ran on freed memory before
    ASSERT_TRUE(page.tabs().active()->scheduledTime.has_value());
    EXPECT_EQ(*page.tabs().active()->scheduledTime, when);
}

// A discount given in the checkout is the tab's: the cart's order button
// behind the dialog shows the discounted total at once, as the payment asks.
TEST_F(TillPageTest, ADiscountGivenInTheCheckoutShowsOnTheCartAtOnce)
{
    orvo::db::SettingsCompanion settings;
    settings.id = 1;
    settings.requirePosSessionBeforeSelling = false;
    orvo::SettingsQueries(*db).upsertSettings(settings);
    db->products().insert(orvo::db::ProductsCompanion::insert(QStringLiteral("tea"), QStringLiteral("Tea"), 10.00, 1.0));
    orvo::TillPage page(*db);
    page.resize(1200, 760);
    page.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.isLoaded(); }, 30000));
    const auto& products = page.catalogue().products();
    const auto tea = std::find_if(products.begin(), products.end(), [](const orvo::Product& p) { return p.name == QLatin1String("Tea"); });
    ASSERT_NE(tea, products.end());
    page.addToCart(*tea);
    auto* sidebar = page.findChild<orvo::CartSidebar*>(QStringLiteral("cartSidebar"));
    ASSERT_TRUE(sidebar);
    const orvo::CartTotalsText before = sidebar->orderButton()->text();
    EXPECT_TRUE(before.discount.isEmpty());

    page.openCheckout();
    auto* checkout = page.findChild<orvo::CheckoutDialog*>();
    ASSERT_TRUE(checkout);
    checkout->findChild<QPushButton*>(QStringLiteral("checkoutDiscount"))->click();
    auto* discount = checkout->findChild<orvo::OrderDiscountDialog*>();
    ASSERT_TRUE(discount);
    discount->findChild<QLineEdit*>(QStringLiteral("discountPercentField"))->setText(QStringLiteral("10"));
    discount->findChild<QPushButton*>(QStringLiteral("discountApply"))->click();
    ASSERT_EQ(page.tabs().active()->orderDiscountPercent, std::optional<double>(10.0));

    const orvo::CartTotalsText after = sidebar->orderButton()->text();
    EXPECT_EQ(after.discount, QStringLiteral("-$1.00 Discount"));
    EXPECT_NE(after.grandTotal, before.grandTotal);
    checkout->reject();
    EXPECT_EQ(sidebar->orderButton()->text().discount, QStringLiteral("-$1.00 Discount")) << "closed unpaid, it stays";
}

TEST_F(TillPageTest, QuickOrderStoresTheSaleAndTheCustomerChoiceSticksUnlessDismissed)
{
    const orvo::Contact rana = customer();
    orvo::db::SettingsCompanion settings;  // sold outside a cash session
    settings.id = 1;
    settings.requirePosSessionBeforeSelling = false;
    orvo::SettingsQueries(*db).upsertSettings(settings);
    orvo::TillPage page(*db);
    page.resize(1200, 760);
    page.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.isLoaded(); }, 30000));
    page.addToCart(page.catalogue().products().at(0));
    ASSERT_EQ(page.tabs().activeCart().size(), 1u);

    // Choosing a customer sets the tab's; dismissing the dialog keeps it.
    page.selectCustomer();
    auto* dialog = page.findChild<orvo::CustomerSelectionDialog*>();
    ASSERT_TRUE(dialog);
    dialog->setSearchText(QStringLiteral("Rana"));
    dialog->chooseRow(1);  // row 0 is "No Customer"
    ASSERT_TRUE(page.tabs().active()->customer.has_value());
    EXPECT_EQ(page.tabs().active()->customer->id, rana.id);
    page.selectCustomer();
    dialog = page.findChild<orvo::CustomerSelectionDialog*>();
    ASSERT_TRUE(dialog);
    dialog->reject();
    ASSERT_TRUE(page.tabs().active()->customer.has_value()) << "Escape keeps the customer";

    // The quick order completes the tab at once: one paid document, a fresh tab.
    ASSERT_EQ(page.tabs().activeCart().size(), 1u);
    page.quickCheckout();
    const auto stored = db->invoices().select(QStringLiteral("WHERE deleted_at IS NULL"));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.front().customerId, rana.id);
    EXPECT_FALSE(stored.front().orderNumber.value_or(QString()).isEmpty());
    EXPECT_TRUE(page.tabs().activeCart().empty());
}

// The stored walk-in customer, however it is written, is the first row's
// "No Customer" and is not listed a second time.
TEST_F(TillPageTest, TheCustomerPickerListsTheWalkInCustomerOnce)
{
    orvo::Contact walkIn;
    walkIn.id = QStringLiteral("walk-in-id");
    walkIn.name = QStringLiteral(" Walk-in Customer ");
    const orvo::Contact rana = customer();
    orvo::CustomerSelectionDialog dialog({walkIn, rana}, std::nullopt, *db);
    auto* list = dialog.findChild<QListWidget*>();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->count(), 2);
    EXPECT_TRUE(list->item(1)->text().startsWith(rana.name));
}

namespace {

// The chips of the tab bar, without those already let go.
QList<QPushButton*> tabChips(orvo::TillPage& page)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return page.findChildren<QPushButton*>(QStringLiteral("tabChip"));
}

QStringList closeTips(orvo::TillPage& page)
{
    QStringList tips;
    for (QToolButton* close : page.findChildren<QToolButton*>(QStringLiteral("tabClose"))) tips << close->toolTip();
    return tips;
}

}  // namespace

// An edited quotation's tab is named by its document and offers "Cancel
// edit" at once; completing it rewrites the document and asks the program
// for the documents, with the edited one's id.
TEST_F(TillPageTest, AnEditTabNamesItsDocumentAndItsCompletionLeadsBackToTheDocuments)
{
    orvo::db::SettingsCompanion settings;
    settings.id = 1;
    settings.requirePosSessionBeforeSelling = false;
    orvo::SettingsQueries(*db).upsertSettings(settings);
    const qint64 quotation = ds().documents().addInvoice(QDateTime::currentDateTime(), customer(),
                                                         {line(QStringLiteral("p0"), 2, 1.25)},
                                                         orvo::OrderType::quotation, orvo::PaymentStatus::unpaid);
    // Its own number, not its row id, names it on the chip and the cart's badge.
    db->connection().execute("UPDATE invoices SET order_number = '3F23-001' WHERE id = ?", {quotation});
    orvo::TillPage page(*db);
    page.resize(1200, 760);
    page.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.isLoaded(); }, 30000));
    page.tabs().createNewSession();
    const auto invoice = ds().documentReader().loadInvoiceWithPayments(quotation);
    ASSERT_TRUE(invoice.has_value());
    (void)orvo::InvoiceEditing::loadIntoActiveTab(page.tabs(), *invoice, page.catalogue().products());
    QStringList labels;
    for (QPushButton* chip : tabChips(page)) labels << chip->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("#3F23-001"))) << labels.join(QLatin1Char(',')).toStdString();
    auto* badge = page.findChild<QLabel*>(QStringLiteral("cartEditingBadge"));
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->toolTip(), QStringLiteral("Quotation #3F23-001"));
    EXPECT_EQ(closeTips(page), (QStringList{QStringLiteral("Delete"), QStringLiteral("Cancel edit")}));

    QSignalSpy finished(&page, &orvo::TillPage::editCompleted);
    page.quickCheckout();
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toLongLong(), quotation);
    EXPECT_EQ(db->invoices().select(QStringLiteral("WHERE deleted_at IS NULL")).size(), 1u) << "rewritten, not added";
    for (QPushButton* chip : tabChips(page)) EXPECT_FALSE(chip->text().startsWith(QLatin1Char('#')));
}

// A document already open for editing in a tab is taken up in that tab when it
// is opened again (a table's bill tapped twice, a quotation's Edit pressed
// twice): a second tab would hold a stale copy whose completion writes over
// the first tab's changes. The order being rung up stays as it is.
TEST_F(TillPageTest, ADocumentOpenedAgainForEditingReturnsToTheTabThatEditsIt)
{
    const qint64 bill = ds().documents().addInvoice(QDateTime::currentDateTime(), customer(),
                                                    {line(QStringLiteral("p0"), 2, 1.25)}, orvo::OrderType::posOrder,
                                                    orvo::PaymentStatus::unpaid);
    orvo::TillPage page(*db);
    page.resize(1200, 760);
    page.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.isLoaded(); }, 30000));
    orvo::CartTabs& tabs = page.tabs();
    page.addItemsToTableOrder(QStringLiteral("t1"), bill);
    const orvo::CartTab edit = tabs.active();
    ASSERT_TRUE(edit && edit->editingInvoiceId == bill);
    edit->cart.front()->quantity = 5;  // items added to the bill, not yet stored
    tabs.createNewSession();
    page.addToCart(page.catalogue().products().at(3));
    const orvo::CartTab ringing = tabs.active();
    const std::size_t open = tabs.sessions().size();

    page.addItemsToTableOrder(QStringLiteral("t1"), bill);
    EXPECT_TRUE(tabs.active() == edit);
    EXPECT_EQ(tabs.sessions().size(), open) << "no second tab for the same bill";
    EXPECT_EQ(edit->cart.front()->quantity, 5) << "the changes made to the bill are kept";
    ASSERT_EQ(ringing->cart.size(), 1u);
    EXPECT_EQ(ringing->cart.front()->product.id, QStringLiteral("p3"));
    int editing = 0;
    for (const orvo::CartTab& tab : tabs.sessions()) editing += tab->editingInvoiceId == bill ? 1 : 0;
    EXPECT_EQ(editing, 1);

    // The same for a quotation opened through the shared entry.
    const qint64 quote = ds().documents().addInvoice(QDateTime::currentDateTime(), customer(),
                                                     {line(QStringLiteral("p1"), 1, 2.25)}, orvo::OrderType::quotation,
                                                     orvo::PaymentStatus::unpaid);
    const auto quotation = ds().documentReader().loadInvoiceWithPayments(quote);
    ASSERT_TRUE(quotation);
    tabs.setActiveIndex(int(std::find(tabs.sessions().begin(), tabs.sessions().end(), ringing) - tabs.sessions().begin()));
    (void)orvo::InvoiceEditing::openForEditing(tabs, *quotation, page.catalogue().products());
    const orvo::CartTab quoting = tabs.active();
    ASSERT_TRUE(quoting && quoting->editingInvoiceId == quote);
    EXPECT_TRUE(quoting != ringing) << "a tab with lines is never overwritten";
    quoting->cart.front()->quantity = 3;
    tabs.setActiveIndex(0);
    const std::size_t before = tabs.sessions().size();
    (void)orvo::InvoiceEditing::openForEditing(tabs, *quotation, page.catalogue().products());
    EXPECT_TRUE(tabs.active() == quoting);
    EXPECT_EQ(tabs.sessions().size(), before);
    EXPECT_EQ(quoting->cart.front()->quantity, 3);
}

// Below 500 pixels the chips keep to an icon with the label as tooltip; the
// tabs sharing the active tab's table are drawn as strong as it.
TEST_F(TillPageTest, NarrowChipsShowIconsAndTabsOfTheActiveTableStandOut)
{
    orvo::TillPage page(*db);
    page.resize(1200, 760);
    page.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.isLoaded(); }, 30000));
    orvo::CartTabs& tabs = page.tabs();
    tabs.editActive([](orvo::CartSession& tab) { tab.selectedTableId = QStringLiteral("t1"); });
    tabs.createNewSession();
    tabs.editActive([](orvo::CartSession& tab) { tab.selectedTableId = QStringLiteral("t1"); });
    tabs.createNewSession();
    tabs.setActiveIndex(0);
    const auto weights = [&] {
        QStringList out;
        for (QPushButton* chip : tabChips(page))
            out << (chip->styleSheet().contains(QStringLiteral("font-weight: 600")) ? QStringLiteral("600") : QStringLiteral("500"));
        return out;
    };
    EXPECT_EQ(weights(), (QStringList{QStringLiteral("600"), QStringLiteral("600"), QStringLiteral("500")}));

    page.resize(460, 760);
    QApplication::processEvents();
    const auto narrow = tabChips(page);
    ASSERT_EQ(narrow.size(), 3);
    for (QPushButton* chip : narrow) {
        EXPECT_TRUE(chip->text().isEmpty());
        EXPECT_FALSE(chip->icon().isNull());
        EXPECT_TRUE(chip->toolTip().startsWith(QStringLiteral("Order "))) << chip->toolTip().toStdString();
    }
    orvo::test::grabToPng(&page, QStringLiteral("till_tab_chips_narrow"));
    page.resize(1200, 760);
    QApplication::processEvents();
    for (QPushButton* chip : tabChips(page)) EXPECT_TRUE(chip->text().startsWith(QStringLiteral("Order ")));
}

// The picker opens on its search: the first keys typed find the customer.
TEST_F(TillPageTest, TheCustomerPickerOpensWithTheSearchFocused)
{
    const orvo::Contact rana = customer();
    orvo::CustomerSelectionDialog dialog({rana}, std::nullopt, *db);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    auto* search = dialog.findChild<QLineEdit*>(QStringLiteral("customerSearch"));
    ASSERT_TRUE(search);
    ASSERT_TRUE(QTest::qWaitFor([&] { return search->hasFocus(); }, 5000)) << "no field takes the keys";
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Ran"));
    EXPECT_EQ(search->text(), QStringLiteral("Ran"));
}

TEST_F(TillPageTest, AProductWithOptionsIsAddedAsPickedAndNotAtAllWhenCancelled)
{
    orvo::Product first;
    orvo::OptionPickDone answer;
    const orvo::TillPagePorts ports = pickingPorts([&](const orvo::Product& p) { return p.id == first.id; }, answer);
    orvo::TillPage page(*db, ports);
    page.resize(1200, 760);
    page.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.isLoaded(); }, 30000));
    first = page.catalogue().products().at(0);
    const orvo::Product second = page.catalogue().products().at(1);

    page.addToCart(first);
    EXPECT_TRUE(page.tabs().activeCart().empty()) << "nothing until the options are picked";
    ASSERT_TRUE(answer);
    answer(std::nullopt);
    EXPECT_TRUE(page.tabs().activeCart().empty()) << "a cancel adds nothing";

    page.addToCart(first);
    ASSERT_TRUE(answer);
    answer(orvo::OptionPick{{orvo::SelectedAttributeOption{QStringLiteral("o1"), QStringLiteral("Large"), 1.5}}, 2});
    ASSERT_EQ(page.tabs().activeCart().size(), 1u);
    const auto& line = page.tabs().activeCart().front();
    EXPECT_EQ(line->quantity, 2);
    ASSERT_EQ(line->selectedAttributes.size(), 1u);
    EXPECT_EQ(line->selectedAttributes.front().name, QStringLiteral("Large"));

    page.addToCart(second);
    EXPECT_EQ(page.tabs().activeCart().size(), 2u);

    // A tap on a product already in the cart asks again: another choice is another line.
    answer = {};
    page.incrementQuantity(first);
    ASSERT_TRUE(answer) << "one more went on the first line without asking";
    EXPECT_EQ(page.tabs().activeCart().front()->quantity, 2);
    answer(orvo::OptionPick{{orvo::SelectedAttributeOption{QStringLiteral("o2"), QStringLiteral("Small"), 0.0}}, 1});
    ASSERT_EQ(page.tabs().activeCart().size(), 3u);
    EXPECT_EQ(page.tabs().activeCart().front()->quantity, 2);
    EXPECT_EQ(page.tabs().activeCart().back()->selectedAttributes.front().name, QStringLiteral("Small"));
    // Without options it is one more on the product's line.
    page.incrementQuantity(second);
    EXPECT_EQ(page.tabs().activeCart().size(), 3u);
    EXPECT_EQ(page.tabs().activeCart().at(1)->quantity, 2);
}

// A pack of a product with options asks for that product's options, as its
// single unit does: the pack's line carries them, each unit priced with them,
// its units the packs asked for times the pack's size; a cancel adds nothing.
// The picker says which pack it asks for: it carries the pack's name.
TEST_F(TillPageTest, APackAsksForTheOptionsOfItsProduct)
{
    db->connection().execute("INSERT INTO products (id, name, price, cost) VALUES ('six', 'Six of Item 0', 6, 0)");
    db->connection().execute("INSERT INTO product_packages (package_product_id, base_product_id, quantity, created_at, "
                             "updated_at) VALUES ('six', 'p0', 6, 0, 0)");
    QStringList asked;
    QStringList titles;
    orvo::OptionPickDone answer;
    const orvo::TillPagePorts ports = pickingPorts(
        [&](const orvo::Product& p) {
            asked << p.id;
            return p.id == QLatin1String("p0");  // only Item 0 has options
        },
        answer, &titles);
    orvo::TillPage page(*db, ports);
    page.resize(1200, 760);
    page.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.isLoaded(); }, 30000));
    const auto& products = page.catalogue().products();
    const auto six = std::find_if(products.begin(), products.end(), [](const auto& p) { return p.id == "six"; });
    ASSERT_NE(six, products.end());

    page.addToCart(*six);
    EXPECT_EQ(asked, QStringList{QStringLiteral("p0")}) << "the pack was sold without its product's options";
    EXPECT_EQ(titles, QStringList{QStringLiteral("Six of Item 0")});
    ASSERT_TRUE(answer);
    answer(std::nullopt);
    EXPECT_TRUE(page.tabs().activeCart().empty()) << "a cancel adds nothing";

    page.addToCart(*six);
    ASSERT_TRUE(answer);
    answer(orvo::OptionPick{{orvo::SelectedAttributeOption{QStringLiteral("o1"), QStringLiteral("Large"), 0.5}}, 2});
    ASSERT_EQ(page.tabs().activeCart().size(), 1u);
    const auto& line = page.tabs().activeCart().front();
    EXPECT_EQ(line->packageProductId, QStringLiteral("six"));
    EXPECT_EQ(line->product.id, QStringLiteral("p0"));
    EXPECT_EQ(line->packCount, 2);
    EXPECT_EQ(line->quantity, 12);
    ASSERT_EQ(line->selectedAttributes.size(), 1u);
    EXPECT_EQ(line->selectedAttributes.front().name, QStringLiteral("Large"));
    // Two packs at 6 each and 0.50 more for each of their 12 units.
    EXPECT_DOUBLE_EQ(line->lineTotal(orvo::MoneySettings{}), 2 * 6 + 12 * 0.5);
}

TEST_F(TillPageTest, TheShownStockFollowsAChangeOfTheTillsWarehouse)
{
    // Item 0 has a different count in each warehouse; the open till shows the
    // count of whichever warehouse it sells from at the moment.
    db->warehouses().insert(orvo::db::WarehousesCompanion::insert(QStringLiteral("w-front"), QStringLiteral("Front"),
                                                                  QStringLiteral("FRONT")));
    db->warehouses().insert(orvo::db::WarehousesCompanion::insert(QStringLiteral("w-back"), QStringLiteral("Back"),
                                                                  QStringLiteral("BACK")));
    orvo::WarehouseStockService stock(*db);
    stock.updateDisplayStockQuantity(QStringLiteral("p0"), QStringLiteral("w-front"), 11);
    stock.updateDisplayStockQuantity(QStringLiteral("p0"), QStringLiteral("w-back"), 22);
    orvo::WarehouseService(*db).setDefaultWarehouse(QStringLiteral("w-front"));

    orvo::TillPage page(*db);
    page.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.isLoaded(); }, 30000));
    const auto shown = [&] { return page.catalogue().warehouseStock().value(QStringLiteral("p0"), -1); };
    EXPECT_EQ(shown(), 11);

    const auto chooseInSettings = [&](const QString& warehouse) {
        orvo::db::SettingsCompanion settings;
        settings.id = 1;
        settings.defaultWarehouseId = warehouse;
        orvo::SettingsQueries(*db).upsertSettings(settings);
    };
    struct Step {
        const char* what;
        std::function<void()> change;
        qint64 expected;
    };
    const Step steps[] = {
        {"the settings name the back room", [&] { chooseInSettings(QStringLiteral("w-back")); }, 22},
        {"the settings name the front again", [&] { chooseInSettings(QStringLiteral("w-front")); }, 11},
        {"another warehouse is made the default",
         [&] { orvo::WarehouseService(*db).setDefaultWarehouse(QStringLiteral("w-back")); }, 22},
    };
    for (const Step& step : steps) {
        step.change();
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == step.expected; }, 10000)) << step.what << ": " << shown();
    }
}

TEST_F(TillPageTest, StockStoredPageAfterPageIsReadOnceASecondNotPerPage)
{
    // A sync storing page after page: the first change after a quiet spell is
    // read at once (on a worker), the rest of the burst once a second, and the
    // last figure always arrives.
    db->warehouses().insert(orvo::db::WarehousesCompanion::insert(QStringLiteral("w-front"), QStringLiteral("Front"),
                                                                  QStringLiteral("FRONT")));
    orvo::WarehouseService(*db).setDefaultWarehouse(QStringLiteral("w-front"));
    orvo::WarehouseStockService stock(*db);
    stock.updateDisplayStockQuantity(QStringLiteral("p0"), QStringLiteral("w-front"), 1);
    orvo::TillPage page(*db);
    page.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.isLoaded(); }, 30000));
    const auto shown = [&] { return page.catalogue().warehouseStock().value(QStringLiteral("p0"), -1); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown() == 1; }, 10000));

    QSet<qint64> seen;
    QElapsedTimer burst;
    burst.start();
    for (int figure = 2; figure <= 41; ++figure) {
        stock.updateDisplayStockQuantity(QStringLiteral("p0"), QStringLiteral("w-front"), figure);
        QCoreApplication::processEvents();
        seen.insert(shown());
    }
    const qint64 burstMs = burst.elapsed();
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == 41; }, 5000)) << shown();
    // One read at the start and at most one a second after it, whatever the machine's speed.
    EXPECT_LE(seen.size(), 2 + burstMs / 1000) << "figures shown during a burst of 40 writes in " << burstMs << " ms";
}

}  // namespace
