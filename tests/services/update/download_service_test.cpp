/*
 * Runs a download service against a loopback HTTP server and checks what ends up in a temporary
 * update folder. A test registers responses on the server, then starts a download, usually through
 * the fixture's helper, which runs the event loop until the answer callback fires. It then looks
 * at the stored bytes, the folder's entries, the reported progress or the server's request list.
 * Server, folder and service are fixture members, so no state passes from one test to the next.
 * Responses have to be registered before the download that asks for them.
 */
#include "app/services/update/download_service.h"
#include "tests/services/update/loopback_http_server.h"
#include "tests/services/update/update_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using orvo::DownloadService;
using orvo::test::entriesOf;
using orvo::test::LoopbackHttpServer;
using Response = LoopbackHttpServer::Response;

// Byte i is i * 31 mod 251, so index 8 holds 248 and index 9 holds 279 - 251 = 28. The pattern
// repeats every 251 bytes, which does not line up with power-of-two block sizes, so a lost,
// doubled or swapped block changes the content.
QByteArray payload(qsizetype size)
{
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i) bytes[i] = char(i * 31 % 251);
    return bytes;
}

class DownloadServiceTest : public ::testing::Test {
protected:
    // `answered` is kept apart from `ok` because a false `ok` alone could mean a failed download
    // or one that is still running.
    struct Outcome {
        bool answered = false;
        bool ok = false;
        QList<double> progress;
    };

    // Downloads `name`; `cancelWhen` is asked as the isCancelled callback.
    Outcome download(const QString& name, std::function<bool(const Outcome&)> cancelWhen = {})
    {
        // Declared before `context` and so destroyed after it, because the callbacks write to this
        // local by reference.
        Outcome outcome;
        QObject context;
        DownloadService::IsCancelled isCancelled;
        // Without a condition the callback stays empty, so those downloads also cover a call that
        // has no cancel check. With one, the condition sees the live outcome and can decide on the
        // progress received so far.
        if (cancelWhen) isCancelled = [&] { return cancelWhen(outcome); };
        service.downloadFileWithProgress(
            name, [&](double p) { outcome.progress << p; }, isCancelled, &context,
            [&](bool ok) {
                outcome.ok = ok;
                outcome.answered = true;
            });
        // EXPECT rather than ASSERT, since a function that returns a value cannot use the fatal
        // form. After a timeout `ok` is still false, but the failure recorded here keeps a test
        // that expects a refusal from passing.
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.answered; }, 20000));
        return outcome;
    }

    // A subfolder of the temporary folder, which leaves room beside it for files that a download
    // must not reach. Nothing here creates it.
    [[nodiscard]] QString updateDir() const { return QDir(root.path()).filePath(QStringLiteral("update")); }
    [[nodiscard]] QString pathOf(const QString& name) const { return QDir(updateDir()).filePath(name); }

    LoopbackHttpServer server;
    QTemporaryDir root;
    // Its initializer uses `server` and, through updateDir(), `root`, so both have to be declared
    // above it.
    DownloadService service{orvo::test::settingsFor(server, updateDir())};
};

TEST_F(DownloadServiceTest, StoresTheWholeFileWithRisingProgress)
{
    const QByteArray body = payload(600 * 1024);
    server.serve(QStringLiteral("/downloads/orvo-1.0.10.msi"), {200, body});
    const auto outcome = download(QStringLiteral("orvo-1.0.10.msi"));
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(orvo::test::readFile(pathOf(QStringLiteral("orvo-1.0.10.msi"))), body);
    EXPECT_TRUE(service.fileExistsInUpdateDir(QStringLiteral("orvo-1.0.10.msi")));
    ASSERT_FALSE(outcome.progress.isEmpty());
    // Equal neighbours pass too: 0.2, 0.2, 1.0 counts as rising.
    EXPECT_TRUE(std::is_sorted(outcome.progress.begin(), outcome.progress.end()));
    EXPECT_DOUBLE_EQ(outcome.progress.constLast(), 1.0);
    // The folder holds the installer and nothing else, so no temporary file may stay behind after
    // a success.
    EXPECT_EQ(entriesOf(updateDir()), QStringList{QStringLiteral("orvo-1.0.10.msi")});
}

