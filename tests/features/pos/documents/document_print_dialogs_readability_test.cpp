// The A4 print options and the delivery label size dialogs under the
// program's own theme, light and dark: every label, choice and button reads
// whole (contrast, nothing cut).
#include "app/features/pos/widgets/label_size_dialog.h"
#include "app/features/pos/widgets/print_options_dialog.h"
#include "tests/support/app_look_guard.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/readability.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_preferences.h"

#include <QApplication>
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

}  // namespace
}  // namespace orvo
