// The attribute groups page on a real file: cards, the open group's options
// and the option form, every write through the attribute service.
#include "app/widgets/toggle_switch.h"
#include "app/features/inventory/widgets/attribute_group_detail_page.h"
#include "app/features/inventory/widgets/attribute_groups_page.h"
#include "app/features/inventory/widgets/attribute_option_dialog.h"
#include "app/features/inventory/widgets/product_details_dialogs.h"
#include "app/l10n/locale_service.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/notification_card.h"
#include "tests/features/inventory/widgets/product_page_fixture.h"
#include "tests/support/try_wait.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QFrame>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

using namespace orvo;

namespace {

// Drives the attribute groups page, the page listing one group's options and the option form as
// live widgets. Groups and options are seeded through ProductAttributeService on the fixture's
// database, widgets are found by object name, and results are read back from the pages' own lists
// or straight from the table. The locale and the snack bar are shared by the whole process, so a
// test that changes them relies on TearDown or on its own reset. Widgets dropped with deleteLater
// stay findable until deferred deletions are flushed, hence the flush before children are counted.
class AttributeGroupsPageTest : public orvo::test::ProductPageFixture {
protected:
    // The snack bar card and the locale outlive a single test, so both are put back here, and
    // pending deletions run before the base class takes down its own state.
    void TearDown() override
    {
        // No card is up when the test raised no message, so the pointer may be null.
        if (NotificationCard* card = EnhancedSnackBar::current()) card->close();
        LocaleService::instance().setLocale(QStringLiteral("en"), false);
        // Deferred deletions wait for an event loop to return to, which a test body does not have,
        // so they are delivered by asking for that event type.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ProductPageFixture::TearDown();
    }
    // Stores a group through the service and returns its new id, the key the pages take to open
    // it. The form's other fields keep their defaults.
    QString group(const char* name, int order = 0)
    {
        AttributeGroupFormData f;
        f.name = QString::fromLatin1(name);
        f.displayOrder = order;
        return ProductAttributeService(*db).createAttributeGroup(f);
    }
    // Stores an option directly, without the form. A page that is already built does not learn of
    // it until its load() runs, and defaultSelected stays at its default. The service's answer is
    // dropped, so a failed write shows up in the later list checks.
    void option(const QString& groupId, const char* name, double adjustment, int order)
    {
        ProductAttributeOption o;
        o.name = QString::fromLatin1(name);
        o.priceAdjustment = adjustment;
        o.displayOrder = order;
        (void)ProductAttributeService(*db).addOption(groupId, o);
    }
    // Finds the form that is open now. findChild looks at descendants only, so the form is reached
    // through the window that is its parent. The visibility check passes over a form that is
    // closed but not yet deleted, and null means none is showing.
    static AttributeOptionDialog* optionDialog()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = w->findChild<AttributeOptionDialog*>(); d && d->isVisible()) return d;
        return nullptr;
    }
    // Replaces a field's text by key presses, so that validators and edit handlers act as they do
    // for a user. The field is cleared first because the form may propose a value, such as the
    // order. The name must belong to an existing line edit.
    static void fill(QWidget& dialog, const char* name, const QString& text)
    {
        auto* field = dialog.findChild<QLineEdit*>(QString::fromLatin1(name));
        field->clear();
        QTest::keyClicks(field, text);
    }
    // Names of the open group's options in the order the page holds them, which lets one
    // comparison check both content and sorting.
    static QStringList names(const AttributeGroupsPage& page)
    {
        QStringList out;
        for (const auto& o : page.expandedOptions()) out << o.name;
        return out;
    }
};

