/*
 * Sends the dark or light choice to the host as a method call and logs how it went. attachHost
 * keeps the host and window in one function-local record that setTitleBarTheme reads afresh on
 * each call, so attaching has to come first. A reply other than success is turned into one line of
 * text for the error log, and the caller gets no result either way.
 */
#include "app/theme/windows_theme_service.h"

#include "app/core/app_logger.h"
#include "host/api/host_interface.h"

#include <QVariantMap>
#include <QWidget>

namespace orvo {

namespace {

struct Target {
    host::HostInterface* host = nullptr;
    // Becomes null by itself when the widget is destroyed, so a later call stops at the check in
    // setTitleBarTheme. The plain host pointer has no such reset and must stay valid while calls
    // are made.
    QPointer<QWidget> window;
};

Target& target()
{
    static Target t;
    return t;
}

QString replyError(const host::MethodReply& reply)
{
    if (reply.kind == host::MethodReply::Kind::NotImplemented)
        return QStringLiteral("No implementation found for method setDarkMode on channel %1")
            .arg(QLatin1String(host::kThemeChannel));
    return reply.errorCode + QStringLiteral(": ") + reply.errorMessage;
}

}  // namespace

void WindowsThemeService::attachHost(host::HostInterface* host, QWidget* window)
{
    target().host = host;
    target().window = window;
}

void WindowsThemeService::setTitleBarTheme(bool isDark)
{
    const Target& t = target();
    if (!t.host || !t.window) {
        AppLogger::e(QStringLiteral("Failed to update Windows title bar theme"),
                     QStringLiteral("No host window to receive the theme"));
        return;
    }
    const host::MethodCall call{QStringLiteral("setDarkMode"), QVariantMap{{QStringLiteral("isDark"), isDark}}};
    const host::MethodReply reply = t.host->invokeMethod(t.window, QLatin1String(host::kThemeChannel), call);
    if (reply.kind != host::MethodReply::Kind::Success) {
        AppLogger::e(QStringLiteral("Failed to update Windows title bar theme"), replyError(reply));
        return;
    }
    AppLogger::i(QStringLiteral("Windows title bar theme updated: ") +
                 (isDark ? QStringLiteral("dark") : QStringLiteral("light")));
}

}  // namespace orvo
