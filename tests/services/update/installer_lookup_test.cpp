/*
 * Checks how an installer lookup takes the newest name from a site's listing page, probes fixed
 * names when the listing has no fitting one, tries again, and answers through a callback tied to a
 * context object. Pages are registered on a loopback server, and a lookup is judged by its answer
 * and, in several tests, by the requests the server recorded. The fixture's helper builds a new
 * lookup for each call and runs the event loop until it answers. The plain-HTTP test also runs a
 * download service with the same settings.
 */
#include "app/services/update/download_service.h"
#include "app/services/update/installer_lookup.h"
#include "tests/services/remote/unreachable_port.h"
#include "tests/services/update/loopback_http_server.h"
#include "tests/services/update/update_test_support.h"

#include <QDir>
#include <QFile>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using orvo::InstallerLookup;
using orvo::test::LoopbackHttpServer;

class InstallerLookupTest : public ::testing::Test {
protected:
    std::optional<QString> fetch(bool withRetry)
    {
        InstallerLookup lookup(orvo::test::settingsFor(server, folder.path()));
        std::optional<QString> result;
        // `result` is empty both before the answer and when nothing was found, so a flag of its
        // own has to end the wait.
        bool answered = false;
        QObject context;
        auto done = [&](std::optional<QString> name) {
            result = name;
            answered = true;
        };
        if (withRetry) {
            lookup.fetchLatestMsiFilenameWithRetry(&context, done);
        } else {
            lookup.fetchLatestMsiFilename(&context, done);
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 20000));
        return result;
    }

    LoopbackHttpServer server;
    QTemporaryDir folder;
};

TEST_F(InstallerLookupTest, ChoosesTheNewestListedInstaller)
{
    // Compared as text, 1.0.9 would sort after 1.0.10, because '9' is greater than '1'. The
    // expected answer needs the parts compared as numbers, 10 over 9.
    server.serveListing({QStringLiteral("orvo-1.0.9.msi"), QStringLiteral("orvo-1.0.10.msi"),
                         QStringLiteral("readme.txt")});
    EXPECT_EQ(fetch(true), QStringLiteral("orvo-1.0.10.msi"));
    // A single request shows that a good listing leads to no second try and no probing of fixed
    // names.
    EXPECT_EQ(server.requests(), QStringList{QStringLiteral("GET /downloads/")});
}

TEST_F(InstallerLookupTest, ListingWithoutProductInstallersFallsBackToFixedNames)
{
    server.serveListing({QStringLiteral("setup-9.0.0.msi")});
    server.serve(QStringLiteral("/downloads/orvo-1.0.5.msi"), {200, "x"});
    EXPECT_EQ(fetch(false), QStringLiteral("orvo-1.0.5.msi"));
    // The order matters: the listing first, then the name with a space, then the one with a
    // hyphen. Probing stops at the first hit, so orvo_1.0.5.msi and orvo1.0.5.msi are not asked
    // for.
    EXPECT_EQ(server.requests(), (QStringList{QStringLiteral("GET /downloads/"),
                                              QStringLiteral("HEAD /downloads/orvo%201.0.5.msi"),
                                              QStringLiteral("HEAD /downloads/orvo-1.0.5.msi")}));
}

TEST_F(InstallerLookupTest, NothingFoundAfterThreeTries)
{
    EXPECT_EQ(fetch(true), std::nullopt);
    EXPECT_EQ(server.countOf(QStringLiteral("GET /downloads/")), 3);
    for (const char* name : {"orvo%201.0.5.msi", "orvo-1.0.5.msi", "orvo_1.0.5.msi", "orvo1.0.5.msi"})
        EXPECT_EQ(server.countOf(QStringLiteral("HEAD /downloads/") + QString::fromUtf8(name)), 3) << name;
    // Each of the three tries makes one GET and four HEAD requests, 3 * 5 = 15, so this total
    // leaves no room for a request to another address.
    EXPECT_EQ(server.requests().size(), 15);
}

