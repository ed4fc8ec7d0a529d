// The option picker's rule and the attribute group form, offscreen, with
// grabs in English and Arabic.
#include "app/features/inventory/widgets/attribute_group_dialog.h"
#include "app/widgets/toggle_switch.h"
#include "app/features/inventory/widgets/attribute_selection_dialog.h"
#include "app/l10n/locale_service.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/notification_card.h"
#include "tests/features/inventory/widgets/product_page_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <QTextBlock>
#include <QTextDocument>

using namespace orvo;

namespace {

// Checks the choosing rule of AttributeSelection on its own, then the picker and the group form as
// open dialogs. The picker's groups and options are built in memory by small helpers like this
// one, which uses the upper-cased id as the name. Both dialogs return to the caller at once and
// deliver their outcome later through a callback, so tests count its calls as well as reading the
// value. The locale is set before a dialog is built and is put back to English in TearDown.
ProductAttributeOption pickerOption(const char* id, double adjustment = 0, bool byDefault = false)
{
    ProductAttributeOption o;
    o.id = QString::fromLatin1(id);
    o.name = o.id.toUpper();
    o.priceAdjustment = adjustment;
    o.defaultSelected = byDefault;
    return o;
}

// The id doubles as the name, and kind is "single" or "multiple". A max of 0 sets no limit: with
// it, a case below chooses two options of one group.
ProductAttributeGroupWithOptions pickerGroup(const char* id, const char* kind, bool required, int min, int max,
                                             std::vector<ProductAttributeOption> options)
{
    ProductAttributeGroupWithOptions g;
    g.id = QString::fromLatin1(id);
    g.name = g.id;
    g.selectionType = QString::fromLatin1(kind);
    g.required = required;
    g.minSelections = min;
    g.maxSelections = max;
    g.options = std::move(options);
    return g;
}

// Keeps the order of the result, so comparisons also check the order of choosing: tapping "b" and
// then "a" gives b, a.
QStringList ids(const AttributeSelectionResult& r)
{
    QStringList out;
    for (const auto& o : r.selectedOptions) out << o.id;
    return out;
}

// Each case gives the groups and the taps made on them, then states whether the choice can be
// added, whether skipping is offered and which options come out.
TEST(AttributeSelectionTest, OneRuleDecidesWhatCanBeAdded)
{
    struct Case {
        const char* what;
        std::vector<ProductAttributeGroupWithOptions> groups;
        std::vector<std::pair<const char*, const char*>> taps;  // group, option
        bool canAdd;
        // True only in the case where no group is required and nothing is chosen; a preselected
        // default or a required group is enough to withdraw the offer.
        bool skip;
        QStringList result;
    };
    // The minimum is cut to what can be reached: 5 with two options counts as 2, and 3 on a single
    // group counts as 1. An optional group may stay empty despite its minimum of 2, but once "a"
    // is chosen a second one is needed. A tap beyond the maximum is ignored and does not push out
    // an earlier choice, so a, b, c with maximum 2 leaves a, b.
    const std::vector<Case> cases = {
        {"required single with a default", {pickerGroup("size", "single", true, 0, 0, {pickerOption("s"), pickerOption("l", 0, true)})}, {}, true, false, {"l"}},
        {"required without defaults", {pickerGroup("size", "single", true, 0, 0, {pickerOption("s"), pickerOption("l")})}, {}, false, false, {}},
        {"required, then chosen", {pickerGroup("size", "single", true, 0, 0, {pickerOption("s"), pickerOption("l")})}, {{"size", "s"}}, true, false, {"s"}},
        {"two defaults on a single group keep the first", {pickerGroup("size", "single", false, 0, 0, {pickerOption("s", 0, true), pickerOption("l", 0, true)})}, {}, true, false, {"s"}},
        {"an empty optional group beside a required one passes", {pickerGroup("size", "single", true, 0, 0, {pickerOption("s", 0, true)}), pickerGroup("extra", "multiple", false, 2, 0, {pickerOption("a"), pickerOption("b")})}, {}, true, false, {"s"}},
        {"an optional group's choice keeps its minimum", {pickerGroup("extra", "multiple", false, 2, 0, {pickerOption("a"), pickerOption("b")})}, {{"extra", "a"}}, false, false, {"a"}},
        {"a minimum the group cannot reach is the reachable one", {pickerGroup("extra", "multiple", true, 5, 0, {pickerOption("a"), pickerOption("b")})}, {{"extra", "b"}, {"extra", "a"}}, true, false, {"b", "a"}},
        {"a single group with minimum 3 needs one", {pickerGroup("size", "single", true, 3, 0, {pickerOption("s"), pickerOption("l")})}, {{"size", "l"}}, true, false, {"l"}},
        {"maximum 2 refuses a third", {pickerGroup("extra", "multiple", false, 0, 2, {pickerOption("a"), pickerOption("b"), pickerOption("c")})}, {{"extra", "a"}, {"extra", "b"}, {"extra", "c"}}, true, false, {"a", "b"}},
        {"nothing required or chosen", {pickerGroup("extra", "multiple", false, 0, 0, {pickerOption("a")})}, {}, true, true, {}},
    };
    for (const Case& c : cases) {
        // The defaults are chosen on construction, before any tap, which is why a required group
        // with a default can be confirmed with no taps at all.
        AttributeSelection s(c.groups);
        for (const auto& [g, o] : c.taps) s.toggle(QString::fromLatin1(g), QString::fromLatin1(o));
        EXPECT_EQ(s.canConfirm(), c.canAdd) << c.what;
        EXPECT_EQ(s.offersSkip(), c.skip) << c.what;
        // The result is read even where confirming is refused, and then shows the incomplete
        // choice, such as the lone "a" below a minimum of 2.
        EXPECT_EQ(ids(s.result()), c.result) << c.what;
    }
}

TEST(AttributeSelectionTest, MaximumDisablesTheOtherRowsUntilOneIsCleared)
{
    AttributeSelection s({pickerGroup("extra", "multiple", false, 0, 2,
                                      {pickerOption("a"), pickerOption("b"), pickerOption("c")})});
    // The reference is held across the toggles below, so toggling must change the choice and not
    // the list of groups.
    const auto& g = s.groups()[0];
    s.toggle(QStringLiteral("extra"), QStringLiteral("a"));
    s.toggle(QStringLiteral("extra"), QStringLiteral("b"));
    // With two of two chosen, the unchosen "c" is locked, while "a" stays enabled. If chosen rows
    // were locked as well, nobody could get back below the maximum.
    EXPECT_FALSE(s.isOptionEnabled(g, QStringLiteral("c")));
    EXPECT_TRUE(s.isOptionEnabled(g, QStringLiteral("a")));
    // Toggling a chosen option clears it. The count falls to 1, below the maximum of 2, and "c"
    // opens again.
    s.toggle(QStringLiteral("extra"), QStringLiteral("a"));
    EXPECT_TRUE(s.isOptionEnabled(g, QStringLiteral("c")));
}

// Clears what dialogs leave behind: a snack bar from a refused form, the language, and closed
// dialogs still waiting for deletion, all before the base class ends the test.
class AttributeDialogsTest : public orvo::test::ProductPageFixture {
protected:
    void TearDown() override
    {
        if (NotificationCard* card = EnhancedSnackBar::current()) card->close();
        LocaleService::instance().setLocale(QStringLiteral("en"), false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ProductPageFixture::TearDown();
    }
};

TEST_F(AttributeDialogsTest, ThePickerShowsAdjustmentsAndCountsTheQuantity)
{
    // A signed amount with two decimals and no currency symbol; zero gives an empty text, so such
    // an option shows no adjustment.
    EXPECT_EQ(AttributeSelectionDialog::adjustmentText(1.5), QStringLiteral("+1.50"));
    EXPECT_EQ(AttributeSelectionDialog::adjustmentText(-0.5), QStringLiteral("-0.50"));
    EXPECT_EQ(AttributeSelectionDialog::adjustmentText(0), QString());

    for (const char* locale : {"en", "ar"}) {
        LocaleService::instance().setLocale(QString::fromLatin1(locale), false);
        std::optional<AttributeSelectionResult> got;
        int calls = 0;
        // The dialog is handed back while open. The callback writes to locals of this round, so
        // the dialog has to be finished within it, which the confirm click does.
        auto* dialog = AttributeSelectionDialog::showProductAttributeSelectionDialog(
            nullptr,
            {pickerGroup("Size", "single", true, 0, 0, {pickerOption("small"), pickerOption("large", 1.5, true)}),
             pickerGroup("Extras", "multiple", false, 0, 2,
                         {pickerOption("cheese", 0.75), pickerOption("onion", -0.5), pickerOption("olives")})},
            QStringLiteral("Pizza"), [&](const std::optional<AttributeSelectionResult>& r) {
                ++calls;
                got = r;
            });
        auto* minus = dialog->findChild<QToolButton*>(QStringLiteral("attribute_quantity_minus"));
        // The quantity starts at 1 and cannot go lower, so minus is disabled at first. Two clicks
        // on plus then give the 3 expected in the result.
        EXPECT_FALSE(minus->isEnabled());
        dialog->findChild<QToolButton*>(QStringLiteral("attribute_quantity_plus"))->click();
        dialog->findChild<QToolButton*>(QStringLiteral("attribute_quantity_plus"))->click();
        // Each option's check box is named after its id, here "cheese" behind the prefix
        // "option_".
        dialog->findChild<QCheckBox*>(QStringLiteral("option_cheese"))->click();
        // The expected word goes through fromUtf8 because the Arabic one is not Latin-1. The
        // locale is compared as a std::string, since comparing the char pointers would compare
        // addresses.
        EXPECT_EQ(dialog->confirmButton()->text(), QString::fromUtf8(std::string(locale) == "en" ? "Add" : "إضافة"));
        orvo::test::grabToPng(dialog, QStringLiteral("attribute_picker_%1").arg(QString::fromLatin1(locale)));
        dialog->confirmButton()->click();
        // These two are ASSERTs because the lines after them read the value, which must exist by
        // then.
        ASSERT_EQ(calls, 1);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->quantity, 3);
        // "large" was never tapped; it is there as the default of the required group, and "cheese"
        // follows from the click.
        EXPECT_EQ(ids(*got), (QStringList{"large", "cheese"}));
    }
}

// The picker on an Arabic page with Latin names: the product's name stands at
// the start (the right), each group's line reads from the right (its name
// before "(مطلوب)"), and "Cancel" is a text button before the filled "Add".
TEST_F(AttributeDialogsTest, ThePickerReadsFromTheRightWithLatinNames)
{
    const test::KeptTheme kept;
    LocaleService::instance().setLocale(QStringLiteral("ar"), false);
    // The dialog has no parent to take a direction from, so it is set for the whole application
    // before the dialog is built.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    auto* dialog = AttributeSelectionDialog::showProductAttributeSelectionDialog(
        nullptr, {pickerGroup("Size", "single", true, 0, 0, {pickerOption("small"), pickerOption("large", 1.5, true)})},
        QStringLiteral("Pizza"), [](const std::optional<AttributeSelectionResult>&) {});
    // This test never confirms or cancels, so the dialog would stay open. The scoped pointer
    // deletes it when the test ends, also after a failed ASSERT.
    const QScopedPointer<AttributeSelectionDialog> owned(dialog);
    // At 420 px the title label has far more room than "Pizza" needs, which makes the side the
    // text stands on measurable.
    dialog->resize(420, 520);
    QCoreApplication::processEvents();
    ASSERT_EQ(dialog->layoutDirection(), Qt::RightToLeft);
    QLabel* title = nullptr;
    for (QLabel* l : dialog->findChildren<QLabel*>())
        if (l->text() == QLatin1String("Pizza")) title = l;
    ASSERT_TRUE(title);
    // The first drawn column has to be in the right half of the label.
    EXPECT_GT(test::firstInkColumn(title), title->width() / 2) << "the product's name stands at the left of an Arabic dialog";
    QLabel* heading = nullptr;
    // The heading has no object name to look for, so it is recognised by holding both the group's
    // name and the Arabic word for required.
    for (QLabel* l : dialog->findChildren<QLabel*>())
        if (l->text().contains(QLatin1String("Size")) && l->text().contains(QStringLiteral("مطلوب"))) heading = l;
    ASSERT_TRUE(heading);
    // The label's text is markup, so a text document is used to see how it is laid out. Unless the
    // markup fixes a direction, a paragraph follows its first strong letter, and the Latin "Size"
    // would turn the line left to right.
    QTextDocument laidOut;
    laidOut.setHtml(heading->text());
    EXPECT_EQ(laidOut.begin().textDirection(), Qt::RightToLeft) << "\"(مطلوب)\" reads before the group's name";
    EXPECT_TRUE(laidOut.toPlainText().contains(QStringLiteral("Size")));
    auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("attribute_selection_cancel"));
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->property("variant").toString(), QStringLiteral("text")) << "Cancel is filled like Add";
}

