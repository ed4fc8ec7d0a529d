#include "host/crash_handler.h"

#include <atomic>
#include <csignal>
#include <cstring>

#include <execinfo.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace orvo::host {

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr int kMaxFrames = 64;
// Enough for the handler's few frames after a stack overflow.
constexpr size_t kAltStackSize = 64 * 1024;

std::atomic<int> logFd{-1};
std::atomic<bool> installed{false};
std::atomic<bool> reporting{false};
struct sigaction previous[sizeof(kFatalSignals) / sizeof(int)];

// Everything below runs inside the signal handler: only write(2), no
// allocation, no locks, no stdio.
void writeAll(int fd, const char* text, size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, text, length);
        if (written <= 0) return;
        text += written;
        length -= size_t(written);
    }
}

void writeText(int fd, const char* text)
{
    writeAll(fd, text, std::strlen(text));
}

void writeNumber(int fd, unsigned long value, int base)
{
    char digits[24];
    int at = int(sizeof(digits));
    do {
        digits[--at] = "0123456789abcdef"[value % unsigned(base)];
        value /= unsigned(base);
    } while (value > 0 && at > 0);
    writeAll(fd, digits + at, sizeof(digits) - size_t(at));
}

const char* signalName(int signal)
{
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGABRT: return "SIGABRT";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    default: return "signal";
    }
}

void report(int fd, int signal, const siginfo_t* info, void* const* frames, int count)
{
    writeText(fd, "[FATAL] Fatal signal ");
    writeNumber(fd, unsigned(signal), 10);
    writeText(fd, " (");
    writeText(fd, signalName(signal));
    writeText(fd, ")");
    if (info && info->si_code <= 0) {
        writeText(fd, " sent by process ");
        writeNumber(fd, unsigned(info->si_pid), 10);
    } else if (info) {
        writeText(fd, " at address 0x");
        writeNumber(fd, reinterpret_cast<unsigned long>(info->si_addr), 16);
    }
    writeText(fd, " in process ");
    writeNumber(fd, unsigned(::getpid()), 10);
    writeText(fd, "\n[FATAL] Backtrace:\n");
    backtrace_symbols_fd(frames, count, fd);
    writeText(fd, "[FATAL] End of backtrace\n");
}

int slotOf(int signal)
{
    for (size_t i = 0; i < sizeof(kFatalSignals) / sizeof(int); ++i)
        if (kFatalSignals[i] == signal) return int(i);
    return -1;
}

void onFatalSignal(int signal, siginfo_t* info, void* context)
{
    // A fault inside the report itself goes straight to the end.
    if (!reporting.exchange(true)) {
        void* frames[kMaxFrames];
        const int count = backtrace(frames, kMaxFrames);
        report(STDERR_FILENO, signal, info, frames, count);
        const int fd = logFd.load();
        if (fd >= 0) report(fd, signal, info, frames, count);
    }
    const int slot = slotOf(signal);
    if (slot >= 0) {
        const struct sigaction& before = previous[slot];
        const bool chained = (before.sa_flags & SA_SIGINFO) ? before.sa_sigaction != nullptr
                                                            : before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN;
        if (chained) {
            // A sanitizer was there first: it writes its own report and ends the process.
            sigaction(signal, &before, nullptr);
            if (before.sa_flags & SA_SIGINFO)
                before.sa_sigaction(signal, info, context);
            else
                before.sa_handler(signal);
        }
    }
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    // Delivered with the default action as soon as this handler returns
    // (a fault re-runs the faulting instruction and dies the same way).
    raise(signal);
}

}  // namespace

void CrashHandler::install()
{
    if (installed.exchange(true)) return;

    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);

    // The first call loads the unwinder, which may allocate: done here, not in the handler.
    void* warmUp[1];
    backtrace(warmUp, 1);

    static char* altStack = new char[kAltStackSize];
    stack_t stack{};
    stack.ss_sp = altStack;
    stack.ss_size = kAltStackSize;
    sigaltstack(&stack, nullptr);

    for (size_t i = 0; i < sizeof(kFatalSignals) / sizeof(int); ++i) {
        struct sigaction action {};
        action.sa_sigaction = onFatalSignal;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        sigaction(kFatalSignals[i], &action, &previous[i]);
    }
}

void CrashHandler::setLogFile(const QString& path)
{
    const int fd = path.isEmpty() ? -1 : ::open(path.toLocal8Bit().constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    const int before = logFd.exchange(fd);
    if (before >= 0) ::close(before);
}

}  // namespace orvo::host