TEST_F(InstallerLookupTest, UnreachableOrUnconfiguredSiteAnswersNothing)
{
    for (const QString& base : {QStringLiteral("http://127.0.0.1:%1").arg(orvo::test::unreachablePort()), QString()}) {
        auto settings = orvo::test::settingsFor(server, folder.path());
        settings.baseUrl = base;
        InstallerLookup lookup(settings);
        bool answered = false;
        // Starts with a value, so that an empty result can only come from the callback.
        std::optional<QString> result = QStringLiteral("unset");
        QObject context;
        lookup.fetchLatestMsiFilenameWithRetry(&context, [&](std::optional<QString> name) {
            result = name;
            answered = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 20000)) << base.toStdString();
        EXPECT_EQ(result, std::nullopt) << base.toStdString();
    }
}

TEST_F(InstallerLookupTest, PlainHttpSiteIsNeverAsked)
{
    // What a deployment's environment file yields: no allowance for plain HTTP,
    // even on loopback.
    server.serveListing({QStringLiteral("orvo-1.0.10.msi")});
    // The root page, the listing and the file are all served, so the negative answers below cannot
    // come from something the site lacks.
    server.serve(QStringLiteral("/"), {200, "<html></html>"});
    server.serve(QStringLiteral("/downloads/orvo-1.0.10.msi"), {200, "x"});
    auto settings = orvo::test::settingsFor(server, folder.path());
    settings.allowLoopbackHttpForTesting = false;
    QObject context;

    InstallerLookup lookup(settings);
    std::optional<QString> name = QStringLiteral("unset");
    bool listed = false;
    lookup.fetchLatestMsiFilenameWithRetry(&context, [&](std::optional<QString> found) {
        name = found;
        listed = true;
    });
    std::optional<bool> reachable;
    lookup.testConnection(&context, [&](bool ok) { reachable = ok; });

    orvo::DownloadService downloads(settings);
    std::optional<bool> downloaded;
    downloads.downloadFileWithProgress(QStringLiteral("orvo-1.0.10.msi"), {}, {}, &context,
                                       [&](bool ok) { downloaded = ok; });

    // `reachable` and `downloaded` convert to true once they hold a value, false included, so this
    // waits for three answers and not for three successes. `listed` is separate because an empty
    // `name` is itself an answer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return listed && reachable && downloaded; }, 20000));
    EXPECT_EQ(name, std::nullopt);
    EXPECT_EQ(reachable, false);
    EXPECT_EQ(downloaded, false);
    EXPECT_TRUE(server.requests().isEmpty()) << server.requests().join(QLatin1Char(',')).toStdString();
    EXPECT_FALSE(QFile::exists(QDir(folder.path()).filePath(QStringLiteral("orvo-1.0.10.msi"))));
}

TEST_F(InstallerLookupTest, NoAnswerAfterTheCallerIsGone)
{
    server.serveListing({QStringLiteral("orvo-1.0.10.msi")});
    InstallerLookup lookup(orvo::test::settingsFor(server, folder.path()));
    bool answered = false;
    {
        QObject context;
        lookup.fetchLatestMsiFilenameWithRetry(&context, [&](std::optional<QString>) { answered = true; });
    }
    // The listing was fetched and read (no reply of it is left); anything the
    // lookup still had queued for this thread comes before a later lookup's answer.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // The lookup also has no reply before its request is sent, so the second condition
            // alone could end the wait too early; the count shows that the request has arrived.
            return server.countOf(QStringLiteral("GET /downloads/")) == 1 &&
                   lookup.findChildren<QNetworkReply*>().isEmpty();
        },
        30000));
    EXPECT_EQ(fetch(false), QStringLiteral("orvo-1.0.10.msi"));
    EXPECT_FALSE(answered);
}

TEST_F(InstallerLookupTest, SiteTestNeedsStatus200FromTheRoot)
{
    InstallerLookup lookup(orvo::test::settingsFor(server, folder.path()));
    // Asks the same lookup each time, so the second call also shows that the earlier negative
    // answer is not kept. A timeout reads as false, but the EXPECT has recorded it by then.
    auto test = [&] {
        std::optional<bool> result;
        QObject context;
        lookup.testConnection(&context, [&](bool ok) { result = ok; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 20000));
        return result.value_or(false);
    };
    // Nothing is registered for the root yet, so the server is reachable but does not answer with
    // 200.
    EXPECT_FALSE(test());
    server.serve(QStringLiteral("/"), {200, "<html></html>"});
    EXPECT_TRUE(test());
}

}  // namespace
