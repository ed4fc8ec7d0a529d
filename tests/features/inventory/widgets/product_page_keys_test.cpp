// The product page by keyboard: it goes back by the keys every other page
// goes back by, and asks about unsaved edits as its Back button does; Ctrl+S
// saves an edit; the
// Attributes tab keeps the keys on the group a key opened, closed or left.
#include "app/features/inventory/services/product_attribute_service.h"
#include "app/features/inventory/services/product_editor_service.h"
#include "app/features/inventory/widgets/attribute_group_dialog.h"
#include "app/features/inventory/widgets/attribute_option_dialog.h"
#include "app/features/inventory/widgets/product_attributes_tab.h"
#include "app/features/inventory/widgets/product_details_page.h"
#include "tests/features/inventory/widgets/product_page_fixture.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace orvo::test {
namespace {

class ProductPageKeysTest : public ProductPageFixture {
protected:
    // A product with a group of each name (the ids in `groupIds`), open on its
    // Attributes tab once the groups show, its window holding the keys.
    void openWithGroups(std::initializer_list<const char*> names)
    {
        const QString id = addProductRow(QStringLiteral("Pizza"), 8.0);
        ProductAttributeService attributes(*db);
        for (const char* name : names) {
            AttributeGroupFormData form;
            form.name = QString::fromLatin1(name);
            groupIds << attributes.createAttributeGroup(form);
            attributes.assignGroupToProduct(id, groupIds.last());
        }
        ProductDetailsOptions options;
        options.product = *ProductEditorService(*db).loadProduct(id);
        page = open(options);
        tab = page->findChild<ProductAttributesTab*>();
        ASSERT_TRUE(tab);
        for (int i = 0; i < page->tabs()->count(); ++i)
            if (page->tabs()->widget(i) == tab || page->tabs()->widget(i)->isAncestorOf(tab))
                page->tabs()->setCurrentIndex(i);
        ASSERT_TRUE(QTest::qWaitFor([&] { return tab->assignedGroups().size() == names.size(); }, 30000));
        page->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    }

    std::unique_ptr<ProductDetailsPage> page;
    ProductAttributesTab* tab = nullptr;
    QStringList groupIds;
};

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

// Ctrl+S saves an edited product from whichever field holds the keys, as
// the Save button does; on a page that is only viewed it changes nothing
// (it never starts editing).
TEST_F(ProductPageKeysTest, CtrlSSavesWhatIsEditedAndNothingElse)
{
    const QString id = addProductRow(QStringLiteral("Tea"), 2.0);
    for (const bool editing : {true, false}) {
        SCOPED_TRACE(editing ? "editing" : "viewing");
        ProductDetailsOptions options;
        options.startInEditMode = editing;
        options.product = *ProductEditorService(*db).loadProduct(id);
        auto page = open(options);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page->state().isLoadingCustomFields_; }, 30000));
        page->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
        const std::size_t before = saved.size();
        auto* name = page->findChild<QLineEdit*>(QStringLiteral("product_name_textfield"));
        if (editing) {
            type(*page, "product_name_textfield", QStringLiteral("Green tea"));
            ASSERT_TRUE(name);
            name->setFocus(Qt::TabFocusReason);
        }
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : page.get(), Qt::Key_S,
                        Qt::ControlModifier);
        if (editing) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return saved.size() == before + 1; }, 5000)) << "Ctrl+S saved nothing";
            EXPECT_EQ(saved.back().name, QStringLiteral("Green tea"));
            EXPECT_EQ(ProductEditorService(*db).loadProduct(id)->name, QStringLiteral("Green tea"));
        } else {
            QApplication::processEvents();
            EXPECT_EQ(saved.size(), before);
            EXPECT_FALSE(page->state().isEditing_);
        }
    }
}

// New on a product's page starts the blank product with the keys in its
// name field, from viewing or editing; they stayed on the New button.
TEST_F(ProductPageKeysTest, NewPutsTheKeysInTheBlankProductsName)
{
    const QString id = addProductRow(QStringLiteral("Tea"), 2.0);
    for (const bool editing : {false, true}) {
        SCOPED_TRACE(editing ? "editing" : "viewing");
        ProductDetailsOptions options;
        options.startInEditMode = editing;
        options.product = *ProductEditorService(*db).loadProduct(id);
        auto page = open(options);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page->state().isLoadingCustomFields_; }, 30000));
        page->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
        auto* newButton = page->findChild<QPushButton*>(QStringLiteral("product_new"));
        ASSERT_TRUE(newButton);
        newButton->setFocus(Qt::TabFocusReason);
        QTest::keyClick(newButton, Qt::Key_Space);
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->state().currentProduct_.id.isEmpty(); }, 5000));
        auto* name = page->findChild<QLineEdit*>(QStringLiteral("product_name_textfield"));
        ASSERT_TRUE(name);
        EXPECT_TRUE(QTest::qWaitFor([&] { return name->hasFocus(); }, 5000))
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
    }
}