TEST_F(AttributeGroupsPageTest, WithoutGroupsOnlyTheEmptyStateOffersOne)
{
    AttributeGroupsPage page(*db);
    EXPECT_TRUE(page.groups().empty());
    // The page is never shown here, so isVisible() would be false for any child. isVisibleTo asks
    // whether the button would appear if the page did.
    EXPECT_FALSE(page.findChild<QPushButton*>(QStringLiteral("new_attribute_group"))->isVisibleTo(&page));
    // The empty state's tune symbol in its tinted circle.
    auto* symbol = page.findChild<QLabel*>(QStringLiteral("attribute_groups_empty_icon"));
    ASSERT_TRUE(symbol);
    EXPECT_FALSE(symbol->pixmap().isNull());
    // The sign stands before the currency symbol and two decimals are always written, so -2
    // becomes "-$2.00" and not "$-2.00". Zero gives an empty text, which is how an option without
    // an adjustment ends up with no badge.
    EXPECT_EQ(AttributeGroupsPage::priceBadge(5), QStringLiteral("+$5.00"));
    EXPECT_EQ(AttributeGroupsPage::priceBadge(2.5), QStringLiteral("+$2.50"));
    EXPECT_EQ(AttributeGroupsPage::priceBadge(-2), QStringLiteral("-$2.00"));
    EXPECT_EQ(AttributeGroupsPage::priceBadge(0), QString());
}

// An open group without options: a divider, a list-add symbol over "No
// options. Add options for this group.", and a filled New option.
TEST_F(AttributeGroupsPageTest, AnOpenGroupWithoutOptionsShowsItsSymbolAndAFilledNewOption)
{
    const QString extras = group("Extras", 0);
    AttributeGroupsPage page(*db);
    page.resize(720, 560);
    page.show();
    // Opens the group by the id the service returned; the divider, symbol and button below belong
    // to the open state.
    page.toggleGroupExpansion(extras);
    QCoreApplication::processEvents();
    // Anything the expansion replaced must be gone before the lookups, or findChild could return a
    // widget of the earlier state.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(page.findChild<QFrame*>(QStringLiteral("attribute_group_options_divider")));
    auto* symbol = page.findChild<QLabel*>(QStringLiteral("attribute_group_no_options_icon"));
    ASSERT_TRUE(symbol);
    EXPECT_FALSE(symbol->pixmap().isNull());
    auto* add = page.findChild<QPushButton*>(QStringLiteral("new_attribute_option"));
    ASSERT_TRUE(add);
    // An unset dynamic property reads as an invalid QVariant. The filled look is the one without a
    // "variant", while a group that has options sets "outlined" on this same button.
    EXPECT_FALSE(add->property("variant").isValid()) << "the filled one";
}

