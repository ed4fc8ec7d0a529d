// Helpers of the printing tests: the private CUPS server of the `cups`
// fixture (cups_queue.sh), the text, fonts and pictures of PDF bytes through
// poppler-utils. Header-only.
#pragma once

#include "tests/support/log_capture.h"
#include "tests/support/temp_env.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

#include <fcntl.h>
#include <sys/file.h>

namespace orvo::test {

// Points libcups (and Qt's printing) at the fixture's server; false when the
// fixture did not run. Never the system's server.
// The queues write every job to one file each, so tests of several programs
// running at once would remove or read each other's jobs: the first call takes
// a lock beside the env file that the process holds until it exits (each test
// runs in its own process under ctest).
inline bool useTestCups()
{
#ifdef ORVO_CUPS_ENV_FILE
    QFile file(QStringLiteral(ORVO_CUPS_ENV_FILE));
    if (!file.open(QIODevice::ReadOnly)) return false;
    static const bool locked = [] {
        const QByteArray path = QByteArrayLiteral(ORVO_CUPS_ENV_FILE) + ".lock";
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        return fd >= 0 && ::flock(fd, LOCK_EX) == 0;  // blocks until the holder exits
    }();
    if (!locked) return false;
    bool found = false;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const int eq = line.indexOf('=');
        if (eq <= 0) continue;
        qputenv(line.left(eq).constData(), line.mid(eq + 1));
        if (line.startsWith("CUPS_SERVER=")) found = true;
    }
    return found;
#else
    return false;
#endif
}

// The file a fixture queue writes its jobs to.
inline QString cupsQueueOutput(const QString& queue)
{
    return QDir(qEnvironmentVariable("ORVO_TEST_CUPS_OUT")).filePath(queue + QStringLiteral(".prn"));
}

// Runs a poppler tool on PDF bytes ("-" reads stdin where the tool allows,
// else a temporary file); its standard output.
inline QString popplerOutput(const QString& tool, QStringList arguments, const QByteArray& pdf)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.pdf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size()) return {};
    file.close();
    for (QString& a : arguments) a.replace(QStringLiteral("%IN%"), path);
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(60000)) return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline QString pdfText(const QByteArray& pdf)
{
    return popplerOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("%IN%"), QStringLiteral("-")}, pdf);
}

inline QString pdfFonts(const QByteArray& pdf)
{
    return popplerOutput(QStringLiteral("pdffonts"), {QStringLiteral("%IN%")}, pdf);
}

inline QString pdfInfo(const QByteArray& pdf)
{
    return popplerOutput(QStringLiteral("pdfinfo"), {QStringLiteral("%IN%")}, pdf);
}

// Writes the first page as `<folder>/<name>.png` when ORVO_SCREENSHOTS names a folder.
inline void pdfToPngForReview(const QByteArray& pdf, const QString& name, int dpi = 150)
{
    const QString folder = qEnvironmentVariable("ORVO_SCREENSHOTS");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    const QString pathInTemp = QDir(folder).filePath(name + QStringLiteral(".pdf"));
    QFile file(pathInTemp);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(pdf);
    file.close();
    QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-singlefile"), QStringLiteral("-r"),
                                                   QString::number(dpi), QStringLiteral("-y"), QStringLiteral("0"),
                                                   QStringLiteral("-H"), QString::number(dpi * 7), pathInTemp,
                                                   QDir(folder).filePath(name)});
    QFile::remove(pathInTemp);
}


}  // namespace orvo::test
