#include "app/l10n/app_localizations.h"
#include "app/core/utf8.h"
#include "app/services/update/update_check_controller.h"
#include "tests/services/update/loopback_http_server.h"
#include "tests/services/update/signing_fixture.h"
#include "tests/services/update/update_test_support.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using orvo::UpdateCheckController;
using orvo::test::LoopbackHttpServer;
using orvo::test::SigningFixture;
using Response = LoopbackHttpServer::Response;
using State = UpdateCheckController::State;

using orvo::utf8::s;

TEST(UpdateVersions, ComparedPartByPartAsNumbers)
{
    const struct {
        const char* current;
        const char* latest;
        const char* expected;
    } cases[] = {
        {"1.0.19", "1.0.20", UpdateCheckController::kUpdateAvailable},
        {"1.0.19", "1.0.19", UpdateCheckController::kUpToDate},
        {"1.0.19", "1.0.18", UpdateCheckController::kCurrentVersion},
        {"1.2", "1.2.0", UpdateCheckController::kUpToDate},
        {"1.2.0.1", "1.2", UpdateCheckController::kCurrentVersion},
        {"1.9.0", "1.10.0", UpdateCheckController::kUpdateAvailable},
        {"1.0.19", "0.0.0", UpdateCheckController::kCurrentVersion},
        {"1.0.19+5", "1.0.20", UpdateCheckController::kCheckFailed},
        {"1.0.0-beta", "1.0.0", UpdateCheckController::kCheckFailed},
        {"1..0", "1.0.0", UpdateCheckController::kCheckFailed},
        {"1.0.19", "", UpdateCheckController::kCheckFailed},
        {"1.0.19", "1.0.99999999999999999999999", UpdateCheckController::kCheckFailed},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UpdateCheckController::compareVersions(s(c.current), s(c.latest)), s(c.expected))
            << c.current << " against " << c.latest;
}

// Installers as the site may serve them, and whether each verifies.
struct InstallerCase {
    const char* what;
    QByteArray file;
    bool accepted;
};
std::vector<InstallerCase> installerCases()
{
    const SigningFixture& signing = SigningFixture::get();
    return {{"signed by the trusted signer", signing.signedByTrusted, true},
            {"unsigned", signing.unsignedFile, false},
            {"signed by another certificate", signing.signedByOther, false}};
}

class UpdateCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(signing().error.isEmpty()) << signing().error.toStdString();
        server.serve(QStringLiteral("/"), {200, "<html></html>"});
    }
    void TearDown() override { orvo::AppLocalizations::setActiveLocale(QStringLiteral("en")); }

    static const SigningFixture& signing() { return SigningFixture::get(); }
    [[nodiscard]] QString updateDir() const { return QDir(root.path()).filePath(QStringLiteral("update")); }
    [[nodiscard]] QString pathOf(const QString& name) const { return QDir(updateDir()).filePath(name); }

    std::unique_ptr<UpdateCheckController> controllerFor(LoopbackHttpServer& site, const QString& running)
    {
        auto controller = std::make_unique<UpdateCheckController>(
            orvo::test::settingsFor(site, updateDir(), signing().trustedCert), running);
        controller->setFileRevealer([this](const QString& path) {
            revealed << path;
            return true;
        });
        QObject::connect(controller.get(), &UpdateCheckController::notice, controller.get(),
                         [this](UpdateCheckController::Notice, const QString& message) { notices << message; });
        return controller;
    }

    std::unique_ptr<UpdateCheckController> controllerFor(const QString& running)
    {
        return controllerFor(server, running);
    }

    static void settle(UpdateCheckController& controller)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !controller.checking() && !controller.isDownloading(); }, 30000));
    }

    void publish(const QString& name, const QByteArray& file)
    {
        server.serveListing({name});
        server.serve(QStringLiteral("/downloads/") + name, {200, file});
    }

    LoopbackHttpServer server;
    QTemporaryDir root;
    QStringList revealed;
    QStringList notices;
};

