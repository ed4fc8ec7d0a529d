// The categories view on a real file: counts, expansion, search and renames
// keyed by the (category, subcategory) pair.
#include "app/features/inventory/widgets/category_management_view.h"
#include "app/l10n/locale_service.h"
#include "tests/features/inventory/widgets/product_page_fixture.h"

#include <QLabel>
#include <QToolButton>
#include <QTreeWidget>

using namespace orvo;

namespace {

class CategoryViewTest : public orvo::test::ProductPageFixture {
protected:
    void product(const char* name, const char* category, const char* subcategory)
    {
        const QString id = addProductRow(QString::fromLatin1(name), 1.0);
        db->connection().execute("UPDATE products SET category_name = ?, subcategory_name = ? WHERE id = ?",
                                 {QString::fromLatin1(category), QString::fromLatin1(subcategory), id});
    }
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
    static void rename(CategoryManagementView& view, const QString& to)
    {
        ASSERT_TRUE(view.editField());
        view.editField()->clear();
        QTest::keyClicks(view.editField(), to);
        view.saveEditing();
    }
    int changes = 0;
};

TEST_F(CategoryViewTest, RenamesMergeOntoExistingNamesAndTouchOnlyTheirOwnRows)
{
    product("Cola", "Drinks", "Cold");
    product("Tea", "Drinks", "Hot");
    product("Chips", "Snacks", "Cold");
    CategoryManagementView view(*db, [this] { ++changes; });
    view.resize(760, 420);
    view.show();
    EXPECT_EQ(rows(view), (QStringList{"\U0001F4C1 Drinks/2/2", "\U0001F4C1 Snacks/1/1"}));
    view.toggleExpand(QStringLiteral("Drinks"));
    EXPECT_EQ(rows(view), (QStringList{"\U0001F4C1 Drinks/2/2", "  \u21B3 Cold/1", "  \u21B3 Hot/1",
                                       "\U0001F4C1 Snacks/1/1"}));
    for (const char* locale : {"en", "ar"}) {
        LocaleService::instance().setLocale(QString::fromLatin1(locale), false);
        orvo::test::grabToPng(&view, QStringLiteral("category_view_%1").arg(QString::fromLatin1(locale)));
    }
    LocaleService::instance().setLocale(QStringLiteral("en"), false);

    QTest::keyClicks(view.search(), QStringLiteral("ho"));
    EXPECT_EQ(view.tree()->topLevelItemCount(), 1) << "a loaded subcategory matches";
    view.search()->clear();

    view.startEditingSubcategory(QStringLiteral("Drinks"), QStringLiteral("Cold"));
    rename(view, QStringLiteral("Iced"));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(db->connection().queryValue("SELECT COUNT(*) FROM products WHERE subcategory_name = 'Cold'")->integer(),
              1)
        << "Cold of Snacks stays";

    view.startEditingCategory(QStringLiteral("Drinks"));
    rename(view, QStringLiteral("  Drinks  "));
    EXPECT_EQ(changes, 1) << "an unchanged name writes nothing";
    view.startEditingCategory(QStringLiteral("Drinks"));
    rename(view, QStringLiteral("Snacks"));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(rows(view), (QStringList{"\U0001F4C1 Snacks/3/3"}));
    EXPECT_FALSE(view.editField());
}

// Below 700 wide the header takes the short hint and the narrow search box.
TEST_F(CategoryViewTest, TheHeaderNarrowsBelowSevenHundred)
{
    product("Cola", "Drinks", "Cold");
    CategoryManagementView view(*db, [] {});
    view.show();
    const struct {
        int width;
        const char* hint;
        int searchWidth;
    } cases[] = {{699, "Search", 160}, {700, "Search categories...", 240}, {600, "Search", 160}, {1200, "Search categories...", 240}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        view.resize(c.width, 420);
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
    EXPECT_TRUE(QTest::qWaitFor([&] { return empty->isVisible(); }, 5000));
    EXPECT_FALSE(view.tree()->isVisible());
    QStringList texts;
    bool icon = false;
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
