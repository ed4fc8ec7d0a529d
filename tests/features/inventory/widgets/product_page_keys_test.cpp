// The product page by keyboard: it goes back by the keys every other page
// goes back by, and asks about unsaved edits as its Back button does.
#include "app/features/inventory/services/product_editor_service.h"
#include "app/features/inventory/widgets/product_details_page.h"
#include "tests/features/inventory/widgets/product_page_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace orvo::test {
namespace {

using ProductPageKeysTest = ProductPageFixture;

TEST_F(ProductPageKeysTest, TheBackKeysLeaveThePageAndAskAboutEdits)
{
    const QString id = addProductRow(QStringLiteral("Tea"), 2.0);
    const struct {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{"Escape", Qt::Key_Escape, Qt::NoModifier},
                {"Alt+Left", Qt::Key_Left, Qt::AltModifier},
                {"Back", Qt::Key_Back, Qt::NoModifier}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.what);
        ProductDetailsOptions options;
        options.startInEditMode = true;
        options.product = *ProductEditorService(*db).loadProduct(id);
        options.products = std::vector<Product>{options.product};
        options.productIndex = 0;
        auto page = open(options);
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->state().hasSnapshot(); }, 30000));
        page->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
        type(*page, "product_name_textfield", QStringLiteral("Tea changed"));
        auto* name = page->findChild<QLineEdit*>(QStringLiteral("product_name_textfield"));
        name->setFocus(Qt::TabFocusReason);
        const int closed = closes;
        const qsizetype asked = prompts->asked.size();
        prompts->unsavedAnswers = {ProductDetailsPrompts::Unsaved::discard};
        QTest::keyClick(name, k.key, k.modifiers);
        ASSERT_GT(prompts->asked.size(), asked) << "the key asked nothing";
        EXPECT_TRUE(prompts->asked.last().startsWith(QStringLiteral("Unsaved Changes")))
            << prompts->asked.last().toStdString();
        EXPECT_EQ(closes, closed + 1) << "Discard did not leave the page";
    }
}

}  // namespace
}  // namespace orvo::test
