// How the product page and its dialogs look while they load and at each
// width: running bars instead of words, the header by its width, the
// attribute cards and the warehouse stock dialog, and the name strip.
#include "app/features/inventory/services/product_attribute_service.h"
#include "app/features/inventory/services/product_editor_service.h"
#include "app/features/inventory/widgets/product_attributes_tab.h"
#include "app/features/inventory/widgets/product_details_dialogs.h"
#include "app/features/inventory/widgets/product_details_page.h"
#include "app/l10n/locale_service.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/theme/theme_style_sheet.h"
#include "app/widgets/theme_change.h"
#include "app/widgets/material_icons.h"
#include "tests/features/inventory/widgets/product_page_fixture.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/readability.h"
#include "tests/support/screenshot.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QLineEdit>
#include <QDialog>
#include <QFontMetrics>
#include <QFrame>
#include <QFile>
#include <QTemporaryDir>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTabBar>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <iterator>
#include <utility>
#include <vector>

using namespace orvo;

namespace {

using ProductPageTest = orvo::test::ProductPageFixture;
// While the vendors and the custom fields load, the organisation tab shows a
// running bar in each place, not a word; once they are in, the bars go.
TEST_F(ProductPageTest, OrganisationTabShowsRunningBarsWhileItsListsLoad)
{
    const QString cola = addProductRow(QStringLiteral("Cola"), 1.25, QStringLiteral("C1"), 30);
    for (const char* language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        LocaleService::instance().setLocale(QString::fromLatin1(language), false);
        ProductDetailsOptions options;
        options.product = *ProductEditorService(*db).loadProduct(cola);
        ProductDetailsPage page(*db, options, prompts);
        page.resize(1100, 760);
        page.tabs()->setCurrentIndex(1);
        page.show();
        ASSERT_TRUE(page.state().isLoadingVendors_ && page.state().isLoadingCustomFields_);
        auto* vendors = page.findChild<QProgressBar*>(QStringLiteral("product_vendors_loading"));
        auto* fields = page.findChild<QProgressBar*>(QStringLiteral("product_custom_fields_loading"));
        auto* state = page.findChild<QLabel*>(QStringLiteral("product_vendor_state"));
        ASSERT_TRUE(vendors && fields && state);
        EXPECT_TRUE(vendors->isVisibleTo(&page));
        EXPECT_TRUE(fields->isVisibleTo(&page));
        EXPECT_FALSE(state->isVisibleTo(&page)) << state->text().toStdString();
        ASSERT_TRUE(QTest::qWaitFor(
            [&page] { return !page.state().isLoadingVendors_ && !page.state().isLoadingCustomFields_; }, 30000));
        EXPECT_FALSE(vendors->isVisibleTo(&page));
        EXPECT_FALSE(fields->isVisibleTo(&page));
        EXPECT_TRUE(state->isVisibleTo(&page));
    }
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
}

// The top bar and the header by the width they have: words beside icons when
// wide, icons alone (words kept in the tooltips) below 700, and the short
// title below 450. Every chip carries its icon in both layouts.
// The Actions button is in the primary colour: "Actions" followed by its
// drop-down arrow at the reading end, or the three dots alone when compact
// (Qt's menu arrow hung under the word, and beside the dots too).
TEST_F(ProductPageTest, ActionsReadsItsWordThenItsArrowOrShowsTheDotsAlone)
{
    const QString cola = addProductRow(QStringLiteral("Cola"), 1.25, QStringLiteral("C1"), 30);
    const QColor primary = AppTheme::current().scheme.primary;
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft})
        for (const bool compact : {false, true}) {
            SCOPED_TRACE(std::string(direction == Qt::LeftToRight ? "left to right" : "right to left") +
                         (compact ? ", compact" : ", wide"));
            ProductDetailsOptions options;
            options.product = *ProductEditorService(*db).loadProduct(cola);
            auto page = open(options);
            page->setLayoutDirection(direction);
            page->setMinimumWidth(0);
            page->resize(compact ? ProductDetailsPage::kCompactHeaderWidth - 1 + 48 : 1100, 760);
            QCoreApplication::processEvents();
            auto* actions = page->findChild<QToolButton*>(QStringLiteral("product_actions"));
            ASSERT_TRUE(actions);
            const QImage shot = actions->grab().toImage();
            // Columns and rows holding the primary colour.
            std::vector<std::pair<int, int>> runs;
            int top = shot.height(), bottom = -1;
            for (int x = 0; x < shot.width(); ++x) {
                bool ink = false;
                for (int y = 0; y < shot.height(); ++y) {
                    const QColor at = shot.pixelColor(x, y);
                    if (std::abs(at.red() - primary.red()) + std::abs(at.green() - primary.green()) +
                            std::abs(at.blue() - primary.blue()) < 120) {
                        ink = true;
                        top = std::min(top, y);
                        bottom = std::max(bottom, y);
                    }
                }
                if (!ink) continue;
                if (!runs.empty() && runs.back().second >= x - 2) runs.back().second = x;
                else runs.emplace_back(x, x);
            }
            ASSERT_FALSE(runs.empty()) << "nothing in the primary colour";
            EXPECT_LE(bottom - top, 20) << "something hangs under the word";
            if (compact) {
                EXPECT_EQ(runs.size(), 1u) << "the dots alone";
                EXPECT_LE(runs.front().second - runs.front().first, 6) << "the dots alone";
            } else {
                ASSERT_GE(runs.size(), 2u);
                // The arrow is the narrow run at the reading end, apart from the word.
                const auto arrow = direction == Qt::LeftToRight ? runs.back() : runs.front();
                const auto word = direction == Qt::LeftToRight ? runs[runs.size() - 2] : runs[1];
                EXPECT_LE(arrow.second - arrow.first + 1, 12) << "the reading end is not the arrow";
                EXPECT_GE(word.second - word.first + 1, 20) << "the word before the arrow";
            }
        }
}

