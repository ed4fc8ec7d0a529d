/*
 * Runs a record page from load to click. reload marks the page as loading and queues startLoad,
 * which reads and prepares the entries on a worker; applyLoad then hands them to the model, picks
 * the visible page of the stack and gives the keyboard back to the list. Clicks and keys arrive
 * through eventFilter, and most end in activate, where a saved edit, a completion or a delete
 * leads to another reload. A dialog opened on the way runs its own event loop, during which the
 * page can be destroyed, so a QPointer is checked before members are used again.
 */
#include "app/features/hr/pages/hr_record_page.h"

#include "app/features/hr/pages/hr_page_words.h"
#include "app/theme/muted_ink.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/hr/pages/hr_record_delegate.h"
#include "app/features/hr/services/hr_service_context.h"
#include "app/l10n/app_localizations.h"
#include "app/widgets/material_icons.h"
#include "base/workers/worker_pool.h"
#include "app/widgets/cards_on_page.h"
#include "app/widgets/plain_tool_tip.h"

#include <QLabel>
#include <QFutureWatcher>
#include <QHelpEvent>
#include <QListView>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace orvo {

namespace {

// The values are stack indexes, so they must follow the order of the addWidget calls in
// buildViews.
enum Page { loadingPage, orgChartPage, emptyPage, listPage };

constexpr char16_t kEmptyIcon = 0xe0af;

// The labels and the button are found again by object name, in showEmptyState and buildViews, so a
// renamed one must be renamed there too. A zero glyph takes kEmptyIcon, and an empty action text
// makes no button.
QWidget* emptyState(QWidget* parent, const QString& title, const QString& hint, char16_t glyph,
                    const QString& actionText)
{
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("hrEmptyState"));
    auto* layout = new QVBoxLayout(box);
    layout->addStretch();
    auto* icon = new QLabel(box);
    icon->setPixmap(MaterialIcons::pixmap(glyph ? glyph : kEmptyIcon, QColor(0xC4, 0xB5, 0xFD), 72));
    icon->setAlignment(Qt::AlignCenter);
    auto* heading = new QLabel(title, box);
    heading->setObjectName(QStringLiteral("hrEmptyTitle"));
    heading->setAlignment(Qt::AlignCenter);
    heading->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600;"));
    auto* sub = new QLabel(hint, box);
    sub->setObjectName(QStringLiteral("hrEmptyHint"));
    sub->setAlignment(Qt::AlignCenter);
    sub->setStyleSheet(mutedSheet(QStringLiteral("color: palette(placeholder-text);")));
    layout->addWidget(icon);
    layout->addWidget(heading);
    layout->addWidget(sub);
    if (!actionText.isEmpty()) {
        auto* action = new QPushButton(actionText, box);
        action->setObjectName(QStringLiteral("hrEmptyAction"));
        layout->addSpacing(8);
        layout->addWidget(action, 0, Qt::AlignCenter);
    }
    layout->addStretch();
    return box;
}

}  // namespace

HrRecordPage::HrRecordPage(HrRecordFamily family, QWidget* parent)
    : HrTabPage(parent), family_(std::move(family)), confirm_(&HrRecordPage::askToDelete)
{
    MaterialIcons::ensureLoaded();
    model_ = new HrRecordListModel(family_, this);
    delegate_ = new HrRecordDelegate((family_.edit && family_.editButton) || family_.inertButtons,
                                     family_.deletion.has_value() || family_.inertButtons, this);
    delegate_->setCanComplete(bool(family_.complete) || bool(family_.completeNote));
    delegate_->setCompleteLeads(family_.completeLeads);
    delegate_->setInertButtons(family_.inertButtons);
    buildViews();
    // Comes last, since reload uses the view and the model. The load itself is queued, so the
    // creator can still connect to loaded and set values before it begins.
    reload();
}

HrRecordPage::~HrRecordPage() = default;

HrRecordPage* HrRecordPage::create(HrRecordFamily family, const QString& objectName)
{
    auto* page = new HrRecordPage(std::move(family));
    page->setObjectName(objectName);
    return page;
}

