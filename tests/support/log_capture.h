// The application log of a test: while it lives, the logger starts afresh in
// a temporary folder (LOCALAPPDATA points there) and text() reads what it
// wrote. Header-only, so any test program can use it without a link.
#pragma once

#include "app/core/app_logger.h"
#include "tests/support/temp_env.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace orvo::test {

class LogCapture {
public:
    LogCapture() : env_("LOCALAPPDATA", dir_.path().toUtf8())
    {
        AppLogger::resetForTesting();
        AppLogger::initialize();
    }
    ~LogCapture() { AppLogger::resetForTesting(); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    [[nodiscard]] bool isValid() const { return dir_.isValid() && AppLogger::isInitialized(); }
    [[nodiscard]] QString text() const
    {
        QFile file(AppLogger::currentLogFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    QTemporaryDir dir_;
    ScopedEnv env_;
};

// While it lives, info entries reach the log file only: the schema's
// hundreds of lines at a test's set-up would bury its failure in the console.
class QuietConsole {
public:
    QuietConsole() { AppLogger::setConsoleLevelForTesting(LogLevel::warning); }
    ~QuietConsole() { AppLogger::setConsoleLevelForTesting(LogLevel::info); }
    QuietConsole(const QuietConsole&) = delete;
    QuietConsole& operator=(const QuietConsole&) = delete;
};

}  // namespace orvo::test