// The Actions menu's entries carry their symbols, and "Archive Product" reads
// in the warning colour (a shade of it that reads on the menu); an archived
// product's menu offers "Unarchive Product" with its own symbol.
TEST_F(ProductPageTest, ActionsMenuEntriesCarryTheirSymbolsAndArchiveReadsInTheWarningColour)
{
    const QString sheet = qApp->styleSheet();
    const auto restore = qScopeGuard([&] { qApp->setStyleSheet(sheet); });
    qApp->setStyleSheet(ThemeStyleSheet::build(AppTheme::current()));
    const QString cola = addProductRow(QStringLiteral("Cola"), 1.25, QStringLiteral("C1"), 30);
    const QColor warning = readableTone(AppTheme::current().colors.warning, AppTheme::current().cardColor);
    for (const bool archived : {false, true}) {
        SCOPED_TRACE(archived ? "archived" : "live");
        ProductDetailsOptions options;
        options.product = *ProductEditorService(*db).loadProduct(cola);
        if (archived) options.product.deletedAt = QDateTime::currentDateTime();
        auto page = open(options);
        auto* actions = page->findChild<QToolButton*>(QStringLiteral("product_actions"));
        ASSERT_TRUE(actions && actions->menu());
        QMenu* menu = actions->menu();
        menu->popup(page->mapToGlobal(QPoint(10, 10)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        QStringList entries;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator()) {
                entries << QStringLiteral("|");
                continue;
            }
            entries << action->text();
            EXPECT_FALSE(action->icon().isNull()) << action->text().toStdString() << " has no symbol";
        }
        EXPECT_EQ(entries, (QStringList{QStringLiteral("Print Label"), QStringLiteral("|"),
                                        archived ? QStringLiteral("Unarchive Product") : QStringLiteral("Archive Product")}));
        // Pixels of each entry's row in the warning colour: only the archive entry has them.
        const QImage shot = menu->grab().toImage();
        const auto warned = [&](QAction* action) {
            const QRect row = menu->actionGeometry(action);
            int count = 0;
            for (int y = row.top(); y <= row.bottom(); ++y)
                for (int x = row.left(); x <= row.right(); ++x) {
                    const QColor at = shot.pixelColor(x, y);
                    if (std::abs(at.red() - warning.red()) + std::abs(at.green() - warning.green()) +
                            std::abs(at.blue() - warning.blue()) < 30)
                        ++count;
                }
            return count;
        };
        EXPECT_EQ(menu->layoutDirection(), page->layoutDirection()) << "the symbols stand after the words";
        EXPECT_EQ(warned(menu->actions().first()), 0);
        if (archived) EXPECT_EQ(warned(menu->actions().last()), 0);
        else EXPECT_GT(warned(menu->actions().last()), 40) << "the archive entry's words are not in the warning colour";
        menu->close();
    }
}

