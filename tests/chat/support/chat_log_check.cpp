/*
 * Searches the chat log and the auth log of a folder for the UTF-8 bytes of a text and reports the
 * first line found with it as a test failure.
 */
#include "tests/chat/support/chat_log_check.h"

#include "chat/utils/auth_logger.h"
#include "chat/utils/log_store.h"

#include <QDir>
#include <QFile>

namespace orvo::test {

::testing::AssertionResult chatLogsLack(const QString& folder, const QString& secret) {
    chat::LogStore::flush();
    if (secret.isEmpty()) {
        return ::testing::AssertionFailure() << "an empty text is in every file";
    }
    const QByteArray needle = secret.toUtf8();
    for (const char* name : {chat::LogStore::kFileName, chat::AuthLogger::kFileName}) {
        QFile file(QDir(folder).filePath(QString::fromLatin1(name)));
        // A log that was never written has no file and counts as lacking the text.
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QByteArray content = file.readAll();
        const qsizetype at = content.indexOf(needle);
        if (at >= 0) {
            // On the first line lastIndexOf gives -1, so the start is 0; without a closing
            // newline, mid() gets -1 and reads to the end.
            const qsizetype lineStart = content.lastIndexOf('\n', at) + 1;
            const qsizetype lineEnd = content.indexOf('\n', at);
            return ::testing::AssertionFailure()
                   << name << " holds \"" << secret.toStdString() << "\" in: "
                   << content.mid(lineStart, lineEnd < 0 ? -1 : lineEnd - lineStart).toStdString();
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace orvo::test