TEST_F(DownloadServiceTest, ListedEscapesAreKeptInTheAddressAndTheStoredName)
{
    // Escaping the name a second time would ask for Orvo%2520Setup%25201.2.3.msi, which is not
    // served; decoding it would store the file under a name with spaces.
    server.serve(QStringLiteral("/downloads/Orvo%20Setup%201.2.3.msi"), {200, "abc"});
    EXPECT_TRUE(download(QStringLiteral("Orvo%20Setup%201.2.3.msi")).ok);
    EXPECT_EQ(orvo::test::readFile(pathOf(QStringLiteral("Orvo%20Setup%201.2.3.msi"))), QByteArray("abc"));
}

TEST_F(DownloadServiceTest, WithoutAnnouncedLengthEveryBlockReportsHalf)
{
    Response response{200, payload(300 * 1024)};
    response.announceLength = false;
    server.serve(QStringLiteral("/downloads/orvo-1.0.10.msi"), response);
    const auto outcome = download(QStringLiteral("orvo-1.0.10.msi"));
    ASSERT_TRUE(outcome.ok);
    // At least one block plus the closing 1.0. The loop leaves out the last entry, so for 0.5,
    // 0.5, 1.0 it checks indexes 0 and 1.
    ASSERT_GE(outcome.progress.size(), 2);
    for (qsizetype i = 0; i + 1 < outcome.progress.size(); ++i) EXPECT_DOUBLE_EQ(outcome.progress.at(i), 0.5);
    EXPECT_DOUBLE_EQ(outcome.progress.constLast(), 1.0);
}

TEST_F(DownloadServiceTest, FailedTransfersLeaveNoFileAndKeepAnEarlierOne)
{
    Response truncated{200, payload(64 * 1024)};
    // The body has 65536 bytes but 66536 are announced, so the transfer ends short although its
    // status is 200.
    truncated.extraAnnouncedBytes = 1000;
    const struct {
        const char* what;
        Response response;
    } cases[] = {{"not found", {404, "missing"}}, {"server error", {500, "oops"}}, {"truncated", truncated}};

    // The cases share one folder, so a file left by one would also show up in those after it.
    for (const auto& c : cases) {
        server.serve(QStringLiteral("/downloads/orvo-1.0.10.msi"), c.response);
        EXPECT_FALSE(download(QStringLiteral("orvo-1.0.10.msi")).ok) << c.what;
        EXPECT_TRUE(entriesOf(updateDir()).isEmpty())
            << c.what << ": " << entriesOf(updateDir()).join(' ').toStdString();
    }

    // A file already there is replaced only by a whole new one.
    ASSERT_TRUE(orvo::test::writeFile(pathOf(QStringLiteral("orvo-1.0.10.msi")), "earlier"));
    server.serve(QStringLiteral("/downloads/orvo-1.0.10.msi"), truncated);
    // Part of the new content had arrived by then, so incoming bytes must not go straight into the
    // file under its final name.
    EXPECT_FALSE(download(QStringLiteral("orvo-1.0.10.msi")).ok);
    EXPECT_EQ(orvo::test::readFile(pathOf(QStringLiteral("orvo-1.0.10.msi"))), QByteArray("earlier"));
    server.serve(QStringLiteral("/downloads/orvo-1.0.10.msi"), {200, "newer"});
    EXPECT_TRUE(download(QStringLiteral("orvo-1.0.10.msi")).ok);
    EXPECT_EQ(orvo::test::readFile(pathOf(QStringLiteral("orvo-1.0.10.msi"))), QByteArray("newer"));
}

TEST_F(DownloadServiceTest, CancelDuringAStalledTransferLeavesNoPartialFile)
{
    Response stalled{200, payload(1024 * 1024)};
    // With the site silent, no further block can prompt a cancel check. A condition that turns
    // true after the last block must therefore be noticed while the connection is idle.
    stalled.stallAfterFirstBlock = true;
    server.serve(QStringLiteral("/downloads/orvo-1.0.10.msi"), stalled);
    // Cancelled once the first block has arrived; the site sends nothing more.
    const auto outcome =
        download(QStringLiteral("orvo-1.0.10.msi"), [](const Outcome& o) { return !o.progress.isEmpty(); });
    EXPECT_FALSE(outcome.ok);
    ASSERT_FALSE(outcome.progress.isEmpty());
    EXPECT_GT(outcome.progress.constFirst(), 0.0);
    EXPECT_TRUE(entriesOf(updateDir()).isEmpty()) << entriesOf(updateDir()).join(' ').toStdString();
}