// "A 12-pixel gap" between Save/Edit and New, and on each side of the stock
// (or recurring) chip; the picture's place lies on a faint primary tint while
// the page edits, and on the page otherwise.
TEST_F(ProductPageTest, TwelvePixelGapsAndAPictureTintedWhileEditing)
{
    const QString cola = addProductRow(QStringLiteral("Cola"), 1.25, QStringLiteral("C1"), 30);
    ProductDetailsOptions options;
    options.product = *ProductEditorService(*db).loadProduct(cola);
    auto page = open(options);
    const auto widget = [&](const char* name) {
        auto* found = page->findChild<QWidget*>(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    };
    const auto gap = [&](const char* first, const char* second) {
        return widget(second)->geometry().left() - widget(first)->geometry().right() - 1;
    };
    EXPECT_EQ(gap("product_save_or_edit", "product_new"), 12);
    EXPECT_EQ(gap("product_type_chip", "product_stock_chip"), 12);
    EXPECT_EQ(gap("product_stock_chip", "product_actions"), 12);
    auto* image = widget("product_image");
    const QPoint inside(image->width() / 2, 12);
    const QColor plain = page->grab(image->geometry()).toImage().pixelColor(inside);
    page->enableEditing();
    QCoreApplication::processEvents();
    const QColor primary = AppTheme::current().scheme.primary;
    const QColor tinted = page->grab(image->geometry()).toImage().pixelColor(inside);
    const QColor expected = toneOver(QColor(primary.red(), primary.green(), primary.blue(), 26), plain);
    EXPECT_LE(std::abs(tinted.red() - expected.red()) + std::abs(tinted.green() - expected.green()) +
                  std::abs(tinted.blue() - expected.blue()),
              6)
        << tinted.name().toStdString() << " where " << expected.name().toStdString() << " over "
        << plain.name().toStdString();
}

// A stored picture wider than the header's square fills it, cropped, with no
// bands above and below; also when the page gets the product from a list,
// whose records carry no picture: it is read from the file then.
TEST_F(ProductPageTest, AWidePictureFillsTheHeadersSquare)
{
    const QString cola = addProductRow(QStringLiteral("Cola"), 1.25, QStringLiteral("C1"), 30);
    // A picture twice as wide as high, stored as a file's bytes would be.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wide.png"));
    QImage wide(300, 150, QImage::Format_RGB32);
    wide.fill(QColor(200, 30, 30));
    ASSERT_TRUE(wide.save(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    db->connection().execute("UPDATE products SET image = ? WHERE id = ?", {file.readAll(), cola});
    for (const bool fromList : {false, true}) {
        SCOPED_TRACE(fromList ? "a list's record" : "a whole record");
        ProductDetailsOptions options;
        options.product = *ProductEditorService(*db).loadProduct(cola);
        ASSERT_TRUE(options.product.image && !options.product.image->isEmpty());
        if (fromList) options.product.image.reset();
        auto page = open(options);
        auto* image = page->findChild<QToolButton*>(QStringLiteral("product_image"));
        ASSERT_TRUE(image);
        const QImage drawn = image->grab().toImage();
        // Inside the icon's square, near its top, bottom and side edges.
        const QRect square = QStyle::alignedRect(image->layoutDirection(), Qt::AlignCenter, image->iconSize(), image->rect());
        for (const QPoint& at : {QPoint(square.center().x(), square.top() + 4), QPoint(square.center().x(), square.bottom() - 4),
                                 QPoint(square.left() + 4, square.center().y())}) {
            const QColor c = drawn.pixelColor(at);
            EXPECT_TRUE(std::abs(c.red() - 200) + std::abs(c.green() - 30) + std::abs(c.blue() - 30) < 30)
                << at.x() << "," << at.y() << " is a band, not the picture: " << c.name().toStdString();
        }
    }
}

// A theme switched while the page shows reaches the tabs' symbols and the
// header's: they are drawn again in the new theme's colours.
TEST_F(ProductPageTest, ATabsAndHeadersSymbolsTakeAThemeSwitchedWhileThePageShows)
{
    const test::KeptTheme kept;
    test::applyTheme(AppTheme::oceanBlueTheme());
    const QString cola = addProductRow(QStringLiteral("Cola"), 1.25, QStringLiteral("C1"), 30);
    ProductDetailsOptions options;
    options.product = *ProductEditorService(*db).loadProduct(cola);
    auto page = open(options);
    auto* tabs = page->findChild<QTabWidget*>(QStringLiteral("product_tabs"));
    auto* type = page->findChild<QToolButton*>(QStringLiteral("product_type_chip"));
    ASSERT_TRUE(tabs && type);
    ThemeChange::apply(AppTheme::darkTheme());
    QCoreApplication::processEvents();
    const ColorSchemeData& dark = AppTheme::current().scheme;
    const auto symbol = [](const QIcon& icon, QIcon::State state) { return icon.pixmap(18, 18, QIcon::Normal, state).toImage(); };
    EXPECT_EQ(symbol(tabs->tabIcon(0), QIcon::On), MaterialIcons::icon(0xe88e, dark.onPrimary, 18).pixmap(18, 18).toImage())
        << "the chosen tab's symbol";
    EXPECT_EQ(symbol(tabs->tabIcon(1), QIcon::Off), MaterialIcons::icon(0xe0af, dark.primary, 18).pixmap(18, 18).toImage())
        << "another tab's symbol";
    EXPECT_EQ(type->icon().pixmap(20, 20).toImage(), MaterialIcons::icon(0xe1a1, dark.primary, 20).pixmap(20, 20).toImage())
        << "the type chip's symbol";
    auto* shop = page->findChild<QLabel*>(QStringLiteral("product_vendor_tile_icon"));
    auto* count = page->findChild<QLabel*>(QStringLiteral("product_vendor_count"));
    ASSERT_TRUE(shop && count);
    EXPECT_EQ(shop->pixmap().toImage(), MaterialIcons::icon(0xe8d1, dark.primary, 20).pixmap(20, 20).toImage())
        << "the vendor tile's shop symbol";
    EXPECT_TRUE(count->styleSheet().contains(dark.primary.name())) << "the vendor count badge";
}

// The information tab's headings carry their symbols: "Basic Details" its
// badge, the category and subcategory cards a small tinted symbol each, and
// both choice fields a search symbol before their text.
TEST_F(ProductPageTest, TheInformationTabsHeadingsAndChoiceFieldsCarryTheirSymbols)
{
    const QString cola = addProductRow(QStringLiteral("Cola"), 1.25, QStringLiteral("C1"), 30);
    ProductDetailsOptions options;
    options.product = *ProductEditorService(*db).loadProduct(cola);
    options.startInEditMode = true;
    auto page = open(options);
    for (const char* name : {"product_basic_details_icon", "product_category_icon", "product_subcategory_icon"}) {
        SCOPED_TRACE(name);
        auto* symbol = page->findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_TRUE(symbol);
        EXPECT_TRUE(symbol->isVisible());
        EXPECT_FALSE(symbol->pixmap().isNull());
    }
    for (const char* name : {"product_category", "product_subcategory"}) {
        SCOPED_TRACE(name);
        auto* box = page->findChild<QComboBox*>(QString::fromLatin1(name));
        ASSERT_TRUE(box && box->lineEdit());
        bool searchSymbol = false;
        for (QAction* action : box->lineEdit()->actions()) searchSymbol = searchSymbol || !action->icon().isNull();
        EXPECT_TRUE(searchSymbol);
    }
}

// Each tab's section header: its symbol in a tinted square, the title in
// capitals, and under it a thin line fading from the primary colour.
TEST_F(ProductPageTest, EachTabsSectionHeaderHasItsSymbolCapitalsAndFadingLine)
{
    const QString cola = addProductRow(QStringLiteral("Cola"), 1.25, QStringLiteral("C1"), 30);
    ProductDetailsOptions options;
    options.product = *ProductEditorService(*db).loadProduct(cola);
    auto page = open(options);
    const QColor primary = AppTheme::current().scheme.primary;
    // Each header's own symbol: the badge, the shop, the settings sliders, the sliders.
    for (const auto& [name, glyph] : {std::pair{"product_basic_details", char16_t(0xea67)},
                                      std::pair{"product_vendors_section", char16_t(0xe8d1)},
                                      std::pair{"product_custom_fields_section", char16_t(0xe429)},
                                      std::pair{"product_attributes_section", char16_t(0xe429)}}) {
        SCOPED_TRACE(name);
        auto* header = page->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_TRUE(header);
        auto* symbol = header->findChild<QLabel*>(QString::fromLatin1(name) + QStringLiteral("_icon"));
        auto* title = header->findChild<QLabel*>(QString::fromLatin1(name) + QStringLiteral("_title"));
        auto* line = header->findChild<QFrame*>(QString::fromLatin1(name) + QStringLiteral("_line"));
        ASSERT_TRUE(symbol && title && line);
        EXPECT_FALSE(symbol->pixmap().isNull());
        EXPECT_EQ(symbol->pixmap().toImage(),
                  MaterialIcons::pixmap(glyph, primary, 16, symbol->devicePixelRatioF()).toImage())
            << "another symbol";
        EXPECT_EQ(title->text(), title->text().toUpper());
        line->resize(200, 2);
        const QImage drawn = line->grab().toImage();
        EXPECT_LE(std::abs(drawn.pixelColor(0, 1).red() - primary.red()) + std::abs(drawn.pixelColor(0, 1).blue() - primary.blue()), 30)
            << drawn.pixelColor(0, 1).name().toStdString() << " at its start";
        EXPECT_NE(drawn.pixelColor(0, 1), drawn.pixelColor(199, 1)) << "the line does not fade";
    }
}

// A saved product without attribute groups: "No attribute groups assigned
// to this product." centred in a bordered box.
TEST_F(ProductPageTest, NoAssignedAttributeGroupsReadsCentredInABorderedBox)
{
    const QString cola = addProductRow(QStringLiteral("Cola"), 1.25, QStringLiteral("C1"), 30);
    ProductDetailsOptions options;
    options.product = *ProductEditorService(*db).loadProduct(cola);
    auto page = open(options);
    auto* message = page->findChild<QLabel*>(QStringLiteral("attribute_message"));
    ASSERT_TRUE(message);
    ASSERT_TRUE(QTest::qWaitFor([&] { return message->text().startsWith(QStringLiteral("No attribute groups")); }, 10000));
    EXPECT_TRUE(message->alignment() & Qt::AlignHCenter);
    message->resize(400, message->sizeHint().height());
    const QImage drawn = message->grab().toImage();
    const QColor border = AppTheme::current().colors.border;
    const QColor edge = drawn.pixelColor(drawn.width() / 2, 0);
    EXPECT_LE(std::abs(edge.red() - border.red()) + std::abs(edge.green() - border.green()) + std::abs(edge.blue() - border.blue()), 30)
        << edge.name().toStdString() << " where the box's border is " << border.name().toStdString();
}

// Save/Edit is filled with the primary colour and New beside it is outlined
// in it (New was a second filled button), under the program's sheet.
TEST_F(ProductPageTest, NewIsOutlinedBesideTheFilledSaveOrEdit)
{
    const QString sheet = qApp->styleSheet();
    const auto restore = qScopeGuard([&] { qApp->setStyleSheet(sheet); });
    qApp->setStyleSheet(ThemeStyleSheet::build(AppTheme::current()));
    const QString cola = addProductRow(QStringLiteral("Cola"), 1.25, QStringLiteral("C1"), 30);
    ProductDetailsOptions options;
    options.product = *ProductEditorService(*db).loadProduct(cola);
    auto page = open(options);
    page->resize(1100, 760);
    QCoreApplication::processEvents();
    auto* edit = page->findChild<QPushButton*>(QStringLiteral("product_save_or_edit"));
    auto* add = page->findChild<QPushButton*>(QStringLiteral("product_new"));
    ASSERT_TRUE(edit && add);
    const QColor primary = AppTheme::current().scheme.primary;
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 40;
    };
    // Inside the button, between its rounded edge and its label.
    const auto inside = [](QPushButton* b) { return b->grab().toImage().pixelColor(6, b->height() / 2); };
    EXPECT_TRUE(near(inside(edit), primary)) << inside(edit).name().toStdString();
    EXPECT_FALSE(near(inside(add), primary)) << "New is filled: " << inside(add).name().toStdString();
    // Its plus in the outlined button's colour, which reads on what is behind it.
    const QImage plus = add->icon().pixmap(18, 18).toImage();
    const QImage expected =
        MaterialIcons::icon(0xe145, AppTheme::current().components.outlinedButton.foreground, 18).pixmap(18, 18).toImage();
    EXPECT_EQ(plus, expected);
    orvo::test::grabToPng(add->parentWidget(), QStringLiteral("product_top_bar_buttons"));
}

// Each tab of the strip shows its icon just before its label, the two
// together in the middle of the tab, in both reading directions, chosen or
// not (Qt's tabs put the icon at the tab's edge, about 60 px from "Packaging").
TEST_F(ProductPageTest, TabsShowTheirIconBesideTheirLabelInTheMiddle)
{
    const QString cola = addProductRow(QStringLiteral("Cola"), 1.25, QStringLiteral("C1"), 30);
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left");
        ProductDetailsOptions options;
        options.product = *ProductEditorService(*db).loadProduct(cola);
        auto page = open(options);
        page->setLayoutDirection(direction);
        page->resize(1100, 760);
        QCoreApplication::processEvents();
        QTabBar* bar = page->tabs()->tabBar();
        ASSERT_GE(bar->count(), 2);
        const QImage shot = bar->grab().toImage();
        for (int i = 0; i < bar->count(); ++i) {
            SCOPED_TRACE(bar->tabText(i).toStdString());
            const QRect tab = bar->tabRect(i);
            const QColor fill = shot.pixelColor(tab.center().x(), tab.top() + 3);
            std::vector<std::pair<int, int>> runs;
            for (int x = tab.left() + 4; x < tab.right() - 4; ++x) {
                bool ink = false;
                for (int y = tab.top() + 6; y < tab.bottom() - 6 && !ink; ++y) {
                    const QColor at = shot.pixelColor(x, y);
                    ink = std::abs(at.red() - fill.red()) + std::abs(at.green() - fill.green()) +
                              std::abs(at.blue() - fill.blue()) > 180;
                }
                if (!ink) continue;
                if (!runs.empty() && runs.back().second >= x - 3) runs.back().second = x;
                else runs.emplace_back(x, x);
            }
            ASSERT_GE(runs.size(), 2u) << "an icon and a label";
            // The icon is the run at the reading start; the label what follows it.
            const bool rtl = direction == Qt::RightToLeft;
            const auto icon = rtl ? runs.back() : runs.front();
            const int gap = rtl ? icon.first - runs[runs.size() - 2].second - 1 : runs[1].first - icon.second - 1;
            EXPECT_LE(icon.second - icon.first + 1, 20) << "the first ink is the icon alone";
            EXPECT_GE(gap, 4);
            EXPECT_LE(gap, 12) << "the icon stands away from its label";
            const int groupCentre = (runs.front().first + runs.back().second) / 2;
            EXPECT_LE(std::abs(groupCentre - tab.center().x()), 4) << "the icon and label off the tab's middle";
        }
        orvo::test::grabToPng(bar, QStringLiteral("product_tabs_%1").arg(direction == Qt::LeftToRight ? "ltr" : "rtl"));
    }
}

// The status, type and stock chips read as the information cards do: their
// symbol, a small muted caption over the bold value, and a pencil at the end
// (they were "Caption: value" on one line), from the reading side.
TEST_F(ProductPageTest, HeaderChipsShowACaptionOverABoldValueAndEndInAPencil)
{
    const QString cola = addProductRow(QStringLiteral("Cola"), 1.25, QStringLiteral("C1"), 30);
    const orvo::test::KeptTheme kept;
    orvo::test::applyTheme(AppTheme::lightTheme());
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left");
        const bool rtl = direction == Qt::RightToLeft;
        ProductDetailsOptions options;
        options.product = *ProductEditorService(*db).loadProduct(cola);
        auto page = open(options);
        page->setLayoutDirection(direction);
        page->resize(1100, 760);
        QCoreApplication::processEvents();
        const struct {
            const char* name;
            const char* text;
        } chips[] = {{"product_status_chip", "Status: Active"}, {"product_type_chip", "Type: Product"},
                     {"product_stock_chip", "Stock Qty: "}};
        for (const auto& c : chips) {
            SCOPED_TRACE(c.name);
            auto* chip = page->findChild<QToolButton*>(QString::fromLatin1(c.name));
            ASSERT_TRUE(chip);
            EXPECT_TRUE(chip->text().startsWith(QString::fromLatin1(c.text))) << "what it announces";
            // On the page, as it is seen (the chip itself paints no ground).
            const QImage shot = page->grab(QRect(chip->mapTo(page.get(), QPoint(0, 0)), chip->size()))
                                    .toImage()
                                    .convertToFormat(QImage::Format_RGB32);
            const int w = shot.width();
            // Above the words, inside a focused chip's fill as well.
            const QRgb ground = shot.pixel(w / 2, 2);
            const auto inkIn = [&](int left, int right, int top, int bottom) {
                QRect ink;
                for (int y = std::max(0, top); y <= std::min(shot.height() - 1, bottom); ++y)
                    for (int x = std::max(0, left); x <= std::min(w - 1, right); ++x)
                        if (orvo::test::contrastRatio(shot.pixel(x, y), ground) > 1.8) ink |= QRect(x, y, 1, 1);
                return ink;
            };
            // Symbol (8..28 from the reading side), words, pencil (the last 24..8).
            const auto span = [&](int from, int to) { return rtl ? std::pair{w - 1 - to, w - 1 - from} : std::pair{from, to}; };
            const auto [symbolLeft, symbolRight] = span(6, 30);
            const auto [wordsLeft, wordsRight] = span(34, w - 34);
            const auto [pencilLeft, pencilRight] = span(w - 26, w - 6);
            EXPECT_FALSE(inkIn(symbolLeft, symbolRight, 0, shot.height()).isEmpty()) << "the symbol first";
            const QRect pencil = inkIn(pencilLeft, pencilRight, 0, shot.height());
            EXPECT_GE(pencil.height(), 10) << "a pencil at the end";
            // The words' rows: two bands, the caption over the value.
            std::vector<std::pair<int, int>> bands;
            for (int y = 0; y < shot.height(); ++y) {
                if (inkIn(wordsLeft, wordsRight, y, y).isEmpty()) continue;
                if (!bands.empty() && bands.back().second == y - 1) bands.back().second = y;
                else bands.emplace_back(y, y);
            }
            ASSERT_EQ(bands.size(), 2u) << "a caption over a value";
            // On the light theme: a muted caption (about 4.6:1), a value in the title colour (black).
            const auto bandContrast = [&](const std::pair<int, int>& band) {
                return orvo::test::textContrast(shot, QRect(QPoint(wordsLeft, band.first), QPoint(wordsRight, band.second)));
            };
            EXPECT_GE(bandContrast(bands[0]), 3.0) << "the caption reads";
            EXPECT_GT(bandContrast(bands[1]), bandContrast(bands[0]) + 3.0) << "the value stands out over its caption";
        }
    }
}