// The group form's head carries its symbol and a close button that ends it
// without a result; "Required" is the program's switch; Save carries a plus
// (a check when editing) and Cancel is outlined beside it.
TEST_F(AttributeDialogsTest, TheGroupFormsHeadSwitchAndButtonsLookAsTheyShould)
{
    // Starts with a value on purpose: it can only be empty at the end if the callback was called
    // with no result.
    std::optional<AttributeGroupFormData> got = AttributeGroupFormData{};
    int calls = 0;
    auto* dialog = AttributeGroupDialog::showNewAttributeGroupDialog(nullptr, 0, [&](const std::optional<AttributeGroupFormData>& f) {
        ++calls;
        got = f;
    });
    auto* symbol = dialog->findChild<QLabel*>(QStringLiteral("group_dialog_icon"));
    ASSERT_TRUE(symbol);
    EXPECT_FALSE(symbol->pixmap().isNull());
    // A missing box and an ordinary QCheckBox both make the cast null, so either one fails the
    // check.
    EXPECT_TRUE(qobject_cast<ToggleSwitch*>(dialog->findChild<QCheckBox*>(QStringLiteral("group_required"))))
        << "Required is a plain check box";
    auto* save = dialog->findChild<QPushButton*>(QStringLiteral("group_save"));
    ASSERT_TRUE(save);
    EXPECT_FALSE(save->icon().isNull());
    bool outlinedCancel = false;
    // Cancel is found by its English text and must be outlined at the same time; another outlined
    // button alone does not satisfy the check.
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        outlinedCancel = outlinedCancel || (b->text() == QStringLiteral("Cancel") &&
                                            b->property("variant").toString() == QStringLiteral("outlined"));
    EXPECT_TRUE(outlinedCancel);
    auto* close = dialog->findChild<QToolButton*>(QStringLiteral("group_dialog_close"));
    ASSERT_TRUE(close);
    close->click();
    QCoreApplication::processEvents();
    // Closing must report once, not stay silent and not report a second time when the window goes
    // away.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(got.has_value()) << "closed without a result";
}

