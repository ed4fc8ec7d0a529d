/*
 * Runs the update controller against a loopback server and signed test installers, from reading
 * the listing through download and signature check to handing the file to the user, and then tests
 * the installer verifier by itself. The work is asynchronous: a test starts an operation, lets the
 * event loop turn with qWaitFor until flags or signals show that it ended, and then compares the
 * controller's state, the server's request log and the files on disk. Checks placed directly after
 * a call, with no wait between, test what the call must do before it returns.
 */
#include "app/services/update/download_service.h"
#include "app/core/utf8.h"
#include "app/services/update/installer_verifier.h"
#include "app/services/update/self_update_controller.h"
#include "tests/services/update/loopback_http_server.h"
#include "tests/services/update/signing_fixture.h"
#include "tests/services/update/update_test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using orvo::InstallerVerifier;
using orvo::SelfUpdateController;
using orvo::test::entriesOf;
using orvo::test::LoopbackHttpServer;
using orvo::test::SigningFixture;
using Response = LoopbackHttpServer::Response;

using orvo::utf8::s;

// GoogleTest builds a new fixture for each test, so the routes, the request log, the folder and
// the revealed paths start empty. Controllers from controllerFor hold a callback into the fixture
// and must not outlive it; the tests keep them as locals.
class SelfUpdateTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so signing files that could not be
    // made are reported with their own error instead of as refused installers.
    void SetUp() override
    {
        const auto& fixture = SigningFixture::get();
        ASSERT_TRUE(fixture.error.isEmpty()) << fixture.error.toStdString();
    }

    // Only the path is built here. A test that wants a file in place before the controller runs
    // has to create the folder with mkpath first.
    [[nodiscard]] QString updateDir() const { return QDir(root.path()).filePath(QStringLiteral("update")); }
    [[nodiscard]] QString pathOf(const QString& name) const { return QDir(updateDir()).filePath(name); }
    static const SigningFixture& signing() { return SigningFixture::get(); }

    std::unique_ptr<SelfUpdateController> controllerFor(const QString& required)
    {
        auto controller = std::make_unique<SelfUpdateController>(
            orvo::VersionMismatchException(QStringLiteral("1.0.9"), required),
            orvo::test::settingsFor(server, updateDir(), signing().trustedCert));
        // The revealer only notes the path and reports success, which lets a test check exactly
        // which file was handed over.
        controller->setFileRevealer([this](const QString& path) {
            revealed << path;
            return true;
        });
        return controller;
    }

    // Waits until the look-up and the download it started have settled.
    static void settle(SelfUpdateController& controller)
    {
        // Returns at once when none of the three flags is set, so the operation to wait for must
        // already have been started. A timeout is recorded as a failure, but the test goes on.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !controller.lookingUp() && !controller.downloading() && !controller.installing(); }, 20000));
    }

    static void startAndSettle(SelfUpdateController& controller)
    {
        controller.initializeDownload();
        settle(controller);
    }

    // One of the two optionals is set when an install ends: failure holds the message, leftToUser
    // the path handed over. Both stay empty if the wait times out.
    struct InstallOutcome {
        std::optional<QString> failure;
        std::optional<QString> leftToUser;
        bool dialogShown = false;
    };

    static InstallOutcome install(SelfUpdateController& controller)
    {
        InstallOutcome outcome;
        // The handlers are connected before installUpdate, so a signal sent during that call is
        // caught too.
        QObject::connect(&controller, &SelfUpdateController::installStarted, &controller,
                         [&outcome] { outcome.dialogShown = true; });
        QObject::connect(&controller, &SelfUpdateController::installFailed, &controller,
                         [&outcome](const QString& message) { outcome.failure = message; });
        QObject::connect(&controller, &SelfUpdateController::installLeftToUser, &controller,
                         [&outcome](const QString& path, const QString&) { outcome.leftToUser = path; });
        controller.installUpdate();
        EXPECT_TRUE(controller.installing());
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.failure || outcome.leftToUser; }, 60000));
        // The handlers refer to the local outcome, so they must be gone before it is returned; a
        // later signal would otherwise write to a dead variable.
        QObject::disconnect(&controller, nullptr, &controller, nullptr);
        return outcome;
    }

    LoopbackHttpServer server;
    QTemporaryDir root;
    // Shared by the controllers made in one test, so a loop over several cases sees the paths of
    // earlier ones as well.
    QStringList revealed;
};