TEST_F(UpdateCheckTest, AutomaticCheckComparesAndDownloadsOnlyANewerInstaller)
{
    const struct {
        const char* installer;
        const char* expected;
        bool downloaded;
    } cases[] = {
        {"orvo-1.0.20.msi", UpdateCheckController::kReady, true},
        {"orvo-1.0.19.msi", UpdateCheckController::kUpToDate, false},
        {"orvo-1.0.18.msi", UpdateCheckController::kCurrentVersion, false},
        {"orvo.msi", UpdateCheckController::kCurrentVersion, false},  // no digits: 0.0.0
    };
    for (const auto& c : cases) {
        LoopbackHttpServer site;
        site.serve(QStringLiteral("/"), {200, "<html></html>"});
        site.serveListing({s(c.installer)});
        site.serve(QStringLiteral("/downloads/") + s(c.installer), {200, signing().signedByTrusted});
        auto controller = controllerFor(site, QStringLiteral("1.0.19"));
        QSignalSpy cards(controller.get(), &UpdateCheckController::cardRequested);
        EXPECT_EQ(controller->status(), std::nullopt);
        controller->start();
        settle(*controller);
        EXPECT_EQ(controller->status(), s(c.expected)) << c.installer;
        EXPECT_EQ(controller->latestInstallerFileName(), s(c.installer));
        EXPECT_EQ(site.countOf(QStringLiteral("GET /downloads/") + s(c.installer)), c.downloaded ? 1 : 0);
        EXPECT_EQ(QFile::exists(pathOf(s(c.installer))), c.downloaded) << c.installer;
        EXPECT_EQ(cards.count(), c.downloaded ? 1 : 0) << c.installer;
        EXPECT_TRUE(notices.isEmpty()) << notices.join(' ').toStdString();
        QDir(updateDir()).removeRecursively();
    }
}

TEST_F(UpdateCheckTest, InstallerAlreadyInTheFolderIsReadyWithoutADownload)
{
    publish(QStringLiteral("orvo-1.0.20.msi"), signing().signedByTrusted);
    ASSERT_TRUE(QDir().mkpath(updateDir()));
    ASSERT_TRUE(orvo::test::writeFile(pathOf(QStringLiteral("orvo-1.0.20.msi")), signing().signedByTrusted));
    auto controller = controllerFor(QStringLiteral("1.0.19"));
    QSignalSpy cards(controller.get(), &UpdateCheckController::cardRequested);
    controller->start();
    settle(*controller);
    EXPECT_EQ(controller->state(), State::ready);
    EXPECT_EQ(cards.count(), 1);
    EXPECT_EQ(server.countOf(QStringLiteral("GET /downloads/orvo-1.0.20.msi")), 0);
}

TEST_F(UpdateCheckTest, AutomaticCheckThatCannotCompareLeavesTheStatusAlone)
{
    // The site does not answer its root; then it answers without any installer
    // name, and then with a name that holds a path.
    LoopbackHttpServer silent;
    auto unreachable = controllerFor(silent, QStringLiteral("1.0.19"));
    unreachable->start();
    settle(*unreachable);
    EXPECT_EQ(unreachable->status(), std::nullopt);
    EXPECT_EQ(silent.requests(), QStringList{QStringLiteral("GET /")});

    for (const QStringList& listing : {QStringList{}, QStringList{QStringLiteral("sub/orvo-1.0.20.msi")},
                                       QStringList{QStringLiteral("c:orvo-1.0.20.msi")}}) {
        server.serveListing(listing);
        auto controller = controllerFor(QStringLiteral("1.0.19"));
        controller->start();
        settle(*controller);
        EXPECT_EQ(controller->status(), std::nullopt) << listing.join(' ').toStdString();
        EXPECT_EQ(controller->latestInstallerFileName(), std::nullopt);
        EXPECT_TRUE(notices.isEmpty());
    }
}