TEST_F(AttributeDialogsTest, TheGroupFormTrimsReadsNumbersAndRefusesLimitsNoChoiceMeets)
{
    for (const char* locale : {"en", "ar"}) {
        LocaleService::instance().setLocale(QString::fromLatin1(locale), false);
        std::optional<AttributeGroupFormData> got;
        int calls = 0;
        // The 3 is the proposed display order. It is never edited here and must come back
        // unchanged in the result.
        auto* dialog = AttributeGroupDialog::showNewAttributeGroupDialog(
            nullptr, 3, [&](const std::optional<AttributeGroupFormData>& f) {
                ++calls;
                got = f;
            });
        // Clears the field and then types, so proposed text does not mix with the new one. An
        // empty text simply leaves the field blank.
        auto set = [dialog](const char* name, const QString& text) {
            auto* field = dialog->findChild<QLineEdit*>(QString::fromLatin1(name));
            field->clear();
            QTest::keyClicks(field, text);
        };
        // Becomes null if the form deletes itself on closing, so it is tested before the raw
        // pointer is used.
        const QPointer<AttributeGroupDialog> open(dialog);
        set("group_name", QStringLiteral("   "));
        dialog->save();
        EXPECT_TRUE(open && dialog->isVisible()) << "a blank name keeps it open";
        set("group_name", QStringLiteral("  Size  "));
        set("group_min", QStringLiteral("3"));
        set("group_max", QStringLiteral("1"));
        // With multiple choice the limits are compared with each other: a minimum of 3 above a
        // maximum of 1 can never be met.
        dialog->findChild<QPushButton*>(QStringLiteral("group_selection_multiple"))->click();
        dialog->save();
        EXPECT_TRUE(open && dialog->isVisible()) << "min 3 with max 1 is refused";
        EXPECT_FALSE(EnhancedSnackBar::current()->message().isEmpty());
        // Back on single choice, with a maximum of "abc" that reads as 0, the limits no longer
        // contradict each other. What remains wrong is the minimum of 3, since one option at most
        // can be picked.
        dialog->findChild<QPushButton*>(QStringLiteral("group_selection_single"))->click();
        set("group_max", QStringLiteral("abc"));
        dialog->save();
        EXPECT_TRUE(open && dialog->isVisible()) << "a single choice cannot need 3";
        orvo::test::grabToPng(dialog, QStringLiteral("attribute_group_dialog_%1").arg(QString::fromLatin1(locale)));
        set("group_min", QString());
        // A blank minimum reads as 0, which removes the last obstacle, and the form accepts.
        dialog->save();
        // save() ran four times, but the three refused attempts must not have reached the
        // callback.
        ASSERT_EQ(calls, 1);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->name, QStringLiteral("Size"));
        EXPECT_EQ(got->type, QStringLiteral("variant"));
        EXPECT_EQ(got->selectionType, QStringLiteral("single"));
        EXPECT_FALSE(got->required);
        EXPECT_EQ(got->minSelections, 0);
        EXPECT_EQ(got->maxSelections, 0) << "letters read as 0";
        EXPECT_EQ(got->displayOrder, 3);
    }
    // Reads whole numbers with their sign and gives 0 for anything else, so "1.5" becomes 0 and is
    // not cut to 1.
    EXPECT_EQ(AttributeGroupDialog::readNumber(QStringLiteral("-2")), -2);
    EXPECT_EQ(AttributeGroupDialog::readNumber(QStringLiteral("1.5")), 0);
}