TEST_F(AttributeGroupsPageTest, AnOpenGroupListsItsOptionsAndTheFormRefusesWhatItCannotRead)
{
    // Size is created first but has order 1, so finding Extras at index 0 proves that the groups
    // are sorted by display order and not by creation.
    const QString size = group("Size", 1);
    group("Extras", 0);
    // "small" is stored before "Large" with the same order 1, so the expected list cannot come
    // from insertion order. Kids has order 0 and leads.
    option(size, "small", 0, 1);
    option(size, "Large", 5, 1);
    option(size, "Kids", -2, 0);
    AttributeGroupsPage page(*db);
    page.resize(720, 560);
    page.show();
    ASSERT_EQ(page.groups().size(), 2u);
    EXPECT_EQ(page.groups()[0].second.name, QStringLiteral("Extras"));
    page.toggleGroupExpansion(size);
    EXPECT_EQ(names(page), (QStringList{"Kids", "Large", "small"})) << "equal orders by name in byte order";

    // The call returns while the form is still open, so the test can go on to fill it in.
    page.addOptionToGroup(size);
    AttributeOptionDialog* dialog = optionDialog();
    ASSERT_TRUE(dialog);
    // The three stored orders are 1, 1 and 0. The proposal is the number of options, 3, and not
    // the highest order plus one, which would be 2.
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("option_order"))->text(), QStringLiteral("3"))
        << "the fourth option is proposed with order 3";
    // The form may delete itself once it closes. The guarded pointer turns null then, and testing
    // it first keeps the raw pointer from being used afterwards.
    const QPointer<AttributeOptionDialog> open(dialog);
    // Neither a comma together with a point nor letters count as a price. A lone comma is accepted
    // as the decimal sign, as "2,5" shows further down.
    for (const char* price : {"1,234.5", "abc"}) {
        fill(*dialog, "option_name", QStringLiteral("Family"));
        fill(*dialog, "option_price", QString::fromLatin1(price));
        dialog->save();
        EXPECT_TRUE(open && dialog->isVisible()) << price;
    }
    // The price is made readable in the same step, so the blank name is the only reason left for
    // refusing.
    fill(*dialog, "option_name", QStringLiteral("   "));
    fill(*dialog, "option_price", QStringLiteral("2,5"));
    dialog->save();
    EXPECT_TRUE(open && dialog->isVisible()) << "a blank name keeps the form open";
    // The refusal is also told to the user, through the snack bar.
    EXPECT_FALSE(EnhancedSnackBar::current()->message().isEmpty());
    // Only the name is typed again; the price field still holds "2,5" from the refused attempt.
    // The spaces around the name must be trimmed on saving.
    fill(*dialog, "option_name", QStringLiteral(" Family "));
    dialog->save();
    // Holds whether the form has already been deleted or is merely hidden.
    EXPECT_FALSE(open && open->isVisible());
    // The test does not reload the page, so the page must have refreshed its list after the save.
    // Family took the proposed order 3 and therefore stands last, at index 3.
    ASSERT_EQ(page.expandedOptions().size(), 4u);
    EXPECT_EQ(page.expandedOptions()[3].name, QStringLiteral("Family"));
    EXPECT_DOUBLE_EQ(page.expandedOptions()[3].priceAdjustment, 2.5);

    // Without this flush the cards from before the save could still be children of the page and
    // their badges would be counted twice.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList badges;
    for (auto* b : page.findChildren<QLabel*>(QStringLiteral("option_price_badge"))) badges << b->text();
    // Four options give three badges: Large, Kids and Family have an adjustment, and "small" with
    // 0 shows none.
    EXPECT_EQ(badges.size(), 3);
    EXPECT_TRUE(badges.contains(QStringLiteral("+$5.00")));
    EXPECT_TRUE(badges.contains(QStringLiteral("-$2.00")));
    for (const char* locale : {"en", "ar"}) {
        LocaleService::instance().setLocale(QString::fromLatin1(locale), false);
        // A new page is built after each locale change, so its texts are made in that language and
        // do not depend on a live page translating itself.
        AttributeGroupsPage shown(*db);
        shown.resize(720, 560);
        shown.show();
        shown.toggleGroupExpansion(size);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        orvo::test::grabToPng(&shown, QStringLiteral("attribute_groups_page_%1").arg(QString::fromLatin1(locale)));
        // Drawn symbols, not stand-in characters, and buttons that name themselves in the page's language.
        const bool arabic = QString::fromLatin1(locale) == QLatin1String("ar");
        // Its options under a divider, New option outlined under them.
        ASSERT_TRUE(shown.findChild<QFrame*>(QStringLiteral("attribute_group_options_divider")));
        // Counterpart of the group without options: once there is a list above it, the button
        // steps back to the outlined look.
        EXPECT_EQ(shown.findChild<QPushButton*>(QStringLiteral("new_attribute_option"))->property("variant").toString(),
                  QStringLiteral("outlined"));
        for (const char* name : {"attribute_groups_title_icon", "attribute_group_type_icon", "attribute_group_chevron",
                                 "attribute_group_selection_icon"}) {
            // Every label of that name is checked, not just the first, because cards repeat the
            // same object names. The list must not be empty, or the loop would pass without
            // checking anything.
            const QList<QLabel*> icons = shown.findChildren<QLabel*>(QString::fromLatin1(name));
            ASSERT_FALSE(icons.isEmpty()) << name;
            for (QLabel* icon : icons) {
                EXPECT_FALSE(icon->pixmap(Qt::ReturnByValue).isNull()) << name;
                EXPECT_TRUE(icon->text().isEmpty()) << name << icon->text().toStdString();
            }
        }
        // Both groups have an edit button, which makes 2. Only Size is open, so the option buttons
        // number 4, one edit and one delete for each of its options.
        const struct {
            const char* name;
            qsizetype count;
            QString tip;
        } buttons[] = {
            {"attribute_group_edit", 2, arabic ? QStringLiteral("تعديل") : QStringLiteral("Edit")},
            {"attribute_option_edit", 4, arabic ? QStringLiteral("تعديل") : QStringLiteral("Edit")},
            {"attribute_option_delete", 4, arabic ? QStringLiteral("حذف") : QStringLiteral("Delete")},
        };
        for (const auto& b : buttons) {
            const QList<QToolButton*> found = shown.findChildren<QToolButton*>(QString::fromLatin1(b.name));
            EXPECT_EQ(found.size(), b.count) << b.name;
            for (QToolButton* button : found) {
                EXPECT_FALSE(button->icon().isNull()) << b.name;
                // These buttons show an icon alone, so the tooltip is the only place where their
                // words appear and is compared in the page's language.
                EXPECT_TRUE(button->text().isEmpty()) << b.name;
                EXPECT_EQ(button->toolTip(), b.tip) << b.name;
            }
        }
        for (const char* name : {"new_attribute_group", "new_attribute_option"}) {
            auto* button = shown.findChild<QPushButton*>(QString::fromLatin1(name));
            ASSERT_TRUE(button) << name;
            EXPECT_FALSE(button->icon().isNull()) << name;
            // The plus is drawn as the icon; a plus in the text as well would show it twice.
            EXPECT_FALSE(button->text().startsWith(QLatin1Char('+'))) << name;
        }
    }
    LocaleService::instance().setLocale(QStringLiteral("en"), false);

    // The id is copied before the deletion, because the list it is read from no longer holds Kids
    // afterwards.
    const QString kids = page.expandedOptions()[0].id;
    // This only puts up the question. The option is removed when the confirm button is clicked.
    page.deleteOption(page.expandedOptions()[0], size);
    QPushButton* confirm = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = w->findChild<QPushButton*>(QStringLiteral("confirm_delete_option"))) confirm = b;
    ASSERT_TRUE(confirm);
    confirm->click();
    EXPECT_EQ(names(page), (QStringList{"Large", "small", "Family"}));
    // Deleting marks the row and does not remove it: the row is still found by its id, now with
    // deleted_at set, while the page's list no longer contains it.
    EXPECT_EQ(db->connection()
                  .queryValue("SELECT COUNT(*) FROM product_attribute_options WHERE id = ? AND deleted_at IS NOT NULL",
                              {kids})
                  ->integer(),
              1);
}

