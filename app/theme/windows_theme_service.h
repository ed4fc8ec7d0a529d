// Tells the host to paint the main window's title bar dark or light through
// its theme channel. The start-up sequence attaches the host and the main
// window once; without them a call is logged as a failure. UI thread.
#pragma once

#include <QPointer>

class QWidget;

namespace orvo {
namespace host {
class HostInterface;
}

class WindowsThemeService {
public:
    static void attachHost(host::HostInterface* host, QWidget* window);

    // Invokes "setDarkMode" with {"isDark": isDark}; never fails to its caller.
    static void setTitleBarTheme(bool isDark);
};

}  // namespace orvo
