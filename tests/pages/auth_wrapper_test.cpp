// The root view's session wrapper on the test cluster: a password change runs
// while the main window stays, so the page that asked learns the result.
#include "app/pages/auth_wrapper.h"
#include "tests/pages/session_on_cluster_test.h"

#include <QPointer>

namespace {

using orvo::AuthProvider;
using orvo::AuthWrapper;
using AuthWrapperTest = orvo::test::SessionOnClusterTest;

TEST_F(AuthWrapperTest, APasswordChangeKeepsTheMainWindowAndTheAskingPageLearnsTheResult)
{
    AuthProvider auth;
    AuthWrapper wrapper(&auth);
    ASSERT_TRUE(login(auth));
    ASSERT_EQ(wrapper.currentScreen(), AuthWrapper::Screen::home);

    // The page that asks lives inside the main window, as the account settings do.
    QPointer<QWidget> home = wrapper.currentWidget();
    auto* asking = new QWidget(home);
    QList<AuthWrapper::Screen> screens;
    QObject::connect(&auth, &AuthProvider::changed, &wrapper,
                     [&screens, &wrapper] { screens << wrapper.currentScreen(); });
    for (const auto& [current, expected] :
         {std::pair{"wrong-pass", false}, std::pair{"secret1", true} /* then the real change */}) {
        std::optional<orvo::LoginResult> result;
        auth.changePassword(QString::fromLatin1(current), QStringLiteral("secret2"), asking,
                            [&result](const orvo::LoginResult& r) { result = r; });
        ASSERT_TRUE(QTest::qWaitFor([&result] { return result.has_value(); }, 30000)) << "the answer was dropped";
        EXPECT_EQ(result->success, expected) << current;
    }
    EXPECT_FALSE(screens.contains(AuthWrapper::Screen::progress));
    EXPECT_EQ(wrapper.currentScreen(), AuthWrapper::Screen::home);
    EXPECT_EQ(wrapper.currentWidget(), home.data());
}

}  // namespace
