/*
 * Rows of a workbook are received as frames from the standard output of a helper process. The
 * constructor starts the helper and one deadline for the whole read, which also runs while the
 * caller works between rows. next() waits for a frame's head, then its body, and returns a row,
 * ends or throws. Every unsound answer goes through unreadable(), which kills the helper and sets
 * done_, so later calls of next() return false.
 */
#include "app/features/table_export/spreadsheet/xls_child_reader.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>

#include <atomic>

namespace orvo {

namespace {

QMutex& helperLock()
{
    static QMutex lock;
    return lock;
}

QString& helperOverride()
{
    static QString path;
    return path;
}

std::atomic<int>& timeLimitOverride()
{
    static std::atomic<int> ms{0};
    return ms;
}

}  // namespace

void XlsChildReader::setHelperPath(const QString& path)
{
    QMutexLocker lock(&helperLock());
    helperOverride() = path;
}

QString XlsChildReader::helperPath()
{
    {
        QMutexLocker lock(&helperLock());
        // Returned as a copy made under the lock, so a later setHelperPath cannot change it in the
        // caller's hands.
        if (!helperOverride().isEmpty()) return helperOverride();
    }
    // applicationDirPath() needs an application object; without one, the link to the running
    // program gives its directory.
    const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                     : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    return QDir(dir).filePath(QStringLiteral("orvo-xls-reader"));
}

void XlsChildReader::setTimeLimitMs(int ms)
{
    timeLimitOverride() = ms;
}

XlsChildReader::XlsChildReader(const QString& path, SpreadsheetLimits limits) : limits_(limits), process_(std::make_unique<QProcess>())
{
    const int limitMs = timeLimitOverride() > 0 ? timeLimitOverride().load() : kDefaultTimeLimitMs;
    deadline_ = QDeadlineTimer(limitMs);
    // Its complaints go to the program's own error output, never into the rows.
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_->setInputChannelMode(QProcess::ManagedInputChannel);
    // The helper gets these by position: path, file bytes, rows, columns, cell characters. The
    // path is made absolute so it does not depend on a working directory.
    process_->start(helperPath(), {QFileInfo(path).absoluteFilePath(), QString::number(limits.maxFileBytes),
                                   QString::number(limits.maxRows), QString::number(limits.maxColumns),
                                   QString::number(limits.maxCellChars)});
    process_->closeWriteChannel();
    // When this throws, the destructor does not run, so unreadable() must end the process itself.
    if (!process_->waitForStarted(int(qMax<qint64>(1, deadline_.remainingTime())))) unreadable();
}

XlsChildReader::~XlsChildReader()
{
    // The caller may stop before the last row, while the helper is still running.
    if (process_->state() != QProcess::NotRunning) {
        process_->kill();
        process_->waitForFinished(5000);
    }
}

void XlsChildReader::unreadable()
{
    if (process_->state() != QProcess::NotRunning) {
        process_->kill();
        process_->waitForFinished(5000);
    }
    done_ = true;
    throw SpreadsheetReadError(kUnreadable.toStdString());
}

bool XlsChildReader::waitFor(qint64 bytes)
{
    // Bytes are looked at before the process state, so output buffered before the helper ended is
    // still read.
    while (process_->bytesAvailable() < bytes) {
        if (process_->state() == QProcess::NotRunning) return false;
        if (deadline_.hasExpired()) unreadable();
        // Waits at most a second at a time, then looks at the state and the deadline again.
        process_->waitForReadyRead(int(qBound(qint64(1), qint64(deadline_.remainingTime()), qint64(1000))));
    }
    return true;
}

bool XlsChildReader::next(QStringList& row)
{
    if (done_) return false;
    // A frame: its kind ('R' a row, 'E' the reader's refusal, 'D' the end),
    // its length, then that many bytes.
    constexpr qint64 kHead = 1 + 4;
    // The helper ended without an end frame, so rows may be lost; this must not pass for a normal
    // end.
    if (!waitFor(kHead)) unreadable();
    QDataStream head(process_->read(kHead));
    quint8 kind = 0;
    quint32 length = 0;
    // QDataStream reads big-endian by default: a length of 300 arrives as 0, 0, 1, 44.
    head >> kind >> length;
    // The length is checked first, so a huge claim is refused without waiting for its bytes.
    if (length > kMaxFrameBytes || !waitFor(length)) unreadable();
    const QByteArray payload = process_->read(length);
    if (kind == 'D' && length == 0) {
        done_ = true;
        // The end frame counts only with a normal exit and code 0; otherwise the read fails even
        // though rows were already handed out.
        if (!process_->waitForFinished(int(qMax<qint64>(1, deadline_.remainingTime()))) ||
            process_->exitStatus() != QProcess::NormalExit || process_->exitCode() != 0)
            unreadable();
        return false;
    }
    if (kind == 'E') {
        done_ = true;
        process_->waitForFinished(int(qMax<qint64>(1, deadline_.remainingTime())));
        const QString refusal = QString::fromUtf8(payload).left(1000);
        throw SpreadsheetReadError((refusal.isEmpty() ? kUnreadable : refusal).toStdString());
    }
    if (kind != 'R') unreadable();
    QDataStream body(payload);
    // The text list's format depends on the stream version, so the helper must write with this
    // same one.
    body.setVersion(QDataStream::Qt_6_0);
    row.clear();
    body >> row;
    // Bytes left after the list mean the frame is not one row.
    if (body.status() != QDataStream::Ok || !body.atEnd()) unreadable();
    // What the helper's reader refuses never arrives; if it does, the helper is not sound.
    if (row.size() > limits_.maxColumns || ++rows_ > limits_.maxRows) unreadable();
    for (const QString& cell : row)
        if (cell.size() > limits_.maxCellChars) unreadable();
    return true;
}

}  // namespace orvo
