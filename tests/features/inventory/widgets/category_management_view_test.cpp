// The categories view on a real file: counts, expansion, search and renames
// keyed by the (category, subcategory) pair.
#include "app/features/inventory/widgets/category_management_view.h"
#include "app/l10n/locale_service.h"
#include "app/theme/app_theme.h"
#include "tests/features/inventory/widgets/product_page_fixture.h"

#include <QAction>
#include <QLineEdit>
#include <QCoreApplication>
#include <QTest>
#include <QLabel>
#include <QToolButton>
#include <QTreeWidget>

using namespace orvo;

namespace {

// Fixture for the categories view. The base fixture supplies the database as db; a test writes its
// products there before building the view, which takes its rows from their category and
// subcategory names.
class CategoryViewTest : public orvo::test::ProductPageFixture {
protected:
    // The row is made with a name and a price of 1.0, then a direct UPDATE sets its category pair
    // by id. The view has no part in this, so seeding never raises the change count.
    void product(const char* name, const char* category, const char* subcategory)
    {
        const QString id = addProductRow(QString::fromLatin1(name), 1.0);
        db->connection().execute("UPDATE products SET category_name = ?, subcategory_name = ? WHERE id = ?",
                                 {QString::fromLatin1(category), QString::fromLatin1(subcategory), id});
    }
    // Flattens the tree into strings so that a whole state compares in one line: a category gives
    // its three columns joined by slashes, a child two leading spaces and two columns. It reads
    // the items that exist in the tree, so children appear only once the view has added them.
    static QStringList rows(const CategoryManagementView& view)
    {
        QStringList out;
        for (int i = 0; i < view.tree()->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = view.tree()->topLevelItem(i);
            out << item->text(0) + QLatin1Char('/') + item->text(1) + QLatin1Char('/') + item->text(2);
            for (int j = 0; j < item->childCount(); ++j)
                out << QStringLiteral("  ") + item->child(j)->text(0) + QLatin1Char('/') + item->child(j)->text(1);
        }
        return out;
    }
    // An edit must already be open through one of the startEditing calls. A failed ASSERT returns
    // from this helper only, not from the test, and needs the helper to return void. The field is
    // cleared first because keyClicks adds to the text already there.
    static void rename(CategoryManagementView& view, const QString& to)
    {
        ASSERT_TRUE(view.editField());
        view.editField()->clear();
        QTest::keyClicks(view.editField(), to);
        view.saveEditing();
    }
    // Counts the calls of the view's change callback, and so the renames that were really written.
    // Views built with an empty lambda leave it at 0.
    int changes = 0;
};

// Cold stands under both Drinks and Snacks on purpose: a rename keyed by the subcategory name
// alone would change a row of each, and the count further down would show it.
TEST_F(CategoryViewTest, RenamesMergeOntoExistingNamesAndTouchOnlyTheirOwnRows)
{
    product("Cola", "Drinks", "Cold");
    product("Tea", "Drinks", "Hot");
    product("Chips", "Snacks", "Cold");
    CategoryManagementView view(*db, [this] { ++changes; });
    view.resize(760, 420);
    view.show();
    // Drinks holds two products in two subcategories, Snacks one in one. No indented rows are
    // expected yet, since children come with the expansion.
    EXPECT_EQ(rows(view), (QStringList{"Drinks/2/2", "Snacks/1/1"}));
    view.toggleExpand(QStringLiteral("Drinks"));
    EXPECT_EQ(rows(view), (QStringList{"Drinks/2/2", "  Cold/1", "  Hot/1", "Snacks/1/1"}));
    for (const char* locale : {"en", "ar"}) {
        LocaleService::instance().setLocale(QString::fromLatin1(locale), false);
        orvo::test::grabToPng(&view, QStringLiteral("category_view_%1").arg(QString::fromLatin1(locale)));
    }
    // The locale service is one instance for the whole process, so English is put back here;
    // otherwise tests that compare English texts, such as the search hint, would run in Arabic.
    LocaleService::instance().setLocale(QStringLiteral("en"), false);

    // Of the names on show only Hot contains "ho", whatever the case, so Drinks stays as its
    // parent and Snacks goes. The expansion above is what loaded Hot.
    QTest::keyClicks(view.search(), QStringLiteral("ho"));
    EXPECT_EQ(view.tree()->topLevelItemCount(), 1) << "a loaded subcategory matches";
    view.search()->clear();

    view.startEditingSubcategory(QStringLiteral("Drinks"), QStringLiteral("Cold"));
    rename(view, QStringLiteral("Iced"));
    EXPECT_EQ(changes, 1);
    // Cola's row is now Iced, which leaves the one of Chips. A count of 0 would mean the rename
    // also reached Snacks, 2 that it wrote nothing.
    EXPECT_EQ(db->connection().queryValue("SELECT COUNT(*) FROM products WHERE subcategory_name = 'Cold'")->integer(),
              1)
        << "Cold of Snacks stays";

    view.startEditingCategory(QStringLiteral("Drinks"));
    // The spaces around the name are trimmed before it is compared, so this equals the old name
    // and the callback stays silent.
    rename(view, QStringLiteral("  Drinks  "));
    EXPECT_EQ(changes, 1) << "an unchanged name writes nothing";
    view.startEditingCategory(QStringLiteral("Drinks"));
    // Renaming onto a name already in use merges the two: Cola, Tea and Chips come under Snacks
    // with the subcategories Iced, Hot and Cold, hence 3/3 and a single row.
    rename(view, QStringLiteral("Snacks"));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(rows(view), (QStringList{"Snacks/3/3"}));
    // Saving also ends the edit, after which editField() gives null.
    EXPECT_FALSE(view.editField());
}

// Below 700 wide the header takes the short hint and the narrow search box.
// Every mark of the view is a drawn symbol, none a typed character: the
// rows' folder and subfolder marks, rename, cancel and save, the search
// box's symbol at its start and refresh in a small bordered box; the count
// stands in a small tinted badge.
TEST_F(CategoryViewTest, ItsMarksAreDrawnSymbolsAndTheCountIsABadge)
{
    product("Cola", "Drinks", "Cold");
    CategoryManagementView view(*db, [] {});
    view.resize(760, 420);
    view.show();
    // Positions and heights are measured below, so the window has to be on screen with its layout
    // done.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.toggleExpand(QStringLiteral("Drinks"));
    QTreeWidgetItem* drinks = view.tree()->topLevelItem(0);
    ASSERT_TRUE(drinks && drinks->childCount() == 1);
    EXPECT_FALSE(drinks->icon(0).isNull()) << "no folder";
    EXPECT_FALSE(drinks->child(0)->icon(0).isNull()) << "no subfolder mark";
    EXPECT_EQ(drinks->text(0), QStringLiteral("Drinks"));
    EXPECT_EQ(drinks->foreground(0).color(), AppTheme::current().scheme.onSurface) << "the name is not in the text colour";
    // The tree's icon size must equal the first size the icon holds, or Qt would scale the mark.
    // value(0) gives an invalid size for an icon without sizes, where an index would assert.
    EXPECT_EQ(view.tree()->iconSize(), drinks->icon(0).availableSizes().value(0)) << "a mark drawn squeezed";
    view.startEditingCategory(QStringLiteral("Drinks"));
    QCoreApplication::processEvents();
    // The four buttons need not all exist during an edit, so a name that is not found is skipped;
    // the loop judges only those present.
    for (const char* name : {"category_refresh", "category_cancel", "category_rename", "category_save"}) {
        auto* button = view.findChild<QToolButton*>(QString::fromLatin1(name));
        if (!button) continue;
        SCOPED_TRACE(name);
        EXPECT_TRUE(button->text().isEmpty()) << button->text().toStdString();
        EXPECT_FALSE(button->icon().isNull());
    }
    auto* search = view.findChild<QLineEdit*>(QStringLiteral("category_search"));
    ASSERT_TRUE(search);
    bool searchMark = false;
    // A line edit keeps its embedded symbols as actions, so one action with an icon is enough to
    // prove the mark.
    for (QAction* action : search->actions()) searchMark = searchMark || !action->icon().isNull();
    EXPECT_TRUE(searchMark) << "no search symbol at the box's start";
    const QImage shot = view.grab().toImage();
    // Reads one pixel of the single grab at a point given in a widget's own coordinates. The point
    // is in logical units and the image in device pixels, so the two agree at a device pixel ratio
    // of 1.
    const auto at = [&](QWidget* w, QPoint p) { return shot.pixelColor(w->mapTo(&view, p)); };
    auto* count = view.findChild<QLabel*>(QStringLiteral("category_count"));
    auto* refresh = view.findChild<QToolButton*>(QStringLiteral("category_refresh"));
    ASSERT_TRUE(count && refresh);
    // A negative x is meant: three pixels left of the label lies the bare header, whose colour
    // serves as the reference for the badge's tint.
    const QColor page = at(count, QPoint(-3, count->height() / 2));
    EXPECT_NE(at(count, QPoint(2, count->height() / 2)), page) << "the count has no badge";
    EXPECT_LE(count->height(), count->sizeHint().height()) << "the badge is stretched to the header's height";
    // Compares the top edge with a point three pixels further in, on the same column; a border
    // makes the two differ.
    EXPECT_NE(at(refresh, QPoint(refresh->width() / 2, 0)), at(refresh, QPoint(refresh->width() / 2, 3)))
        << "refresh has no border";
}

TEST_F(CategoryViewTest, TheHeaderNarrowsBelowSevenHundred)
{
    product("Cola", "Drinks", "Cold");
    CategoryManagementView view(*db, [] {});
    view.show();
    // 699 and 700 pin the switch to the exact pixel. The order goes narrow, wide, narrow, wide, so
    // one view has to change its header in both directions and not just at its first layout.
    const struct {
        int width;
        const char* hint;
        int searchWidth;
    } cases[] = {{699, "Search", 160}, {700, "Search categories...", 240}, {600, "Search", 160}, {1200, "Search categories...", 240}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        view.resize(c.width, 420);
        // Lets the resize and the layout it triggers finish before the hint and the box's width
        // are read.
        QCoreApplication::processEvents();
        EXPECT_EQ(view.search()->placeholderText(), QString::fromLatin1(c.hint));
        EXPECT_EQ(view.search()->width(), c.searchWidth);
        orvo::test::grabToPng(&view, QStringLiteral("category_view_width_%1").arg(c.width));
    }
}

// No product carries a category: the view says where categories come from,
// under a category icon, instead of an empty table.
TEST_F(CategoryViewTest, NoCategoriesShowsTheEmptyStateWithItsIcon)
{
    CategoryManagementView view(*db, [] {});
    view.resize(760, 420);
    view.show();
    auto* empty = view.findChild<QWidget*>(QStringLiteral("category_empty_state"));
    ASSERT_TRUE(empty);
    // Polled for up to five seconds, so the check does not depend on the state being there as soon
    // as show() returns.
    EXPECT_TRUE(QTest::qWaitFor([&] { return empty->isVisible(); }, 5000));
    EXPECT_FALSE(view.tree()->isVisible());
    QStringList texts;
    bool icon = false;
    // The icon and the words may sit in different labels, so the texts are gathered and one label
    // with a pixmap is enough.
    for (auto* label : empty->findChildren<QLabel*>()) {
        texts << label->text();
        icon |= !label->pixmap().isNull();
    }
    EXPECT_TRUE(icon);
    EXPECT_TRUE(texts.contains(QStringLiteral("No categories found\nCategories are created when you add products")))
        << texts.join('|').toStdString();
    orvo::test::grabToPng(&view, QStringLiteral("category_view_empty"));
}

}  // namespace