TEST_F(SelfUpdateTest, NewestInstallerIsDownloadedVerifiedAndShown)
{
    // As text 1.0.9 sorts after 1.0.10, but by number 10 is above 9. Choosing 1.0.10 therefore
    // shows that versions are compared part by part.
    server.serveListing({QStringLiteral("orvo-1.0.9.msi"), QStringLiteral("orvo-1.0.10.msi")});
    server.serve(QStringLiteral("/downloads/orvo-1.0.9.msi"), {200, signing().signedByTrusted});
    server.serve(QStringLiteral("/downloads/orvo-1.0.10.msi"), {200, signing().signedByTrusted});
    auto controller = controllerFor(QStringLiteral("1.0.10"));
    EXPECT_TRUE(controller->showsPreparingCard());
    EXPECT_EQ(controller->title(), QStringLiteral("Update Required"));

    startAndSettle(*controller);
    EXPECT_EQ(controller->fileName(), QStringLiteral("orvo-1.0.10.msi"));
    EXPECT_EQ(controller->fileVersion(), QStringLiteral("1.0.10"));
    EXPECT_TRUE(controller->downloadComplete());
    EXPECT_DOUBLE_EQ(controller->progress(), 1.0);
    EXPECT_EQ(controller->title(), QStringLiteral("Update Ready"));
    EXPECT_TRUE(controller->showsInstallButton());
    EXPECT_FALSE(controller->showsDownloadButton());
    // Both installers are served, so a fetch of the older one would succeed and go unnoticed
    // without this count.
    EXPECT_EQ(server.countOf(QStringLiteral("GET /downloads/orvo-1.0.9.msi")), 0);

    const auto outcome = install(*controller);
    EXPECT_TRUE(outcome.dialogShown);
    // On a mismatch the failure message is printed, which tells a refused signature from a
    // timeout, where the text is empty.
    ASSERT_EQ(outcome.leftToUser, pathOf(QStringLiteral("orvo-1.0.10.msi")))
        << outcome.failure.value_or(QString()).toStdString();
    EXPECT_EQ(revealed, QStringList{pathOf(QStringLiteral("orvo-1.0.10.msi"))});
    EXPECT_TRUE(QFile::exists(pathOf(QStringLiteral("orvo-1.0.10.msi"))));
}

TEST_F(SelfUpdateTest, InstallerAlreadyInTheFolderIsOfferedWithoutDownloading)
{
    // The name still comes from the listing, but no route exists for the installer itself. Any
    // attempt to fetch it would get a 404 and also show up in the request log compared at the end.
    server.serveListing({QStringLiteral("orvo-1.0.10.msi")});
    ASSERT_TRUE(QDir().mkpath(updateDir()));
    ASSERT_TRUE(orvo::test::writeFile(pathOf(QStringLiteral("orvo-1.0.10.msi")), signing().signedByTrusted));
    auto controller = controllerFor(QStringLiteral("1.0.10"));
    startAndSettle(*controller);
    EXPECT_TRUE(controller->downloadComplete());
    EXPECT_TRUE(controller->showsInstallButton());
    EXPECT_EQ(server.requests(), QStringList{QStringLiteral("GET /downloads/")});
}

TEST_F(SelfUpdateTest, FailedLookupShowsItsMessageAndRetryLooksAgain)
{
    // Nothing is served yet, so the listing answers 404.
    auto controller = controllerFor(QStringLiteral("1.0.10"));
    startAndSettle(*controller);
    EXPECT_EQ(controller->errorMessage(), s(SelfUpdateController::kLookupFailed));
    EXPECT_TRUE(controller->showsErrorCard());
    EXPECT_FALSE(controller->showsDownloadButton());
    // A single look-up accounts for all three requests: the listing is asked for three times
    // before the error is shown.
    EXPECT_EQ(server.countOf(QStringLiteral("GET /downloads/")), 3);

    // With no name found there is nothing to fetch. The message changes within the call, before
    // any event is processed.
    controller->downloadUpdate();
    EXPECT_EQ(controller->errorMessage(), s(SelfUpdateController::kNoFileName));

    server.serveListing({QStringLiteral("orvo-1.0.10.msi")});
    server.serve(QStringLiteral("/downloads/orvo-1.0.10.msi"), {200, signing().signedByTrusted});
    controller->retry();
    // The old error must be cleared by retry itself, not by the reply that comes later.
    EXPECT_FALSE(controller->showsErrorCard());
    settle(*controller);
    EXPECT_TRUE(controller->downloadComplete());
    EXPECT_EQ(controller->errorMessage(), std::nullopt);
}

