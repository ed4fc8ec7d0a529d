// A picked answer carried out through the page registry: routes made by their
// factories and pushed, missing routes and records said, main-window pages
// chosen through the home controller.
#include "app/features/assistant/pages/zibbo_page_navigator.h"
#include "app/features/assistant/services/zibbo_service.h"
#include "app/l10n/locale_service.h"
#include "tests/support/temp_preferences.h"
#include "app/pages/home_controller.h"
#include "app/pages/page_registry.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

namespace orvo {
namespace {

constexpr Route kProbe{"/assistant_probe"};
// No test registers this route, so opening it takes the path for a page the registry does not
// have.
constexpr Route kNowhere{"/nowhere"};

class ZibboPageNavigatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The factory returns null for the id "gone", standing for a record that no longer exists.
        // Any other id becomes the label's text, so a test can read back which arguments arrived.
        PageRegistry::registerPage(kProbe, [](const QVariantMap& arguments) -> QWidget* {
            if (arguments.value("id").toString() == "gone") return nullptr;
            return new QLabel(arguments.value("id").toString());
        });
    }
    // The registry is reached through static calls and outlives the fixture, so the route has to
    // be taken out after each test.
    void TearDown() override { PageRegistry::unregisterPage(kProbe); }

    // Both callbacks capture the fixture, so the navigator must not outlive it. A pushed page is
    // owned by the fixture, and a later push deletes the one before.
    ZibboPageNavigator navigator(HomeController* home = nullptr)
    {
        return ZibboPageNavigator(
            home, [this](QWidget* page) { pushed.reset(page); }, [this](const QString& text) { said << text; });
    }

    std::unique_ptr<QWidget> pushed;
    QStringList said;
};

TEST_F(ZibboPageNavigatorTest, RoutesArePushedAndMissingOnesSaid)
{
    using Kind = ZibboDestination::Kind;
    auto nav = navigator();
    nav.open({Kind::route, "/assistant_probe", {{"id", "p1"}}, kProbe});
    ASSERT_TRUE(pushed);
    EXPECT_EQ(static_cast<QLabel*>(pushed.get())->text(), "p1");

    nav.open({Kind::route, "/assistant_probe", {{"id", "gone"}}, kProbe});
    nav.open({Kind::route, "/nowhere", {}, kNowhere});
    // A message destination has no route to look up; its key is the text that is said.
    nav.open({Kind::message, "Product not found", {}});
    EXPECT_EQ(said, QStringList({"Not found", "This page cannot be opened here", "Product not found"}));

    // What is said follows the program's language.
    const test::TempPreferences preferences;  // the language switch is stored
    said.clear();
    LocaleService::instance().setLocale(QStringLiteral("ar"), false);
    nav.open({Kind::route, "/assistant_probe", {{"id", "gone"}}, kProbe});
    nav.open({Kind::route, "/nowhere", {}, kNowhere});
    // The language is program-wide, so English is set back for the tests that compare English
    // texts.
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
    EXPECT_EQ(said, QStringList({QString::fromUtf8("غير موجود"), QString::fromUtf8("لا يمكن فتح هذه الصفحة هنا")}));
}

TEST_F(ZibboPageNavigatorTest, MainWindowPagesAreChosenThroughTheHomeController)
{
    HomeController home([] { return HomeFeatureFlags{}; });
    auto nav = navigator(&home);
    // The action is picked by its position: the entry at index 3 has to remain the one that leads
    // to "sales".
    nav.open(ZibboService::destinationFor(NavigationActionProvider::table().at(3)));
    EXPECT_EQ(home.currentPage(), "sales");
}

}  // namespace
}  // namespace orvo
