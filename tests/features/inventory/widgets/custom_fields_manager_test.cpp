// The custom fields manager alone (its list and callbacks) and on the product
// page, where another product's list must replace what was shown.
#include "app/features/inventory/services/product_editor_service.h"
#include "app/features/inventory/widgets/custom_fields_manager.h"
#include "app/widgets/day_picker_dialog.h"
#include "tests/features/inventory/widgets/product_page_fixture.h"

#include <QCalendarWidget>
#include <QPointer>

#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <QAction>
#include <QRegularExpression>
#include <QPushButton>
#include <QMenu>
#include <QToolButton>

using namespace orvo;

namespace {

// Each value is its name in lower case and sortOrder is the position: "A", "B" give A=a at 0 and
// B=b at 1. A card that shows another field's text is thus seen at once. The type keeps its
// default.
std::vector<CustomField> namedFields(std::initializer_list<const char*> names)
{
    std::vector<CustomField> out;
    for (const char* n : names) {
        CustomField f;
        f.name = QString::fromLatin1(n);
        f.value = f.name.toLower();
        f.sortOrder = int(out.size());
        out.push_back(f);
    }
    return out;
}

class CustomFieldsManagerTest : public ::testing::Test {
protected:
    // The manager is declared before the two members its callbacks write to, so it is built before
    // them and destroyed after them. That holds as long as neither callback runs during its
    // construction or destruction.
    CustomFieldsManager manager{[this](const std::vector<CustomField>& f) { changes.push_back(f); },
                                [this] { ++enableAsked; }};
    // Each entry is the whole field list as one callback delivered it, so back() is the latest
    // state and the size is the number of changes reported.
    std::vector<std::vector<CustomField>> changes;
    int enableAsked = 0;

    // A name or value is a line edit or a label depending on the mode, so both kinds are tried
    // under the same object name. The marker returned at the end keeps a missing widget apart from
    // one with empty text.
    QString text(const QString& objectName) const
    {
        if (auto* edit = manager.findChild<QLineEdit*>(objectName)) return edit->text();
        if (auto* label = manager.findChild<QLabel*>(objectName)) return label->text();
        return QStringLiteral("<none>");
    }
};

TEST_F(CustomFieldsManagerTest, RemovingAndMovingKeepEachCardsOwnTexts)
{
    manager.setCustomFields(namedFields({"A", "B", "C", "D", "E"}));
    manager.setEditing(true);
    // The two ends of the list: index 0 has nothing above it and index 4 of five nothing below, so
    // neither call may reach the change callback.
    manager.moveFieldUp(0);
    manager.moveFieldDown(4);
    EXPECT_TRUE(changes.empty()) << "first up and last down change nothing";

    // Taking out C at index 2 moves D and E up to 2 and 3. The loop then checks the cards' texts
    // and that sortOrder was renumbered without a gap.
    manager.removeCustomField(2);
    ASSERT_EQ(changes.size(), 1u);
    QStringList names;
    for (int i = 0; i < 4; ++i) {
        names << text(QStringLiteral("custom_field_name_%1").arg(i)) + QLatin1Char('=') +
                     text(QStringLiteral("custom_field_value_%1").arg(i));
        EXPECT_EQ(changes.back()[i].sortOrder, i);
    }
    EXPECT_EQ(names, (QStringList{"A=a", "B=b", "D=d", "E=e"}));
    // E goes from 3 to 2, ahead of D, and its sortOrder follows its new position.
    manager.moveFieldUp(3);
    EXPECT_EQ(changes.back()[2].name, QStringLiteral("E"));
    EXPECT_EQ(changes.back()[2].sortOrder, 2);

    // Index 0 is removed each time because the rest move up; four rounds empty the list. The
    // manager was never shown, so the check asks isVisibleTo, which does not need a window on
    // screen.
    for (int i = 0; i < 4; ++i) manager.removeCustomField(0);
    EXPECT_TRUE(manager.findChild<QLabel*>(QStringLiteral("custom_fields_empty"))->isVisibleTo(&manager));
}

// Every mark of the manager is a drawn symbol, none a typed character: Add
// Field's plus, the empty box's information symbol, each card's type badge,
// its move and remove buttons, the type chip and its menu, the date box.
TEST_F(CustomFieldsManagerTest, ItsMarksAreDrawnSymbolsNotTypedCharacters)
{
    // A character class, so a single one of these signs anywhere in a text is a hit. Captions may
    // still hold words, which is why most checks below test for a match and not for an empty text.
    const QRegularExpression typed(QStringLiteral("[+#\u2191\u2193\u2715\u24D8\u25A6\u25C9]"));
    auto* add = manager.findChild<QPushButton*>(QStringLiteral("product_add_custom_field"));
    ASSERT_TRUE(add);
    EXPECT_FALSE(add->text().contains(typed)) << add->text().toStdString();
    EXPECT_FALSE(add->icon().isNull());
    auto* empty = manager.findChild<QLabel*>(QStringLiteral("custom_fields_empty"));
    auto* info = manager.findChild<QLabel*>(QStringLiteral("custom_fields_empty_icon"));
    ASSERT_TRUE(empty && info);
    EXPECT_FALSE(empty->text().contains(typed)) << empty->text().toStdString();
    EXPECT_FALSE(info->pixmap().isNull());
    // The symbol stands before the words, not over them.
    manager.resize(600, 300);
    manager.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&manager));
    // The label's words begin at its contents' left edge plus the indent, so the indent is the
    // room kept for the symbol.
    const QRect words = empty->contentsRect().adjusted(empty->indent(), 0, 0, 0);
    EXPECT_LE(info->geometry().right(), words.left()) << "the symbol covers the words' start";
    manager.hide();
    std::vector<CustomField> fields = namedFields({"Size", "Made"});
    // One field of each kind: the first keeps its default type, the second becomes a date so that
    // its value box can be checked at the end.
    fields[1].type = CustomFieldType::date;
    manager.setCustomFields(fields);
    manager.setEditing(true);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        auto* badge = manager.findChild<QLabel*>(QStringLiteral("custom_field_badge_%1").arg(i));
        ASSERT_TRUE(badge);
        EXPECT_TRUE(badge->text().isEmpty());
        EXPECT_FALSE(badge->pixmap().isNull());
        // The names are patterns; arg(i) puts the card's index in place of %1, so
        // "custom_field_up_%1" becomes "custom_field_up_0" for the first card.
        for (const QString& name : {QStringLiteral("custom_field_up_%1"), QStringLiteral("custom_field_down_%1"),
                                    QStringLiteral("custom_field_remove_%1"), QStringLiteral("custom_field_type_%1")}) {
            auto* button = manager.findChild<QToolButton*>(name.arg(i));
            ASSERT_TRUE(button) << name.arg(i).toStdString();
            EXPECT_FALSE(button->text().contains(typed)) << button->text().toStdString();
            EXPECT_FALSE(button->icon().isNull()) << name.arg(i).toStdString();
        }
        auto* chip = manager.findChild<QToolButton*>(QStringLiteral("custom_field_type_%1").arg(i));
        for (QAction* entry : chip->menu()->actions()) {
            EXPECT_FALSE(entry->text().contains(typed)) << entry->text().toStdString();
            EXPECT_FALSE(entry->icon().isNull()) << entry->text().toStdString();
        }
    }
    // A date's value is a tool button in edit mode, not a line edit, so the lookup by type would
    // give null if the second card had another kind of box.
    auto* date = manager.findChild<QToolButton*>(QStringLiteral("custom_field_value_1"));
    ASSERT_TRUE(date);
    EXPECT_FALSE(date->text().contains(typed)) << date->text().toStdString();
    EXPECT_FALSE(date->icon().isNull());
}