// The card of each group is made anew as a group opens or closes: the keys
// stay on that group's own button, so a second Space closes what the first opened.
TEST_F(ProductPageKeysTest, SpaceOnAGroupKeepsTheKeysOnThatGroup)
{
    ASSERT_NO_FATAL_FAILURE(openWithGroups({"Size", "Crust", "Extras"}));
    const auto toggleOf = [&](const QString& group) -> QPushButton* {
        for (auto* b : tab->findChildren<QPushButton*>(QStringLiteral("attribute_group_toggle")))
            if (b->text() == group && b->isVisible()) return b;
        return nullptr;
    };
    const auto focusedText = [] {
        auto* b = qobject_cast<QPushButton*>(QApplication::focusWidget());
        return b ? b->text() : QStringLiteral("(not a button)");
    };
    for (const char* group : {"Crust", "Extras", "Size"}) {
        SCOPED_TRACE(group);
        const QString name = QString::fromLatin1(group);
        QPushButton* toggle = toggleOf(name);
        ASSERT_TRUE(toggle);
        toggle->setFocus(Qt::TabFocusReason);
        QTest::keyClick(toggle, Qt::Key_Space);
        QCoreApplication::processEvents();
        EXPECT_EQ(focusedText().toStdString(), name.toStdString()) << "opening moved the keys";
        ASSERT_TRUE(tab->findChild<QPushButton*>(QStringLiteral("attribute_new_option"))) << "the group did not open";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCoreApplication::processEvents();
        EXPECT_EQ(focusedText().toStdString(), name.toStdString()) << "closing moved the keys";
        EXPECT_FALSE(tab->findChild<QPushButton*>(QStringLiteral("attribute_new_option"))) << "the group did not close";
    }
}

// Tab reads the tab as it shows: "Create new group", each group's card with
// its buttons (an open one with its options), then "Add Attribute"; the
// cards are made after the two buttons, anew on every change.
TEST_F(ProductPageKeysTest, TabReadsTheGroupCardsBetweenCreateAndAdd)
{
    ASSERT_NO_FATAL_FAILURE(openWithGroups({"Size", "Crust"}));
    const QString sizeId = groupIds.front();
    // Read as the group opens.
    ProductAttributeOption large;
    large.name = QStringLiteral("Large");
    (void)ProductAttributeService(*db).addOption(sizeId, large);
    const auto stopName = [] {
        QWidget* w = QApplication::focusWidget();
        if (!w) return std::string("(none)");
        const auto* b = qobject_cast<QPushButton*>(w);
        return (w->objectName() + (b && w->objectName() == QLatin1String("attribute_group_toggle") ? QLatin1Char(':') + b->text()
                                                                                                      : QString()))
            .toStdString();
    };
    // Each card as it shows: its name, edit and remove; the open one's option and "New option".
    const auto cardsRead = [&](bool sizeOpen) {
        std::vector<std::string> stops;
        for (const auto& g : tab->assignedGroups()) {
            stops.insert(stops.end(), {"attribute_group_toggle:" + g.name.toStdString(), "attribute_edit_group",
                                       "attribute_remove"});
            if (sizeOpen && g.id == sizeId)
                stops.insert(stops.end(), {"attribute_edit_option", "attribute_delete_option", "attribute_new_option"});
        }
        stops.push_back("attribute_add");
        return stops;
    };
    for (const bool opened : {false, true}) {
        SCOPED_TRACE(opened ? "Size open" : "all closed");
        if (opened) tab->toggleGroup(sizeId);
        QCoreApplication::processEvents();
        auto* create = page->findChild<QPushButton*>(QStringLiteral("attribute_create_group"));
        create->setFocus(Qt::TabFocusReason);
        const std::vector<std::string> want = cardsRead(opened);
        std::vector<std::string> read;
        for (std::size_t i = 0; i < want.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            read.push_back(stopName());
        }
        EXPECT_EQ(read, want);
    }
}

// The group and option forms by keys: Tab reaches Cancel before Save, as
// they read; Return in the name saves, Escape cancels.
TEST(AttributeFormKeys, TabReadsCancelThenSaveReturnSavesEscapeCancels)
{
    struct Form {
        const char* what;
        std::function<QDialog*(std::function<void(bool saved)>)> open;
    };
    const Form forms[] = {
        {"group",
         [](std::function<void(bool)> done) -> QDialog* {
             return new AttributeGroupDialog(0, false, std::nullopt,
                                             [done](const std::optional<AttributeGroupFormData>& f) { done(f.has_value()); },
                                             nullptr);
         }},
        {"option",
         [](std::function<void(bool)> done) -> QDialog* {
             return new AttributeOptionDialog(ProductAttributeOption{}, false,
                                              [done](const std::optional<ProductAttributeOption>& o) { done(o.has_value()); },
                                              nullptr);
         }},
    };
    for (const Form& form : forms) {
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
            SCOPED_TRACE(std::string(form.what) + (key == Qt::Key_Return ? " Return" : " Escape"));
            std::optional<bool> saved;
            QDialog* dialog = form.open([&saved](bool s) { saved = s; });
            dialog->show();
            dialog->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
            auto* name = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            ASSERT_TRUE(name && dialog->isAncestorOf(name)) << "the keys are not in the name";
            QTest::keyClicks(name, QStringLiteral("Large"));
            QStringList buttons;
            for (int i = 0; i < 20 && buttons.size() < 2; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                auto* b = qobject_cast<QPushButton*>(QApplication::focusWidget());
                if (b && (b->text() == QLatin1String("Cancel") || b->text() == QLatin1String("Save"))) buttons << b->text();
            }
            EXPECT_EQ(buttons.join(QLatin1Char(' ')).toStdString(), "Cancel Save");
            name->setFocus(Qt::TabFocusReason);
            QTest::keyClick(name, key);
            ASSERT_TRUE(saved.has_value()) << "the key left the form open";
            EXPECT_EQ(*saved, key == Qt::Key_Return);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

}  // namespace
}  // namespace orvo::test