TEST_F(AttributeGroupsPageTest, TheOptionsPageShowsAdjustmentsWithoutACurrencySign)
{
    const QString size = group("Size");
    AttributeGroupDetailPage page(*db, size, QStringLiteral("Size"));
    // The page is built before any option exists, so it starts in its empty state.
    EXPECT_TRUE(page.findChild<QLabel*>(QStringLiteral("detail_empty")));
    option(size, "Large", 5, 0);
    option(size, "Kids", -2, 1);
    option(size, "Plain", 0, 2);
    // The options were stored without the page's involvement, so it has to be told to read them
    // again.
    page.load();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList shown;
    for (auto* l : page.findChildren<QLabel*>(QStringLiteral("detail_adjustment"))) shown << l->text();
    // The page works in plain amounts, "+5.00" where priceBadge writes "+$5.00". Plain has
    // adjustment 0 and adds no label, so three options give two texts.
    EXPECT_EQ(shown, (QStringList{"+5.00", "-2.00"}));
    // Drawn symbols on every card, and buttons that name themselves.
    for (auto* icon : page.findChildren<QLabel*>(QStringLiteral("detail_option_icon")))
        EXPECT_FALSE(icon->pixmap(Qt::ReturnByValue).isNull());
    for (const auto& [name, tip] :
         {std::pair{"detail_edit_option", "Edit"}, std::pair{"detail_delete_option", "Delete"}}) {
        const QList<QToolButton*> buttons = page.findChildren<QToolButton*>(QString::fromLatin1(name));
        // Each option has both buttons, including Plain, which has no adjustment label.
        EXPECT_EQ(buttons.size(), 3) << name;
        for (QToolButton* button : buttons) {
            EXPECT_FALSE(button->icon().isNull()) << name;
            EXPECT_TRUE(button->text().isEmpty()) << name;
            EXPECT_EQ(button->toolTip(), QString::fromLatin1(tip)) << name;
        }
    }
    EXPECT_FALSE(page.findChild<QPushButton*>(QStringLiteral("detail_new_option"))->icon().isNull());
    EXPECT_EQ(AttributeGroupDetailPage::adjustmentSubtitle(2.5), QStringLiteral("+2.50"));

    page.addOption();
    AttributeOptionDialog* dialog = optionDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("option_order"))->text(), QStringLiteral("3"));
    fill(*dialog, "option_name", QStringLiteral("Giant"));
    fill(*dialog, "option_price", QStringLiteral("2,5"));
    auto* byDefault = dialog->findChild<QCheckBox*>(QStringLiteral("option_default"));
    // The cast gives null for an ordinary QCheckBox, so the check passes only for the program's
    // own switch.
    EXPECT_TRUE(qobject_cast<ToggleSwitch*>(byDefault)) << "Default selected is a plain check box";
    EXPECT_TRUE(dialog->findChild<QToolButton*>(QStringLiteral("option_dialog_close"))) << "no close button in the head";
    // Three clicks take the switch from off to on, off and on again. Storing only the first
    // change, or missing the last one, would not be told apart from a correct save by a single
    // click.
    byDefault->click();
    byDefault->click();
    byDefault->click();
    dialog->save();
    // Giant keeps the proposed order 3, behind the orders 0 to 2, so it is found at index 3.
    ASSERT_EQ(page.options().size(), 4u);
    EXPECT_DOUBLE_EQ(page.options()[3].priceAdjustment, 2.5);
    EXPECT_TRUE(page.options()[3].defaultSelected) << "the value shown last is stored";
}