TEST_F(ProductPageTest, HeaderShowsIconsAloneWhenNarrow)
{
    const QString cola = addProductRow(QStringLiteral("Cola"), 1.25, QStringLiteral("C1"), 30);
    ProductDetailsOptions options;
    options.product = *ProductEditorService(*db).loadProduct(cola);
    auto page = open(options);
    struct Case {
        int barWidth;  // the width the bar and the strip get, inside the page's margins
        bool compact;
        const char* title;
    };
    const Case cases[] = {
        {1000, false, "Product Details"},
        {ProductDetailsPage::kCompactHeaderWidth, false, "Product Details"},
        {ProductDetailsPage::kCompactHeaderWidth - 1, true, "Product Details"},
        {ProductDetailsPage::kShortTitleWidth - 1, true, "Details"},
    };
    auto* title = page->findChild<QLabel*>(QStringLiteral("product_title"));
    auto* edit = page->findChild<QPushButton*>(QStringLiteral("product_save_or_edit"));
    auto* add = page->findChild<QPushButton*>(QStringLiteral("product_new"));
    ASSERT_TRUE(title && edit && add);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.barWidth);
        page->setMinimumWidth(0);
        page->resize(c.barWidth + 48, 760);
        QCoreApplication::processEvents();
        ASSERT_EQ(page->width(), c.barWidth + 48) << "the page did not take the width";
        EXPECT_EQ(title->text(), QString::fromLatin1(c.title));
        EXPECT_EQ(edit->text().isEmpty(), c.compact) << edit->text().toStdString();
        EXPECT_EQ(edit->toolTip(), QStringLiteral("Edit"));
        EXPECT_FALSE(edit->icon().isNull());
        EXPECT_EQ(add->text().isEmpty(), c.compact);
        EXPECT_EQ(add->toolTip(), QStringLiteral("New Product"));
        for (const char* name : {"product_status_chip", "product_type_chip", "product_stock_chip"}) {
            auto* chip = page->findChild<QToolButton*>(QString::fromLatin1(name));
            ASSERT_TRUE(chip) << name;
            EXPECT_FALSE(chip->icon().isNull()) << name;
            EXPECT_EQ(chip->toolButtonStyle() == Qt::ToolButtonIconOnly, c.compact) << name;
            EXPECT_FALSE(chip->toolTip().isEmpty()) << name;
        }
        auto* actions = page->findChild<QToolButton*>(QStringLiteral("product_actions"));
        ASSERT_TRUE(actions);
        EXPECT_EQ(actions->toolButtonStyle() == Qt::ToolButtonIconOnly, c.compact);
        EXPECT_EQ(actions->toolTip(), QStringLiteral("Actions"));
    }
}