TEST_F(SelfUpdateTest, MissingInstallerGivesTheDownloadFailure)
{
    // The name is listed but has no route, so the look-up succeeds and the download gets a 404.
    server.serveListing({QStringLiteral("orvo-1.0.10.msi")});
    auto controller = controllerFor(QStringLiteral("1.0.10"));
    startAndSettle(*controller);
    EXPECT_EQ(controller->errorMessage(), s(SelfUpdateController::kDownloadFailed));
    EXPECT_FALSE(controller->downloadComplete());
    // A failed download must not leave a partial file behind.
    EXPECT_TRUE(entriesOf(updateDir()).isEmpty());

    // Retry repeats the download of the name already found.
    server.serve(QStringLiteral("/downloads/orvo-1.0.10.msi"), {200, signing().signedByTrusted});
    controller->retry();
    settle(*controller);
    EXPECT_TRUE(controller->downloadComplete());
    // The one listing request is that of the first look-up; a retry that looked again would make
    // it two.
    EXPECT_EQ(server.countOf(QStringLiteral("GET /downloads/")), 1);
}

TEST_F(SelfUpdateTest, CancelLeavesNoPartialFileAndOffersTheDownloadAgain)
{
    server.serveListing({QStringLiteral("orvo-1.0.10.msi")});
    Response stalled{200, QByteArray(1024 * 1024, 'x')};
    // Without a Content-Length the client cannot know the total, and the stall holds the transfer
    // open so that it can be cancelled midway.
    stalled.announceLength = false;
    stalled.stallAfterFirstBlock = true;
    server.serve(QStringLiteral("/downloads/orvo-1.0.10.msi"), stalled);
    auto controller = controllerFor(QStringLiteral("1.0.10"));

    controller->initializeDownload();
    // Progress above zero means the transfer itself is under way, so the cancel below does not hit
    // the look-up instead.
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->progress() > 0; }, 20000));
    EXPECT_EQ(controller->title(), QStringLiteral("Downloading Update"));
    EXPECT_TRUE(controller->showsProgressCard());
    // One block of 4096 out of 1048576 bytes would be about 0.4%. The 50.0% is thus no measured
    // share but what is shown while the total is unknown.
    EXPECT_EQ(controller->progressText(), QStringLiteral("50.0%"));

    controller->cancelDownload();
    settle(*controller);
    EXPECT_TRUE(controller->cancelled());
    EXPECT_DOUBLE_EQ(controller->progress(), 0.0);
    EXPECT_TRUE(controller->showsDownloadButton());
    EXPECT_TRUE(controller->showsCancelledNote());
    EXPECT_FALSE(controller->showsErrorCard());
    // The cancelled transfer had already received data, so an empty folder shows that its partial
    // file was removed.
    EXPECT_TRUE(entriesOf(updateDir()).isEmpty()) << entriesOf(updateDir()).join(' ').toStdString();

    // Serving the same path again replaces the stalled response.
    server.serve(QStringLiteral("/downloads/orvo-1.0.10.msi"), {200, signing().signedByTrusted});
    controller->downloadUpdate();
    EXPECT_FALSE(controller->cancelled());
    settle(*controller);
    EXPECT_TRUE(controller->downloadComplete());
    // Comparing the whole content shows that no 'x' bytes of the cancelled transfer ended up in
    // the new file.
    EXPECT_EQ(orvo::test::readFile(pathOf(QStringLiteral("orvo-1.0.10.msi"))), signing().signedByTrusted);
}

