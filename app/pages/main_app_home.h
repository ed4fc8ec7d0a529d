// The signed-in home: the main window's home page from the page registry
// (an empty page until the main window registers itself), or, while the
// assistant-home flag is set (the main window's Ctrl+Alt+K), the assistant's
// start page, which leaves for the main window opened on the page it names.
// UI thread.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace orvo {

class MainAppHome : public QWidget {
    Q_OBJECT
public:
    // The way back to the main window, the argument "onNavigateToApp" of
    // the assistant's start page (routes::assistantHome).
    using NavigateToApp = std::function<void(const QString& pageKey)>;

    explicit MainAppHome(QWidget* parent = nullptr);

    // The key of the main window's initial page; none at start.
    [[nodiscard]] const std::optional<QString>& initialPageKey() const { return initialPageKey_; }
    // Cleared at start; the main window's Ctrl+Alt+K sets it.
    [[nodiscard]] bool isAssistantHome() const { return assistantHome_; }
    void setAssistantHome(bool on);
    // Clears the flag and shows the main window opened on `pageKey`.
    void navigateToApp(const QString& pageKey);

private:
    void rebuild();

    std::optional<QString> initialPageKey_;
    bool assistantHome_ = false;
    QWidget* shown_ = nullptr;
};

}  // namespace orvo

Q_DECLARE_METATYPE(orvo::MainAppHome::NavigateToApp)