// The options page's looks: the empty state's symbol and its own add button,
// then cards with a tinted label square and a "Default" badge, and the add
// button at the end once there are options.
TEST_F(AttributeGroupsPageTest, TheOptionsPageShowsItsEmptyStateAndBadges)
{
    const QString size = group("Size");
    AttributeGroupDetailPage page(*db, size, QStringLiteral("Size"));
    page.resize(600, 500);
    page.show();
    // This pointer is used again after load(), so the page must keep this one button and only show
    // or hide it. The cards and the empty state, in contrast, are replaced.
    auto* bottomAdd = page.findChild<QPushButton*>(QStringLiteral("detail_new_option"));
    ASSERT_TRUE(bottomAdd);
    EXPECT_FALSE(bottomAdd->isVisible()) << "the empty state carries the add button";
    auto* symbol = page.findChild<QLabel*>(QStringLiteral("detail_empty_icon"));
    ASSERT_TRUE(symbol) << "no symbol above the empty words";
    EXPECT_FALSE(symbol->pixmap(Qt::ReturnByValue).isNull());
    // A radius of 36 px makes a full circle on a label 72 px wide and high; on a larger one it
    // would only round the corners.
    EXPECT_TRUE(symbol->styleSheet().contains(QStringLiteral("border-radius: 36px"))) << "not a circle";
    auto* emptyAdd = page.findChild<QPushButton*>(QStringLiteral("detail_empty_new_option"));
    ASSERT_TRUE(emptyAdd);
    EXPECT_TRUE(emptyAdd->isVisible());
    EXPECT_FALSE(emptyAdd->icon().isNull());
    EXPECT_EQ(emptyAdd->text(), QStringLiteral("New option"));
    emptyAdd->click();
    AttributeOptionDialog* dialog = optionDialog();
    ASSERT_TRUE(dialog) << "the empty state's button opens no form";
    // Closes the form without saving, so the two options stored next are the only ones in the
    // group.
    dialog->reject();

    option(size, "Large", 5, 0);
    // Built by hand because the option() helper cannot mark an option as preselected.
    ProductAttributeOption kids;
    kids.name = QStringLiteral("Kids");
    kids.defaultSelected = true;
    kids.displayOrder = 1;
    (void)ProductAttributeService(*db).addOption(size, kids);
    page.load();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(bottomAdd->isVisible());
    // The empty state must be removed and not just hidden, as findChild also returns hidden
    // widgets. That is why the deletions are flushed first.
    EXPECT_FALSE(page.findChild<QLabel*>(QStringLiteral("detail_empty_icon")));
    const QList<QLabel*> badges = page.findChildren<QLabel*>(QStringLiteral("detail_default_badge"));
    // Large is not a default, so exactly one of the two cards has the badge.
    ASSERT_EQ(badges.size(), 1) << "the default option carries no badge";
    EXPECT_EQ(badges[0]->text(), QStringLiteral("Default"));
    EXPECT_TRUE(badges[0]->styleSheet().contains(QStringLiteral("border-radius"))) << "a word, not a badge";
    const QList<QLabel*> icons = page.findChildren<QLabel*>(QStringLiteral("detail_option_icon"));
    ASSERT_EQ(icons.size(), 2);
    for (QLabel* icon : icons) {
        EXPECT_EQ(icon->size(), QSize(40, 40)) << "the label symbol sits in no square";
        EXPECT_TRUE(icon->styleSheet().contains(QStringLiteral("background"))) << "the square is not tinted";
    }

    // The delete question carries its title inside and a red "Delete".
    page.deleteOption(page.options()[0]);
    QDialog* question = nullptr;
    // The question is looked up among the visible windows by its object name.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("delete_option_dialog") && w->isVisible()) question = qobject_cast<QDialog*>(w);
    ASSERT_TRUE(question);
    auto* heading = question->findChild<QLabel*>(QStringLiteral("delete_option_title"));
    ASSERT_TRUE(heading) << "the title shows only in a window frame";
    EXPECT_EQ(heading->text(), QStringLiteral("Delete option"));
    EXPECT_TRUE(heading->font().bold());
    auto* remove = question->findChild<QPushButton*>(QStringLiteral("confirm_delete_option"));
    ASSERT_TRUE(remove);
    // The button's style must name the error colour of the current theme. Comparing with the
    // theme, and not with a fixed value, keeps the check valid when the palette changes.
    EXPECT_TRUE(remove->styleSheet().contains(AppTheme::current().colors.error.name()));
    question->reject();
}

