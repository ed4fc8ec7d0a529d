#pragma once

#include <QLoggingCategory>
#include <QString>

namespace orvo::chat {

Q_DECLARE_LOGGING_CATEGORY(lcOrvoChat)

// The chat module's logger. Each entry goes to the console, the "orvo_chat"
// logging category, the in-memory ring and the chat log file. Callers never
// wait for the disk and never see a failure.
class Logger {
public:
    static void debug(const QString& message);
    static void info(const QString& message);
    static void warning(const QString& message);
    static void error(const QString& message, const QString& error = {}, const QString& stackTrace = {});
};

}  // namespace orvo::chat