// The installer that is checked is the one handed over: a download never
// replaces it while an install is being prepared, and an install is refused,
// saying why, while a download still runs.
TEST_F(SelfUpdateTest, InstallAndDownloadNeverOverlap)
{
    const QString name = QStringLiteral("orvo-1.0.10.msi");
    server.serveListing({name});
    Response stalled{200, QByteArray(1024 * 1024, 'x')};
    stalled.announceLength = false;
    stalled.stallAfterFirstBlock = true;
    // This route matters only in the second half. At first the installer already lies in the
    // folder, so the controller offers it without a request.
    server.serve(QStringLiteral("/downloads/") + name, stalled);
    ASSERT_TRUE(QDir().mkpath(updateDir()));
    ASSERT_TRUE(orvo::test::writeFile(pathOf(name), signing().signedByTrusted));
    auto controller = controllerFor(QStringLiteral("1.0.10"));
    startAndSettle(*controller);
    ASSERT_TRUE(controller->showsInstallButton());

    // Download asked for while the install is being prepared: not started.
    std::optional<QString> failure;
    std::optional<QString> leftToUser;
    bool dialogShown = false;
    QObject::connect(controller.get(), &SelfUpdateController::installStarted, controller.get(),
                     [&] { dialogShown = true; });
    QObject::connect(controller.get(), &SelfUpdateController::installFailed, controller.get(),
                     [&](const QString& message) { failure = message; });
    QObject::connect(controller.get(), &SelfUpdateController::installLeftToUser, controller.get(),
                     [&](const QString& path, const QString&) { leftToUser = path; });
    controller->installUpdate();
    ASSERT_TRUE(controller->installing());
    // Must be ignored, not queued: downloading stays false now, and the request count is still 0
    // after the install has ended.
    controller->downloadUpdate();
    EXPECT_FALSE(controller->downloading());
    ASSERT_TRUE(QTest::qWaitFor([&] { return failure || leftToUser; }, 60000));
    EXPECT_EQ(leftToUser, pathOf(name)) << failure.value_or(QString()).toStdString();
    EXPECT_EQ(server.countOf(QStringLiteral("GET /downloads/") + name), 0);

    // Install asked for while a download runs: refused with the reason, and
    // the file in the folder is neither checked nor removed.
    failure.reset();
    leftToUser.reset();
    dialogShown = false;
    controller->downloadUpdate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->progress() > 0; }, 20000));
    controller->installUpdate();
    // The refusal arrives during installUpdate itself, so these checks need no wait.
    EXPECT_FALSE(controller->installing());
    EXPECT_FALSE(dialogShown);
    EXPECT_EQ(failure, s(SelfUpdateController::kInstallErrorPrefix) + s(SelfUpdateController::kStillDownloading));
    EXPECT_FALSE(leftToUser.has_value());
    // Part of the stalled transfer has arrived by now, yet the file under the final name still
    // holds the signed installer.
    EXPECT_EQ(orvo::test::readFile(pathOf(name)), signing().signedByTrusted);

    controller->cancelDownload();
    settle(*controller);
    // Cancelling discards the running transfer but not the installer that was there before it.
    EXPECT_EQ(orvo::test::readFile(pathOf(name)), signing().signedByTrusted);
}

TEST_F(SelfUpdateTest, RefusedInstallerIsDeletedAndTheDownloadOfferedAgain)
{
    // The first two cases fail on the signature. The third is properly signed, but its name says
    // 1.0.10 where 1.0.11 is required.
    const struct {
        const char* what;
        QByteArray file;
        const char* required;
    } cases[] = {
        {"unsigned", signing().unsignedFile, "1.0.10"},
        {"signed by another certificate", signing().signedByOther, "1.0.10"},
        {"older than required", signing().signedByTrusted, "1.0.11"},
    };
    for (const auto& c : cases) {
        // The cases share one folder and one file name. A refused file left behind would be found
        // by the next controller, which would then offer it without downloading its own.
        server.serveListing({QStringLiteral("orvo-1.0.10.msi")});
        server.serve(QStringLiteral("/downloads/orvo-1.0.10.msi"), {200, c.file});
        auto controller = controllerFor(s(c.required));
        startAndSettle(*controller);
        // The download completes even for an unsigned file, because the check belongs to the
        // install step.
        ASSERT_TRUE(controller->downloadComplete()) << c.what;

        const auto outcome = install(*controller);
        ASSERT_TRUE(outcome.failure.has_value()) << c.what;
        EXPECT_TRUE(outcome.failure->startsWith(s(SelfUpdateController::kInstallErrorPrefix)))
            << outcome.failure->toStdString();
        EXPECT_FALSE(QFile::exists(pathOf(QStringLiteral("orvo-1.0.10.msi")))) << c.what;
        EXPECT_FALSE(controller->downloadComplete()) << c.what;
        EXPECT_TRUE(controller->showsDownloadButton()) << c.what;
        EXPECT_TRUE(revealed.isEmpty()) << c.what;
    }
}