// Each type and selection card explains itself under its label, in the
// interface language, and a tap on the explanation picks the card too.
TEST_F(AttributeDialogsTest, TheGroupFormCardsExplainThemselvesAndPickOnATapAnywhere)
{
    struct Case {
        const char* locale;
        const char* card;
        QString label;
        QString hint;
    };
    // Every row names a card by its object name with the two texts it must show in that language.
    // The last row expects the English hint under an Arabic label.
    const Case cases[] = {
        {"en", "group_type_variant", QStringLiteral("Variant"), QStringLiteral("Changes product identity (e.g. Size S vs L)")},
        {"en", "group_type_modifier", QStringLiteral("Modifier"),
         QStringLiteral("Add-ons that don't change the product (e.g. Extra cheese)")},
        {"en", "group_selection_single", QStringLiteral("Single"), QStringLiteral("Customer picks ONE option")},
        {"en", "group_selection_multiple", QStringLiteral("Multiple"), QStringLiteral("Can select multiple options")},
        {"ar", "group_type_modifier", QStringLiteral("إضافة"), QStringLiteral("إضافات لا تغير المنتج (مثل جبنة إضافية)")},
        {"ar", "group_selection_single", QStringLiteral("واحد"), QStringLiteral("العميل يختار خيار واحد فقط")},
        {"ar", "group_selection_multiple", QStringLiteral("متعدد"), QStringLiteral("Can select multiple options")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.card);
        LocaleService::instance().setLocale(QString::fromLatin1(c.locale), false);
        auto* dialog = AttributeGroupDialog::showNewAttributeGroupDialog(nullptr, 0, [](const auto&) {});
        const QPointer<AttributeGroupDialog> open(dialog);
        auto* card = dialog->findChild<QPushButton*>(QString::fromLatin1(c.card));
        ASSERT_TRUE(card);
        // Label and hint are children of the card's button, so they are looked up inside it; every
        // card uses the same two names.
        auto* label = card->findChild<QLabel*>(QStringLiteral("choiceLabel"));
        auto* hint = card->findChild<QLabel*>(QStringLiteral("choiceHint"));
        ASSERT_TRUE(label && hint);
        EXPECT_EQ(label->text(), c.label);
        EXPECT_EQ(hint->text(), c.hint);
        EXPECT_TRUE(hint->isVisibleTo(dialog));
        // A wrapped text needs more height the narrower it gets. The hint must be at least as tall
        // as its text requires at its present width, or the lower lines would be cut.
        EXPECT_GE(hint->height(), hint->heightForWidth(hint->width())) << "the hint is not cut";
        // Used only for the failure message: a card that is already picked must stay picked when
        // tapped, and another one must become picked.
        const bool wasChecked = card->isChecked();
        // The click is aimed at the centre of the hint, translated into the card's coordinates,
        // because it is the card that receives it.
        QTest::mouseClick(card, Qt::LeftButton, {}, hint->mapTo(card, hint->rect().center()));
        EXPECT_TRUE(card->isChecked()) << (wasChecked ? "stays picked" : "a tap on the hint picks the card");
        EXPECT_TRUE(label->font().bold()) << "the picked card's label stands out";
        dialog->reject();
        // reject() may already have deleted the form, which the guarded pointer shows. If not, it
        // is deleted here so that no form is left over for the next case.
        if (open) delete dialog;
    }
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
}

}  // namespace
