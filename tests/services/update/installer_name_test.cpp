/*
 * Checks the rules an update rests on before anything is fetched: reading a version out of an
 * installer name, collecting names from a listing page, choosing the newest, refusing unfit names,
 * and forming and accepting site addresses. Most tests walk a table of inputs with expected
 * results and need no server. The last one writes an environment file to a temporary folder, loads
 * it and turns it into update settings, which links the file's text to the address rules tested
 * before it.
 */
#include "app/core/env_config.h"
#include "app/services/update/installer_lookup.h"
#include "app/services/update/installer_name.h"
#include "app/services/update/update_settings.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using orvo::InstallerName;

TEST(InstallerName, ReadsTheVersionInsideAName)
{
    const struct {
        const char* name;
        const char* version;
    } cases[] = {
        {"Orvo%20Setup%201.2.3.msi", "1.2.3"}, {"orvo_1.2.msi", "1.2"},      {"orvo-2.0.0.1.msi", "2.0.0"},
        {"orvo.msi", "0.0.0"},                 {"orvo-1.0.10.msi", "1.0.10"}, {"ORVO 1.0.5.MSI", "1.0.5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InstallerName::extractVersionFromFilename(QString::fromUtf8(c.name)), QString::fromUtf8(c.version))
            << c.name;
    }
}

TEST(InstallerName, CollectsProductInstallersFromAListingInPageOrder)
{
    // Attribute and extension match in either case, and a name keeps the spelling of the page. The
    // setup file and the .exe are passed over, a link listed twice is returned twice, and an href
    // in single quotes is not picked up.
    const QString page = QStringLiteral(
        R"(<a HREF="Orvo-1.0.9.MSI">a</a> <a href="setup-2.0.msi">b</a> <a href="orvo-1.0.10.exe">c</a>)"
        R"(<a href="orvo-1.0.10.msi">d</a><a href="orvo-1.0.10.msi">again</a><a href='orvo-3.msi'>single quotes</a>)");
    EXPECT_EQ(InstallerName::extractMsiFilesFromHtml(page),
              (QStringList{QStringLiteral("Orvo-1.0.9.MSI"), QStringLiteral("orvo-1.0.10.msi"),
                           QStringLiteral("orvo-1.0.10.msi")}));
}

TEST(InstallerName, NewestIsChosenByTheVersionInTheName)
{
    // The first two rows hold the same pair in both orders, so position must not decide between
    // different versions. In 2.0 against 1.9.9 the first part settles it, although the names have
    // different numbers of parts.
    const struct {
        QStringList names;
        const char* newest;
    } cases[] = {
        {{QStringLiteral("orvo-1.0.9.msi"), QStringLiteral("orvo-1.0.10.msi")}, "orvo-1.0.10.msi"},
        {{QStringLiteral("orvo-1.0.10.msi"), QStringLiteral("orvo-1.0.9.msi")}, "orvo-1.0.10.msi"},
        {{QStringLiteral("orvo-2.0.msi"), QStringLiteral("orvo-1.9.9.msi")}, "orvo-2.0.msi"},
        // Equal versions: the last listed.
        {{QStringLiteral("orvo-1.0.10.msi"), QStringLiteral("Orvo_1.0.10.msi")}, "Orvo_1.0.10.msi"},
        {{QStringLiteral("orvo.msi")}, "orvo.msi"},
    };
    for (const auto& c : cases) EXPECT_EQ(orvo::InstallerLookup::newestOf(c.names), QString::fromUtf8(c.newest));
}

TEST(InstallerName, OnlyPlainInstallerNamesAreAccepted)
{
    // Space, hyphen, underscore, parentheses, the escape %20 or no separator at all may follow the
    // product name, in upper or lower case.
    for (const char* name : {"orvo-1.0.10.msi", "orvo 1.0.5.msi", "Orvo%20Setup%201.2.3.msi", "ORVO_1.2.MSI",
                             "orvo1.0.5.msi", "orvo (x64) 1.0.msi"}) {
        EXPECT_TRUE(InstallerName::isAcceptable(QString::fromUtf8(name))) << name;
    }
    // The digits alone fill the allowed length; "orvo-" and ".msi" add 5 + 4 characters, so the
    // name is nine too long and has no other reason to be refused.
    const QString tooLong = QStringLiteral("orvo-") + QString(InstallerName::kMaxLength, QLatin1Char('1')) +
                            QStringLiteral(".msi");
    // Refused are separators of both styles, a drive prefix, double dots, and escapes that decode
    // to a slash, a dot or a line break. '?' and '#' are refused as well, since in an address they
    // would begin a query or a fragment and cut the name short.
    for (const QString& name :
         {QString(), QStringLiteral(".."), QStringLiteral("../orvo-1.0.10.msi"), QStringLiteral("sub/orvo-1.0.10.msi"),
          QStringLiteral("/tmp/orvo-1.0.10.msi"), QStringLiteral("sub\\orvo.msi"), QStringLiteral("c:orvo.msi"),
          QStringLiteral("orvo..1.msi"), QStringLiteral("..%2Forvo-1.0.10.msi"), QStringLiteral("orvo%2F1.msi"),
          QStringLiteral("%2E%2E%2Forvo.msi"), QStringLiteral("orvo-1.0.10.exe"), QStringLiteral("setup-1.0.10.msi"),
          QStringLiteral(".orvo.msi"), QStringLiteral("orvo\n.msi"), QStringLiteral("orvo?.msi"),
          QStringLiteral("orvo#1.msi"), QStringLiteral("orvo%0A.msi"), QStringLiteral(" orvo.msi"), tooLong}) {
        EXPECT_FALSE(InstallerName::isAcceptable(name)) << name.toStdString();
    }
}

TEST(UpdateSettings, AddressesOnTheSiteKeepListedEscapes)
{
    orvo::UpdateSettings settings;
    // The base ends in a slash, and the expected addresses show that no second one is added before
    // "downloads".
    settings.baseUrl = QStringLiteral("https://updates.example.com/app/");
    EXPECT_EQ(settings.downloadsUrl().toString(), QStringLiteral("https://updates.example.com/app/downloads/"));
    // A plain space becomes %20, while a %20 already in the name stays as it is and does not turn
    // into %2520. The next check covers that second half.
    EXPECT_EQ(settings.fileUrl(QStringLiteral("orvo 1.0.5.msi")).toString(QUrl::FullyEncoded),
              QStringLiteral("https://updates.example.com/app/downloads/orvo%201.0.5.msi"));
    EXPECT_EQ(settings.fileUrl(QStringLiteral("Orvo%20Setup%201.2.3.msi")).toString(QUrl::FullyEncoded),
              QStringLiteral("https://updates.example.com/app/downloads/Orvo%20Setup%201.2.3.msi"));

    // These lack a scheme or a host, or use a scheme other than http and https. The file address
    // must then be invalid too, so that a caller who skips hasSite() gets nothing to request.
    for (const char* base : {"", "updates.example.com", "file:///tmp/site", "ftp://example.com", "http://"}) {
        settings.baseUrl = QString::fromUtf8(base);
        EXPECT_FALSE(settings.hasSite()) << base;
        EXPECT_FALSE(settings.fileUrl(QStringLiteral("orvo-1.0.10.msi")).isValid()) << base;
    }
}

TEST(UpdateSettings, OnlyAnHttpsSiteIsUsedPlainHttpOnLoopbackOnlyForTests)
{
    const struct {
        const char* base;
        bool deployed;    // usable as a deployment's site
        bool forTesting;  // usable with the tests' allowance
    } cases[] = {
        {"https://updates.example.com", true, true},
        {"HTTPS://updates.example.com/app/", true, true},
        {"https://127.0.0.1:8443", true, true},
        {"http://updates.example.com", false, false},
        {"http://10.0.0.5", false, false},
        {"http://127.0.0.1:8080", false, true},
        {"http://127.0.0.2", false, true},
        {"http://localhost:8080", false, true},
        {"http://[::1]:8080", false, true},
        {"http://localhost.example.com", false, false},
        {"ftp://127.0.0.1", false, false},
    };
    for (const auto& c : cases) {
        // New settings for each row, because the allowance set further down would otherwise carry
        // over into the next row's checks for a deployment.
        orvo::UpdateSettings settings;
        settings.baseUrl = QString::fromUtf8(c.base);
        EXPECT_EQ(settings.hasSite(), c.deployed) << c.base;
        EXPECT_EQ(settings.fileUrl(QStringLiteral("orvo-1.0.10.msi")).isValid(), c.deployed) << c.base;
        EXPECT_EQ(settings.siteProblem().isEmpty(), c.deployed) << c.base;
        settings.allowLoopbackHttpForTesting = true;
        EXPECT_EQ(settings.hasSite(), c.forTesting) << c.base << " (tests' allowance)";
    }
    orvo::UpdateSettings plain;
    plain.baseUrl = QStringLiteral("http://updates.example.com");
    EXPECT_EQ(plain.siteProblem(), QStringLiteral("the update site must be an https address (UPDATE_BASE_URL)"));
    EXPECT_EQ(orvo::UpdateSettings().siteProblem(), QStringLiteral("no update site is configured (UPDATE_BASE_URL)"));
}

TEST(UpdateSettings, ReadsTheSiteAndSignerFromTheEnvironmentFile)
{
    QTemporaryDir data;
    QFile env(QDir(data.path()).filePath(QStringLiteral(".env")));
    ASSERT_TRUE(env.open(QIODevice::WriteOnly));
    env.write("UPDATE_BASE_URL=https://updates.example.com\nUPDATE_SIGNER_CERT=signer.pem\n");
    // Closing writes out the buffered text; loading the configuration before that could find the
    // file empty.
    env.close();
    const auto config = orvo::EnvConfig::loadFromDataDir(data.path());
    ASSERT_TRUE(config.has_value());

    const auto settings = orvo::UpdateSettings::fromEnv(*config);
    EXPECT_EQ(settings.baseUrl, QStringLiteral("https://updates.example.com"));
    EXPECT_TRUE(settings.hasSite());
    // The file gives a relative name, which is resolved against the data folder and not against
    // the working directory.
    EXPECT_EQ(settings.signerCertPath, QDir(data.path()).filePath(QStringLiteral("signer.pem")));
    EXPECT_TRUE(settings.updateDir.endsWith(QStringLiteral("/update")));
    // A deployment fetches the package this platform installs.
    EXPECT_EQ(settings.packageExtension, orvo::UpdateSettings::nativePackageExtension());

    // The file cannot reach the tests' allowance: a plain-HTTP site on loopback stays refused.
    ASSERT_TRUE(env.open(QIODevice::WriteOnly | QIODevice::Truncate));
    env.write("UPDATE_BASE_URL=http://127.0.0.1:8080\n");
    env.close();
    const auto plain = orvo::EnvConfig::loadFromDataDir(data.path());
    ASSERT_TRUE(plain.has_value());
    const auto refused = orvo::UpdateSettings::fromEnv(*plain);
    EXPECT_FALSE(refused.allowLoopbackHttpForTesting);
    EXPECT_FALSE(refused.hasSite());
}

}  // namespace
