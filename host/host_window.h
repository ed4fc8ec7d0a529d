// A top-level window of the host: carries one content widget, keeps the
// minimum size, answers the theme and full-screen channels for itself, and
// asks for the program to quit on Ctrl+Q (and the desktop's Quit keys).
// Lives on the UI thread; owned by HostRuntime.
#pragma once

#include "host/api/host_interface.h"

#include <QRect>
#include <QWidget>

namespace orvo::host {

class HostWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kMinimumSize{480, 320};

    HostWindow(const QString& title, QSize logicalSize, QWidget* parent = nullptr);

    void attachContent(QWidget* content);
    [[nodiscard]] QWidget* content() const { return content_; }

    // Answers a call on one of the window's channels.
    MethodReply handleMethodCall(const QString& channel, const MethodCall& call);

    [[nodiscard]] bool isFullscreenActive() const { return fullscreen_; }

signals:
    void closed();
    // Ctrl+Q or the desktop's own Quit keys were pressed in this window.
    void quitRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    MethodReply handleThemeCall(const MethodCall& call);
    MethodReply handleFullscreenCall(const MethodCall& call);
    bool toggleFullscreen();

    QWidget* content_ = nullptr;
    // Full-screen state belongs to this window alone, so toggling another
    // window never restores this one to a foreign rectangle.
    bool fullscreen_ = false;
    QRect savedGeometry_;
    Qt::WindowStates savedState_;
};

}  // namespace orvo::host
