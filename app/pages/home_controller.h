// The state of the main window after sign-in: the module switches, the page
// on show, the rail's selection and Menu list, the drawer's width, and every
// way a page is chosen (rail, drawer, grid menu, profile menu) with the one
// unsaved-changes guard and, in split mode, the pane placement. The views
// follow its signals and keep their own widget state; the questions it asks
// (unsaved changes, which pane) go through HomePrompts. UI thread; owned by
// the home page.
#pragma once

#include "app/pages/home_page_catalog.h"
#include "app/pages/unsaved_changes_dialog.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace orvo {

class HomePrompts {
public:
    virtual ~HomePrompts() = default;
    // `place`: the title of the page whose edits would be left.
    virtual void askUnsavedChanges(const QString& place,
                                   std::function<void(UnsavedChangesDialog::Answer)> answered) = 0;
    // "left", "right", or nullopt when the choice was dismissed.
    virtual void choosePane(const QString& key, std::function<void(std::optional<QString>)> chosen) = 0;
};

class HomeController : public QObject {
    Q_OBJECT
public:
    enum class Source { rail, compactRail, drawer, grid, profile };
    using FlagsReader = std::function<HomeFeatureFlags()>;

    static constexpr char kLeftPane[] = "left";
    static constexpr char kRightPane[] = "right";

    // `initialTab`: the page to open first, with the Menu list open; the stored
    // "pos" switch then only turns "inventory" into "pos".
    explicit HomeController(FlagsReader readFlags, std::optional<QString> initialTab = {}, QObject* parent = nullptr);

    [[nodiscard]] const HomeFeatureFlags& flags() const { return flags_; }
    [[nodiscard]] const QString& currentPage() const { return currentPage_; }
    [[nodiscard]] int selectedIndex() const { return selectedIndex_; }
    [[nodiscard]] bool isAppsMenuExpanded() const { return appsMenuExpanded_; }
    [[nodiscard]] bool isDrawerExpanded() const { return drawerExpanded_; }
    [[nodiscard]] QStringList fullList() const;
    [[nodiscard]] QStringList compactList() const;
    // Sets the selection to the key's place in the full list when it is there.
    void updateSelectedIndexForPage(const QString& key);

    // The navigation label and icon of a key: the registered page's, else the catalogue's.
    [[nodiscard]] static QString label(const QString& key);
    [[nodiscard]] static char16_t icon(const QString& key);

    // Re-reads the switches (after the Apps page changed one, or a sync of them).
    void refreshFeatureStates();

    // A tap on the rail entry at `position` of the full (tall) or compact list.
    void tapRail(int position, bool compact);
    // A page chosen in the drawer, the grid menu or the profile menu.
    void navigate(const QString& key, Source source);
    void toggleDrawer();

    // Split view: both panes replaced (the current page first), ratio 0.5.
    void startSplit(Qt::Orientation axis, const QString& otherKey);
    // Swapping and closing remake the panes' pages: edits are asked for first.
    void swapPanes();
    void toggleSplitDirection();
    void closeSplit();
    // The session is ending (a sign-out, the window closing): the unsaved
    // edits of each shown page are asked for first; `done` runs unless the
    // user stays.
    void guardShownPagesThen(std::function<void()> done);
    // A shown page (or a form opened over it) holds unsaved edits.
    [[nodiscard]] bool shownPagesHaveEdits() const;

    void setPrompts(HomePrompts* prompts) { prompts_ = prompts; }
    // The page a pane shows now ("left" is also the single page).
    void setShownPage(const QString& pane, QWidget* page, const QString& key = {});
    [[nodiscard]] QWidget* shownPage(const QString& pane) const;
    // A question is open: further choices wait for it.
    [[nodiscard]] bool isAsking() const { return asking_; }

    // The update check's status text; shown at the bottom of the rail and drawer.
    void setUpdateStatus(const QString& status);
    [[nodiscard]] const QString& updateStatus() const { return updateStatus_; }
    void requestUpdateCheck() { emit checkForUpdateRequested(); }
    // The frame closes (window closed or sign-out) while the user's file is
    // still open: its pages store what they hold, in the order they listen.
    void announceClosing() { emit closing(); }

signals:
    void changed();
    void currentPageChanged(const QString& key);
    // A person chose the page `pane` shows (a rail, drawer, grid or profile
    // entry, also the page already on show): the keys go to that page.
    void pageChosen(const QString& pane);
    void flagsChanged();
    void menuPulse();
    // The profile menu's "Check for Update": the update check answers it.
    void checkForUpdateRequested();
    void closing();

private:
    struct Choice {
        QString key;
        Source source;
        int fullPosition = -1;
    };

    void resolveInitialPage(const std::optional<QString>& initialTab);
    void choose(Choice choice);
    void placeInPane(const Choice& choice);
    [[nodiscard]] QWidget* pageWithEdits(const QString& pane) const;
    void guardThen(const QString& pane, const QString& key, std::function<void()> proceed,
                   std::function<void()> afterSave);
    // Asks for the edits of each pane in turn, then runs `done`; a cancel stops it.
    void guardPanesThen(QStringList panes, std::function<void()> done);
    void applySelection(const Choice& choice, bool expandMenu, const QString& pane = QString::fromLatin1(kLeftPane));
    void setCurrentPage(const QString& key);

    FlagsReader readFlags_;
    HomeFeatureFlags flags_;
    QString currentPage_ = QStringLiteral("inventory");
    int selectedIndex_ = 0;
    bool appsMenuExpanded_ = false;
    bool drawerExpanded_ = false;
    bool asking_ = false;
    QString updateStatus_;
    HomePrompts* prompts_ = nullptr;
    QHash<QString, QPointer<QWidget>> shownPages_;
    QHash<QString, QString> shownKeys_;
};

}  // namespace orvo