// The same call does two things by mode: outside editing it runs only the enable callback and
// leaves the list empty, within editing it appends a text field without a name.
TEST_F(CustomFieldsManagerTest, AddOutsideEditingOnlyAsksToEdit)
{
    manager.addCustomField();
    EXPECT_EQ(enableAsked, 1);
    EXPECT_TRUE(manager.customFields().empty());
    manager.setEditing(true);
    manager.addCustomField();
    ASSERT_EQ(manager.customFields().size(), 1u);
    EXPECT_EQ(manager.customFields()[0].type, CustomFieldType::text);
    EXPECT_EQ(manager.customFields()[0].name, QString());
}

TEST_F(CustomFieldsManagerTest, ValuesReadByTheirType)
{
    struct Case {
        const char* value;
        bool on;
    };
    // Case does not matter, but the word does: "yes" and an empty value both read as false.
    for (const Case& c : {Case{"TRUE", true}, Case{"true", true}, Case{"yes", false}, Case{"", false}})
        EXPECT_EQ(CustomFieldsManager::readsTrue(QString::fromLatin1(c.value)), c.on) << c.value;
    // A stored text that is not in year-month-day form opens the picker on today instead of
    // failing; 2024-12-31 is read as that day.
    EXPECT_EQ(CustomFieldsManager::initialPickerDate(QStringLiteral("31/12/2024")), QDate::currentDate());
    EXPECT_EQ(CustomFieldsManager::initialPickerDate(QStringLiteral("2024-12-31")), QDate(2024, 12, 31));

    auto fields = namedFields({"Warranty"});
    // The stored text is in capitals, yet the box must be checked and captioned "True", so the
    // caption comes from the value read and not from the text itself.
    fields[0].value = QStringLiteral("TRUE");
    fields[0].type = CustomFieldType::boolean;
    manager.setCustomFields(fields);
    manager.setEditing(true);
    auto* box = manager.findChild<QCheckBox*>(QStringLiteral("custom_field_value_0"));
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(box->text(), QStringLiteral("True"));

    // The text TRUE is no date, but it stays until a day is picked. Switching the type by mistake
    // therefore loses nothing.
    manager.setFieldType(0, CustomFieldType::date);
    EXPECT_EQ(changes.back()[0].value, QStringLiteral("TRUE")) << "a type change keeps the text";
    // The picked day replaces the old text in year-month-day form with leading zeros: 5 March 2025
    // becomes 2025-03-05.
    manager.pickDate(0, QDate(2025, 3, 5));
    EXPECT_EQ(changes.back()[0].value, QStringLiteral("2025-03-05"));

    // Editing is left first because the placeholder for an empty value belongs to the reading
    // view, where the text helper finds a label.
    manager.setEditing(false);
    manager.setCustomFields(namedFields({""}));
    auto cleared = namedFields({""});
    cleared[0].value.clear();
    manager.setCustomFields(cleared);
    EXPECT_EQ(text(QStringLiteral("custom_field_value_0")), QStringLiteral("No value set"));
    // Nothing in this test has asked for editing before, so the count of 1 comes from this click
    // alone.
    QTest::mouseClick(manager.findChild<QFrame*>(QStringLiteral("custom_field_card_0")), Qt::LeftButton);
    EXPECT_EQ(enableAsked, 1) << "a tap on a card outside editing asks to edit";
}

