// The A4 print options and the delivery label size dialogs under the
// program's own theme, light and dark: every label, choice and button reads
// whole (contrast, nothing cut).
#include "app/widgets/print_dialogs/label_size_dialog.h"
#include "app/widgets/print_dialogs/print_options_dialog.h"
#include "tests/support/app_look_guard.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/readability.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_preferences.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <gtest/gtest.h>
#include <optional>

namespace orvo {
namespace {

// The tests build the real dialogs under a theme, show them and inspect the drawn result. The look
// guard lives from SetUp to TearDown, inside the lifetime of the temporary preferences.
class PrintDialogsReadability : public ::testing::Test {
protected:
    void SetUp() override
    {
        look_.emplace();
    }
    void TearDown() override
    {
        look_.reset();
    }
    // Returns one line for each fault, led by the screenshot's name; an empty list means that the
    // window reads well. The window has to be shown before the call.
    static QStringList findings(QWidget* window, const QString& shot)
    {
        QStringList all;
        // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window)) << shot.toStdString();
        test::grabToPng(window, shot);
        // Findings about the mouse wheel are left out, as these tests judge only whether texts can
        // be read.
        for (const QString& finding : test::unreadableTexts(window))
            if (!finding.endsWith(QLatin1String("turns under the wheel"))) all << shot + QStringLiteral(": ") + finding;
        for (const QString& finding : test::clippedFields(window)) all << shot + QStringLiteral(": ") + finding;
        return all;
    }
    test::TempPreferences prefs;
    std::optional<test::AppLookGuard> look_;
};

// The title row's save mark before "Auto-saved", and Cancel and Reset as text
// buttons on the dialog's own ground with only Print raised, in both themes.
TEST_F(PrintDialogsReadability, OptionsMarkTheAutoSaveAndRaiseOnlyPrint)
{
    const auto& looks = orvo::test::kLightAndDark;
    for (const auto& look : looks) {
        SCOPED_TRACE(look.name);
        // The theme is applied before the dialog is built, so the dialog takes its colours from
        // the start.
        test::applyTheme(look.theme());
        PrintOptionsDialog options(OrderType::salesOrder);
        options.show();
        // Positions and pixels are read below, so the window must be on screen first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&options));
        auto* icon = options.findChild<QLabel*>(QStringLiteral("printOptionsSavedIcon"));
        ASSERT_NE(icon, nullptr) << "no save mark in the title row";
        EXPECT_FALSE(icon->pixmap().isNull());
        const QLabel* note = nullptr;
        for (const QLabel* l : options.findChildren<QLabel*>())
            if (l->text() == QLatin1String("Auto-saved")) note = l;
        ASSERT_NE(note, nullptr);
        // Both positions are mapped to the dialog, because x values relative to different parents
        // could not be compared.
        EXPECT_LT(icon->mapTo(&options, QPoint(0, 0)).x(), note->mapTo(&options, QPoint(0, 0)).x()) << "the mark comes first";

        const QImage picture = options.grab().toImage();
        // Widget positions are in logical pixels, the picture in device pixels. At a ratio of 2, a
        // point at x 24 is read from picture column 48.
        const qreal ratio = picture.devicePixelRatio();
        // A button's fill, read just inside its left edge at mid height (away from its caption).
        const auto fill = [&](const char* name) {
            auto* b = options.findChild<QPushButton*>(QString::fromLatin1(name));
            const QPoint at = b->mapTo(&options, QPoint(4, b->height() / 2));
            return QColor(picture.pixel(int(at.x() * ratio), int(at.y() * ratio)));
        };
        auto* cancel = options.findChild<QPushButton*>(QStringLiteral("print_options_cancel"));
        // The ground is sampled 6 px to the left of Cancel. That spot must stay empty: a widget
        // placed there would be taken for the ground, and the comparisons below would lose their
        // meaning.
        const QPoint beside = cancel->mapTo(&options, QPoint(-6, cancel->height() / 2));
        const QColor ground(picture.pixel(int(beside.x() * ratio), int(beside.y() * ratio)));
        // A text button has no fill of its own, so the pixel inside it equals the ground beside
        // it; the raised Print must differ.
        EXPECT_EQ(fill("print_options_cancel"), ground) << fill("print_options_cancel").name().toStdString();
        EXPECT_EQ(fill("print_options_reset"), ground) << fill("print_options_reset").name().toStdString();
        EXPECT_NE(fill("print_options_print"), ground) << "Print stays raised";
    }
}

// A delivery order's section opens after a 1 px rule in the theme's divider
// colour, in both themes; other documents have neither rule nor section.
TEST_F(PrintDialogsReadability, TheDeliverySectionFollowsARuleInTheDividerColour)
{
    for (const auto& look : orvo::test::kLightAndDark) {
        SCOPED_TRACE(look.name);
        const ThemeData theme = look.theme();
        test::applyTheme(theme);
        PrintOptionsDialog delivery(OrderType::deliveryOrder);
        delivery.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&delivery));
        auto* rule = delivery.findChild<QFrame*>(QStringLiteral("deliveryDivider"));
        ASSERT_NE(rule, nullptr) << "no rule before the delivery section";
        EXPECT_EQ(rule->height(), 1);
        // The rule is grabbed by itself and read at the middle of its top row, away from its ends.
        const QImage drawn = rule->grab().toImage();
        // name() gives the colour as #rrggbb, so transparency is not compared and a failure prints
        // both colours in readable form.
        EXPECT_EQ(QColor(drawn.pixel(drawn.width() / 2, 0)).name().toStdString(), theme.colors.divider.name().toStdString());
        // This dialog need not be shown: findChild searches the object tree, so even a hidden rule
        // would be found.
        PrintOptionsDialog sales(OrderType::salesOrder);
        EXPECT_EQ(sales.findChild<QFrame*>(QStringLiteral("deliveryDivider")), nullptr);
    }
}