bool HrRecordPage::askToDelete(QWidget* parent, const QString& title, const QString& text)
{
    const bool english = AppLocalizations::of().localeName() == QLatin1String("en");
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    // The question names the record as typed: a name is never markup.
    box.setTextFormat(Qt::PlainText);
    QPushButton* cancel = box.addButton(english ? HrPageWords()("Cancel", "إلغاء") : QStringLiteral("إلغاء"),
                                        QMessageBox::RejectRole);
    QPushButton* remove = box.addButton(english ? HrPageWords()("Delete", "حذف") : QStringLiteral("حذف"),
                                        QMessageBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("hrDeleteButton"));
    // Filled red: a colour alone would take the program's blue button look.
    remove->setStyleSheet(QStringLiteral("QPushButton { background: #DC2626; color: white; border: none; "
                                         "border-radius: 6px; padding: 6px 16px; }"
                                         "QPushButton:hover { background: #B91C1C; }"));
    // Enter on opening and Escape both land on Cancel, so a delete takes a deliberate choice.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == remove;
}

void HrRecordPage::buildViews()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    stack_ = new QStackedWidget(this);
    layout->addWidget(stack_);

    auto* busy = new QProgressBar(stack_);
    busy->setObjectName(QStringLiteral("hrLoading"));
    busy->setRange(0, 0);
    busy->setMaximumWidth(160);
    auto* busyBox = new QWidget(stack_);
    auto* busyLayout = new QVBoxLayout(busyBox);
    busyLayout->addWidget(busy, 0, Qt::AlignCenter);
    stack_->addWidget(busyBox);

    // Added even when the family has no chart text, because leaving it out would shift the indexes
    // of the pages after it.
    orgChartLabel_ = new QLabel(family_.orgChartText.value_or(QString()), stack_);
    orgChartLabel_->setObjectName(QStringLiteral("hrOrgChartText"));
    orgChartLabel_->setAlignment(Qt::AlignCenter);
    stack_->addWidget(orgChartLabel_);
    // The button text is passed only along with a handler, so a button that does nothing is not
    // shown. The lookup below gives null when there is no button.
    QWidget* empty = emptyState(stack_, family_.emptyTitle, family_.emptyHint, family_.emptyIcon,
                                family_.emptyAction ? family_.emptyActionText : QString());
    if (auto* action = empty->findChild<QPushButton*>(QStringLiteral("hrEmptyAction")))
        connect(action, &QPushButton::clicked, this, &HrRecordPage::addFromEmptyState);
    stack_->addWidget(empty);

    view_ = new QListView(stack_);
    view_->setObjectName(QStringLiteral("hrRecordList"));
    view_->setModel(model_);
    view_->setItemDelegate(delegate_);
    showCardsOnPage(*view_);
    // Cards as wide as the list: laid out again when it narrows (a split pane).
    view_->setResizeMode(QListView::Adjust);
    // Group headings are lower than cards.
    view_->setUniformItemSizes(!family_.groupOf && !family_.alertLines);
    view_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view_->setSelectionMode(QAbstractItemView::NoSelection);
    view_->setMouseTracking(true);
    view_->viewport()->setAttribute(Qt::WA_Hover);
    // Two filters are needed: mouse and tooltip events arrive at the viewport, key presses at the
    // list itself.
    view_->viewport()->installEventFilter(this);
    view_->installEventFilter(this);
    stack_->addWidget(view_);
}

void HrRecordPage::setValues(const HrPageValues& values)
{
    // Compared before the base class stores the new values, or old and new would be the same.
    const bool searchChanged = values.searchQuery != this->values().searchQuery;
    HrTabPage::setValues(values);
    model_->setQuery(values.searchQuery, values.filterValue);
    if (family_.reloadOnSearch && searchChanged) reload();
    else showCurrentView();
}

void HrRecordPage::reload()
{
    // Noted before the loading page replaces the list, since hiding the list takes its focus away.
    if (view_->hasFocus()) {
        keysInList_ = true;
        keysRow_ = view_->currentIndex().row();
    }
    loading_ = true;
    showCurrentView();
    // Three calls in one turn of the event loop queue generations 1, 2 and 3 while generation_
    // ends at 3; startLoad lets only the third through, so one load runs.
    const int generation = ++generation_;
    QPointer<HrRecordPage> self(this);
    QMetaObject::invokeMethod(
        this, [self, generation] { if (self) self->startLoad(generation); }, Qt::QueuedConnection);
}