TEST_F(DownloadServiceTest, UnsafeNamesAreRefusedWithoutARequest)
{
    // A file outside the update folder that a path in the name would reach.
    ASSERT_TRUE(orvo::test::writeFile(QDir(root.path()).filePath(QStringLiteral("orvo-1.0.10.msi")), "outside"));
    for (const char* name : {"../orvo-1.0.10.msi", "sub/orvo-1.0.10.msi", "..%2Forvo-1.0.10.msi",
                             "%2E%2E%2Forvo-1.0.10.msi", "orvo..1.msi", "setup-1.0.10.msi", "orvo-1.0.10.exe", ".."}) {
        const QString text = QString::fromUtf8(name);
        // The name is served with status 200, so a false answer cannot be put down to a missing
        // file on the site.
        server.serve(QStringLiteral("/downloads/") + text, {200, "evil"});
        EXPECT_FALSE(download(text).ok) << name;
        EXPECT_FALSE(service.fileExistsInUpdateDir(text)) << name;
        EXPECT_FALSE(service.filePathFor(text).has_value()) << name;
    }
    EXPECT_TRUE(server.requests().isEmpty()) << server.requests().join(' ').toStdString();
    const QString outside = QDir(root.path()).filePath(QStringLiteral("orvo-1.0.10.msi"));
    EXPECT_EQ(orvo::test::readFile(outside), QByteArray("outside"));
    EXPECT_TRUE(entriesOf(updateDir()).isEmpty());
}

TEST_F(DownloadServiceTest, ALinkUnderTheInstallerNameIsReplacedNotFollowed)
{
    const QString outside = QDir(root.path()).filePath(QStringLiteral("target.txt"));
    ASSERT_TRUE(orvo::test::writeFile(outside, "keep me"));
    ASSERT_TRUE(QDir().mkpath(updateDir()));
    ASSERT_TRUE(QFile::link(outside, pathOf(QStringLiteral("orvo-1.0.10.msi"))));
    // The link's target exists, so a check that followed links would answer true here.
    EXPECT_FALSE(service.fileExistsInUpdateDir(QStringLiteral("orvo-1.0.10.msi")));

    server.serve(QStringLiteral("/downloads/orvo-1.0.10.msi"), {200, "installer"});
    EXPECT_TRUE(download(QStringLiteral("orvo-1.0.10.msi")).ok);
    EXPECT_EQ(orvo::test::readFile(outside), QByteArray("keep me"));
    const QFileInfo stored(pathOf(QStringLiteral("orvo-1.0.10.msi")));
    EXPECT_FALSE(stored.isSymLink());
    EXPECT_EQ(orvo::test::readFile(stored.filePath()), QByteArray("installer"));
}

TEST_F(DownloadServiceTest, NoAnswerAfterTheCallerIsGone)
{
    server.serve(QStringLiteral("/downloads/orvo-1.0.10.msi"), {200, "installer"});
    server.serve(QStringLiteral("/downloads/orvo-1.0.11.msi"), {200, "later"});
    // Shared by the progress and the answer callback, as neither may run once the context is gone.
    bool called = false;
    {
        QObject context;
        service.downloadFileWithProgress(
            QStringLiteral("orvo-1.0.10.msi"), [&](double) { called = true; }, {}, &context,
            [&](bool) { called = true; });
    }
    // The transfer is stored and over (no reply of it is left); anything it
    // still had queued for this thread comes before a later download's answer.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return service.fileExistsInUpdateDir(QStringLiteral("orvo-1.0.10.msi")) &&
                   service.findChildren<QNetworkReply*>().isEmpty();
        },
        30000));
    EXPECT_TRUE(download(QStringLiteral("orvo-1.0.11.msi")).ok);
    EXPECT_FALSE(called);
}

}  // namespace
