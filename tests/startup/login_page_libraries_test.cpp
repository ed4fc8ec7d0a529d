// The real program at its login page holds none of the media stack: libmpv,
// the ffmpeg libraries and Qt Multimedia come with the media module, the first
// time a voice note or a video is played, recorded or read or the camera opens;
// libcups and Qt Print Support with the printing module, at the first print;
// the barcode libraries, the zip library, Qt WebSockets and QtKeychain with
// theirs, at the first barcode, workbook, realtime socket or secret; nor GIO.
#include "tests/services/remote/unreachable_port.h"
#include "tests/startup/journey_log_lines.h"
#include "tests/startup/orvo_process.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

using orvo::test::OrvoInstallation;
using orvo::test::OrvoRun;

// The file names of the shared objects `pid` has mapped.
QSet<QString> mappedLibraries(qint64 pid)
{
    QSet<QString> names;
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly)) return names;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype slash = line.indexOf('/');
        if (slash >= 0 && line.indexOf(".so", slash) >= 0)
            names.insert(QFileInfo(QString::fromLocal8Bit(line.mid(slash).trimmed())).fileName());
    }
    return names;
}

TEST(LoginPageLibraries, NoMediaLibraryIsMappedAtTheLoginPage)
{
    OrvoInstallation installation;
    installation.writeDataFile(QStringLiteral(".env"), "DB_HOST=127.0.0.1\nDB_PORT=" +
                                                           QByteArray::number(orvo::test::unreachablePort()) +
                                                           "\nDB_NAME=orvo\n");
    OrvoRun run(installation);
    ASSERT_TRUE(run.waitForLine(QStringLiteral("Showing login page"))) << run.output().toStdString();
    const QSet<QString> mapped = mappedLibraries(run.processId());
    ASSERT_TRUE(mapped.contains(QStringLiteral("app.so"))) << "the maps were read";
    const QStringList media = {QStringLiteral("libmpv."),    QStringLiteral("libavcodec."), QStringLiteral("libavformat."),
                               QStringLiteral("libavutil."), QStringLiteral("libswscale."), QStringLiteral("orvo_media.so"),
                               QStringLiteral("libQt6Multimedia."), QStringLiteral("libpulse."),
                               // Printing comes with its own module, the first time something prints.
                               QStringLiteral("libcups."), QStringLiteral("libQt6PrintSupport."),
                               QStringLiteral("orvo_printing.so"),
                               // libcurl and gumbo with the link preview module, at the first fetch.
                               QStringLiteral("libcurl."), QStringLiteral("libgumbo."),
                               QStringLiteral("orvo_link_preview.so"),
                               // libzint and libqrencode with the barcode module, at the first barcode drawn.
                               QStringLiteral("libzint."), QStringLiteral("libqrencode."),
                               QStringLiteral("orvo_barcodes.so"),
                               // QuaZip, Qt 5 Compat and bzip2 with the zip module, at the first workbook.
                               QStringLiteral("libquazip1-qt6."), QStringLiteral("libQt6Core5Compat."),
                               QStringLiteral("libbz2."), QStringLiteral("orvo_zip.so"),
                               // Qt WebSockets with its module, at the first realtime socket.
                               QStringLiteral("libQt6WebSockets."), QStringLiteral("orvo_websocket.so"),
                               // QtKeychain with its module, at the first secret kept or read.
                               QStringLiteral("libqt6keychain."), QStringLiteral("orvo_keychain.so"),
                               // The network monitor reads the kernel's routing messages: no GIO for Qt's.
                               QStringLiteral("libgio-2.0."), QStringLiteral("libqglib.")};
    for (const QString& name : mapped) {
        for (const QString& prefix : media) EXPECT_FALSE(name.startsWith(prefix)) << name.toStdString();
    }
}

// The background start (connectivity with Qt's network plug-ins, sync, the
// hosted backend) comes after the login page's first frame, not before it.
TEST(LoginPageLibraries, TheBackgroundStartComesAfterTheLoginPagesFirstFrame)
{
    OrvoInstallation installation;
    installation.writeDataFile(QStringLiteral(".env"), "DB_HOST=127.0.0.1\nDB_PORT=" +
                                                           QByteArray::number(orvo::test::unreachablePort()) +
                                                           "\nDB_NAME=orvo\n");
    OrvoRun run(installation);
    const QString background = QStringLiteral("No user signed in yet");
    ASSERT_TRUE(run.waitForLine(orvo::test::kLoginShown)) << run.output().toStdString();
    ASSERT_TRUE(run.waitForLine(background)) << run.output().toStdString();
    const QStringList lines = run.lines();
    const auto at = [&lines](const QString& text) {
        return std::find_if(lines.begin(), lines.end(), [&text](const QString& line) { return line.contains(text); });
    };
    EXPECT_LT(at(orvo::test::kLoginShown) - lines.begin(), at(background) - lines.begin()) << run.output().toStdString();
}

}  // namespace