void HrRecordPage::startLoad(int generation)
{
    // A newer load was asked for meanwhile: only that one runs.
    if (generation != generation_) return;
    using Entries = std::optional<std::vector<HrRecordEntry>>;
    // Owned by the page: an answer landing after the page is gone is dropped.
    auto* watcher = new QFutureWatcher<Entries>(this);
    // Connected before setFuture, so a worker that finishes at once is not missed.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        // Taken, not copied: a copy of thousands of cards held up a frame.
        applyLoad(generation, watcher->future().takeResult());
    });
    // The worker holds copies of what it calls, so the page may go meanwhile.
    watcher->setFuture(QtConcurrent::run(orvo::workerPool(), [family = family_]() -> Entries {
        try {
            std::unique_ptr<AppDatabase> db;
            // A family without a database path gets a null database and must load without one.
            if (!family.databasePath.isEmpty()) db = AppDatabase::open(family.databasePath);
            auto entries = HrRecordListModel::makeEntries(family, family.load(db.get()));
            db.reset();  // the connection closes on the thread that used it
            return entries;
        } catch (const std::exception& error) {
            AppLogger::w(QStringLiteral("People records failed to load: ") + HrServiceContext::safeErrorText(error));
            return std::nullopt;
        }
    }));
}

// The generation is checked again here because a reload can come while the worker runs. A stale
// answer leaves loading_ set: the newer load clears it.
void HrRecordPage::applyLoad(int generation, std::optional<std::vector<HrRecordEntry>> entries)
{
    // A newer load was asked for meanwhile: this one's answer is stale.
    if (generation != generation_) return;
    // A failed load keeps the previous list.
    if (entries) model_->setEntries(std::move(*entries));
    // The order matters: showCurrentView stays on the loading page until loading_ is false, and
    // restoreKeys acts only once the list is the visible page. loaded is emitted after a failed
    // load as well.
    loading_ = false;
    showCurrentView();
    restoreKeys();
    emit loaded();
}

void HrRecordPage::restoreKeys()
{
    // With the empty state showing, the flag stays set, so a later load that brings the list back
    // still returns the focus.
    if (!keysInList_ || stack_->currentWidget() != view_) return;
    keysInList_ = false;
    // The noted row may be gone after a delete: with the last of five rows removed, min(4, 3)
    // picks row 3. A list that had no current row was noted as -1, which leaves the current index
    // alone.
    const int row = std::min(keysRow_, model_->rowCount() - 1);
    if (row >= 0) view_->setCurrentIndex(model_->index(row, 0));
    view_->setFocus(Qt::OtherFocusReason);
}

void HrRecordPage::showCurrentView()
{
    // Tested in order of precedence: loading hides all else, and the chart wins over an empty
    // list.
    if (loading_) stack_->setCurrentIndex(loadingPage);
    else if (family_.orgChartText && values().showOrgChart) stack_->setCurrentIndex(orgChartPage);
    else if (model_->recordCount() == 0) showEmptyState();
    else stack_->setCurrentIndex(listPage);
}

void HrRecordPage::showEmptyState()
{
    const QString search = values().searchQuery;
    // Both labels are written each time, otherwise the words of an earlier search would remain
    // after it is cleared. A filter that leaves nothing, with no search text, shows the family's
    // ordinary words.
    auto texts = std::make_pair(family_.emptyTitle, family_.emptyHint);
    if (!search.isEmpty() && family_.noMatchTexts) texts = family_.noMatchTexts(search);
    stack_->findChild<QLabel*>(QStringLiteral("hrEmptyTitle"))->setText(texts.first);
    stack_->findChild<QLabel*>(QStringLiteral("hrEmptyHint"))->setText(texts.second);
    stack_->setCurrentIndex(emptyPage);
}

QStringList HrRecordPage::emptyTexts() const
{
    return {stack_->findChild<QLabel*>(QStringLiteral("hrEmptyTitle"))->text(),
            stack_->findChild<QLabel*>(QStringLiteral("hrEmptyHint"))->text()};
}

QRect HrRecordPage::cardRect(int row) const
{
    return view_->visualRect(model_->index(row, 0));
}

QRect HrRecordPage::buttonRect(int row, HrCardAction action) const
{
    return delegate_->buttonRect(cardRect(row), action, view_->layoutDirection());
}