// The date box opens the shared day picker on the stored day; one click takes
// a day, and a picker dismissed leaves the value as it was.
TEST_F(CustomFieldsManagerTest, TheDateBoxsPickerTakesADayInOneClickAndADismissalKeepsTheValue)
{
    auto fields = namedFields({"Made"});
    fields[0].type = CustomFieldType::date;
    fields[0].value = QStringLiteral("2025-03-05");
    manager.setCustomFields(fields);
    manager.setEditing(true);
    manager.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&manager));
    // The click has to return while the picker is still open, or there would be nothing to find.
    // The box is looked up on each call, so no pointer is kept across a change that might rebuild
    // the cards.
    const auto openPicker = [this]() -> DayPickerDialog* {
        auto* box = manager.findChild<QToolButton*>(QStringLiteral("custom_field_value_0"));
        if (!box) return nullptr;
        box->click();
        return manager.findChild<DayPickerDialog*>(QStringLiteral("custom_field_date_picker"));
    };

    // A QPointer turns null when its object is deleted. The wait after reject() uses this to see
    // that the first picker is really gone, so the second lookup under the same name cannot find
    // it again.
    QPointer<DayPickerDialog> picker = openPicker();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->calendar()->selectedDate(), QDate(2025, 3, 5));
    picker->reject();
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker.isNull(); }));
    EXPECT_TRUE(changes.empty()) << "a dismissed picker changed the value";

    picker = openPicker();
    ASSERT_TRUE(picker);
    picker->calendar()->setSelectedDate(QDate(2025, 3, 9));
    // setSelectedDate only moves the selection and does not emit clicked, so the signal is sent by
    // hand to stand for the user's one click.
    emit picker->calendar()->clicked(QDate(2025, 3, 9));
    // This has to be an ASSERT: back() on an empty vector is undefined, so the test must stop here
    // if no change came.
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back()[0].value, QStringLiteral("2025-03-09"));
}

using ProductCustomFieldsTest = orvo::test::ProductPageFixture;

TEST_F(ProductCustomFieldsTest, AnotherProductsFieldsReplaceTheShownOnesAndATypeChangeIsAnEdit)
{
    const QString a = addProductRow(QStringLiteral("Apple"), 1.0);
    const QString b = addProductRow(QStringLiteral("Bread"), 2.0);
    CustomField colour;
    colour.name = QStringLiteral("Colour");
    colour.value = QStringLiteral("Red");
    // Only Apple is given a field with a value. What Bread shows later is thus either the shared
    // name with an empty value or a leftover of Apple's.
    ds().catalogue().saveProductCustomFields(a, {colour});
    // Loaded after the field is saved, so that Apple's copy can carry it. The results are
    // dereferenced at once, which needs both rows to exist.
    std::vector<Product> list{*ProductEditorService(*db).loadProduct(a), *ProductEditorService(*db).loadProduct(b)};
    ProductDetailsOptions options;
    options.startInEditMode = true;
    options.product = list[0];
    options.products = list;
    // The index has to match the product the page opens on; the step to the next one goes from 0
    // to Bread at 1.
    options.productIndex = 0;
    auto page = open(options);
    auto* manager = page->findChild<CustomFieldsManager*>();
    EXPECT_EQ(manager->findChild<QLineEdit*>(QStringLiteral("custom_field_value_0"))->text(), QStringLiteral("Red"));

    page->navigateToNextProduct();
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->state().hasSnapshot(); }, 30000));
    QCoreApplication::processEvents();
    // The manager found before the step is used again here, so the page has to keep the same
    // widget and refill it.
    ASSERT_EQ(manager->customFields().size(), 1u) << "Bread has the shared field name";
    EXPECT_EQ(manager->findChild<QLineEdit*>(QStringLiteral("custom_field_value_0"))->text(), QString())
        << "Apple's value is not shown for Bread";

    // Neither name nor value changes here, so the page can count this as an edit only if it
    // compares the types as well.
    manager->setFieldType(0, CustomFieldType::number);
    EXPECT_TRUE(page->hasUnsavedChanges()) << "a changed type is a change";
    page->tabs()->setCurrentIndex(1);
    orvo::test::grabToPng(page.get(), QStringLiteral("product_custom_fields"));
}

}  // namespace
