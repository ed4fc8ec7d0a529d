// The Inventory page over a real business file and FeatureManager: a switch
// stored and announced in both languages, both switches disabled while one
// change runs (a switch pressed by keys keeps them), and a refused change
// that leaves the switch where it was.
#include "app/features/settings/pages/inventory_settings_page.h"
#include "tests/features/settings/settings_services_fixture.h"
#include "app/features/settings/widgets/settings_switch_row.h"
#include "app/l10n/app_localizations.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/notification_card.h"
#include "tests/features/core/feature_test_fixture.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/screenshot.h"

#include <QApplication>
#include <QCheckBox>
#include <QTest>

namespace orvo::test {
namespace {

// The tests open the page, flip its switches by click, key or direct call, and wait for
// isToggling() to drop before they look at the result. The outcome is read from the switch, the
// feature manager, the message of the current notification (empty when there is none) and a count
// of the page's change callbacks. The fixture owns the page and releases it before the base
// fixture is torn down.
QString snack()
{
    NotificationCard* card = EnhancedSnackBar::current();
    return card ? card->message() : QString();
}

class InventorySettingsPageTest : public FeatureTest {
protected:
    void SetUp() override
    {
        FeatureTest::SetUp();
        applyTheme();
    }
    void TearDown() override
    {
        page.reset();
        QCoreApplication::processEvents();
        // The active locale is shared by the whole process, and the packaging test ends in Arabic.
        AppLocalizations::setActiveLocale(QStringLiteral("en"));
        FeatureTest::TearDown();
    }
    InventorySettingsPage& open()
    {
        SettingsPageContext context;
        context.onSettingsChanged = [this] { ++changes; };
        // The new page is built before the old one is destroyed by the assignment, so a reference
        // from an earlier open() is dead after this line.
        page = std::make_unique<InventorySettingsPage>(test::settingsServices(), context);
        page->resize(900, 500);
        page->show();
        QCoreApplication::processEvents();
        return *page;
    }
    int changes = 0;
    std::unique_ptr<InventorySettingsPage> page;
};

TEST_F(InventorySettingsPageTest, PackagingOnIsStoredAndAnnouncedWhileBothSwitchesWait)
{
    const struct {
        const char* locale;
        const char* message;
    } cases[] = {{"en", "Product Packaging app enabled successfully"}, {"ar", "تم تفعيل تطبيق تغليف المنتجات بنجاح"}};
    for (const auto& c : cases) {
        AppLocalizations::setActiveLocale(QString::fromLatin1(c.locale));
        // The first pass leaves packaging on, so the second must turn it off for the click to
        // switch it on again.
        if (manager().isFeatureEnabled(QStringLiteral("packaging"))) { ASSERT_TRUE(manager().disableFeature(QStringLiteral("packaging"))); }
        auto& p = open();
        EXPECT_FALSE(p.packagingRow()->toggle()->isChecked());
        QTest::mouseClick(p.packagingRow()->toggle(), Qt::LeftButton);
        // The change may already be over when the click returns, so the disabled state is checked
        // only while one is still running.
        if (p.isToggling()) {
            EXPECT_FALSE(p.packagingRow()->toggle()->isEnabled());
            EXPECT_FALSE(p.attributesRow()->toggle()->isEnabled()) << "one change at a time";
        }
        ASSERT_TRUE(QTest::qWaitFor([&p] { return !p.isToggling(); }, 10000));
        EXPECT_TRUE(p.packagingRow()->toggle()->isChecked());
        EXPECT_TRUE(p.attributesRow()->toggle()->isEnabled());
        EXPECT_TRUE(manager().isFeatureEnabled(QStringLiteral("packaging")));
        EXPECT_EQ(snack(), QString::fromUtf8(c.message));
        grabToPng(&p, QStringLiteral("settings_inventory_") + QLatin1String(c.locale));
    }
    // One for each locale: the disableFeature() call goes straight to the manager and does not
    // pass through the page's callback.
    EXPECT_EQ(changes, 2);
}

TEST_F(InventorySettingsPageTest, ARefusedChangeLeavesTheSwitchAndPackagingSaysError)
{
    refuseFeatureWrites();
    auto& p = open();
    // Attributes go first because snack() reads whichever notification is current: an "Error" left
    // by packaging would spoil the check that attributes stay quiet.
    p.toggleProductAttributes(true);
    ASSERT_TRUE(QTest::qWaitFor([&p] { return !p.isToggling(); }, 10000));
    EXPECT_FALSE(p.attributesRow()->toggle()->isChecked());
    EXPECT_NE(snack(), QStringLiteral("Error")) << "attributes fail quietly";
    p.togglePackaging(true);
    ASSERT_TRUE(QTest::qWaitFor([&p] { return !p.isToggling(); }, 10000));
    EXPECT_FALSE(p.packagingRow()->toggle()->isChecked());
    EXPECT_EQ(snack(), QStringLiteral("Error"));
    EXPECT_EQ(changes, 0);
}

// A switch pressed by keys keeps them through its change, either way and for
// both switches: disabled while the change runs, it had handed them on for good.
TEST_F(InventorySettingsPageTest, ASwitchPressedByKeysKeepsThemThroughItsChange)
{
    auto& p = open();
    p.activateWindow();
    // A widget has the focus only inside the active window, so hasFocus() below would fail without
    // this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p));
    for (QCheckBox* toggle : {p.attributesRow()->toggle(), p.packagingRow()->toggle()}) {
        // The space key flips whatever state it finds, so the order relies on both switches
        // starting off; the second press leaves each one off again.
        for (const bool on : {true, false}) {
            SCOPED_TRACE(toggle == p.packagingRow()->toggle() ? "packaging" : "attributes");
            SCOPED_TRACE(on ? "on" : "off");
            toggle->setFocus(Qt::TabFocusReason);
            QTest::keyClick(toggle, Qt::Key_Space);
            ASSERT_TRUE(QTest::qWaitFor([&p] { return !p.isToggling(); }, 10000));
            EXPECT_EQ(toggle->isChecked(), on);
            EXPECT_TRUE(toggle->hasFocus()) << (QApplication::focusWidget() ? "keys elsewhere" : "keys nowhere");
        }
    }
}

}  // namespace
}  // namespace orvo::test