TEST_F(UpdateCheckTest, FailedDownloadEndsTheDownloadingStateAndTheCheckCanRunAgain)
{
    server.serveListing({QStringLiteral("orvo-1.0.20.msi")});  // the file itself answers 404
    auto controller = controllerFor(QStringLiteral("1.0.19"));
    QSignalSpy cards(controller.get(), &UpdateCheckController::cardRequested);
    controller->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->isDownloading(); }, 30000));
    EXPECT_EQ(controller->status(), s(UpdateCheckController::kDownloading));
    settle(*controller);
    EXPECT_FALSE(controller->isDownloading());
    EXPECT_EQ(controller->status(), s(UpdateCheckController::kFailed));
    EXPECT_EQ(notices, QStringList{s(UpdateCheckController::kDownloadFailedEnglish)});
    EXPECT_EQ(cards.count(), 0);
    EXPECT_FALSE(QFile::exists(pathOf(QStringLiteral("orvo-1.0.20.msi"))));

    // The user checks again once the file is there.
    server.serve(QStringLiteral("/downloads/orvo-1.0.20.msi"), {200, signing().signedByTrusted});
    controller->manualCheck();
    EXPECT_EQ(controller->status(), s(UpdateCheckController::kChecking));
    settle(*controller);
    EXPECT_EQ(controller->status(), s(UpdateCheckController::kReady));
    EXPECT_EQ(cards.count(), 1);
    EXPECT_EQ(server.countOf(QStringLiteral("GET /downloads/orvo-1.0.20.msi")), 2);
}

