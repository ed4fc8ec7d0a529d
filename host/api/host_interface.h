// The contract between the host program `orvo` and the application module
// `app`: the one exported entry function, the host services it receives, and
// the method channels. Both sides are built by the same compiler from this
// header; the module also exports its ABI version so a stale module is refused.
#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QWidget;

namespace orvo::host {

inline constexpr char kThemeChannel[] = "com.zibbo.solution/theme";
inline constexpr char kFullscreenChannel[] = "com.zibbo.solution/fullscreen";

struct MethodCall {
    QString method;
    QVariant arguments;
};

struct MethodReply {
    enum class Kind { Success, Error, NotImplemented };
    Kind kind = Kind::NotImplemented;
    QVariant value;
    QString errorCode;
    QString errorMessage;
    QVariant errorDetails;

    static MethodReply success(QVariant value) { return {Kind::Success, std::move(value), {}, {}, {}}; }
    static MethodReply error(QString code, QString message, QVariant details = {})
    {
        return {Kind::Error, {}, std::move(code), std::move(message), std::move(details)};
    }
    static MethodReply notImplemented() { return {}; }
};

// Services the host offers the application. Every call comes from the UI thread.
class HostInterface {
public:
    virtual ~HostInterface() = default;

    // A top-level window of the given title and logical size (minimum 480 x 320),
    // hidden until content is attached; the first one made is the main window,
    // whose closing ends the process. The host owns it.
    virtual QWidget* createWindow(const QString& title, QSize logicalSize) = 0;
    // Puts `content` into `window` (which takes it) and shows the window
    // maximised once the event loop runs.
    virtual void attachContent(QWidget* window, QWidget* content) = 0;
    // Calls a method channel of a window of this host.
    virtual MethodReply invokeMethod(QWidget* window, const QString& channel, const MethodCall& call) = 0;
    // Runs when the main window closes, before the process quits.
    virtual void setShutdownHook(std::function<void()> hook) = 0;
    // The log file a fatal signal's backtrace is also written to.
    virtual void setCrashLogFile(const QString& path) = 0;
    virtual void quit(int exitCode) = 0;
};

// What the entry answers: either run the event loop (after it put its root
// widget into a window it asked for), or end the process with an exit code.
struct EntryAnswer {
    bool run = false;
    int exitCode = 0;

    static EntryAnswer runLoop() { return {true, 0}; }
    static EntryAnswer exitWith(int code) { return {false, code}; }
};

inline constexpr int kEntryAbiVersion = 1;
inline constexpr char kEntrySymbol[] = "orvo_app_entry";
inline constexpr char kAbiVersionSymbol[] = "orvo_app_abi_version";

using EntryFunction = EntryAnswer (*)(const QStringList* arguments, HostInterface* host);
using AbiVersionFunction = int (*)();

}  // namespace orvo::host

// extern "C" only for the entry's unmangled name: host and module are both C++,
// so the entry may return a C++ struct (clang warns of C callers there are none of).
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif
#define ORVO_APP_EXPORT extern "C" __attribute__((visibility("default")))