QString HrRecordPage::toolTipAt(const QPoint& pos) const
{
    const QModelIndex index = view_->indexAt(pos);
    if (!index.isValid() || model_->cardAt(index.row()).heading) return {};
    // Inline moves are tried before the card's buttons, in the same order as for a click, so the
    // tip names what a click would do.
    if (const int move = delegate_->inlineMoveAt(view_->visualRect(index), index.row(), pos, view_->layoutDirection());
        move >= 0)
        return delegate_->inlineMovesAt(index.row())[std::size_t(move)].tip;
    const HrCardAction action = delegate_->hitTest(view_->visualRect(index), pos, view_->layoutDirection(),
                                                   model_->cardAt(index.row()).canComplete,
                                                   delegate_->showsActions(index.row()));
    switch (action) {
    case HrCardAction::edit: return family_.edit ? family_.editTip : QString();
    case HrCardAction::remove: return family_.deletion ? family_.deleteTip : QString();
    case HrCardAction::complete:
        return model_->cardAt(index.row()).completeIcon ? model_->cardAt(index.row()).completeTip
                                                        : family_.completeTip;
    case HrCardAction::actions: return HrPageWords()("Actions", "إجراءات");
    default: return {};
    }
}

bool HrRecordPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view_ && event->type() == QEvent::KeyPress && cardKey(*static_cast<QKeyEvent*>(event))) return true;
    if (watched == view_->viewport() && event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = toolTipAt(help->pos());
        // A tip left from a neighbouring button is hidden when the pointer rests elsewhere. The
        // event is taken either way, so the view shows no tip of its own.
        if (tip.isEmpty()) QToolTip::hideText();
        else QToolTip::showText(help->globalPos(), plainToolTip(tip), view_->viewport());
        return true;
    }
    if (watched == view_->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = view_->indexAt(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && index.isValid()) {
            if (const int move = delegate_->inlineMoveAt(view_->visualRect(index), index.row(),
                                                         mouse->position().toPoint(), view_->layoutDirection());
                move >= 0) {
                emit cardMoveRequested(index.row(), move);
                return true;
            }
            const bool withComplete = model_->cardAt(index.row()).canComplete;
            const HrCardAction action =
                delegate_->hitTest(view_->visualRect(index), mouse->position().toPoint(), view_->layoutDirection(),
                                   withComplete, delegate_->showsActions(index.row()));
            // Nothing of the page is used after this call, because the page may go while a dialog
            // opened by it is showing.
            activate(index.row(), action);
            return true;
        }
    }
    return HrTabPage::eventFilter(watched, event);
}

void HrRecordPage::setInlineCardMoves(std::function<std::vector<HrCardButton>(int row)> moves)
{
    delegate_->setInlineMoves(std::move(moves));
    view_->viewport()->update();
}

QRect HrRecordPage::moveButtonRect(int row, int index) const
{
    if (!delegate_->showsActions(row)) return {};
    return delegate_->inlineMoveRect(cardRect(row), row, index, view_->layoutDirection());
}

void HrRecordPage::setCardActions(std::function<bool(int row)> shown)
{
    delegate_->setActionsShown(std::move(shown));
    view_->viewport()->update();
}

void HrRecordPage::activate(int row, HrCardAction action)
{
    if (row < 0 || row >= model_->rowCount() || model_->cardAt(row).heading) return;
    // A dialog takes the keys from the list: the load after it gives them back.
    if (view_->hasFocus()) {
        keysInList_ = true;
        keysRow_ = row;
    }
    if (action == HrCardAction::actions) {
        const QRect button = buttonRect(row, HrCardAction::actions);
        // The menu hangs from the button's leading corner: bottom left, or bottom right when the
        // page reads right to left.
        const QPoint corner = layoutDirection() == Qt::RightToLeft ? button.bottomRight() : button.bottomLeft();
        emit cardActionsRequested(row, view_->viewport()->mapToGlobal(corner));
        return;
    }
    // A copy, because recordAt refers into the model's entries, and a load that lands while a
    // dialog is open replaces them.
    const QVariant record = model_->recordAt(row);
    if (action == HrCardAction::remove) {
        if (family_.deletion) removeRecord(record);
        return;
    }
    if (action == HrCardAction::complete) {
        if (!model_->cardAt(row).canComplete) return;
        // A note is shown in place of completing. Without one, complete runs and the list is
        // reloaded whatever it answers, a false answer adding the failure message.
        if (const auto note = family_.completeNote ? family_.completeNote(record) : std::nullopt) {
            emit messageRequested(*note);
            return;
        }
        if (!family_.complete) return;
        if (!family_.complete(record)) emit messageRequested(family_.completeFailedMessage);
        reload();
        return;
    }
    // Open and edit share the handler below. Inert buttons stop everything but a tap on the card,
    // and the tap needs tapOpens as well.
    if (family_.inertButtons && action != HrCardAction::open) return;
    if (action == HrCardAction::open && !family_.tapOpens) return;
    if (!family_.edit) return;
    QPointer<HrRecordPage> self(this);
    const auto saved = family_.edit(this, record);
    // self is read first, since the page may have gone while the handler ran. An empty answer
    // gives no message and no reload.
    if (!self || !saved) return;
    emit messageRequested(*saved);
    reload();
}