// An assigned group's card and its open options, as the user reads them: the
// type's symbol, the required chip beside the name, the type and count line,
// symbol buttons that name themselves, and per option its order, the default
// chip and a price chip signed and coloured by its direction.
TEST_F(ProductPageTest, AttributeCardsShowChipsAndSymbolButtons)
{
    const QString cola = addProductRow(QStringLiteral("Cola"), 1.25, QStringLiteral("C1"), 30);
    ProductAttributeService service(*db);
    AttributeGroupFormData form;
    form.name = QStringLiteral("Sauces & Extras");
    form.type = QStringLiteral("modifier");
    form.required = true;
    const QString group = service.createAttributeGroup(form);
    service.assignGroupToProduct(cola, group);
    struct OptionCase {
        const char* name;
        double price;
        bool byDefault;
        int order;
        QString priceChip;  // empty: no chip
    };
    const OptionCase options[] = {
        {"Cheese", 1.5, true, 1, QStringLiteral("+$1.50")},
        {"No onion", -2.0, false, 2, QStringLiteral("-$2.00")},
        {"Napkin", 0.0, false, 3, {}},
    };
    for (const OptionCase& o : options) {
        ProductAttributeOption option;
        option.name = QString::fromLatin1(o.name);
        option.priceAdjustment = o.price;
        option.defaultSelected = o.byDefault;
        option.displayOrder = o.order;
        (void)service.addOption(group, option);
    }
    ProductDetailsOptions opening;
    opening.product = *ProductEditorService(*db).loadProduct(cola);
    auto page = open(opening);
    auto* tab = page->findChild<ProductAttributesTab*>();
    ASSERT_TRUE(tab);
    ASSERT_TRUE(QTest::qWaitFor([tab] { return tab->assignedGroups().size() == 1; }, 30000));
    page->tabs()->setCurrentIndex(page->tabs()->count() - 1);
    auto* card = tab->findChild<QFrame*>(QStringLiteral("attribute_group_card"));
    ASSERT_TRUE(card);
    auto* chip = card->findChild<QLabel*>(QStringLiteral("attribute_required_chip"));
    ASSERT_TRUE(chip);
    EXPECT_EQ(chip->text(), QStringLiteral("Required"));
    EXPECT_EQ(orvo::test::shownText(card->findChild<QPushButton*>(QStringLiteral("attribute_group_toggle"))),
              QStringLiteral("Sauces & Extras"));
    EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("attribute_group_details"))->text(),
              QStringLiteral("Modifier · 3 options"));
    EXPECT_FALSE(card->findChild<QLabel*>(QStringLiteral("attribute_type_icon"))->pixmap(Qt::ReturnByValue).isNull());
    for (const auto& [name, tip] : {std::pair{"attribute_edit_group", "Edit"}, std::pair{"attribute_remove", "Remove"}}) {
        auto* button = card->findChild<QToolButton*>(QString::fromLatin1(name));
        ASSERT_TRUE(button) << name;
        EXPECT_FALSE(button->icon().isNull()) << name;
        EXPECT_EQ(button->toolTip(), QString::fromLatin1(tip)) << name;
    }
    EXPECT_FALSE(tab->findChild<QProgressBar*>(QStringLiteral("attribute_groups_loading"))->isVisibleTo(tab));
    tab->toggleGroup(group);
    card = tab->findChild<QFrame*>(QStringLiteral("attribute_group_card"));
    ASSERT_TRUE(card);
    const QList<QWidget*> rows = card->findChildren<QWidget*>(QStringLiteral("attribute_option_row"));
    ASSERT_EQ(rows.size(), qsizetype(std::size(options)));
    for (std::size_t i = 0; i < std::size(options); ++i) {
        const OptionCase& o = options[i];
        SCOPED_TRACE(o.name);
        QWidget* row = rows[qsizetype(i)];
        EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("attribute_option_order"))->text(), QString::number(o.order));
        auto* byDefault = row->findChild<QLabel*>(QStringLiteral("attribute_default_chip"));
        EXPECT_EQ(byDefault != nullptr, o.byDefault);
        if (byDefault) EXPECT_EQ(byDefault->text(), QStringLiteral("Default"));
        auto* price = row->findChild<QLabel*>(QStringLiteral("attribute_price_chip"));
        EXPECT_EQ(price ? price->text() : QString(), o.priceChip);
        for (const auto& [name, tip] :
             {std::pair{"attribute_edit_option", "Edit"}, std::pair{"attribute_delete_option", "Delete"}}) {
            auto* button = row->findChild<QToolButton*>(QString::fromLatin1(name));
            ASSERT_TRUE(button) << name;
            EXPECT_FALSE(button->icon().isNull()) << name;
            EXPECT_EQ(button->toolTip(), QString::fromLatin1(tip)) << name;
        }
    }
}

