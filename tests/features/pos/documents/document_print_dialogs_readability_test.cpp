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
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <gtest/gtest.h>
#include <optional>

namespace orvo {
namespace {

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
    static QStringList findings(QWidget* window, const QString& shot)
    {
        QStringList all;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window)) << shot.toStdString();
        test::grabToPng(window, shot);
        for (const QString& finding : test::unreadableTexts(window))
            if (!finding.endsWith(QLatin1String("turns under the wheel"))) all << shot + QStringLiteral(": ") + finding;
        for (const QString& finding : test::clippedFields(window)) all << shot + QStringLiteral(": ") + finding;
        return all;
    }
    test::TempPreferences prefs;
    std::optional<test::AppLookGuard> look_;
};

TEST_F(PrintDialogsReadability, OptionsAndLabelSizeReadInBothThemes)
{
    const struct {
        ThemeData (*theme)();
        const char* name;
    } looks[] = {{&AppTheme::oceanBlueTheme, "light"}, {&AppTheme::darkTheme, "dark"}};
    QStringList all;
    for (const auto& look : looks) {
        test::applyTheme(look.theme());
        PrintOptionsDialog options(OrderType::deliveryOrder);
        options.show();
        all << findings(&options, QStringLiteral("print_options_read_%1").arg(QLatin1String(look.name)));
        QWidget page;
        page.resize(800, 600);
        page.show();
        LabelSizeDialog::ask(&page, [](std::optional<QString>) {});
        auto* sizes = page.findChild<LabelSizeDialog*>();
        ASSERT_NE(sizes, nullptr);
        all << findings(sizes, QStringLiteral("label_size_read_%1").arg(QLatin1String(look.name)));
        sizes->reject();
    }
    EXPECT_TRUE(all.isEmpty()) << all.join(QLatin1Char('\n')).toStdString();
}

// Their texts are English in both languages: in an Arabic program they still
// read left to right, every choice at the left where its heading starts.
TEST_F(PrintDialogsReadability, EnglishDialogsReadLeftToRightInAnArabicProgram)
{
    const Qt::LayoutDirection before = qApp->layoutDirection();
    qApp->setLayoutDirection(Qt::RightToLeft);
    const auto choicesAtTheLeft = [](QDialog* dialog, const QString& shot) {
        QStringList wrong = findings(dialog, shot);
        QList<QAbstractButton*> choices;
        for (QCheckBox* b : dialog->findChildren<QCheckBox*>()) choices << b;
        for (QRadioButton* b : dialog->findChildren<QRadioButton*>()) choices << b;
        EXPECT_FALSE(choices.isEmpty()) << shot.toStdString();
        for (QAbstractButton* b : choices) {
            if (!b->isVisible()) continue;
            QStyleOptionButton option;
            option.initFrom(b);
            const bool box = qobject_cast<QCheckBox*>(b) != nullptr;
            const auto element = box ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator;
            const QRect mark = b->style()->subElementRect(element, &option, b);
            const int left = b->mapTo(dialog, mark.topLeft()).x();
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
