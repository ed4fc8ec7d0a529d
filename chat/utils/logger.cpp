/*
 * Shapes one message for several log destinations. The three lower levels share logPlain(), while
 * error() does its own work because its optional details take a different form in each place. The
 * store gets level and tag as separate arguments, so its text carries no prefix.
 */
#include "chat/utils/logger.h"

#include "chat/utils/diagnostic_log_buffer.h"
#include "chat/utils/log_store.h"

#include <cstdio>

namespace orvo::chat {

Q_LOGGING_CATEGORY(lcOrvoChat, "orvo_chat")

namespace {

// One write per line: stdout is shared with other threads' writes (a test
// peer's answers), and a write between a line and its newline would join the
// two into one line that no reader matches.
void printLine(const QString& line) {
    // The size must come from the UTF-8 bytes: for non-ASCII text the QString's own length is
    // smaller and would cut the line short.
    QByteArray bytes = line.toUtf8();
    bytes.append('\n');
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
}

// warning("x") shows as "[orvo_chat] WARNING: x" on stdout and in the ring, but reaches the store
// as level WARN with the bare "x".
void logPlain(const char* fileLevel, const QString& consolePrefix, const QString& message) {
    const QString line = QStringLiteral("[orvo_chat] ") + consolePrefix + message;
    printLine(line);
    DiagnosticLogBuffer::append(line);
    LogStore::append(QString::fromLatin1(fileLevel), message, QStringLiteral("orvo_chat"));
}

}  // namespace

void Logger::debug(const QString& message) {
    qCDebug(lcOrvoChat).noquote() << message;
    logPlain("DEBUG", QString(), message);
}

void Logger::info(const QString& message) {
    qCInfo(lcOrvoChat).noquote() << message;
    logPlain("INFO", QStringLiteral("INFO: "), message);
}

void Logger::warning(const QString& message) {
    qCWarning(lcOrvoChat).noquote() << message;
    logPlain("WARN", QStringLiteral("WARNING: "), message);
}

void Logger::error(const QString& message, const QString& error, const QString& stackTrace) {
    qCCritical(lcOrvoChat).noquote() << message << error << stackTrace;
    const QString line = QStringLiteral("[orvo_chat] ERROR: ") + message;
    printLine(line);
    if (!error.isEmpty()) {
        printLine(QStringLiteral("Error: ") + error);
    }
    if (!stackTrace.isEmpty()) {
        printLine(QStringLiteral("StackTrace: ") + stackTrace);
    }
    // The store takes one entry per error, so the details are folded into it: "Save failed" with
    // error "disk full" becomes "Save failed  | error: disk full". The console and the ring get a
    // separate line for each detail instead.
    QString fileMessage = message;
    if (!error.isEmpty()) {
        fileMessage += QStringLiteral("  | error: ") + error;
    }
    if (!stackTrace.isEmpty()) {
        fileMessage += QStringLiteral("  | stack: ") + stackTrace;
    }
    LogStore::append(QStringLiteral("ERROR"), fileMessage, QStringLiteral("orvo_chat"));
    DiagnosticLogBuffer::append(line);
    if (!error.isEmpty()) {
        DiagnosticLogBuffer::append(QStringLiteral("[orvo_chat] ERROR detail: ") + error);
    }
    if (!stackTrace.isEmpty()) {
        DiagnosticLogBuffer::append(QStringLiteral("[orvo_chat] ERROR stack: ") + stackTrace);
    }
}

}  // namespace orvo::chat
