// Self-update with the release's Linux package: a real .deb built with
// dpkg-deb, signed (or not) with openssl, served by the local site, verified
// and handed to a stand-in package installer that records its arguments.
#include "app/core/utf8.h"
#include "app/services/update/download_service.h"
#include "app/services/update/installer_verifier.h"
#include "app/services/update/package_installer.h"
#include "app/services/update/self_update_controller.h"
#include "app/services/update/update_check_controller.h"
#include "tests/services/update/loopback_http_server.h"
#include "tests/services/update/signing_fixture.h"
#include "tests/services/update/update_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using orvo::PackageInstaller;
using orvo::SelfUpdateController;
using orvo::UpdateCheckController;
using orvo::test::entriesOf;
using orvo::test::LoopbackHttpServer;
using orvo::test::SigningFixture;
using orvo::utf8::s;

// The name says 1.2.0 whatever version the package inside declares, and the table of signed and
// unsigned packages makes use of that difference.
const QString kPackage = QStringLiteral("orvo_1.2.0_amd64.deb");

// Returns an empty string on success, otherwise a message with what the tool printed. Standard
// output and error are merged, so the message holds both.
QString runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // waitForFinished() also returns false when the program could not be started, so a missing
    // tool is reported here as well. The exit code means something only after a normal exit, hence
    // the order of the checks.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return program + QStringLiteral(" failed: ") + QString::fromUtf8(process.readAll());
    return {};
}

class LinuxPackageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() keeps the test body from running, so certificates that could
        // not be made are reported here and not as a puzzling refusal later on.
        ASSERT_TRUE(SigningFixture::get().error.isEmpty()) << SigningFixture::get().error.toStdString();
        // The stand-in installer: writes its arguments, one a line, then
        // renames the file into place so the test never reads half of it.
        recorder = QDir(work.path()).filePath(QStringLiteral("pkexec"));
        ASSERT_TRUE(orvo::test::writeFile(recorder, QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.tmp'\n"
                                                                   "mv '%1.tmp' '%1'\n")
                                                        .arg(argsFile())
                                                        .toUtf8()));
        // The script is started as a program of its own, so it needs the execute permission.
        ASSERT_TRUE(QFile::setPermissions(recorder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // The package reader, noting each time it is run before doing its work.
        const QString realReader = QStandardPaths::findExecutable(QStringLiteral("dpkg-deb"));
        // The wrapper has the same name as the real tool, so it must hold the real one's full
        // path; calling it by bare name would depend on the search path.
        ASSERT_FALSE(realReader.isEmpty());
        reader = QDir(work.path()).filePath(QStringLiteral("dpkg-deb"));
        // Adds one line to the log for each run. `exec` then replaces the shell with the real
        // tool, so its output and exit status reach the caller unchanged.
        ASSERT_TRUE(orvo::test::writeFile(
            reader, QStringLiteral("#!/bin/sh\necho read >> '%1'\nexec '%2' \"$@\"\n").arg(readerLog(), realReader).toUtf8()));
        ASSERT_TRUE(QFile::setPermissions(reader, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    [[nodiscard]] QString updateDir() const { return QDir(work.path()).filePath(QStringLiteral("update")); }
    [[nodiscard]] QString pathOf(const QString& name) const { return QDir(updateDir()).filePath(name); }
    [[nodiscard]] QString argsFile() const { return QDir(work.path()).filePath(QStringLiteral("installer-args")); }
    [[nodiscard]] QString readerLog() const { return QDir(work.path()).filePath(QStringLiteral("reader-log")); }

    // Sets the extension outright instead of taking the platform's own, so the tests follow the
    // Linux package path wherever they run. The fixture's trusted certificate is the pinned
    // signer.
    [[nodiscard]] orvo::UpdateSettings linuxSettings() const
    {
        auto settings = orvo::test::settingsFor(server, updateDir(), SigningFixture::get().trustedCert);
        settings.packageExtension = QStringLiteral(".deb");
        return settings;
    }

    // A package declaring `version`, built with dpkg-deb; empty on failure (see `problem`).
    QByteArray buildPackage(const QString& version)
    {
        // The tree and the output are named after the version, so packages of different versions
        // do not mix. Building the same version again in one test writes over the earlier result.
        const QDir dir(work.path());
        const QString tree = dir.filePath(QStringLiteral("tree-") + version);
        const QString control = tree + QStringLiteral("/DEBIAN");
        // dpkg-deb refuses a control folder with permissions tighter than 0755. Under a strict
        // umask such as 077 the new folder would get 0700, so the mode is set explicitly.
        if (!QDir().mkpath(control) || !QFile::setPermissions(control, QFile::ReadOwner | QFile::WriteOwner |
                                                                            QFile::ExeOwner | QFile::ReadGroup |
                                                                            QFile::ExeGroup | QFile::ReadOther |
                                                                            QFile::ExeOther)) {
            problem = QStringLiteral("cannot make ") + control;
            return {};
        }
        // "Architecture: all" lets the package be built on any machine, although the file name
        // says amd64. The text has to end with a line break, or dpkg-deb rejects the last field.
        const QByteArray fields = QStringLiteral("Package: orvo\nVersion: %1\nArchitecture: all\n"
                                                 "Maintainer: Orvo Builds <builds@orvo.invalid>\n"
                                                 "Description: update test package\n")
                                      .arg(version)
                                      .toUtf8();
        const QString out = dir.filePath(QStringLiteral("built-") + version + QStringLiteral(".deb"));
        if (!orvo::test::writeFile(control + QStringLiteral("/control"), fields)) {
            problem = QStringLiteral("cannot write the control file");
            return {};
        }
        // --root-owner-group records root as the owner of the packaged files, so the build needs
        // neither root rights nor fakeroot.
        problem = runTool(QStringLiteral("dpkg-deb"),
                          {QStringLiteral("--root-owner-group"), QStringLiteral("--build"), tree, out});
        return problem.isEmpty() ? orvo::test::readFile(out) : QByteArray();
    }

    // A detached DER signature of `content` by one of the fixture's signers.
    QByteArray signatureBy(const QString& signer, const QByteArray& content)
    {
        // The input and output files are reused from call to call, so the bytes have to be read
        // back before the next signature is made, as happens here.
        const QDir keys(SigningFixture::get().folder);
        const QString in = QDir(work.path()).filePath(QStringLiteral("to-sign"));
        const QString out = in + QStringLiteral(".sig");
        if (!orvo::test::writeFile(in, content)) return {};
        // -binary keeps openssl from converting line ends, which would make the signature cover
        // other bytes than those served. As -nodetach is not given, the content stays out of the
        // output and only the signature is written.
        problem = runTool(QStringLiteral("openssl"),
                          {QStringLiteral("cms"), QStringLiteral("-sign"), QStringLiteral("-binary"),
                           QStringLiteral("-in"), in, QStringLiteral("-signer"), keys.filePath(signer + QStringLiteral(".pem")),
                           QStringLiteral("-inkey"), keys.filePath(signer + QStringLiteral(".key")), QStringLiteral("-outform"),
                           QStringLiteral("DER"), QStringLiteral("-out"), out});
        return problem.isEmpty() ? orvo::test::readFile(out) : QByteArray();
    }

    // Builds a controller for a program at 1.0.9 that needs version `required`. The callbacks
    // capture the fixture, so the controller must not outlive it.
    std::unique_ptr<SelfUpdateController> controllerFor(const QString& required)
    {
        auto controller = std::make_unique<SelfUpdateController>(
            orvo::VersionMismatchException(QStringLiteral("1.0.9"), required), linuxSettings());
        // Only pkexec is ever found, so the command has to be the one that runs apt-get, not the
        // desktop's installer.
        controller->setInstallerFinder([this](const QString& name) {
            return name == QStringLiteral("pkexec") ? recorder : QString();
        });
        controller->setFileRevealer([](const QString&) {
            ADD_FAILURE() << "a Linux package is handed to the installer, not shown";
            return false;
        });
        // From here on, reading a package's control data leaves a line in the reader log.
        controller->verifier().setPackageReader(reader);
        return controller;
    }

    // Waits on all three flags together, because one stage can lead straight into the next. With
    // no flag up it returns at once, so it belongs after the call that starts the work.
    static void settle(SelfUpdateController& controller)
    {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !controller.lookingUp() && !controller.downloading() && !controller.installing(); }, 20000));
    }

    // One of the two is set once the installation has ended; both are empty only after a timeout.
    struct Outcome {
        std::optional<QString> failure;
        std::optional<QString> handedOver;
    };

    // A template, because the self-update and the update-check controller both offer
    // installUpdate() and the same two signals, and the tests install through either.
    template <typename Controller>
    static Outcome install(Controller& controller)
    {
        Outcome outcome;
        // Both connections are made before installUpdate(), since a refusal reported during that
        // call would otherwise be missed and the wait would run its full minute.
        QObject::connect(&controller, &Controller::installFailed, &controller,
                         [&outcome](const QString& message) { outcome.failure = message; });
        QObject::connect(&controller, &Controller::installLeftToUser, &controller,
                         [&outcome](const QString& path, const QString&) { outcome.handedOver = path; });
        controller.installUpdate();
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.failure || outcome.handedOver; }, 60000));
        // The connected lambdas refer to the local `outcome`, so they must be cut off before this
        // function returns.
        QObject::disconnect(&controller, nullptr, &controller, nullptr);
        return outcome;
    }

    [[nodiscard]] QStringList recordedArguments() const
    {
        if (!QTest::qWaitFor([&] { return QFile::exists(argsFile()); }, 20000)) return {};
        return QString::fromUtf8(orvo::test::readFile(argsFile())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QTemporaryDir work;
    LoopbackHttpServer server;
    QString recorder;
    QString reader;
    // The message of the last tool run, empty after a success. Tests print it when a package or a
    // signature comes back empty.
    QString problem;
};

TEST_F(LinuxPackageTest, OnlyTheRightlySignedPackageOfTheReleaseVersionIsHandedToTheInstaller)
{
    struct Case {
        const char* what;
        const char* declaredVersion;
        const char* signer;  // empty: no signature on the site
        const char* refusal;  // empty: accepted
        bool packageRead;     // the package reader ran: only after its signature verified
    };
    // The refused rows stop at different gates. Without a signature the download itself fails;
    // with another signer's signature the install step refuses before the package is read; with
    // the wrong version it refuses only after the control data has been read.
    const Case cases[] = {
        {"signed by the pinned signer, right version", "1.2.0", "trusted", "", true},
        {"control data declares another version", "1.1.0", "trusted", "declares version \"1.1.0\"", true},
        {"signer from the same CA, not the pinned one", "1.2.0", "sibling", "signature is missing or does not", false},
        {"signer nobody trusts", "1.2.0", "other", "signature is missing or does not", false},
        {"no signature published", "1.2.0", "", "Failed to download update", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All rows share one fixture. The package accepted in the first row could otherwise pass
        // for already downloaded in the second, and old log files would look like new runs.
        QDir(updateDir()).removeRecursively();
        QFile::remove(argsFile());
        QFile::remove(readerLog());
        const QByteArray package = buildPackage(QString::fromUtf8(c.declaredVersion));
        ASSERT_FALSE(package.isEmpty()) << problem.toStdString();
        // The Windows installer of the same release beside it is not what this platform takes.
        server.serveListing({QStringLiteral("orvo-1.2.0.msi"), kPackage, QStringLiteral("orvo_1.1.0_amd64.deb")});
        server.serve(QStringLiteral("/downloads/") + kPackage, {200, package});
        // The listing does not mention the signature; it is expected beside the package, under the
        // package's name with ".sig" added.
        const QString signatureUrl = QStringLiteral("/downloads/") + kPackage + QStringLiteral(".sig");
        if (*c.signer) {
            // Made over exactly the bytes served above, so in the refused rows it is the signer
            // that is wrong and not the content.
            const QByteArray signature = signatureBy(QString::fromUtf8(c.signer), package);
            ASSERT_FALSE(signature.isEmpty()) << problem.toStdString();
            server.serve(signatureUrl, {200, signature});
        } else {
            server.serve(signatureUrl, {404, "missing"});
        }

        auto controller = controllerFor(QStringLiteral("1.2.0"));
        controller->initializeDownload();
        settle(*controller);
        // Holds in every row, the failed download included: the name is settled by the look-up,
        // which passes over the .msi and the older 1.1.0 package.
        EXPECT_EQ(controller->fileName(), kPackage);

        const QString refusal = QString::fromUtf8(c.refusal);
        // This row ends in the download stage, so there is nothing to install and the remaining
        // checks do not apply to it.
        if (refusal == QStringLiteral("Failed to download update")) {
            EXPECT_EQ(controller->errorMessage(), s(SelfUpdateController::kDownloadFailed));
            // The package was served with status 200, yet it must not stay in the folder when its
            // signature cannot be had.
            EXPECT_TRUE(entriesOf(updateDir()).isEmpty()) << entriesOf(updateDir()).join(' ').toStdString();
            EXPECT_FALSE(QFile::exists(readerLog()));
            continue;
        }
        // A signature by the wrong signer does not stop the download; that refusal belongs to the
        // install step.
        ASSERT_TRUE(controller->downloadComplete());
        const Outcome outcome = install(*controller);
        // For the two wrong signers the log must be missing, which shows that dpkg-deb is not run
        // on a package before its signature has been verified.
        EXPECT_EQ(QFile::exists(readerLog()), c.packageRead);
        if (refusal.isEmpty()) {
            ASSERT_EQ(outcome.handedOver, pathOf(kPackage)) << outcome.failure.value_or(QString()).toStdString();
            // The script records what follows its own name, so "pkexec" is not in the list. The
            // package is passed by its full path.
            EXPECT_EQ(recordedArguments(), (QStringList{QStringLiteral("apt-get"), QStringLiteral("install"),
                                                        QStringLiteral("-y"), pathOf(kPackage)}));
        } else {
            ASSERT_TRUE(outcome.failure.has_value());
            EXPECT_TRUE(outcome.failure->startsWith(s(SelfUpdateController::kInstallErrorPrefix)));
            EXPECT_TRUE(outcome.failure->contains(refusal)) << outcome.failure->toStdString();
            // Refused files go, signature included, and nothing was started.
            EXPECT_TRUE(entriesOf(updateDir()).isEmpty()) << entriesOf(updateDir()).join(' ').toStdString();
            EXPECT_FALSE(QFile::exists(argsFile()));
            EXPECT_TRUE(controller->showsDownloadButton());
        }
    }
}

// The package scripts/package made from this tree, signed by the pinned
// signer, goes through the same download, check and install step; the
// stand-in installer unpacks what it was handed, which must be the program.
TEST_F(LinuxPackageTest, ThePackageTheBuildMadeIsVerifiedAndHandedToTheInstaller)
{
    const QString version = QStringLiteral(ORVO_APP_VERSION_FOR_TESTS);
    const QString name = QStringLiteral("orvo_%1_amd64.deb").arg(version);
    const QString built = QDir(QStringLiteral(ORVO_SOURCE_DIR)).filePath(QStringLiteral("build/package/") + name);
    // Skipped rather than failed, as the package exists only after a separate packaging step.
    if (!QFile::exists(built)) GTEST_SKIP() << "no package at " << built.toStdString() << ": run scripts/package";
    const QByteArray package = orvo::test::readFile(built);
    ASSERT_FALSE(package.isEmpty());
    const QByteArray signature = signatureBy(QStringLiteral("trusted"), package);
    ASSERT_FALSE(signature.isEmpty()) << problem.toStdString();
    server.serveListing({name});
    server.serve(QStringLiteral("/downloads/") + name, {200, package});
    server.serve(QStringLiteral("/downloads/") + name + QStringLiteral(".sig"), {200, signature});

    // "pkexec apt-get install -y FILE": unpack FILE where apt would install it.
    const QString root = QDir(work.path()).filePath(QStringLiteral("installed"));
    ASSERT_TRUE(orvo::test::writeFile(
        recorder, QStringLiteral("#!/bin/sh\nmkdir -p '%1' && dpkg-deb -x \"$4\" '%1' || exit 1\n"
                                 "printf '%s\\n' \"$@\" > '%2.tmp'\nmv '%2.tmp' '%2'\n")
                      .arg(root, argsFile())
                      .toUtf8()));
    auto controller = controllerFor(version);
    controller->initializeDownload();
    settle(*controller);
    ASSERT_TRUE(controller->downloadComplete()) << controller->errorMessage().value_or(QString()).toStdString();
    const Outcome outcome = install(*controller);
    ASSERT_EQ(outcome.handedOver, pathOf(name)) << outcome.failure.value_or(QString()).toStdString();
    // Waiting for the arguments also waits for the unpacking, so the checks of the installed files
    // have to come after this.
    EXPECT_EQ(recordedArguments(), (QStringList{QStringLiteral("apt-get"), QStringLiteral("install"),
                                                QStringLiteral("-y"), pathOf(name)}));
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/usr/lib/orvo/orvo")).isExecutable());
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("/usr/lib/orvo/data/app.so")));
}

