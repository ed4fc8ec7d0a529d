/*
 * Decides which page is current and which rail entry is marked, and signals the views to follow.
 * Rail taps and navigate() lead to choose(), which finds the pane, lets guardThen() ask about
 * unsaved edits, and then has applySelection() make the change. Questions are answered through
 * callbacks, so asking_ stays set while one is open and turns away further taps, navigation, pane
 * swaps and closing the split. The panes report their widgets through setShownPage(), which is how
 * the guard finds the edits. Callbacks hold the controller by QPointer because an answer may come
 * after it is gone.
 */
#include "app/pages/home_controller.h"

#include "app/core/app_logger.h"
#include "app/core/initialization_progress_service.h"
#include "app/pages/page_registry.h"
#include "app/pages/unsaved_changes_page.h"
#include "app/services/layout/split_view_service.h"
#include "app/widgets/navigator.h"

#include <QWidget>

namespace orvo {

namespace {
QString b(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
}  // namespace

HomeController::HomeController(FlagsReader readFlags, std::optional<QString> initialTab, QObject* parent)
    : QObject(parent), readFlags_(std::move(readFlags))
{
    resolveInitialPage(initialTab);
}

// The order matters: the flags are read first, then the page is chosen and the menu opened, and
// last the index is looked up, since the list it is looked up in depends on both the flags and the
// menu.
void HomeController::resolveInitialPage(const std::optional<QString>& initialTab)
{
    try {
        if (readFlags_) flags_ = readFlags_();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Failed to initialize features"), error);
        // A failed read switches these four features off. The pos flag is left as it was, and the
        // start page below still follows it.
        flags_.expenses = flags_.nursery = flags_.recurring = flags_.hr = false;
    }
    if (initialTab) {
        appsMenuExpanded_ = true;
        currentPage_ = *initialTab;
        AppLogger::i(QStringLiteral("Navigating to initial tab: ") + *initialTab);
        // "pos" and "inventory" stand in for each other according to the flag: a request for
        // "inventory" opens "pos" while the flag is on, and a request for "pos" opens "inventory"
        // while it is off. Other keys pass unchanged.
        if (flags_.pos && currentPage_ == QLatin1String("inventory")) currentPage_ = QStringLiteral("pos");
        if (!flags_.pos && currentPage_ == QLatin1String("pos")) currentPage_ = QStringLiteral("inventory");
    } else {
        currentPage_ = flags_.pos ? QStringLiteral("pos") : QStringLiteral("inventory");
        AppLogger::i(flags_.pos ? QStringLiteral("POS feature enabled, initializing to POS page")
                                : QStringLiteral("POS feature disabled, initializing to inventory page"));
    }
    updateSelectedIndexForPage(currentPage_);
    AppLogger::i(QStringLiteral("Feature states initialized: expenses=%1, nursery=%2, recurring=%3, pos=%4, hr=%5")
                     .arg(b(flags_.expenses), b(flags_.nursery), b(flags_.recurring), b(flags_.pos), b(flags_.hr)));
    InitializationProgressService::instance().updateProgress(QStringLiteral("Initialization complete"), 11);
}

QStringList HomeController::fullList() const
{
    return HomePageCatalog::fullList(flags_, appsMenuExpanded_);
}

QStringList HomeController::compactList() const
{
    return HomePageCatalog::compactList(flags_);
}

void HomeController::updateSelectedIndexForPage(const QString& key)
{
    // A page with no entry in the full list leaves the mark where it was.
    const qsizetype index = fullList().indexOf(key);
    if (index >= 0) selectedIndex_ = int(index);
}

QString HomeController::label(const QString& key)
{
    // The registry's label comes first; the catalog fills in when the page is not registered or
    // its label is empty. icon() does the same, with a zero icon counting as absent.
    const auto page = PageRegistry::logicalPage(key);
    return page && !page->label.isEmpty() ? page->label : HomePageCatalog::headerLabel(key);
}

char16_t HomeController::icon(const QString& key)
{
    const auto page = PageRegistry::logicalPage(key);
    return page && page->icon ? page->icon : HomePageCatalog::icon(key);
}

void HomeController::refreshFeatureStates()
{
    // Read into a copy, so a reader that throws leaves the old flags in force and no signal is
    // sent.
    HomeFeatureFlags next = flags_;
    try {
        if (readFlags_) next = readFlags_();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Failed to refresh feature states"), error);
        return;
    }
    const bool posWasEnabled = flags_.pos;
    flags_ = next;
    // The page changes here just when pos was switched off while it was on show. The new flags are
    // already stored, so compactList() is the list that holds from now on, and an empty one falls
    // back to "inventory".
    if (posWasEnabled && !flags_.pos && currentPage_ == QLatin1String("pos")) {
        const QStringList compact = compactList();
        setCurrentPage(compact.isEmpty() ? QStringLiteral("inventory") : compact.first());
        updateSelectedIndexForPage(currentPage_);
        AppLogger::i(QStringLiteral("POS feature disabled, switched to default page: ") + currentPage_);
    }
    AppLogger::i(
        QStringLiteral("Feature states refreshed: expenses=%1, nursery=%2, recurring=%3, pos=%4, warehouse=%5, hr=%6")
            .arg(b(flags_.expenses), b(flags_.nursery), b(flags_.recurring), b(flags_.pos), b(flags_.warehouse),
                 b(flags_.hr)));
    emit flagsChanged();
    emit changed();
}

// The position counts entries in the list on screen, but selectedIndex_ counts in the full list,
// so a compact tap is translated by key. With a compact list of a, b and a full list of x, a, y,
// b, a tap on compact position 1 gives key b and full position 3.
void HomeController::tapRail(int position, bool compact)
{
    if (asking_) return;
    const QStringList full = fullList();
    QString key;
    int fullPosition = position;
    if (compact) {
        key = HomePageCatalog::keyAt(compactList(), position);
        const qsizetype inFull = full.indexOf(key);
        if (inFull >= 0) fullPosition = int(inFull);
    } else {
        key = HomePageCatalog::keyAt(full, position);
    }
    if (key == QLatin1String(HomePageCatalog::kUnknown)) return;
    if (key == QLatin1String(HomePageCatalog::kAppsMenu)) {
        appsMenuExpanded_ = !appsMenuExpanded_;
        // Opening or closing the menu changes the list, so the current page's index is looked up
        // again. A page the new list does not hold puts the mark on entry 0.
        const qsizetype shown = fullList().indexOf(currentPage_);
        selectedIndex_ = shown < 0 ? 0 : int(shown);
        emit changed();
        // After the redraw, so the pulse plays on the Menu entry now shown.
        emit menuPulse();
        return;
    }
    choose({key, compact ? Source::compactRail : Source::rail, fullPosition});
}

void HomeController::navigate(const QString& key, Source source)
{
    if (asking_ || key.isEmpty()) return;
    // The -1 says that no rail position is known, which makes applySelection() look the entry up
    // by key.
    choose({key, source, -1});
}

void HomeController::toggleDrawer()
{
    drawerExpanded_ = !drawerExpanded_;
    emit changed();
}

void HomeController::choose(Choice choice)
{
    SplitViewService& split = SplitViewService::instance();
    if (split.isSplitEnabled()) {
        // A page that already stands in a pane is not opened a second time: its pane blinks, and
        // neither the current page nor the rail's mark changes.
        if (const auto pane = split.getPageLocation(choice.key)) {
            split.blinkPane(*pane);
            emit pageChosen(*pane == QLatin1String(kRightPane) ? QString::fromLatin1(kRightPane) : QString::fromLatin1(kLeftPane));
            return;
        }
        if (!prompts_) return;
        // Set before the question is put, since an answer given at once clears it inside the
        // callback; setting it afterwards would leave it stuck at true.
        asking_ = true;
        QPointer<HomeController> self = this;
        prompts_->choosePane(choice.key, [self, choice](std::optional<QString> pane) {
            if (!self) return;
            // Cleared before guardThen() runs, which sets it again if it has a question of its
            // own. No pane chosen means that nothing changes.
            self->asking_ = false;
            if (!pane) return;
            const QString chosen = *pane == QLatin1String(kLeftPane) ? QString::fromLatin1(kLeftPane)
                                                                      : QString::fromLatin1(kRightPane);
            Choice placed = choice;
            // The service gets the pane's new page first and the selection follows, both after the
            // guard has agreed. In a split it makes no difference whether edits were saved or
            // dropped, so the same step serves as proceed and afterSave.
            const auto place = [self, placed, chosen] {
                if (!self) return;
                SplitViewService& service = SplitViewService::instance();
                const QString title = HomePageCatalog::title(placed.key);
                if (chosen == QLatin1String(kLeftPane))
                    service.updateLeftPane(placed.key, title);
                else
                    service.updateRightPane(placed.key, title);
                self->applySelection(placed, false, chosen);
            };
            // Only the page that the chosen pane shows can lose edits.
            self->guardThen(chosen, placed.key, place, place);
        });
        return;
    }
    QPointer<HomeController> self = this;
    // The two callbacks differ in expandMenu: going on without a save may open the Menu list for a
    // drawer or grid choice, while going on after a save leaves the list as it is.
    guardThen(
        QString::fromLatin1(kLeftPane), choice.key,
        [self, choice] {
            if (self) self->applySelection(choice, true);
        },
        [self, choice] {
            if (self) self->applySelection(choice, false);
        });
}

// The pane's page, or the page opened over it (a form in a split pane),
// that holds unsaved edits; the one opened over it first.
QWidget* HomeController::pageWithEdits(const QString& pane) const
{
    // A page whose parent is a Navigator may have another page opened over it, so the navigator's
    // current page is tested before the page itself. An empty pane gives null.
    QWidget* page = shownPage(pane);
    auto* stack = page ? qobject_cast<Navigator*>(page->parentWidget()) : nullptr;
    for (QWidget* candidate : {stack ? stack->currentPage() : nullptr, page}) {
        const UnsavedChangesPage* edits = UnsavedChangesPage::of(candidate);
        if (edits && edits->hasUnsavedChanges()) return candidate;
    }
    return nullptr;
}

bool HomeController::shownPagesHaveEdits() const
{
    return pageWithEdits(QString::fromLatin1(kLeftPane)) || pageWithEdits(QString::fromLatin1(kRightPane));
}

// Runs proceed at once when nothing would be lost, otherwise after the user agrees to drop the
// edits. afterSave runs only after a save that succeeded. A cancelled question or a failed save
// runs neither, so callers must put their whole change into these callbacks.
void HomeController::guardThen(const QString& pane, const QString& key, std::function<void()> proceed,
                               std::function<void()> afterSave)
{
    QPointer<QWidget> page = pageWithEdits(pane);
    UnsavedChangesPage* guarded = UnsavedChangesPage::of(page);
    // Without a split, choosing the current page again leaves nothing: with "inventory" on show, a
    // second "inventory" proceeds without a question even if it has edits. In a split any choice
    // counts as leaving. An empty key differs from a named current page, so it counts as leaving
    // too.
    const bool leavesPage = SplitViewService::instance().isSplitEnabled() || key != currentPage_;
    if (!guarded || !leavesPage) {
        proceed();
        return;
    }
    // Without a view to ask through, the edits are kept and nothing changes.
    if (!prompts_) return;
    asking_ = true;
    QPointer<HomeController> self = this;
    const QString shownKey = shownKeys_.value(pane);
    const QString place = shownKey.isEmpty() ? QString() : HomePageCatalog::title(shownKey);
    prompts_->askUnsavedChanges(place, [self, page, proceed, afterSave](UnsavedChangesDialog::Answer answer) {
        if (!self) return;
        self->asking_ = false;
        AppLogger::i(QStringLiteral("Unsaved changes answered: ") + UnsavedChangesDialog::answerName(answer));
        switch (answer) {
        // The state is unchanged, but the signal lets the views draw themselves from it again.
        case UnsavedChangesDialog::Answer::cancel: emit self->changed(); return;
        case UnsavedChangesDialog::Answer::leaveWithoutSaving: proceed(); return;
        case UnsavedChangesDialog::Answer::saveAndExit: break;
        }
        // Looked up again through the QPointer, because the page may have been deleted while the
        // question was open. In that case there is nothing to save and the change is dropped.
        UnsavedChangesPage* stillShown = UnsavedChangesPage::of(page);
        if (!stillShown) return;
        stillShown->saveChanges([self, afterSave](bool saved) {
            if (self && saved) afterSave();
        });
    });
}

void HomeController::applySelection(const Choice& choice, bool expandMenu, const QString& pane)
{
    // This emits currentPageChanged while selectedIndex_ still has its old value. The changed
    // signal further down comes when page, index and menu agree, and pageChosen follows it.
    setCurrentPage(choice.key);
    if ((choice.source == Source::rail || choice.source == Source::compactRail) && choice.fullPosition >= 0) {
        selectedIndex_ = choice.fullPosition;
    } else if (choice.source == Source::rail || choice.source == Source::compactRail) {
        // A rail page chosen by key (a chat's "open the conversation"): the
        // Menu list opens so the page's entry is there to mark.
        appsMenuExpanded_ = true;
        // Comes after the menu is opened, because the lookup uses the list as it is now expanded.
        updateSelectedIndexForPage(choice.key);
    } else if (choice.source != Source::profile) {
        // The profile menu's "All Settings" leaves the rail's mark where it was.
        updateSelectedIndexForPage(choice.key);
        const bool opensMenu = choice.source == Source::drawer || choice.source == Source::grid;
        if (expandMenu && opensMenu) appsMenuExpanded_ = true;
    }
    emit changed();
    emit pageChosen(pane);
}

void HomeController::setCurrentPage(const QString& key)
{
    // Choosing the same page again sends no signal, so listeners can take currentPageChanged as a
    // real change.
    if (currentPage_ == key) return;
    currentPage_ = key;
    emit currentPageChanged(key);
}

void HomeController::startSplit(Qt::Orientation axis, const QString& otherKey)
{
    SplitViewService::instance().enableSplit(axis, currentPage_, HomePageCatalog::title(currentPage_), otherKey,
                                             HomePageCatalog::title(otherKey));
    emit changed();
}

void HomeController::swapPanes()
{
    if (asking_ || !SplitViewService::instance().isSplitEnabled()) return;
    // Both panes are made anew with the other's page.
    QPointer<HomeController> self = this;
    // Both pages are asked about in turn, and the swap happens only when neither question was
    // cancelled and no save failed.
    guardPanesThen({QString::fromLatin1(kLeftPane), QString::fromLatin1(kRightPane)}, [self] {
        if (!self) return;
        SplitViewService::instance().swapPanes();
        emit self->changed();
    });
}

void HomeController::toggleSplitDirection()
{
    // Only the axis changes and the content area keeps both panes, so no question about edits is
    // asked.
    SplitViewService::instance().toggleSplitDirection();
    emit changed();
}

void HomeController::closeSplit()
{
    SplitViewService& split = SplitViewService::instance();
    if (asking_ || !split.isSplitEnabled()) return;
    // The second pane goes; the first keeps its page only when it shows the current one.
    QStringList leaving{QString::fromLatin1(kRightPane)};
    // After the split closes, the first pane shows the current page. If the left pane holds
    // "inventory" while "pos" is current, "inventory" goes too, so the left pane is asked about
    // first and then the right. If the left pane already shows "pos", only the right is asked
    // about.
    if (split.leftPageId().value_or(currentPage_) != currentPage_) leaving.prepend(QString::fromLatin1(kLeftPane));
    QPointer<HomeController> self = this;
    guardPanesThen(leaving, [self] {
        if (!self) return;
        SplitViewService::instance().disableSplit();
        emit self->changed();
    });
}

void HomeController::guardShownPagesThen(std::function<void()> done)
{
    guardPanesThen({QString::fromLatin1(kLeftPane), QString::fromLatin1(kRightPane)}, std::move(done));
}

// Handles one pane per round and passes the shorter list on: left and right first ask about the
// left pane, then call this again with the right, then with an empty list, which runs done. A
// round that is cancelled does not call the next, so done is not reached. done must hold a
// callable, since it is invoked without a check.
void HomeController::guardPanesThen(QStringList panes, std::function<void()> done)
{
    if (panes.isEmpty()) {
        done();
        return;
    }
    const QString pane = panes.takeFirst();
    QPointer<HomeController> self = this;
    const auto next = [self, panes, done] {
        if (self) self->guardPanesThen(panes, done);
    };
    // The empty key marks the page as being left without naming a successor, so guardThen() asks
    // about edits even outside a split.
    guardThen(pane, QString(), next, next);
}

void HomeController::setShownPage(const QString& pane, QWidget* page, const QString& key)
{
    // A null page clears the pane's entry, as the content area does when a split ends.
    shownPages_.insert(pane, page);
    shownKeys_.insert(pane, key);
}

QWidget* HomeController::shownPage(const QString& pane) const
{
    // An unknown pane and a page that has since been deleted both read as null.
    return shownPages_.value(pane).data();
}

void HomeController::setUpdateStatus(const QString& status)
{
    if (updateStatus_ == status) return;
    updateStatus_ = status;
    emit changed();
}

}  // namespace orvo

#include "moc_home_controller.cpp"
