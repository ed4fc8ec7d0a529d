// The last words of a process that dies of a fatal signal (SIGSEGV, SIGABRT,
// SIGBUS, SIGFPE, SIGILL): the signal and a backtrace go to the console and,
// once the application has named it, to its log file; then the signal takes
// its course (a sanitizer's own handler, when one was there first, else the
// default action). Core files are switched off for the process: they would
// hold the user's business data wherever the system keeps them, and the
// backtrace in the log is what a crash report needs. Process-wide, installed
// once by the entry before anything else runs.
#pragma once

#include <QString>

namespace orvo::host {

class CrashHandler {
public:
    // Installs the handlers on an alternate stack (a stack overflow still
    // reports) and sets the core file limit to zero. A second call does nothing.
    static void install();
    // Also appends the report to `path` (kept open from now on; empty stops it).
    static void setLogFile(const QString& path);

    CrashHandler() = delete;
};

}  // namespace orvo::host