bool HrRecordPage::cardKey(const QKeyEvent& key)
{
    const int row = view_->currentIndex().row();
    if (row < 0 || row >= model_->rowCount() || model_->cardAt(row).heading) return false;
    // Keypad Enter carries this modifier and would otherwise not count as plain.
    const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
    const bool plain = mods == Qt::NoModifier;
    // For Return, Enter, Space, F2 and Delete an auto-repeated press is swallowed without acting,
    // so a held key does not open one dialog after another. A false answer passes the key on to
    // the list.
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (!plain) return false;
        // A card a tap leaves alone opens for editing, as its edit button does.
        if (!key.isAutoRepeat()) activate(row, family_.tapOpens ? HrCardAction::open : HrCardAction::edit);
        return true;
    case Qt::Key_F2:
        if (!plain || !family_.edit || family_.inertButtons) return false;
        if (!key.isAutoRepeat()) activate(row, HrCardAction::edit);
        return true;
    case Qt::Key_Delete:
        if (!plain || !family_.deletion) return false;
        if (!key.isAutoRepeat()) activate(row, HrCardAction::remove);
        return true;
    case Qt::Key_Menu:
    case Qt::Key_F10:
        // F10 counts only with Shift and nothing else, the menu key only without modifiers.
        if (key.key() == Qt::Key_F10 ? mods != Qt::ShiftModifier : !plain) return false;
        // Moves drawn as icons in the card open as a menu here; else the card's own menu.
        if (!delegate_->showsActions(row)) return true;
        if (!delegate_->inlineMovesAt(row).empty()) showMovesMenu(row);
        else activate(row, HrCardAction::actions);
        return true;
    default: return false;
    }
}

void HrRecordPage::showMovesMenu(int row)
{
    const std::vector<HrCardButton> moves = delegate_->inlineMovesAt(row);
    if (moves.empty()) return;
    // popup returns at once, so the menu lives on the heap and deletes itself on closing. Each
    // item carries the position of its move, the same index that a click on the icon sends.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("hrCardMoves"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (std::size_t i = 0; i < moves.size(); ++i)
        connect(menu->addAction(moves[i].tip), &QAction::triggered, this,
                [this, row, i] { emit cardMoveRequested(row, int(i)); });
    // Opens 24 pixels in from the leading edge at mid height: for a card from x 0 to 399 that is
    // 24, or 375 on a right-to-left page.
    const QRect card = cardRect(row);
    menu->popup(view_->viewport()->mapToGlobal(
        QPoint(layoutDirection() == Qt::RightToLeft ? card.right() - 24 : card.left() + 24, card.center().y())));
}

void HrRecordPage::addFromEmptyState()
{
    if (!family_.emptyAction) return;
    QPointer<HrRecordPage> self(this);
    // As with an edit, the page may go while the handler runs, and an empty answer leaves the list
    // as it is.
    const auto saved = family_.emptyAction(this);
    if (!self || !saved) return;
    emit messageRequested(*saved);
    reload();
}

// The family must have a deletion, which activate checks before calling.
void HrRecordPage::removeRecord(const QVariant& record)
{
    const HrDeletion& deletion = *family_.deletion;
    QPointer<HrRecordPage> self(this);
    // confirm_ runs first and self is tested after it, because the page, and with it the family_
    // that deletion refers into, may go while the question is open.
    if (!confirm_(this, deletion.confirmTitle, deletion.confirmText(record)) || !self) return;
    try {
        if (deletion.remove(record)) {
            if (!deletion.doneMessage.isEmpty()) emit messageRequested(deletion.doneMessage);
        }
        else emit messageRequested(HrPageWords()("Error: it no longer exists", "خطأ: لم يعد موجوداً"));
    } catch (const std::exception& error) {
        emit messageRequested(HrPageWords()("Error: ", "خطأ: ") + HrPageWords().failure(error));
    }
    // Reached after success, a missing record and a caught exception alike, so the list is read
    // afresh in each case.
    reload();
}

}  // namespace orvo

#include "moc_hr_record_page.cpp"