TEST_F(LinuxPackageTest, SiteWithoutALinuxPackageSaysSo)
{
    // The listing itself is asked for with "GET /downloads/", which the loop at the end lets
    // through; it catches a GET for a name starting with "o". HEAD probes are let through too, as
    // they fetch no content.
    server.serveListing({QStringLiteral("orvo-1.2.0.msi")});
    auto controller = controllerFor(QStringLiteral("1.2.0"));
    controller->initializeDownload();
    settle(*controller);
    EXPECT_EQ(controller->errorMessage(), s(SelfUpdateController::kNoLinuxPackage));
    EXPECT_TRUE(controller->showsErrorCard());
    // Neither the Windows installer nor a guessed package was fetched.
    for (const QString& request : server.requests()) EXPECT_FALSE(request.startsWith(QStringLiteral("GET /downloads/o")));
}

// The look-up's failure names what is wrong: "no Linux package" only when the
// site listed installers of another kind; a site that cannot be used, or that
// lists nothing, gets the message that says so.
TEST_F(LinuxPackageTest, ALookUpThatFindsNothingSaysWhy)
{
    const QString noSite = QStringLiteral("Updates cannot be looked up: no update site is configured (UPDATE_BASE_URL). "
                                          "Please ask your administrator.");
    const QString plainHttp = QStringLiteral("Updates cannot be looked up: the update site must be an https address "
                                             "(UPDATE_BASE_URL). Please ask your administrator.");
    struct Case {
        const char* site;  // "listing", "empty", "none", "http"
        QStringList listed;
        QString message;
    };
    // The second row's file has the right extension but another product's name, so it must count
    // as nothing listed and not as an installer of another kind.
    const Case cases[] = {
        {"listing", {QStringLiteral("orvo-1.2.0.msi")}, s(SelfUpdateController::kNoLinuxPackage)},
        {"listing", {QStringLiteral("other-1.2.0.deb")}, s(SelfUpdateController::kLookupFailed)},
        {"empty", {}, s(SelfUpdateController::kLookupFailed)},
        {"none", {}, noSite},
        {"http", {}, plainHttp},
    };
    for (const Case& c : cases) {
        const std::string site = c.site;
        // A server of its own for each row, so a listing registered for one row cannot answer the
        // next.
        LoopbackHttpServer host;
        if (site == "listing") host.serveListing(c.listed);
        if (site == "empty") host.serve(QStringLiteral("/downloads/"), {200, "<html><body>nothing</body></html>"});
        auto settings = orvo::test::settingsFor(host, updateDir(), SigningFixture::get().trustedCert);
        settings.packageExtension = QStringLiteral(".deb");
        if (site == "none") settings.baseUrl.clear();
        if (site == "http") settings.allowLoopbackHttpForTesting = false;
        // With an hour before a retry and 20 seconds in settle(), a look-up that waited to try
        // again would time out here.
        if (site == "none" || site == "http") {
            // Told at once: a site that is not set up is not tried again later.
            settings.firstRetryDelay = std::chrono::hours(1);
            settings.secondRetryDelay = std::chrono::hours(1);
        }
        SelfUpdateController controller(orvo::VersionMismatchException(QStringLiteral("1.0.9"), QStringLiteral("1.2.0")),
                                        settings);
        controller.initializeDownload();
        settle(controller);
        EXPECT_EQ(controller.errorMessage(), c.message) << site << " " << c.listed.join(' ').toStdString();
        EXPECT_TRUE(controller.showsErrorCard());
    }
}