TEST_F(UpdateCheckTest, ManualCheckTellsItsOutcome)
{
    const struct {
        const char* what;
        bool reachable;
        QStringList listing;
        std::optional<QString> expected;
        QStringList messages;
    } cases[] = {
        {"site down", false, {}, s(UpdateCheckController::kCheckFailed),
         {s(UpdateCheckController::kNoInternet)}},
        {"up to date", true, {QStringLiteral("orvo-1.0.19.msi")}, s(UpdateCheckController::kUpToDate),
         {s(UpdateCheckController::kLatestVersion)}},
        {"running newer", true, {QStringLiteral("orvo-1.0.2.msi")}, s(UpdateCheckController::kCurrentVersion),
         {s(UpdateCheckController::kLatestVersion)}},
        // Nothing compared: the status shown before the check comes back.
        {"no installer listed", true, {}, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        LoopbackHttpServer site;
        if (c.reachable) site.serve(QStringLiteral("/"), {200, "<html></html>"});
        site.serveListing(c.listing);
        auto controller = controllerFor(site, QStringLiteral("1.0.19"));
        notices.clear();
        controller->manualCheck();
        EXPECT_EQ(controller->status(), s(UpdateCheckController::kChecking)) << c.what;
        settle(*controller);
        EXPECT_EQ(controller->status(), c.expected) << c.what;
        EXPECT_EQ(notices, c.messages) << c.what;
    }
}

// A deployment with no usable site is told so, not that the network is down,
// and nothing is asked of any server; an Arabic page reads it in Arabic.
TEST_F(UpdateCheckTest, ManualCheckWithoutAUsableSiteSaysTheSiteIsNotSetUp)
{
    const struct {
        const char* what;
        const char* locale;
        QString baseUrl;
        QString message;
    } cases[] = {
        {"no site", "en", QString(),
         QStringLiteral("Updates cannot be looked up: no update site is configured (UPDATE_BASE_URL). "
                        "Please ask your administrator.")},
        {"blank site", "en", QStringLiteral("   "),
         QStringLiteral("Updates cannot be looked up: no update site is configured (UPDATE_BASE_URL). "
                        "Please ask your administrator.")},
        {"plain http", "en", QStringLiteral("http://updates.example.com"),
         QStringLiteral("Updates cannot be looked up: the update site must be an https address (UPDATE_BASE_URL). "
                        "Please ask your administrator.")},
        {"no site, Arabic", "ar", QString(),
         QStringLiteral("تعذّر البحث عن التحديثات: لم يُضبط موقع للتحديثات (UPDATE_BASE_URL). يرجى مراجعة المسؤول.")},
        {"plain http, Arabic", "ar", QStringLiteral("http://updates.example.com"),
         QStringLiteral("تعذّر البحث عن التحديثات: يجب أن يكون موقع التحديثات عنوان https (UPDATE_BASE_URL). "
                        "يرجى مراجعة المسؤول.")},
    };
    for (const auto& c : cases) {
        orvo::AppLocalizations::setActiveLocale(QString::fromLatin1(c.locale));
        auto settings = orvo::test::settingsFor(server, updateDir());
        settings.baseUrl = c.baseUrl;
        settings.allowLoopbackHttpForTesting = false;
        UpdateCheckController controller(settings, QStringLiteral("1.0.19"));
        QStringList messages;
        QObject::connect(&controller, &UpdateCheckController::notice, &controller,
                         [&](UpdateCheckController::Notice, const QString& text) { messages << text; });
        const int requestsBefore = int(server.requests().size());
        controller.manualCheck();
        settle(controller);
        EXPECT_EQ(controller.status(), s(UpdateCheckController::kCheckFailed)) << c.what;
        EXPECT_EQ(messages, QStringList{c.message}) << c.what;
        EXPECT_EQ(int(server.requests().size()), requestsBefore) << c.what;
    }
}

TEST_F(UpdateCheckTest, NoSecondCheckDownloadOrInstallWhileOneDownloads)
{
    server.serveListing({QStringLiteral("orvo-1.0.20.msi")});
    Response stalled{200, QByteArray(1024 * 1024, 'x')};
    stalled.announceLength = false;
    stalled.stallAfterFirstBlock = true;
    server.serve(QStringLiteral("/downloads/orvo-1.0.20.msi"), stalled);
    auto controller = controllerFor(QStringLiteral("1.0.19"));
    controller->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->downloadProgress() > 0; }, 30000));
    EXPECT_DOUBLE_EQ(controller->downloadProgress(), 0.5);  // no length announced

    const int requestsBefore = int(server.requests().size());
    controller->manualCheck();
    EXPECT_EQ(controller->state(), State::downloading);
    EXPECT_EQ(int(server.requests().size()), requestsBefore);

    // Install Now of a card still open: the file the download is replacing is not checked.
    QSignalSpy started(controller.get(), &UpdateCheckController::installStarted);
    QSignalSpy failed(controller.get(), &UpdateCheckController::installFailed);
    controller->installUpdate();
    EXPECT_FALSE(controller->installing());
    EXPECT_EQ(started.count(), 0);
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(),
              s(UpdateCheckController::kInstallErrorEnglish) + s(UpdateCheckController::kStillDownloading));
    EXPECT_EQ(controller->state(), State::downloading);
}

TEST_F(UpdateCheckTest, ArabicTextsCountAsTheSameStates)
{
    orvo::AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    publish(QStringLiteral("orvo-1.0.20.msi"), signing().signedByTrusted);
    auto controller = controllerFor(QStringLiteral("1.0.19"));
    QStringList seen;
    QObject::connect(controller.get(), &UpdateCheckController::stateChanged, controller.get(),
                     [&] { seen << controller->status().value_or(QString()); });
    controller->start();
    settle(*controller);
    EXPECT_TRUE(seen.contains(s(UpdateCheckController::kDownloadingArabic))) << seen.join('|').toStdString();
    EXPECT_EQ(controller->status(), s(UpdateCheckController::kReadyArabic));
    EXPECT_EQ(controller->state(), State::ready);
    EXPECT_EQ(UpdateCheckController::stateOf(s(UpdateCheckController::kDownloadingArabic)), State::downloading);
    // From the ready state a manual check runs again.
    controller->manualCheck();
    EXPECT_EQ(controller->state(), State::checking);
    settle(*controller);
    // The file is already there now: always the English text.
    EXPECT_EQ(controller->status(), s(UpdateCheckController::kReady));
}