TEST_F(SelfUpdateTest, ListedNameWithAPathIsNeverRequested)
{
    // The names try a parent folder, a subfolder and an escaped slash. Version 9.9.9 beats the
    // plain 1.0.10 entry, so the look-up picks the odd name and the download has to refuse it.
    for (const char* name : {"../orvo-9.9.9.msi", "sub/orvo-9.9.9.msi", "..%2Forvo-9.9.9.msi"}) {
        // A server per name keeps the request logs apart.
        LoopbackHttpServer site;
        site.serveListing({QStringLiteral("orvo-1.0.10.msi"), s(name)});
        // The path is really served, so a controller that asked for it would get a valid
        // installer, and the expected error would be missing.
        site.serve(QStringLiteral("/downloads/") + s(name), {200, signing().signedByTrusted});
        SelfUpdateController controller(
            orvo::VersionMismatchException(QStringLiteral("1.0.9"), QStringLiteral("1.0.10")),
            orvo::test::settingsFor(site, updateDir(), signing().trustedCert));
        startAndSettle(controller);
        EXPECT_EQ(controller.fileName(), s(name));
        EXPECT_EQ(controller.errorMessage(), s(SelfUpdateController::kDownloadFailed)) << name;
        EXPECT_EQ(site.requests(), QStringList{QStringLiteral("GET /downloads/")}) << name;
        // Looks at the root rather than the update folder, since "../orvo-9.9.9.msi" would land
        // one level up.
        EXPECT_TRUE(entriesOf(root.path()).isEmpty()) << name;
    }
}

TEST(InstallerVerifier, AcceptsOnlyTheTrustedSignerAtTheRequiredVersion)
{
    const auto& signing = SigningFixture::get();
    ASSERT_TRUE(signing.error.isEmpty()) << signing.error.toStdString();
    // The copy detaches when its byte is written, so the shared fixture data stays intact for the
    // other cases.
    QByteArray tampered = signing.signedByTrusted;
    tampered[0x200] = char(0x90);

    // The version is judged by the file name: the same signed bytes pass as 1.0.10 and 1.1.0 but
    // fail as 1.0.9 when 1.0.10 is required. An empty required version turns that rule off, so
    // even "orvo.msi" passes. An empty program leaves the verifier's default checker in place.
    const struct {
        const char* what;
        QByteArray file;
        const char* name;
        const char* required;
        QString cert;
        QString program;
        bool accepted;
    } cases[] = {
        {"trusted, same version", signing.signedByTrusted, "orvo-1.0.10.msi", "1.0.10", signing.trustedCert, {}, true},
        {"trusted, newer version", signing.signedByTrusted, "orvo-1.1.0.msi", "1.0.10", signing.trustedCert, {}, true},
        {"no version rule", signing.signedByTrusted, "orvo.msi", "", signing.trustedCert, {}, true},
        {"unsigned", signing.unsignedFile, "orvo-1.0.10.msi", "1.0.10", signing.trustedCert, {}, false},
        {"other signer", signing.signedByOther, "orvo-1.0.10.msi", "1.0.10", signing.trustedCert, {}, false},
        {"sibling signer of the same CA", signing.signedBySibling, "orvo-1.0.10.msi", "1.0.10", signing.trustedCert,
         {}, false},
        {"other signer trusted instead", signing.signedByTrusted, "orvo-1.0.10.msi", "1.0.10", signing.otherCert, {},
         false},
        {"changed after signing", tampered, "orvo-1.0.10.msi", "1.0.10", signing.trustedCert, {}, false},
        {"older than required", signing.signedByTrusted, "orvo-1.0.9.msi", "1.0.10", signing.trustedCert, {}, false},
        {"no signer configured", signing.signedByTrusted, "orvo-1.0.10.msi", "1.0.10", QString(), {}, false},
        {"signer file missing", signing.signedByTrusted, "orvo-1.0.10.msi", "1.0.10",
         QStringLiteral("/nonexistent/signer.pem"), {}, false},
        {"checker missing", signing.signedByTrusted, "orvo-1.0.10.msi", "1.0.10", signing.trustedCert,
         QStringLiteral("/nonexistent/osslsigncode"), false},
    };

    QTemporaryDir folder;
    for (const auto& c : cases) {
        const QString path = QDir(folder.path()).filePath(s(c.name));
        ASSERT_TRUE(orvo::test::writeFile(path, c.file));
        InstallerVerifier verifier(c.cert);
        if (!c.program.isEmpty()) verifier.setProgram(c.program);
        std::optional<InstallerVerifier::Verdict> verdict;
        QObject context;
        verifier.verify(path, s(c.required), &context, [&](InstallerVerifier::Verdict v) { verdict = v; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return verdict.has_value(); }, 60000)) << c.what;
        EXPECT_EQ(verdict->accepted, c.accepted) << c.what << ": " << verdict->error.toStdString();
        // A refused file is deleted and an accepted one kept. This holds too when the signer or
        // the checker is missing, where nothing could be verified.
        EXPECT_EQ(QFile::exists(path), c.accepted) << c.what;
        EXPECT_EQ(verdict->error.isEmpty(), c.accepted) << c.what;
        // Clears accepted files, since several cases use the same name.
        QFile::remove(path);
    }
}