// The warehouse stock dialog in each of its states: a running bar while the
// breakdown loads, the centred notice for none, and otherwise one row per
// warehouse whose symbol and count take the colour of its stock.
TEST(WarehouseStockDialog, ShowsEachStateAndColoursEachWarehouseByItsStock)
{
    const AppColors& colors = AppTheme::current().colors;
    struct Case {
        const char* state;
        std::vector<WarehouseStockInfo> breakdown;
        bool loading;
        QString total;
        std::vector<std::pair<QString, QColor>> badges;  // count shown, its colour
    };
    auto stock = [](const char* name, qint64 display) {
        WarehouseStockInfo w;
        w.warehouseId = QString::fromLatin1(name).toLower();
        w.warehouseName = QString::fromLatin1(name);
        w.stockQuantity = display + 10;
        w.displayStockQuantity = display;
        return w;
    };
    const Case cases[] = {
        {"loading", {}, true, QStringLiteral("Total Stock: 0"), {}},
        {"none", {}, false, QStringLiteral("Total Stock: 0"), {}},
        {"three warehouses",
         {stock("Main", 5), stock("Van", 0), stock("Back", -1)},
         false,
         QStringLiteral("Total Stock: 4"),
         {{QStringLiteral("5"), colors.success}, {QStringLiteral("0"), colors.warning}, {QStringLiteral("-1"), colors.error}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        QWidget page;
        page.show();
        ProductDetailsDialogs::showWarehouseStock(&page, c.breakdown, c.loading, [](const QString&) {});
        auto* dialog = page.findChild<QDialog*>(QStringLiteral("warehouse_stock_dialog"));
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("warehouse_stock_title"))->text(),
                  QStringLiteral("Warehouse Stock"));
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("warehouse_stock_total"))->text(), c.total);
        EXPECT_EQ(dialog->findChild<QProgressBar*>(QStringLiteral("warehouse_stock_loading")) != nullptr, c.loading);
        auto* empty = dialog->findChild<QLabel*>(QStringLiteral("warehouse_stock_empty"));
        EXPECT_EQ(empty != nullptr, !c.loading && c.breakdown.empty());
        if (empty) EXPECT_EQ(empty->text(), QStringLiteral("No warehouse stock data available"));
        const QList<QLabel*> badges = dialog->findChildren<QLabel*>(QStringLiteral("warehouse_stock_badge"));
        ASSERT_EQ(badges.size(), qsizetype(c.badges.size()));
        for (std::size_t i = 0; i < c.badges.size(); ++i) {
            EXPECT_EQ(badges[qsizetype(i)]->text(), c.badges[i].first);
            EXPECT_TRUE(badges[qsizetype(i)]->styleSheet().contains(c.badges[i].second.darker(130).name()))
                << badges[qsizetype(i)]->styleSheet().toStdString();
        }
        EXPECT_EQ(dialog->findChildren<QToolButton*>(QStringLiteral("adjustStock")).size(), qsizetype(c.badges.size()));
        dialog->reject();
    }
}