TEST_F(LinuxPackageTest, PackageWithoutItsSignatureBesideItCountsAsNotDownloaded)
{
    // The package is written straight into the update folder and no server is involved, so the two
    // answers below depend only on which files are there.
    const QByteArray package = buildPackage(QStringLiteral("1.2.0"));
    ASSERT_FALSE(package.isEmpty()) << problem.toStdString();
    ASSERT_TRUE(QDir().mkpath(updateDir()));
    ASSERT_TRUE(orvo::test::writeFile(pathOf(kPackage), package));
    orvo::DownloadService downloads(linuxSettings());
    EXPECT_FALSE(downloads.fileExistsInUpdateDir(kPackage));
    // Nothing but the signature is added between the two checks, so it alone turns the answer from
    // false to true.
    ASSERT_TRUE(orvo::test::writeFile(pathOf(kPackage + QStringLiteral(".sig")), signatureBy(QStringLiteral("trusted"), package)));
    EXPECT_TRUE(downloads.fileExistsInUpdateDir(kPackage));
}

TEST_F(LinuxPackageTest, HomeFrameCheckDownloadsAndHandsOverTheNewerPackage)
{
    const QByteArray package = buildPackage(QStringLiteral("1.2.0"));
    ASSERT_FALSE(package.isEmpty()) << problem.toStdString();
    // The connection test asks for status 200 from the root, so the root needs a page besides the
    // listing and the files.
    server.serve(QStringLiteral("/"), {200, "<html></html>"});
    server.serveListing({kPackage});
    server.serve(QStringLiteral("/downloads/") + kPackage, {200, package});
    server.serve(QStringLiteral("/downloads/") + kPackage + QStringLiteral(".sig"), {200, signatureBy(QStringLiteral("trusted"), package)});
    // The second argument is the running version; 1.2.0 on the site is newer than 1.0.9, so there
    // is something to download.
    UpdateCheckController controller(linuxSettings(), QStringLiteral("1.0.9"));
    controller.setInstallerFinder([this](const QString& name) {
        return name == QStringLiteral("pkexec") ? recorder : QString();
    });
    controller.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.state() == UpdateCheckController::State::ready; }, 20000));
    const Outcome outcome = install(controller);
    ASSERT_EQ(outcome.handedOver, pathOf(kPackage)) << outcome.failure.value_or(QString()).toStdString();
    EXPECT_EQ(recordedArguments().value(3), pathOf(kPackage));
}

