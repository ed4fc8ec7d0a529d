// The home route of the root view: starts the stored-session check once,
// after its first frame, then shows exactly one of the progress view, the
// version-mismatch screen, the signed-in home and the login page, following
// AuthProvider. UI thread; owned by the root navigator.
#pragma once

#include <QWidget>

namespace orvo {

class AuthProvider;

class AuthWrapper : public QWidget {
    Q_OBJECT
public:
    enum class Screen { none, progress, versionMismatch, home, login };
    static constexpr int kFirstFrameGuardMs = 500;
    // Tests only: how long a window that is not painted waits for the check.
    static void setFirstFrameGuardForTesting(int ms);

    explicit AuthWrapper(AuthProvider* authProvider, QWidget* parent = nullptr);

    [[nodiscard]] Screen currentScreen() const { return screen_; }
    [[nodiscard]] QWidget* currentWidget() const { return current_; }
    [[nodiscard]] bool hasChecked() const { return checked_; }

    [[nodiscard]] static QString screenName(Screen screen);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scheduleCheck();
    [[nodiscard]] Screen screenFor() const;
    void rebuild();
    [[nodiscard]] QWidget* build(Screen screen);

    AuthProvider* auth_;
    QWidget* current_ = nullptr;
    Screen screen_ = Screen::none;
    bool checked_ = false;
    bool checking_ = false;  // the start check runs
    bool checkScheduled_ = false;
};

}  // namespace orvo
