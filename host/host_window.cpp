/*
 * Builds a top-level window with a marginless layout for one content widget and answers the
 * channel calls addressed to it. A call is matched first by channel and then by method name, so an
 * unknown channel and an unknown method get the same notImplemented reply. Quitting and closing
 * are only signalled; what follows from them is left to whoever is connected. The geometry and
 * state saved on entering full screen are kept for leaving it.
 */
#include "host/host_window.h"

#include "host/platform/platform.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeySequence>
#include <QTimer>
#include <QVBoxLayout>

namespace orvo::host {

HostWindow::HostWindow(const QString& title, QSize logicalSize, QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setWindowTitle(title);
    setMinimumSize(kMinimumSize);
    resize(logicalSize);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // An empty optional records no wish, so isDarkTitleBar() answers false for this window until a
    // setDarkMode call arrives.
    if (const auto dark = platform::systemPrefersDarkTitleBar()) platform::setDarkTitleBar(this, *dark);
    auto* quit = new QAction(this);
    QList<QKeySequence> keys{QKeySequence(Qt::CTRL | Qt::Key_Q)};
    // The desktop's own list may already hold Ctrl+Q, so a key is added only when it is not there
    // yet.
    for (const QKeySequence& key : QKeySequence::keyBindings(QKeySequence::Quit))
        if (!keys.contains(key)) keys << key;
    quit->setShortcuts(keys);
    quit->setShortcutContext(Qt::WindowShortcut);
    connect(quit, &QAction::triggered, this, &HostWindow::quitRequested);
    addAction(quit);
}

void HostWindow::attachContent(QWidget* content)
{
    // Without the second test, attaching the current widget again would schedule it for deletion
    // while it is still in use.
    if (!content || content == content_) return;
    if (content_) {
        layout()->removeWidget(content_);
        // Deletion waits for the event loop, since the old content may still be handling the event
        // that led here.
        content_->deleteLater();
    }
    content_ = content;
    layout()->addWidget(content);
    content->setFocus();
    // Shown once the event loop runs its first turn: an entry that answers an
    // exit code instead never shows a window.
    QTimer::singleShot(0, this, [this] { showMaximized(); });
}

MethodReply HostWindow::handleMethodCall(const QString& channel, const MethodCall& call)
{
    if (channel == QLatin1String(kThemeChannel)) return handleThemeCall(call);
    if (channel == QLatin1String(kFullscreenChannel)) return handleFullscreenCall(call);
    return MethodReply::notImplemented();
}

MethodReply HostWindow::handleThemeCall(const MethodCall& call)
{
    if (call.method != QLatin1String("setDarkMode")) return MethodReply::notImplemented();
    const QVariantMap args = call.arguments.toMap();
    const QVariant isDark = args.value(QStringLiteral("isDark"));
    // The raw argument's type is tested because toMap() gives an empty map for what it cannot
    // convert. Asking for exactly Bool turns away a number such as 1, which toBool() would accept
    // as true.
    if (call.arguments.typeId() != QMetaType::QVariantMap || isDark.typeId() != QMetaType::Bool)
        return MethodReply::error(QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("Invalid arguments"));
    platform::setDarkTitleBar(this, isDark.toBool());
    return MethodReply::success(true);
}

MethodReply HostWindow::handleFullscreenCall(const MethodCall& call)
{
    if (call.method != QLatin1String("toggleFullscreen")) return MethodReply::notImplemented();
    return MethodReply::success(toggleFullscreen());
}

bool HostWindow::toggleFullscreen()
{
    if (!fullscreen_) {
        // Both are read before showFullScreen(), which changes them.
        savedGeometry_ = geometry();
        savedState_ = windowState();
        showFullScreen();
        fullscreen_ = true;
    } else {
        setWindowState(savedState_ & ~Qt::WindowFullScreen);
        setGeometry(savedGeometry_);
        showMaximized();
        fullscreen_ = false;
    }
    return fullscreen_;
}

void HostWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    // A directly connected slot runs while this window is still inside its close event, so it must
    // not delete the window outright.
    emit closed();
}

}  // namespace orvo::host

#include "moc_host_window.cpp"