TEST_F(LinuxPackageTest, ManualCheckOnASiteWithoutALinuxPackageSaysSo)
{
    server.serve(QStringLiteral("/"), {200, "<html></html>"});
    server.serveListing({QStringLiteral("orvo-1.2.0.msi")});
    UpdateCheckController controller(linuxSettings(), QStringLiteral("1.0.9"));
    QStringList notices;
    // Connected before the check starts, so a notice sent during manualCheck() is recorded as
    // well.
    QObject::connect(&controller, &UpdateCheckController::notice, &controller,
                     [&notices](UpdateCheckController::Notice, const QString& text) { notices << text; });
    controller.manualCheck();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.checking(); }, 20000));
    // Comparing the whole list also rules out a second notice for the same check.
    EXPECT_EQ(notices, QStringList{s(UpdateCheckController::kNoLinuxPackage)});
    EXPECT_EQ(controller.latestInstallerFileName(), std::nullopt);
}

TEST(PackageInstallerCommand, PkexecWithAptElseTheDesktopsInstallerElseNothing)
{
    // No such file has to exist: commandFor() builds a command without running it, and the
    // handover at the end finds no program to start.
    const QString path = QStringLiteral("/data/update/orvo_1.2.0_amd64.deb");
    struct Case {
        QStringList found;
        std::optional<PackageInstaller::Command> expected;
    };
    // With both programs present pkexec is preferred. xdg-open is given the path alone, without
    // the apt-get arguments.
    const Case cases[] = {
        {{QStringLiteral("pkexec"), QStringLiteral("xdg-open")},
         PackageInstaller::Command{QStringLiteral("/usr/bin/pkexec"),
                                   {QStringLiteral("apt-get"), QStringLiteral("install"), QStringLiteral("-y"), path}}},
        {{QStringLiteral("xdg-open")}, PackageInstaller::Command{QStringLiteral("/usr/bin/xdg-open"), {path}}},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        // Plays the part of the search path: a name in the row's list is found under /usr/bin, and
        // an empty string means not found.
        const auto command = PackageInstaller::commandFor(path, [&c](const QString& name) {
            return c.found.contains(name) ? QStringLiteral("/usr/bin/") + name : QString();
        });
        // Fatal, because the lines below read both optionals and may do so only when both hold a
        // command.
        ASSERT_EQ(command.has_value(), c.expected.has_value()) << c.found.join(' ').toStdString();
        if (!command) continue;
        EXPECT_EQ(command->program, c.expected->program);
        EXPECT_EQ(command->arguments, c.expected->arguments);
    }
    // With no program to be found nothing is started, and the text must carry the package's path
    // so that the user can tell which file is meant.
    const auto none = PackageInstaller::handOver(path, [](const QString&) { return QString(); });
    EXPECT_FALSE(none.started);
    EXPECT_TRUE(none.text.contains(path));
}

// The branch is chosen at compile time, so one build checks one of the two extensions.
TEST(PackageInstallerCommand, DeploymentSettingsTakeTheLinuxPackageOnLinux)
{
#ifdef Q_OS_LINUX
    EXPECT_EQ(orvo::UpdateSettings::nativePackageExtension(), QStringLiteral(".deb"));
#else
    EXPECT_EQ(orvo::UpdateSettings::nativePackageExtension(), QStringLiteral(".msi"));
#endif
}

}  // namespace
