// The main window after sign-in: the side navigation of the chosen style
// (rail, drawer, or none with the grid menu in the header), the content area
// with one page or the split panes, the profile menu and the keyboard
// shortcuts. HomeController owns the state; this view builds the pieces
// once, swaps the sidebar when the style changes, and asks the questions.
// Closing the window (or signing out) runs the closing hooks (the till's
// draft save) before anything else shuts down. UI thread; the session
// wrapper owns it.
#pragma once

#include "app/pages/home_controller.h"
#include "app/pages/sign_out_sync_dialog.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace orvo {

class AuthProvider;
class HomeContentArea;
class HomeGridMenuButton;
class HomeProfileButton;
class LocaleService;
class SidebarSettingsService;
class ThemeManager;
class UpdateCheckController;

// What the frame uses of the rest of the program; any of them may be missing in tests.
struct HomeServices {
    AuthProvider* auth = nullptr;
    SidebarSettingsService* sidebar = nullptr;
    ThemeManager* theme = nullptr;
    LocaleService* locale = nullptr;
    HomeController::FlagsReader readFlags;
    // The running version, shown under the navigation.
    QString version;
    // Makes the frame's update check, a child of `parent`; none: no check
    // runs and no status button shows.
    std::function<UpdateCheckController*(QObject* parent)> makeUpdateCheck;
    // Subscribes the frame, for its lifetime, to finished imports, which
    // reload the lists of products and contacts; none: imports reload nothing.
    std::function<void(QObject* frame)> watchImports;
    // Subscribes the frame, for its lifetime, to finished syncs, which reload
    // the lists and the module switches; none: a sync reloads nothing here.
    std::function<void(QObject* frame, HomeController& home)> watchSync;
    // What a confirmed sign-out sends the unsent rows with first; none: a
    // frame without the sync (a page test) signs out at once.
    std::optional<SignOutSyncServices> signOutSync;
};

class POSHomePage : public QWidget, public HomePrompts {
    Q_OBJECT
public:
    POSHomePage(HomeServices services, std::optional<QString> initialTab = {}, QWidget* parent = nullptr);
    ~POSHomePage() override;

    // Registers this frame as the home route and the pages that live beside
    // it (the Apps page) as logical pages.
    static void registerRoutes(HomeServices services);

    // Lets a feature add its controls to each new frame: the frame, its top
    // bar and its page area. Replaces an earlier one; none removes it.
    using FrameHook = std::function<void(POSHomePage* frame, QWidget* header, QWidget* pageArea)>;
    static void setFrameHook(FrameHook hook);

    [[nodiscard]] HomeController* controller() const { return home_; }
    [[nodiscard]] HomeContentArea* contentArea() const { return content_; }
    // The rail or the drawer; nullptr in the grid style.
    [[nodiscard]] QWidget* sidebar() const { return sidebar_; }
    [[nodiscard]] HomeGridMenuButton* gridMenuButton() const { return gridButton_; }
    [[nodiscard]] HomeProfileButton* headerAvatar() const { return headerAvatar_; }
    [[nodiscard]] UpdateCheckController* updateCheck() const { return update_; }
    [[nodiscard]] QString username() const;

    // Opens the split set-up dialog (the header button, Ctrl+Alt+Left).
    void showSplitSetup();
    void openProfileMenu(QWidget* anchor, bool fromHeader);
    // The closing hooks, then the frame's own release; runs once.
    void shutDown();
    [[nodiscard]] bool isShutDown() const { return shutDown_; }

    // HomePrompts: the shared dialogs.
    void askUnsavedChanges(const QString& place,
                           std::function<void(UnsavedChangesDialog::Answer)> answered) override;
    void choosePane(const QString& key, std::function<void(std::optional<QString>)> chosen) override;

signals:
    // Ctrl+K: the assistant's search overlay.
    void assistantRequested();
    // Ctrl+Alt+K: the assistant's start page in place of this window.
    void assistantHomeRequested();
    // The profile menu's "Check for Update" (the frame's update check answers it).
    void checkForUpdateRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildSidebar();
    // Tab reads the frame first: the side navigation, then the header, then the page.
    void keepFrameTabOrder();
    void handleKeyEvent(QKeyEvent* event);
    void signOut();

    HomeServices services_;
    HomeController* home_;
    HomeContentArea* content_;
    QWidget* sidebar_ = nullptr;
    QWidget* sidebarLine_ = nullptr;
    HomeGridMenuButton* gridButton_ = nullptr;
    HomeProfileButton* headerAvatar_ = nullptr;
    UpdateCheckController* update_ = nullptr;
    QPointer<QWidget> watchedWindow_;
    bool shutDown_ = false;
    bool closeAnswered_ = false;  // the window's close asked for the edits and was answered
    bool closeSynced_ = false;    // the window's close sent (or tried to send) what was unsent
    QPointer<SignOutSyncDialog> closeSync_;  // the close's sending, while it is shown
    bool focusRequested_ = false;
};

}  // namespace orvo
