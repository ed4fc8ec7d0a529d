// The floor, section, table and transfer dialogs as the program draws them:
// Cancel, a quiet text action, comes before the filled confirming one at the
// row's end; the capacity steps are drawn glyphs, minus only above 1.
#include "app/features/restaurant/pages/table_dialogs.h"
#include "app/l10n/app_localizations.h"
#include "tests/pages/page_test_theme.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace orvo;

namespace {

// Gives a fresh table by value on each call, so a test may change its copy, as the long-name test
// does with id and name, without touching what other tests see.
db::RestaurantTable sampleTable()
{
    db::RestaurantTable table;
    table.id = QStringLiteral("t1");
    table.name = QStringLiteral("T1");
    table.capacity = 4;
    table.shape = QStringLiteral("rectangle");
    table.status = QStringLiteral("available");
    return table;
}

// The colour a button shows on its dialog, read beside its label's start.
QColor fillOf(QDialog* dialog, QPushButton* button)
{
    // Grabbing the dialog rather than the button draws the button over what lies behind it, so an
    // unfilled button yields the dialog's own colour. The sample point is 4 pixels in from the
    // button's left edge at half its height, mapped into dialog coordinates.
    const QImage drawn = dialog->grab().toImage();
    return QColor(drawn.pixel(button->mapTo(dialog, QPoint(4, button->height() / 2))));
}

TEST(TableDialogsTest, OnlyTheConfirmingActionIsFilled)
{
    const test::KeptTheme kept;
    // Factories, not ready dialogs: each pass of the loops below builds its dialog anew, after the
    // language and theme for that pass are set.
    const std::function<std::unique_ptr<QDialog>()> dialogs[] = {
        [] { return std::make_unique<TableNameDialog>(QStringLiteral("Add floor"), QStringLiteral("e.g. Ground floor"), false); },
        [] { return std::make_unique<TableNameDialog>(QStringLiteral("Add table"), QStringLiteral("e.g. T1, Table 5"), true); },
        [] { return std::make_unique<EditTableDialog>(sampleTable(), true); },
        [] { return std::make_unique<TransferTableDialog>(std::vector<db::RestaurantTable>{sampleTable()}, QStringList()); },
    };
    for (const char* language : {"en", "ar"}) {
        AppLocalizations::setActiveLocale(QString::fromLatin1(language));
        for (const test::NamedLook& look : test::kLightAndDark) {
            test::applyTheme(look.theme());
            for (std::size_t i = 0; i < std::size(dialogs); ++i) {
                SCOPED_TRACE(std::string(language) + " " + look.name + " dialog " + std::to_string(i));
                const std::unique_ptr<QDialog> dialog = dialogs[i]();
                dialog->show();
                // Positions and colours are read only once the window is exposed, when the layout
                // has placed the buttons.
                ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
                auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("cancel"));
                auto* confirm = dialog->findChild<QPushButton*>(QStringLiteral("confirm"));
                // Stops the test here if either object name is not found, since both pointers are
                // used below.
                ASSERT_TRUE(cancel && confirm);
                const bool rtl = dialog->layoutDirection() == Qt::RightToLeft;
                EXPECT_EQ(rtl, std::string(language) == "ar");
                // x() counts from the left in both directions, so the button that comes first in
                // reading order has the smaller x in English and the larger x in Arabic.
                EXPECT_TRUE(rtl ? cancel->x() > confirm->x() : cancel->x() < confirm->x())
                    << "Cancel first, the confirming action at the reading end";
                const QColor page = dialog->palette().color(QPalette::Window);
                const QColor primary = AppTheme::current().components.raisedButton.background;
                EXPECT_EQ(fillOf(dialog.get(), cancel).name(), page.name()) << "Cancel stands on the dialog, unfilled";
                // A confirming button that is disabled is left out of the colour check; its place
                // in the row has been checked by then either way.
                if (confirm->isEnabled()) EXPECT_EQ(fillOf(dialog.get(), confirm).name(), primary.name()) << "the confirming action is filled";
            }
        }
    }
    // The active locale is set through a static call and outlives this test, so English is put
    // back for those that run after it.
    AppLocalizations::setActiveLocale(QStringLiteral("en"));
}

// A table named at length does not stretch the transfer dialog across the
// screen: the list shortens what does not fit.
TEST(TableDialogsTest, ALongTableNameKeepsTheTransferDialogNarrow)
{
    db::RestaurantTable longTable = sampleTable();
    longTable.id = QStringLiteral("t2");
    // 4 + 196 makes a name of 200 characters.
    longTable.name = QStringLiteral("Long") + QString(196, QLatin1Char('x'));
    // The order of the tables matters: the long one is second, and the check on item 1 below
    // relies on it.
    TransferTableDialog dialog({sampleTable(), longTable}, QStringList());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Both widths are held to the limit: the one the layout asks for and the one the shown window
    // has.
    EXPECT_LE(dialog.sizeHint().width(), 520);
    EXPECT_LE(dialog.width(), 520);
    auto* box = dialog.findChild<QComboBox*>();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->itemText(1), longTable.name) << "the whole name is kept in the list";
}

TEST(TableDialogsTest, CapacityStepsAreDrawnAndStopAtOne)
{
    const test::KeptTheme kept;
    test::applyTheme();
    TableNameDialog add(QStringLiteral("Add table"), QStringLiteral("e.g. T1, Table 5"), true);
    add.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&add));
    auto* minus = add.findChild<QToolButton*>(QStringLiteral("capacityMinus"));
    auto* plus = add.findChild<QToolButton*>(QStringLiteral("capacityPlus"));
    ASSERT_TRUE(minus && plus);
    for (QToolButton* step : {minus, plus}) {
        // A button may carry text, as long as its style shows only the icon.
        EXPECT_TRUE(step->text().isEmpty() || step->toolButtonStyle() == Qt::ToolButtonIconOnly) << "a glyph, not a typed sign";
        EXPECT_FALSE(step->icon().isNull());
        EXPECT_GE(step->width(), 32);
    }
    // The count runs 2, then 1 after one minus click, then 4 after three plus clicks; minus is off
    // at 1 and on again above it.
    EXPECT_EQ(add.capacity(), 2);
    EXPECT_TRUE(minus->isEnabled());
    minus->click();
    EXPECT_EQ(add.capacity(), 1);
    EXPECT_FALSE(minus->isEnabled()) << "no capacity under 1";
    for (int i = 0; i < 3; ++i) plus->click();
    EXPECT_EQ(add.capacity(), 4);
    EXPECT_TRUE(minus->isEnabled());

    // The edit dialog is never shown here, so its glyph must be set by the time the constructor
    // returns.
    EditTableDialog edit(sampleTable(), false);
    auto* editMinus = edit.findChild<QToolButton*>(QStringLiteral("capacityMinus"));
    ASSERT_TRUE(editMinus);
    EXPECT_FALSE(editMinus->icon().isNull());
}

}  // namespace