// The options page on an Arabic page, light and dark: a Latin option name and
// its adjustment read from the right, under the group's name there, and the
// cards stand on the page's own background.
TEST_F(AttributeGroupsPageTest, TheOptionsPageReadsFromTheStartOnItsOwnBackground)
{
    // Declared before the loop, so it lives until every window built under a changed theme is
    // gone.
    const test::KeptTheme kept;
    const QString size = group("Size");
    option(size, "Large", 5, 0);
    LocaleService::instance().setLocale(QStringLiteral("ar"), false);
    for (const test::NamedLook& look : test::kLightAndDark) {
        SCOPED_TRACE(look.name);
        // The theme is applied before the window is built, so the widgets take their colours from
        // it from the start.
        test::applyTheme(look.theme());
        // As the product page shows it: in its dialog, under a back button.
        QWidget window;
        window.setLayoutDirection(Qt::RightToLeft);
        window.resize(700, 500);
        window.show();
        // The helper object is a temporary that ends with this statement, so the dialog has to
        // live on without it. The callback is empty because this test changes nothing.
        ProductDetailsDialogs().openGroupOptions(&window, *db, size, QStringLiteral("Size"), [] {});
        auto* dialog = window.findChild<QDialog*>();
        ASSERT_TRUE(dialog);
        // The dialog need not be visible as soon as the call returns, so the test waits for it,
        // for 10 seconds at most.
        ORVO_TRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 10000);
        auto* found = dialog->findChild<AttributeGroupDetailPage*>();
        ASSERT_TRUE(found);
        AttributeGroupDetailPage& page = *found;
        // Qt does not hand a layout direction down to a child that is a window of its own, so the
        // page's direction is confirmed before any text position is measured.
        ASSERT_EQ(page.layoutDirection(), Qt::RightToLeft);
        const QImage shown = dialog->grab().toImage();
        // Reference colour, taken 2 px from the left edge at half height, in the margin beside the
        // content.
        const QColor pageColour = shown.pixelColor(2, shown.height() / 2);
        auto* scroll = page.findChild<QScrollArea*>();
        ASSERT_TRUE(scroll && scroll->widget());
        QWidget* list = scroll->widget();
        // A point in the middle of the list, 40 px above its lower end, which lies under the
        // single card. Widget coordinates serve as image pixels here, which fits a device pixel
        // ratio of 1.
        const QPoint below = list->mapTo(dialog, QPoint(list->width() / 2, list->height() - 40));
        EXPECT_EQ(shown.pixelColor(below), pageColour) << "the list paints a panel of its own";
        auto* adjustment = page.findChild<QLabel*>(QStringLiteral("detail_adjustment"));
        QLabel* title = nullptr;
        for (QLabel* l : page.findChildren<QLabel*>())
            if (l->text() == QLatin1String("Size")) title = l;
        ASSERT_TRUE(adjustment && title);
        for (const auto& [name, label] : {std::pair{"the group's name", title}, std::pair{"the adjustment", adjustment}}) {
            // The first drawn column must lie in the right half of the label: in one 200 px wide,
            // beyond column 100. A Latin text aligned to the left would start near 0, even on a
            // right-to-left page.
            EXPECT_GT(test::firstInkColumn(label), label->width() / 2) << name << " reads from the left of an Arabic page";
        }
        dialog->reject();
    }
}