// The view-mode name strip: "No name set" for an empty name, a short name as
// it is, and a long one on at most two lines, the second cut with an ellipsis,
// without widening the page.
TEST_F(ProductPageTest, NameStripShowsTheNameOnAtMostTwoLines)
{
    const QString longName = QStringLiteral("Extra large family pack of sparkling orange lemonade with real fruit "
                                            "pieces and no added sugar, bottled at the source in the mountains")
                                 .repeated(3);
    struct Case {
        const char* state;
        QString name;
        QStringList shownLines;  // empty: the two lines are checked for fit and ellipsis only
    };
    const Case cases[] = {
        {"empty", QString(), {QStringLiteral("Product Name"), QStringLiteral("No name set")}},
        {"short", QStringLiteral("Cola"), {QStringLiteral("Product Name"), QStringLiteral("Cola")}},
        {"long", longName, {}},
        {"ampersand and markup", QStringLiteral("<b>Tea</b> & Milk"),
         {QStringLiteral("Product Name"), QStringLiteral("<b>Tea</b> & Milk")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        const QString id = addProductRow(c.name.isEmpty() ? QStringLiteral("placeholder") : c.name, 1.0);
        Product product = *ProductEditorService(*db).loadProduct(id);
        product.name = c.name;
        ProductDetailsOptions options;
        options.product = product;
        auto page = open(options);
        auto* strip = page->findChild<QPushButton*>(QStringLiteral("product_name_strip"));
        ASSERT_TRUE(strip);
        QCoreApplication::processEvents();
        EXPECT_EQ(page->width(), 1100) << "the name never widens the page";
        // As drawn: a button takes a lone "&" as a mnemonic mark.
        const QStringList lines = orvo::test::shownText(strip).split(QLatin1Char('\n'));
        if (!c.shownLines.isEmpty()) {
            EXPECT_EQ(lines, c.shownLines);
            continue;
        }
        ASSERT_EQ(lines.size(), 3) << strip->text().toStdString();
        EXPECT_TRUE(lines[2].endsWith(QChar(0x2026))) << lines[2].toStdString();
        const QFontMetrics metrics(strip->font());
        for (int i = 1; i < 3; ++i)
            EXPECT_LE(metrics.horizontalAdvance(lines[i]), strip->width()) << lines[i].toStdString();
        EXPECT_TRUE(longName.startsWith(lines[1])) << lines[1].toStdString();
        orvo::test::grabToPng(page.get(), QStringLiteral("product_name_strip_long"));
    }
}

// The create row under each picker: offered while the typed name (trimmed)
// matches no choice in any letter case, also when a listed name contains it;
// a press makes the name the field's and a choice. A subcategory is offered
// only once a category is chosen.
TEST_F(ProductPageTest, PickersOfferACreateRowForANameNotYetAmongTheChoices)
{
    const QString bread = addProductRow(QStringLiteral("Bread"), 2.0);
    db->connection().execute("UPDATE products SET category_name = 'Food', subcategory_name = 'Bakery' WHERE id = ?",
                             {bread});
    struct Case {
        const char* typed;
        QString offered;  // empty: no create row
    };
    const Case cases[] = {
        {"Foo", QStringLiteral("Create: \"Foo\"")},
        {"FOOD", {}},
        {"  Tea  ", QStringLiteral("Create: \"Tea\"")},
        {"   ", {}},
    };
    ProductDetailsOptions options;
    options.startInEditMode = true;
    options.categories = {QStringLiteral("Seafood"), QStringLiteral("Food")};
    auto page = open(options);
    auto* category = page->findChild<QComboBox*>(QStringLiteral("product_category"));
    auto* subcategory = page->findChild<QComboBox*>(QStringLiteral("product_subcategory"));
    auto* createCategory = page->findChild<QPushButton*>(QStringLiteral("product_category_create"));
    auto* createSubcategory = page->findChild<QPushButton*>(QStringLiteral("product_subcategory_create"));
    ASSERT_TRUE(category && subcategory && createCategory && createSubcategory);
    subcategory->lineEdit()->setText(QStringLiteral("Loose"));
    EXPECT_FALSE(createSubcategory->isVisibleTo(page.get())) << "no subcategory without a category";
    subcategory->lineEdit()->clear();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        category->lineEdit()->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(createCategory->isVisibleTo(page.get()), !c.offered.isEmpty());
        if (!c.offered.isEmpty()) EXPECT_EQ(createCategory->text(), c.offered);
    }
    category->lineEdit()->setText(QStringLiteral("Foo"));
    createCategory->click();
    EXPECT_EQ(page->state().texts_.category, QStringLiteral("Foo"));
    EXPECT_EQ(page->categories().count(QStringLiteral("Foo")), 1);
    EXPECT_TRUE(page->categories().contains(QStringLiteral("Food"))) << "the name containing it stays a choice";
    EXPECT_FALSE(createCategory->isVisibleTo(page.get()));
    subcategory->lineEdit()->setText(QStringLiteral(" Loose "));
    ASSERT_TRUE(createSubcategory->isVisibleTo(page.get()));
    EXPECT_EQ(createSubcategory->text(), QStringLiteral("Create: \"Loose\""));
    QCoreApplication::processEvents();
    orvo::test::grabToPng(page.get(), QStringLiteral("product_picker_create_row"));
    createSubcategory->click();
    EXPECT_EQ(page->state().texts_.subcategory, QStringLiteral("Loose"));
    EXPECT_GE(subcategory->findText(QStringLiteral("Loose")), 0);
    EXPECT_FALSE(createSubcategory->isVisibleTo(page.get())) << "the name is a choice now";
}

}  // namespace
