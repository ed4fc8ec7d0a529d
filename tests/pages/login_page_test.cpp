#include "app/pages/login_page.h"
#include "app/services/connectivity/connectivity_service.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using orvo::LoginPage;

struct LoginWindow {
    explicit LoginWindow(int width)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        page = new LoginPage;
        layout->addWidget(page);
        window.resize(width, 800);
        window.show();
    }
    QWidget window;
    LoginPage* page;
};

TEST(LoginPage, SideBySideOnlyWhenTheWindowIsWiderThan900)
{
    for (const auto& [width, wide] : {std::pair{900, false}, std::pair{901, true}, std::pair{1280, true}}) {
        LoginWindow w(width);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
        EXPECT_EQ(w.page->isWideLayout(), wide) << width;
    }
}

TEST(LoginPage, VersionCornerAndReachabilityBanner)
{
    orvo::ConnectivityService::instance().resetForTesting();
    LoginWindow w(1280);
    EXPECT_TRUE(w.page->isOffline());
    auto* banner = w.page->findChild<QLabel*>(QStringLiteral("reachabilityText"));
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->text(), QStringLiteral("No internet connection. Please check your network and try again."));
    const QString version = w.page->findChild<QLabel*>(QStringLiteral("versionLabel"))->text();
    EXPECT_TRUE(version.startsWith(QStringLiteral("v1.0.19 \u2022 "))) << version.toStdString();
    EXPECT_TRUE(version.endsWith(QStringLiteral(" \u2022 from zibbo")));
}

TEST(LoginPage, SignInHandsOverTheTrimmedNameAndTheExactPassword)
{
    LoginWindow w(1280);
    QSignalSpy requested(w.page, &LoginPage::signInRequested);
    w.page->findChild<QLineEdit*>(QStringLiteral("usernameField"))->setText(QStringLiteral("  amira "));
    auto* password = w.page->findChild<QLineEdit*>(QStringLiteral("passwordField"));
    password->setText(QStringLiteral("secret  "));
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    w.page->findChild<QPushButton*>(QStringLiteral("signInButton"))->click();
    ASSERT_EQ(requested.count(), 1);
    EXPECT_EQ(requested.at(0).at(0).toString(), QStringLiteral("amira"));
    EXPECT_EQ(requested.at(0).at(1).toString(), QStringLiteral("secret  "));
}

}  // namespace