TEST_F(PrintDialogsReadability, OptionsAndLabelSizeReadInBothThemes)
{
    const auto& looks = orvo::test::kLightAndDark;
    // Faults from both dialogs and both themes are gathered, so one run reports them together
    // instead of stopping at the first.
    QStringList all;
    for (const auto& look : looks) {
        test::applyTheme(look.theme());
        PrintOptionsDialog options(OrderType::deliveryOrder);
        options.show();
        all << findings(&options, QStringLiteral("print_options_read_%1").arg(QLatin1String(look.name)));
        QWidget page;
        page.resize(800, 600);
        page.show();
        // ask() returns while the dialog is still open, as a child of the page, which is how it is
        // found below. The chosen size is of no interest here, so the callback does nothing.
        LabelSizeDialog::ask(&page, [](std::optional<QString>) {});
        auto* sizes = page.findChild<LabelSizeDialog*>();
        ASSERT_NE(sizes, nullptr);
        all << findings(sizes, QStringLiteral("label_size_read_%1").arg(QLatin1String(look.name)));
        // The dialog is closed before its page goes out of scope at the end of this round.
        sizes->reject();
    }
    EXPECT_TRUE(all.isEmpty()) << all.join(QLatin1Char('\n')).toStdString();
}

// Their texts are English in both languages: in an Arabic program they still
// read left to right, every choice at the left where its heading starts.
TEST_F(PrintDialogsReadability, EnglishDialogsReadLeftToRightInAnArabicProgram)
{
    const Qt::LayoutDirection before = qApp->layoutDirection();
    // Set before the dialogs are built, so they are created in a right-to-left program and have to
    // keep their own direction.
    qApp->setLayoutDirection(Qt::RightToLeft);
    // Adds to the usual findings each visible choice whose mark is not in the left third of the
    // dialog.
    const auto choicesAtTheLeft = [](QDialog* dialog, const QString& shot) {
        QStringList wrong = findings(dialog, shot);
        QList<QAbstractButton*> choices;
        for (QCheckBox* b : dialog->findChildren<QCheckBox*>()) choices << b;
        for (QRadioButton* b : dialog->findChildren<QRadioButton*>()) choices << b;
        // With no choices found, the loop below would check nothing and the test would pass
        // without proof.
        EXPECT_FALSE(choices.isEmpty()) << shot.toStdString();
        for (QAbstractButton* b : choices) {
            // Hidden choices are skipped, as nobody reads them and their position may not be laid
            // out.
            if (!b->isVisible()) continue;
            QStyleOptionButton option;
            // initFrom() copies the button's size, state and layout direction. The style needs the
            // direction to place the mark: in a right-to-left button it sits at the right end.
            option.initFrom(b);
            const bool box = qobject_cast<QCheckBox*>(b) != nullptr;
            const auto element = box ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator;
            // The mark is measured, not the button: a wide button may start at the left while its
            // mark is drawn at the far right.
            const QRect mark = b->style()->subElementRect(element, &option, b);
            const int left = b->mapTo(dialog, mark.topLeft()).x();
            // In a dialog 600 wide the limit is 200: a mark at 200 passes and one at 201 is
            // reported. The margin leaves room for indents.
            if (left > dialog->width() / 3)
                wrong << QStringLiteral("%1: \"%2\" starts at %3 of %4").arg(shot, b->text()).arg(left).arg(dialog->width());
        }
        return wrong;
    };
    QStringList all;
    {
        PrintOptionsDialog options(OrderType::deliveryOrder);
        options.show();
        all << choicesAtTheLeft(&options, QStringLiteral("print_options_read_ar"));
    }
    // The page is also built under the right-to-left direction, so the label dialog's parent is
    // right-to-left too.
    QWidget page;
    page.resize(800, 600);
    page.show();
    LabelSizeDialog::ask(&page, [](std::optional<QString>) {});
    auto* sizes = page.findChild<LabelSizeDialog*>();
    ASSERT_NE(sizes, nullptr);
    all << choicesAtTheLeft(sizes, QStringLiteral("label_size_read_ar"));
    sizes->reject();
    qApp->setLayoutDirection(before);
    EXPECT_TRUE(all.isEmpty()) << all.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace orvo