TEST_F(UpdateCheckTest, OnlyAVerifiedInstallerIsOfferedToInstall)
{
    const auto cases = installerCases();
    const QString name = QStringLiteral("orvo-1.0.20.msi");
    for (const auto& c : cases) {
        for (const bool alreadyThere : {false, true}) {
            const std::string what = std::string(c.what) + (alreadyThere ? ", found in the folder" : ", downloaded");
            notices.clear();
            publish(name, c.file);
            QDir(updateDir()).removeRecursively();
            if (alreadyThere) {
                ASSERT_TRUE(QDir().mkpath(updateDir()));
                ASSERT_TRUE(orvo::test::writeFile(pathOf(name), c.file));
            }
            auto controller = controllerFor(QStringLiteral("1.0.19"));
            QSignalSpy cards(controller.get(), &UpdateCheckController::cardRequested);
            controller->start();
            settle(*controller);
            EXPECT_EQ(controller->state(), c.accepted ? State::ready : State::failed) << what;
            EXPECT_EQ(cards.count(), c.accepted ? 1 : 0) << what;
            EXPECT_EQ(QFile::exists(pathOf(name)), c.accepted) << what;
            if (c.accepted) {
                EXPECT_TRUE(notices.isEmpty()) << what;
            } else {
                ASSERT_EQ(notices.size(), 1) << what;
                EXPECT_TRUE(notices.at(0).startsWith(s(UpdateCheckController::kNotVerifiedEnglish))) << what;
            }
        }
    }
}

TEST_F(UpdateCheckTest, InstallShowsOnlyAVerifiedInstaller)
{
    const auto cases = installerCases();
    for (const auto& c : cases) {
        revealed.clear();
        publish(QStringLiteral("orvo-1.0.20.msi"), signing().signedByTrusted);
        QDir(updateDir()).removeRecursively();
        auto controller = controllerFor(QStringLiteral("1.0.19"));
        controller->start();
        settle(*controller);
        ASSERT_EQ(controller->state(), State::ready) << c.what;
        // The file in the folder may change after it was offered: it is checked again.
        ASSERT_TRUE(orvo::test::writeFile(pathOf(QStringLiteral("orvo-1.0.20.msi")), c.file));

        QSignalSpy started(controller.get(), &UpdateCheckController::installStarted);
        QSignalSpy failed(controller.get(), &UpdateCheckController::installFailed);
        QSignalSpy leftToUser(controller.get(), &UpdateCheckController::installLeftToUser);
        controller->installUpdate();
        EXPECT_EQ(started.count(), 1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return failed.count() + leftToUser.count() > 0; }, 60000)) << c.what;
        EXPECT_FALSE(controller->installing());
        const QString path = pathOf(QStringLiteral("orvo-1.0.20.msi"));
        if (c.accepted) {
            ASSERT_EQ(leftToUser.count(), 1) << failed.value(0).value(0).toString().toStdString();
            EXPECT_EQ(leftToUser.at(0).at(0).toString(), path);
            EXPECT_EQ(revealed, QStringList{path});
            EXPECT_EQ(controller->state(), State::ready);
        } else {
            ASSERT_EQ(failed.count(), 1) << c.what;
            EXPECT_TRUE(failed.at(0).at(0).toString().startsWith(s(UpdateCheckController::kInstallErrorEnglish)));
            EXPECT_TRUE(revealed.isEmpty());
            EXPECT_FALSE(QFile::exists(path)) << c.what;
            EXPECT_EQ(controller->state(), State::failed) << c.what;
        }
    }
}

}  // namespace
