// Keeps the display awake while a voice message is recorded: the freedesktop
// screen saver's Inhibit and UnInhibit on the session bus. Calls never block
// the UI thread; a desktop without the service only logs. Lives on the UI
// thread, owned by the composer's recording state.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <optional>

namespace orvo::chat {

class ScreenWakeLock {
public:
    virtual ~ScreenWakeLock() = default;
    virtual void enable() = 0;
    virtual void disable() = 0;
};

class ScreenSaverInhibitor final : public QObject, public ScreenWakeLock {
    Q_OBJECT
public:
    static constexpr const char* service = "org.freedesktop.ScreenSaver";
    static constexpr const char* path = "/org/freedesktop/ScreenSaver";
    static constexpr const char* interfaceName = "org.freedesktop.ScreenSaver";

    explicit ScreenSaverInhibitor(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    ~ScreenSaverInhibitor() override;

    void enable() override;
    void disable() override;
    // Whether the screen saver holds our inhibition now.
    [[nodiscard]] bool isHeld() const { return cookie_.has_value(); }

signals:
    // The service answered an Inhibit or UnInhibit (tests, diagnostics).
    void settled();

private:
    void release(uint cookie);

    QDBusConnection bus_;
    bool wanted_ = false;
    bool asking_ = false;
    std::optional<uint> cookie_;
};

}  // namespace orvo::chat
