#include "app/pages/pos_home_page.h"

#include "app/core/app_logger.h"
#include "app/pages/apps_page.h"
#include "app/pages/home_content_area.h"
#include "app/pages/home_drawer_navigation.h"
#include "app/pages/home_grid_menu.h"
#include "app/pages/home_navigation_rail.h"
#include "app/pages/home_page_catalog.h"
#include "app/pages/home_profile_button.h"
#include "app/pages/home_profile_menu.h"
#include "app/pages/page_registry.h"
#include "app/pages/split_view_dialogs.h"
#include "app/pages/update_presenter.h"
#include "app/providers/auth_provider.h"
#include "app/services/layout/sidebar_settings_service.h"
#include "app/services/layout/split_view_service.h"
#include "app/services/update/update_check_controller.h"
#include "app/theme/app_theme.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/tab_place.h"
#include "app/widgets/text_look.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QTimer>

#include <utility>
#include <algorithm>
#include <vector>

namespace orvo {

namespace {

QString yesNo(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

}  // namespace

static POSHomePage::FrameHook& frameHookSlot()
{
    static POSHomePage::FrameHook hook;
    return hook;
}

void POSHomePage::setFrameHook(FrameHook hook)
{
    frameHookSlot() = std::move(hook);
}

void POSHomePage::registerRoutes(HomeServices services)
{
    PageRegistry::registerPage(routes::home, [services](const routes::HomeArgs& arguments) {
        return new POSHomePage(services, arguments.initialPageKey);
    });
    PageRegistry::registerLogicalPage(pageKeys::apps, LogicalPage{[](HomeController& home) -> QWidget* {
        QPointer<HomeController> guard = &home;
        return new AppsPage([guard] {
            if (guard) guard->refreshFeatureStates();
        });
    }});
}

POSHomePage::POSHomePage(HomeServices services, std::optional<QString> initialTab, QWidget* parent)
    : QWidget(parent), services_(std::move(services))
{
    setObjectName(QStringLiteral("posHomePage"));
    setAttribute(Qt::WA_StyledBackground, true);
    // It takes the window's keys (Ctrl+K) while nothing inside has the focus,
    // by a click or as the window shows; no Tab stop (it reads as an empty frame).
    setFocusPolicy(Qt::ClickFocus);
    home_ = new HomeController(services_.readFlags, std::move(initialTab), this);
    home_->setPrompts(this);
    // The keys rest here after sign-in and a theme change (a scanner's
    // Return must press no button): tools read it as the page on show.
    const auto nameAfterPage = [this] { setAccessibleName(HomePageCatalog::title(home_->currentPage())); };
    nameAfterPage();
    connect(home_, &HomeController::currentPageChanged, this, nameAfterPage);
    connect(home_, &HomeController::checkForUpdateRequested, this, &POSHomePage::checkForUpdateRequested);
    if (services_.makeUpdateCheck) {
        update_ = services_.makeUpdateCheck(this);
        new UpdatePresenter(update_, this);
        connect(update_, &UpdateCheckController::stateChanged, home_,
                [this] { home_->setUpdateStatus(update_->status().value_or(QString())); });
        connect(home_, &HomeController::checkForUpdateRequested, update_, &UpdateCheckController::manualCheck);
        // Each new frame (each sign-in) checks once; not awaited.
        QTimer::singleShot(0, update_, &UpdateCheckController::start);
    }

    if (services_.watchImports) services_.watchImports(this);
    if (services_.watchSync) services_.watchSync(this, *home_);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    content_ = new HomeContentArea(home_, this);
    row->addWidget(content_, 1);

    gridButton_ = new HomeGridMenuButton(home_, content_->headerBar(), content_->headerBar());
    headerAvatar_ = new HomeProfileButton(username(), HomeProfileButton::Look::header, content_->headerBar());
    connect(headerAvatar_, &HomeProfileButton::clicked, this, [this] { openProfileMenu(headerAvatar_, true); });
    content_->setGridWidgets(gridButton_, headerAvatar_);
    connect(content_, &HomeContentArea::splitSetupRequested, this, &POSHomePage::showSplitSetup);
    // The rail remakes its entries and the panes their pages as the shown
    // pages change, and the split brings the header buttons of its own; made
    // anew, they join the chain's end: the frame's order is put back once
    // they are made.
    const auto keepOrderLater = [this] { keepFrameTabOrder(); };
    connect(content_, &HomeContentArea::panesRearranged, this, keepOrderLater, Qt::QueuedConnection);
    connect(home_, &HomeController::changed, this, keepOrderLater, Qt::QueuedConnection);
    connect(home_, &HomeController::currentPageChanged, this, keepOrderLater, Qt::QueuedConnection);

    if (services_.sidebar) connect(services_.sidebar, &SidebarSettingsService::changed, this, &POSHomePage::rebuildSidebar);
    rebuildSidebar();
    if (frameHookSlot()) frameHookSlot()(this, content_->headerBar(), content_);
    keepFrameTabOrder();
}

void POSHomePage::keepFrameTabOrder()
{
    // The page's own stops come after: made later, they join the chain's end.
    QList<QWidget*> frame = tabStopsLaidOut(sidebar_);
    // The header reads along its row: the search lies over it, outside its layout.
    QWidget* header = content_->headerBar();
    // Buttons just shown (the split's) have their places once the row is laid out.
    if (header->layout() && header->isVisible()) header->layout()->activate();
    QList<QWidget*> row = tabStopsLaidOut(header);
    const bool rtl = isRightToLeft();
    std::stable_sort(row.begin(), row.end(), [header, rtl](const QWidget* a, const QWidget* b) {
        const int ax = a->mapTo(header, a->rect().center()).x();
        const int bx = b->mapTo(header, b->rect().center()).x();
        return rtl ? ax > bx : ax < bx;
    });
    placeTabStopsFirst(this, frame << row);
}

POSHomePage::~POSHomePage()
{
    shutDown();
}

QString POSHomePage::username() const
{
    const auto name = services_.auth ? services_.auth->username() : std::nullopt;
    return name.value_or(QStringLiteral("User"));
}

void POSHomePage::rebuildSidebar()
{
    const SidebarStyle style = services_.sidebar ? services_.sidebar->style() : SidebarStyle::drawer;
    auto* row = static_cast<QHBoxLayout*>(layout());
    for (QWidget** old : {&sidebar_, &sidebarLine_}) {
        if (!*old) continue;
        row->removeWidget(*old);
        (*old)->hide();
        (*old)->deleteLater();
        *old = nullptr;
    }
    content_->setGridStyle(style == SidebarStyle::grid);
    AppLogger::i(QStringLiteral("Main window navigation: ") + sidebarStyleName(style));
    if (style == SidebarStyle::grid) return;
    if (style == SidebarStyle::rail) {
        auto* rail = new HomeNavigationRail(home_, username(), services_.version, update_, this);
        connect(rail, &HomeNavigationRail::profileMenuRequested, this,
                [this](QWidget* anchor) { openProfileMenu(anchor, false); });
        sidebar_ = rail;
    } else {
        auto* drawer = new HomeDrawerNavigation(home_, username(), services_.version, update_, this);
        connect(drawer, &HomeDrawerNavigation::profileMenuRequested, this,
                [this](QWidget* anchor) { openProfileMenu(anchor, false); });
        sidebar_ = drawer;
    }
    sidebarLine_ = new QWidget(this);
    sidebarLine_->setObjectName(QStringLiteral("sidebarDivider"));
    sidebarLine_->setFixedWidth(1);
    TextLook::fill(sidebarLine_, AppTheme::current().colors.divider);
    row->insertWidget(0, sidebarLine_);
    row->insertWidget(0, sidebar_);
    if (isVisible()) {
        sidebar_->show();
        sidebarLine_->show();
        keepFrameTabOrder();
    }
}

void POSHomePage::showSplitSetup()
{
    AppLogger::i(QStringLiteral("Triggering split view dialog"));
    QPointer<HomeController> home = home_;
    SplitSetupDialog::open(this, home_->currentPage(), [home](Qt::Orientation axis, const QString& key) {
        if (home) home->startSplit(axis, key);
    });
}

void POSHomePage::openProfileMenu(QWidget* anchor, bool fromHeader)
{
    if (!anchor || !anchor->isVisible()) return;
    QPointer<HomeController> home = home_;
    ProfileMenuActions actions;
    actions.username = username();
    actions.theme = services_.theme;
    actions.locale = services_.locale;
    actions.openSettings = [home] {
        if (home) home->navigate(QLatin1String(HomePageCatalog::kSettings), HomeController::Source::profile);
    };
    actions.checkForUpdate = [home] {
        if (home) home->requestUpdateCheck();
    };
    QPointer<POSHomePage> self = this;
    actions.logout = [self] {
        if (self) self->signOut();
    };
    actions.askForEdits = [home](std::function<void()> signOut) {
        if (home) home->guardShownPagesThen(std::move(signOut));
    };
    if (services_.signOutSync) actions.signOutSync.emplace(*services_.signOutSync);
    HomeProfileMenu::open(anchor, fromHeader, std::move(actions));
}

void POSHomePage::signOut()
{
    // The till's drafts are stored while the user's file is still open.
    shutDown();
    if (!services_.auth) return;
    try {
        services_.auth->logout();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Logout failed"), error);
        EnhancedSnackBar::showError(this, HomePageCatalog::tr2("Error", "خطأ"));
    }
}

void POSHomePage::shutDown()
{
    if (shutDown_) return;
    shutDown_ = true;
    // What the pages store goes first, while the user's file is open.
    home_->announceClosing();
    home_->setPrompts(nullptr);
    // The split state and the sidebar style outlive the window: stop following them.
    disconnect(&SplitViewService::instance(), nullptr, content_, nullptr);
    if (services_.sidebar) disconnect(services_.sidebar, nullptr, this, nullptr);
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    AppLogger::i(QStringLiteral("Main window closed"));
}

void POSHomePage::askUnsavedChanges(const QString& place, std::function<void(UnsavedChangesDialog::Answer)> answered)
{
    UnsavedChangesDialog::ask(this, place, std::move(answered));
}

void POSHomePage::choosePane(const QString& key, std::function<void(std::optional<QString>)> chosen)
{
    PaneSelectionDialog::open(this, key, std::move(chosen));
}

void POSHomePage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    keepFrameTabOrder();  // laid out now: the header's row has its places
    // And once the panes have shown their pages, a split's too.
    QMetaObject::invokeMethod(this, [this] { keepFrameTabOrder(); }, Qt::QueuedConnection);
    if (!watchedWindow_ && window() != this) {
        watchedWindow_ = window();
        watchedWindow_->installEventFilter(this);
    }
    if (focusRequested_) return;
    focusRequested_ = true;
    // Ctrl+K reaches the search from a text field too, where the field would
    // take it (delete to the end of the line) before it comes up to here.
    qApp->installEventFilter(this);
    // After the first frame: the shortcuts need the focus inside the window.
    QPointer<POSHomePage> self = this;
    QTimer::singleShot(0, this, [self] {
        if (!self || self->shutDown_) return;
        if (!self->focusWidget() || !self->isAncestorOf(QApplication::focusWidget())) self->setFocus();
        AppLogger::d(QStringLiteral("Keyboard focus requested for shortcuts"));
    });
}

bool POSHomePage::eventFilter(QObject* watched, QEvent* event)
{
    // Before the window's own close handling, which closes the user's file.
    // The close ends the session: a page's unsaved edits are asked for first,
    // and the window closes once the user has answered.
    if (watched == watchedWindow_ && event->type() == QEvent::Close) {
        if (!closeAnswered_ && (home_->isAsking() || home_->shownPagesHaveEdits())) {
            event->ignore();
            if (home_->isAsking()) return true;
            QPointer<POSHomePage> self = this;
            home_->guardShownPagesThen([self] {
                if (!self || !self->watchedWindow_) return;
                self->closeAnswered_ = true;
                self->watchedWindow_->close();
            });
            return true;
        }
        // What is unsent (an edit just kept by "Save and Exit" too) goes up
        // before the window closes, for a bounded wait; then it closes.
        if (closeSync_ && closeSync_->stage() == SignOutSyncDialog::Stage::syncing) {
            event->ignore();
            return true;
        }
        if (!closeSynced_ && !shutDown_ && services_.signOutSync) {
            closeSynced_ = true;
            event->ignore();
            QPointer<QWidget> window = watchedWindow_;
            closeSync_ = SignOutSyncDialog::runBeforeClose(this, *services_.signOutSync, [window] {
                // Not from inside the close event being handled.
                if (window) QMetaObject::invokeMethod(window, [window] { window->close(); }, Qt::QueuedConnection);
            });
            // The user kept the window open: the next close sends again.
            QPointer<POSHomePage> self = this;
            if (closeSync_) {
                connect(closeSync_, &QDialog::rejected, this, [self] {
                    if (self) self->closeSynced_ = false;
                });
            }
            return true;
        }
        shutDown();
    }
    if (event->type() == QEvent::KeyPress && watched != this && watched->isWidgetType() &&
        isAncestorOf(static_cast<QWidget*>(watched))) {
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers();
        if (key->key() == Qt::Key_K && (mods & (Qt::ControlModifier | Qt::MetaModifier)) && !(mods & Qt::AltModifier)) {
            handleKeyEvent(key);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void POSHomePage::mousePressEvent(QMouseEvent* event)
{
    // A click that no control took gives the shortcuts their focus back.
    setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

void POSHomePage::keyPressEvent(QKeyEvent* event)
{
    handleKeyEvent(event);
    // Never handled here: the event goes on to whoever encloses the window.
    event->ignore();
}

void POSHomePage::keyReleaseEvent(QKeyEvent* event)
{
    AppLogger::d(QStringLiteral("Keyboard event received: release, key: %1").arg(event->key()));
    event->ignore();
}

void POSHomePage::handleKeyEvent(QKeyEvent* event)
{
    // Debug only (dropped): keys typed into fields carry customer data.
    AppLogger::d(QStringLiteral("Keyboard event received: %1, key: %2")
                     .arg(event->isAutoRepeat() ? QStringLiteral("repeat") : QStringLiteral("down"))
                     .arg(event->key()));
    if (event->isAutoRepeat() || shutDown_) return;
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool meta = mods & Qt::MetaModifier;
    const bool alt = mods & Qt::AltModifier;
    AppLogger::d(QStringLiteral("Key modifiers - Ctrl: %1, Meta: %2, Alt: %3, Shift: %4")
                     .arg(yesNo(ctrl), yesNo(meta), yesNo(alt), yesNo(mods & Qt::ShiftModifier)));
    if ((ctrl || meta) && !alt && event->key() == Qt::Key_K) {
        AppLogger::i(QStringLiteral("Opening Zibbo search overlay"));
        emit assistantRequested();
        return;
    }
    if (!(ctrl && (alt || meta))) return;
    const bool split = SplitViewService::instance().isSplitEnabled();
    const bool arrow = event->key() == Qt::Key_Left || event->key() == Qt::Key_Right || event->key() == Qt::Key_Up ||
                       event->key() == Qt::Key_Down;
    // Only the arrows are named: on some keyboards Ctrl+Alt types characters.
    if (arrow)
        AppLogger::i(QStringLiteral("Processing split view shortcut for key: ") +
                     QKeySequence(event->key()).toString(QKeySequence::PortableText));
    if (event->key() == Qt::Key_Left) {
        showSplitSetup();
        return;
    }
    if (event->key() == Qt::Key_K) {
        AppLogger::i(QStringLiteral("Opening the assistant home"));
        emit assistantHomeRequested();
        return;
    }
    // The other arrows act on a split view only.
    struct SplitKey {
        int key;
        const char* log;
        void (HomeController::*act)();
    };
    static constexpr SplitKey kSplitKeys[] = {
        {Qt::Key_Right, "Swapping panes", &HomeController::swapPanes},
        {Qt::Key_Up, "Toggling split direction", &HomeController::toggleSplitDirection},
        {Qt::Key_Down, "Disabling split view", &HomeController::closeSplit},
    };
    for (const SplitKey& k : kSplitKeys) {
        if (event->key() != k.key || !split) continue;
        AppLogger::i(QString::fromLatin1(k.log));
        (home_->*k.act)();
    }
}

}  // namespace orvo

#include "moc_pos_home_page.cpp"