// Checks one file with a verifier trusting `cert`; waits for the answer.
InstallerVerifier::Verdict verifyOnce(const QString& cert, const QByteArray& file)
{
    QTemporaryDir folder;
    // The name carries the same version that is required below, so the signature alone decides the
    // verdict.
    const QString path = QDir(folder.path()).filePath(QStringLiteral("orvo-1.0.10.msi"));
    // EXPECT rather than ASSERT, because ASSERT returns without a value and so works only in void
    // functions.
    EXPECT_TRUE(orvo::test::writeFile(path, file));
    InstallerVerifier verifier(cert);
    std::optional<InstallerVerifier::Verdict> verdict;
    QObject context;
    verifier.verify(path, QStringLiteral("1.0.10"), &context, [&](InstallerVerifier::Verdict v) { verdict = v; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return verdict.has_value(); }, 60000));
    // A timeout reads as a refusal with its own text, so a caller never takes a missing answer for
    // acceptance.
    return verdict.value_or(InstallerVerifier::Verdict{false, QStringLiteral("no answer")});
}

TEST(InstallerVerifier, SiblingOfTheTrustedSignerIsRefusedByThePin)
{
    const auto& signing = SigningFixture::get();
    ASSERT_TRUE(signing.error.isEmpty()) << signing.error.toStdString();

    // The sibling's signature is sound and its chain ends at the CA the trusted file holds...
    EXPECT_TRUE(verifyOnce(signing.siblingCert, signing.signedBySibling).accepted);
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("sibling.msi"));
    ASSERT_TRUE(orvo::test::writeFile(path, signing.signedBySibling));
    // Runs the checker directly with just the CA option, leaving out the verifier's own rules.
    // Exit code 0 shows that the chain alone would let the sibling's file through.
    QProcess chainOnly;
    // Errors and normal output share one channel, so the message printed on failure holds both.
    chainOnly.setProcessChannelMode(QProcess::MergedChannels);
    chainOnly.start(QStringLiteral("osslsigncode"),
                    {QStringLiteral("verify"), QStringLiteral("-CAfile"), signing.trustedCert, QStringLiteral("-in"), path});
    ASSERT_TRUE(chainOnly.waitForFinished(60000));
    EXPECT_EQ(chainOnly.exitCode(), 0) << chainOnly.readAll().toStdString();

    // ...so only the pin on the trusted signer's own certificate refuses it.
    const auto verdict = verifyOnce(signing.trustedCert, signing.signedBySibling);
    EXPECT_FALSE(verdict.accepted);
    // The text is compared in full, so a refusal for another reason, such as the version, would
    // not pass here.
    EXPECT_EQ(verdict.error, QStringLiteral("the installer's signature is missing or does not verify against the "
                                            "trusted signer"));
}

TEST(InstallerVerifier, SignerHashIsTheFirstCertificateOfTheFile)
{
    const auto& signing = SigningFixture::get();
    ASSERT_TRUE(signing.error.isEmpty()) << signing.error.toStdString();
    const auto trusted = InstallerVerifier::leafCertificateHash(signing.trustedCert);
    const auto other = InstallerVerifier::leafCertificateHash(signing.otherCert);
    // Both hashes must exist before they are dereferenced below.
    ASSERT_TRUE(trusted && other);
    EXPECT_EQ(trusted->size(), 64);
    EXPECT_NE(*trusted, *other);

    QTemporaryDir folder;
    const QString both = QDir(folder.path()).filePath(QStringLiteral("chain.pem"));
    // The other certificate comes first and the trusted one second. The result must equal the hash
    // of the other, so the order within the file decides which signer is pinned.
    ASSERT_TRUE(orvo::test::writeFile(both, orvo::test::readFile(signing.otherCert) +
                                                orvo::test::readFile(signing.trustedCert)));
    EXPECT_EQ(InstallerVerifier::leafCertificateHash(both), other);
    const QString junk = QDir(folder.path()).filePath(QStringLiteral("junk.pem"));
    ASSERT_TRUE(orvo::test::writeFile(junk, "not a certificate"));
    // Text that holds no certificate gives no hash at all, not an empty one that could be compared
    // by mistake.
    EXPECT_EQ(InstallerVerifier::leafCertificateHash(junk), std::nullopt);
}

}  // namespace