// The option form's head and its switch's meaning, adding and editing, in
// both languages: the head's symbol and title, the line under the switch,
// and Save with its symbol.
TEST(AttributeOptionForm, ShowsItsHeadAndTheSwitchMeaning)
{
    struct Case {
        const char* locale;
        bool editing;
        QString title;
        QString hint;
    };
    const Case cases[] = {
        {"en", false, QStringLiteral("New option"), QStringLiteral("Pre-selected when viewing product")},
        {"en", true, QStringLiteral("Edit"), QStringLiteral("Pre-selected when viewing product")},
        {"ar", false, QStringLiteral("خيار جديد"), QStringLiteral("محدد مسبقاً عند عرض المنتج")},
        {"ar", true, QStringLiteral("تعديل"), QStringLiteral("محدد مسبقاً عند عرض المنتج")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + (c.editing ? " editing" : " adding"));
        LocaleService::instance().setLocale(QString::fromLatin1(c.locale), false);
        // The window is the dialog's parent and is destroyed at the end of each round, which also
        // deletes the dialog created with new.
        QWidget window;
        window.show();
        ProductAttributeOption option;
        option.name = QStringLiteral("Large");
        // The option is named "Large" in every case, so the title can only follow from the editing
        // flag.
        auto* dialog = new AttributeOptionDialog(option, c.editing, [](const std::optional<ProductAttributeOption>&) {},
                                                 &window);
        dialog->show();
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("option_dialog_title"))->text(), c.title);
        EXPECT_FALSE(dialog->findChild<QLabel*>(QStringLiteral("option_dialog_icon"))->pixmap(Qt::ReturnByValue).isNull());
        auto* hint = dialog->findChild<QLabel*>(QStringLiteral("option_default_hint"));
        ASSERT_TRUE(hint);
        // isVisible() needs both the dialog and its window to be shown, which is why both are.
        EXPECT_TRUE(hint->isVisible());
        EXPECT_EQ(hint->text(), c.hint);
        auto* save = dialog->findChild<QPushButton*>(QStringLiteral("option_save"));
        ASSERT_TRUE(save);
        EXPECT_FALSE(save->icon().isNull());
        dialog->reject();
    }
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
}

}  // namespace
