/*
 * Builds the page once and from then on redraws it from a few state fields: the loading flag, the
 * selection mode with its ids, and the order open in the panel. Methods that change this state
 * finish with refreshChrome, which sets texts, icons, chips and visibility and passes a snapshot
 * on to the card delegate. Orders come from a worker thread into the proxy, which feeds the list;
 * resets of the proxy's model lead back to refreshChrome. Writes to the orders table start a quiet
 * read of the same kind. Clicks on the painted cards are caught by an event filter on the list's
 * viewport and turned into actions, selection or opening the panel.
 */
#include "app/features/calendar/pages/scheduled_orders_page.h"

#include "app/utils/while_alive.h"
#include "app/widgets/deferred_delete.h"
#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "app/features/calendar/pages/scheduled_order_customer_dialog.h"
#include "app/features/calendar/pages/scheduled_order_details_panel.h"
#include "app/features/calendar/pages/scheduled_order_palette.h"
#include "app/features/calendar/pages/scheduled_orders_pinned_header.h"
#include "app/features/calendar/pages/scheduled_orders_prompts.h"
#include "app/features/calendar/pages/scheduled_orders_proxy.h"
#include "app/features/pos/services/calendar_service.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/bidi_text.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/language_change.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/theme_change.h"
#include "base/workers/worker_pool.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent>


namespace orvo {

namespace pal = scheduled_palette;

// The order matters: the proxy comes first because the delegate, the search field and the list all
// use it, and the first refreshChrome needs every widget in place. The first read starts last,
// when the model's signals are already connected.
ScheduledOrdersPage::ScheduledOrdersPage(AppDatabase& db, ScheduledOrdersPageOptions options, QWidget* parent)
    : QWidget(parent), db_(db), options_(std::move(options))
{
    setObjectName(QStringLiteral("scheduledOrdersPage"));
    setFollowsLanguage(this);
    if (!options_.prompts) options_.prompts = std::make_shared<ScheduledOrdersPrompts>();
    proxy_ = new ScheduledOrdersProxy(this);
    proxy_->setArabic(arabic());
    delegate_ = new ScheduledOrderCardDelegate(*proxy_, this);

    auto* layout = new QVBoxLayout(this);
    headerRow_ = new QWidget;
    headerRow_->setObjectName(QStringLiteral("headerRow"));
    auto* header = new QHBoxLayout(headerRow_);
    header->setContentsMargins(0, 0, 0, 0);
    buildHeader(header);
    layout->addWidget(headerRow_);
    layout->addWidget(buildChips());

    // While loading the page shows only this: a spinner over its text.
    loadingView_ = new QWidget;
    loadingView_->setObjectName(QStringLiteral("loadingView"));
    auto* loading = new QVBoxLayout(loadingView_);
    loading->addStretch();
    auto* spinner = new QProgressBar;
    spinner->setObjectName(QStringLiteral("loadingIndicator"));
    // An empty range makes the bar a busy indicator without a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedWidth(160);
    loading->addWidget(spinner, 0, Qt::AlignHCenter);
    loadingText_ = new QLabel;
    loadingText_->setAlignment(Qt::AlignCenter);
    loading->addWidget(loadingText_);
    loading->addStretch();
    layout->addWidget(loadingView_, 1);

    emptyView_ = new QWidget;
    auto* empty = new QVBoxLayout(emptyView_);
    empty->addStretch();
    auto* emptyIcon = new QLabel;
    emptyIcon->setObjectName(QStringLiteral("emptyIcon"));
    emptyIcon->setAlignment(Qt::AlignCenter);
    empty->addWidget(emptyIcon);
    empty->addSpacing(12);
    auto* emptyTitle = new QLabel;
    emptyTitle->setObjectName(QStringLiteral("emptyTitle"));
    emptyTitle->setAlignment(Qt::AlignCenter);
    auto* emptyText = new QLabel;
    emptyText->setObjectName(QStringLiteral("emptyText"));
    emptyText->setAlignment(Qt::AlignCenter);
    empty->addWidget(emptyTitle);
    empty->addWidget(emptyText);
    empty->addStretch();
    layout->addWidget(emptyView_, 1);

    body_ = new QWidget;
    auto* body = new QHBoxLayout(body_);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    list_ = new QListView;
    list_->setObjectName(QStringLiteral("scheduledOrdersList"));
    list_->setModel(proxy_);
    list_->setItemDelegate(delegate_);
    // Group headers and order cards are rows of the same list, so one row's size must not be
    // assumed for the others.
    list_->setUniformItemSizes(false);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Selection is kept by the page as a set of order ids, not by the view, so it does not hang on
    // row numbers that shift with sorting and filtering.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setResizeMode(QListView::Adjust);
    // The cards and their buttons are painted, not widgets; clicks on them reach the page only
    // through this filter.
    list_->viewport()->installEventFilter(this);
    // A child of the viewport, so that it lies over the scrolling rows.
    pinned_ = new ScheduledOrdersPinnedHeader(*delegate_, *proxy_, list_->viewport());
    pinned_->hide();
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, &ScheduledOrdersPage::updatePinnedHeader);
    body->addWidget(list_, 2);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::VLine);
    divider->setObjectName(QStringLiteral("panelDivider"));
    body->addWidget(divider);
    panel_ = new ScheduledOrderDetailsPanel;
    body->addWidget(panel_, 1);
    layout->addWidget(body_, 1);
    connect(panel_, &ScheduledOrderDetailsPanel::closeRequested, this, &ScheduledOrdersPage::closePanel);
    // The order is asked of the panel at the click, so the handler works on whatever the panel
    // shows at that moment.
    connect(panel_, &ScheduledOrderDetailsPanel::editOrderNoteRequested, this, [this] { editOrderNote(panel_->order()); });
    connect(panel_, &ScheduledOrderDetailsPanel::editItemNoteRequested, this,
            [this](int index) { editItemNote(panel_->order(), index); });
    connect(panel_, &ScheduledOrderDetailsPanel::customerRequested, this, [this] {
        if (!panel_->order().customer) return;
        (new ScheduledOrderCustomerDialog(*panel_->order().customer, arabic(), this))->open();
    });
    // Brings the counts and the empty view up to date after a model reset. The pinned header waits
    // for the next turn of the event loop, when the view has had a chance to lay out its new rows.
    connect(proxy_, &QAbstractItemModel::modelReset, this, [this] {
        refreshChrome();
        QTimer::singleShot(0, this, &ScheduledOrdersPage::updatePinnedHeader);
    });

    refreshChrome();
    // Icons, chips and the empty view take their colours from the theme: drawn again on a switch.
    ThemeChange::whenApplied(this, [this] { refreshChrome(); });
    watchOrders();
    reload();
}

void ScheduledOrdersPage::watchOrders()
{
    // Several writes in a row (a pull's batch, an action's own) make one quiet read.
    ordersChanged_ = new QTimer(this);
    ordersChanged_->setSingleShot(true);
    // A zero interval fires once control is back in the event loop, and start() on a waiting timer
    // only restarts it. Three writes in one handler thus call start() three times but load(true)
    // once.
    ordersChanged_->setInterval(0);
    connect(ordersChanged_, &QTimer::timeout, this, [this] { load(true); });
    const QPointer<ScheduledOrdersPage> self(this);
    // The subscription is held by the page and ends with it. Changes that do not touch the
    // order_events table are ignored.
    ordersWatch_ = std::make_unique<sql::ChangeSubscription>(db_.connection().subscribe([self](const QSet<QString>& tables) {
        if (self && tables.contains(QStringLiteral("order_events"))) self->ordersChanged_->start();
    }));
}

ScheduledOrdersPage::~ScheduledOrdersPage()
{
    *alive_ = false;
    if (popup_) popup_->deleteLater();
}

// English is chosen only for a locale named exactly "en"; any other name gives the Arabic texts
// and the right-to-left layout.
bool ScheduledOrdersPage::arabic() const { return AppLocalizations::of(this).localeName() != QLatin1String("en"); }

// Both wordings are given at the call, so a language switch needs no more than setting the texts
// again.
QString ScheduledOrdersPage::t(const char* en, const char* ar) const
{
    return arabic() ? QString::fromUtf8(ar) : QString::fromUtf8(en);
}

void ScheduledOrdersPage::reload() { load(false); }

// A full load puts the loading view up first; a quiet one leaves the page as it is until the
// orders arrive.
void ScheduledOrdersPage::load(bool quiet)
{
    if (!quiet) {
        loading_ = true;
        refreshChrome();
    }
    // Taken here as a copy, so that the worker never touches db_ or the page.
    const QString path = db_.connection().path();
    QFuture<std::vector<OrderEvent>> future = QtConcurrent::run(orvo::workerPool(), [path] {
        // Its own connection: the UI thread's stays free meanwhile.
        std::unique_ptr<AppDatabase> worker = AppDatabase::open(path);
        std::vector<OrderEvent> orders = CalendarService(*worker).getAllOrderEvents();
        // Closes the worker's connection on the thread that opened it, before the result is handed
        // over.
        worker.reset();
        return orders;
    });
    const QPointer<ScheduledOrdersPage> self(this);
    // The page may be closed while the worker reads: then nothing below runs.
    whileAlive(this, future)
        .then([self, quiet](std::vector<OrderEvent> orders) {
            if (!self) return;
            // A quiet read while a full one runs leaves the loading view to it.
            if (quiet && self->loading_) return;
            QScrollBar* bar = self->list_->verticalScrollBar();
            // Read before the new orders go in, since a model reset can move the list. It is put
            // back last, after refreshChrome; the scroll bar limits it to its range if the list
            // has become shorter.
            const int scrolled = bar->value();
            // Cleared before the proxy gets the orders: a model reset runs refreshChrome, which
            // must already see the load as finished.
            self->loading_ = false;
            self->proxy_->setOrders(std::move(orders));
            self->refreshChrome();
            if (quiet) bar->setValue(scrolled);
            emit self->loaded();
        })
        .onFailed([self, quiet](const std::exception& error) {
            if (!self) return;
            // Logged ahead of the next test, so a quiet read's failure is recorded even when its
            // outcome is otherwise ignored.
            AppLogger::e(QStringLiteral("Error loading scheduled orders"), error);
            if (quiet && self->loading_) return;
            self->loading_ = false;
            self->refreshChrome();
            // Sent on failure too, so whoever waits for the load is not left hanging. The proxy is
            // not touched on this path and keeps the orders it had.
            emit self->loaded();
        });
}

// Creates and connects the controls only; their texts, icons and visibility are set by
// refreshHeaderControls, which also runs on language and theme changes.
void ScheduledOrdersPage::buildHeader(QHBoxLayout* row)
{
    title_ = new QLabel;
    title_->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: 700;"));
    row->addWidget(title_);
    multiToggle_ = new QPushButton;
    multiToggle_->setObjectName(QStringLiteral("multiSelectToggle"));
    multiToggle_->setStyleSheet(QStringLiteral("border: 1px solid #E0E0E0; border-radius: 12px; padding: 3px 10px;"));
    connect(multiToggle_, &QPushButton::clicked, this, [this] {
        if (multiSelect_) exitMultiSelectMode();
        else enterMultiSelectMode();
    });
    row->addWidget(multiToggle_);
    selectAll_ = new QToolButton;
    selectAll_->setObjectName(QStringLiteral("selectAll"));
    connect(selectAll_, &QToolButton::clicked, this, [this] {
        // Compares counts, not ids: with 5 of 5 selected the click clears, with 3 of 5 it adds the
        // other two. refreshHeaderControls picks the icon and tooltip by the same test, so the two
        // have to change together.
        if (selectedIds_.size() == int(proxy_->filtered().size())) deselectAll();
        else selectAllVisible();
    });
    row->addWidget(selectAll_);
    row->addStretch();
    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("searchField"));
    search_->setFixedWidth(250);
    // The header's height: the program's full field is taller, and the header grew when the
    // search opened, moving the chips and the list down.
    search_->setFixedHeight(36);
    search_->setStyleSheet(QStringLiteral("QLineEdit { padding: 4px 10px; font-size: 14px; }"));
    search_->hide();
    connect(search_, &QLineEdit::textChanged, proxy_, &ScheduledOrdersProxy::setSearchQuery);
    row->addWidget(search_);
    searchToggle_ = new QToolButton;
    searchToggle_->setObjectName(QStringLiteral("searchToggle"));
    searchToggle_->setIconSize(QSize(22, 22));
    searchToggle_->setAutoRaise(true);
    connect(searchToggle_, &QToolButton::clicked, this, [this] {
        showSearch_ = !showSearch_;
        // Clearing the text sends an empty query to the proxy through textChanged, so closing the
        // search lifts its filter. It comes before refreshChrome, which then counts the widened
        // list.
        if (!showSearch_) search_->clear();
        refreshChrome();
        // Only now has refreshChrome made the field visible to take the focus.
        if (showSearch_) search_->setFocus();
    });
    row->addWidget(searchToggle_);
    filterButton_ = new QToolButton;
    filterButton_->setObjectName(QStringLiteral("filterButton"));
    filterButton_->setIconSize(QSize(22, 22));
    filterButton_->setAutoRaise(true);
    connect(filterButton_, &QToolButton::clicked, this, &ScheduledOrdersPage::showFilterPopup);
    row->addWidget(filterButton_);
}

// Repeats the whole display from the current state, so it can be called after any change and as
// often as needed. It needs all the page's widgets to exist, which is why the constructor calls it
// only once they are built.
void ScheduledOrdersPage::refreshChrome()
{
    refreshHeaderControls();
    // Chips: rebuilt, they are few.
    while (QLayoutItem* item = chipLayout_->takeAt(0)) {
        // The layout item and its widget are separate objects and both have to go. The widget is
        // not deleted directly, as a click on one of these buttons may be what led here.
        deleteAfterSignal(item->widget());
        delete item;
    }
    addStatusChips();
    addGroupingChip();
    chipLayout_->addStretch();
    addBulkActions();
    // Shown now rather than when the event loop gets to them, so the strip is fitted to them at once.
    for (QWidget* chip : chipRow_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) chip->show();
    fitChipStrip();

    loadingText_->setText(t("Loading scheduled orders...", "جاري تحميل الطلبات المجدولة..."));
    loadingView_->setVisible(loading_);
    headerRow_->setVisible(!loading_);
    chipScroll_->setVisible(!loading_);
    // Muted grey toned to the page's own background: the fixed grey faded into the dark theme's.
    const QString muted = readableTone(AppTheme::current().colors.textSecondary, palette().color(QPalette::Window)).name();
    auto* emptyTitle = emptyView_->findChild<QLabel*>(QStringLiteral("emptyTitle"));
    emptyTitle->setText(t("No scheduled orders", "لا توجد طلبات مجدولة"));
    emptyTitle->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 600; color: %1;").arg(muted));
    emptyView_->findChild<QLabel*>(QStringLiteral("emptyIcon"))
        ->setPixmap(MaterialIcons::pixmap(0xe8b5, QColor(muted), 64, devicePixelRatioF()));  // schedule
    auto* emptyText = emptyView_->findChild<QLabel*>(QStringLiteral("emptyText"));
    emptyText->setText(t("Scheduled orders from POS will appear here", "ستظهر الطلبات المجدولة من نقطة البيع هنا"));
    emptyText->setStyleSheet(QStringLiteral("color: %1;").arg(muted));
    // The loading view, the empty view and the body share one place, and these conditions let
    // exactly one show: loading gives the first, no listed orders the second, otherwise the body.
    // The empty view therefore also appears when a search or status filter leaves nothing.
    emptyView_->setVisible(!loading_ && proxy_->filtered().empty());
    body_->setVisible(!loading_ && !proxy_->filtered().empty());
    panel_->setVisible(selectedOrder_.has_value());
    body_->findChild<QFrame*>(QStringLiteral("panelDivider"))->setVisible(selectedOrder_.has_value());
    refreshCards();
}

// The title, the selection counter and the search and filter buttons, in the current language.
void ScheduledOrdersPage::refreshHeaderControls()
{
    const bool ar = arabic();
    // Child widgets without a direction of their own follow this one, and the filter popup copies
    // it when it opens.
    setLayoutDirection(ar ? Qt::RightToLeft : Qt::LeftToRight);
    title_->setText(t("Scheduled Orders", "الطلبات المجدولة"));
    const int filtered = int(proxy_->filtered().size());
    // With 2 orders selected out of 7 listed the button reads "2 / 7"; outside selection mode it
    // reads just "7".
    multiToggle_->setText(multiSelect_ ? QStringLiteral("%1 / %2").arg(selectedIds_.size()).arg(filtered)
                                       : QString::number(filtered));
    multiToggle_->setToolTip(multiSelect_ ? t("Exit Selection", "إنهاء التحديد") : t("Select Multiple", "تحديد متعدد"));
    const bool allSelected = selectedIds_.size() == filtered;
    selectAll_->setVisible(multiSelect_);
    // The program's select-all and deselect icons (the ballot-box characters stood there, small and grey).
    selectAll_->setIcon(MaterialIcons::icon(allSelected ? 0xebb6 : 0xe162, AppTheme::current().scheme.primary, 22));
    selectAll_->setIconSize(QSize(22, 22));
    selectAll_->setToolTip(allSelected ? t("Deselect All", "إلغاء تحديد الكل") : t("Select All", "تحديد الكل"));
    search_->setPlaceholderText(t("Search orders...", "البحث في الطلبات..."));
    searchToggle_->setVisible(!multiSelect_);
    searchToggle_->setToolTip(showSearch_ ? t("Close Search", "إغلاق البحث") : t("Search", "بحث"));
    const QColor ink = AppTheme::current().scheme.onSurface;
    searchToggle_->setIcon(MaterialIcons::icon(showSearch_ ? 0xe5cd : 0xe8b6, ink, 22));  // close, search
    filterButton_->setIcon(MaterialIcons::icon(0xe429, ink, 22));                                 // tune
    filterButton_->setVisible(!multiSelect_);
    filterButton_->setToolTip(t("Filter", "تصفية"));
    // Hidden while selecting, and back after it with the text that still narrows the list.
    search_->setVisible(showSearch_ && !multiSelect_);
}

// The delegate paints from this snapshot and does not see later changes to the page's sets, so a
// change of selection, open order or busy ids shows only after this has run. Repainting without a
// model reset keeps the scroll position.
void ScheduledOrdersPage::refreshCards()
{
    ScheduledOrderCardDelegate::ViewState state;
    state.arabic = arabic();
    state.multiSelect = multiSelect_;
    state.selectedIds = selectedIds_;
    // An empty id stands for no open order.
    state.panelOrderId = selectedOrder_ ? selectedOrder_->id : QString();
    state.busyIds = busyIds_;
    delegate_->setViewState(std::move(state));
    list_->viewport()->update();
    pinned_->update();
}

void ScheduledOrdersPage::updatePinnedHeader() { pinned_->follow(*list_); }

void ScheduledOrdersPage::setStatusKey(const QString& key)
{
    // Selection and panel are cleared before the filter changes, because a model reset inside the
    // proxy would run refreshChrome with the old ones. The closing refreshChrome makes the page
    // right even if no reset happens.
    if (multiSelect_) {
        multiSelect_ = false;
        selectedIds_.clear();
    }
    selectedOrder_.reset();
    proxy_->setStatusKey(key);
    refreshChrome();
}

void ScheduledOrdersPage::openOrder(const OrderEvent& order)
{
    // Kept as a copy, independent of the proxy's list. The panel is filled before refreshChrome
    // makes it visible.
    selectedOrder_ = order;
    panel_->showOrder(order, arabic(), QDateTime::currentDateTime(), MoneySettings::current());
    refreshChrome();
}

void ScheduledOrdersPage::closePanel()
{
    selectedOrder_.reset();
    refreshChrome();
}

// Always starts from an empty selection, with the panel closed. A long press passes the pressed
// card's id, which is then the only one selected; the header button passes none.
void ScheduledOrdersPage::enterMultiSelectMode(const std::optional<QString>& orderId)
{
    multiSelect_ = true;
    selectedIds_.clear();
    selectedOrder_.reset();
    if (orderId) selectedIds_.insert(*orderId);
    refreshChrome();
}

void ScheduledOrdersPage::exitMultiSelectMode()
{
    multiSelect_ = false;
    selectedIds_.clear();
    refreshChrome();
}

void ScheduledOrdersPage::toggleOrderSelection(const QString& id)
{
    // remove() tells whether the id was there, so one call both tests and deselects. Taking out
    // the last id ends the mode, whereas deselectAll leaves it on.
    if (selectedIds_.remove(id)) {
        if (selectedIds_.isEmpty()) multiSelect_ = false;
    } else {
        selectedIds_.insert(id);
    }
    refreshChrome();
}

void ScheduledOrdersPage::selectAllVisible()
{
    // filtered() holds positions in orders(), not orders. Ids selected earlier stay in the set.
    for (int i : proxy_->filtered()) selectedIds_.insert(proxy_->orders()[i].id);
    refreshChrome();
}

void ScheduledOrdersPage::deselectAll()
{
    selectedIds_.clear();
    refreshChrome();
}

// Returns copies in the order of the list, so a caller can work through them while its own writes
// make the proxy load anew.
std::vector<OrderEvent> ScheduledOrdersPage::selectedActionableOrders() const
{
    std::vector<OrderEvent> out;
    for (int i : proxy_->filtered()) {
        const OrderEvent& o = proxy_->orders()[i];
        if (selectedIds_.contains(o.id) && o.isPending()) out.push_back(o);
    }
    return out;
}

// The tests go from the most specific target to the card as a whole: group header, live button,
// disabled button, card. A long press skips the buttons and, when a selection is already under
// way, does nothing.
void ScheduledOrdersPage::handleListClick(const QPoint& pos, bool longPress)
{
    const QModelIndex index = list_->indexAt(pos);
    if (!index.isValid()) return;
    const auto& row = proxy_->rowAt(index.row());
    if (row.kind == ScheduledOrdersProxy::Kind::header) {
        proxy_->toggleCollapsed(index.data(ScheduledOrdersProxy::GroupLabelRole).toString());
        return;
    }
    const OrderEvent* order = proxy_->orderAt(index);
    if (!order) return;
    const OrderEvent copy = *order;  // the model may reset under an action
    if (!longPress) {
        // The delegate works out which painted button lies under the point, so it needs the card's
        // rectangle as it stands in the viewport now.
        if (const auto action = delegate_->actionAt(copy, list_->visualRect(index), pos)) {
            switch (*action) {
            case ScheduledOrderCardDelegate::Action::print: return printOrder(copy);
            case ScheduledOrderCardDelegate::Action::complete: return completeOrder(copy);
            case ScheduledOrderCardDelegate::Action::postpone: return postponeOrder(copy);
            case ScheduledOrderCardDelegate::Action::cancel: return cancelOrder(copy);
            }
        }
        // A disabled button ("Cannot print cancelled", one whose action runs) does nothing, not a card click.
        if (!delegate_->buttonTipAt(copy, list_->visualRect(index), pos).isEmpty()) return;
        if (multiSelect_) toggleOrderSelection(copy.id);
        else openOrder(copy);
    } else if (!multiSelect_) {
        enterMultiSelectMode(copy.id);
    }
}

bool ScheduledOrdersPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == chipScroll_ || watched == chipRow_) {
        // Both changes can alter the room the chips need or have. The event is still passed on.
        if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) fitChipStrip();
        return QWidget::eventFilter(watched, event);
    }
    // list_ is null while the constructor is still building the header and the chips.
    if (list_ && watched == list_->viewport()) {
        static QElapsedTimer pressed;
        if (event->type() == QEvent::MouseButtonPress) pressed.start();
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // Decided on release, not while the button is held: let go after 480 ms it is a click,
            // after 520 ms a long press. Without a press seen before, it counts as a click.
            const bool longPress = pressed.isValid() && pressed.elapsed() >= 500;
            handleListClick(mouse->position().toPoint(), longPress);
            // The release stops here, so the view does not handle the same click a second time;
            // the press went through to it.
            return true;
        }
        // Put off to the next turn of the event loop, so the view can deal with its new size
        // first.
        if (event->type() == QEvent::Resize) QTimer::singleShot(0, this, &ScheduledOrdersPage::updatePinnedHeader);
    }
    return QWidget::eventFilter(watched, event);
}

void ScheduledOrdersPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LocaleChange) {
        // The proxy learns the language first, so the refresh after it reads a proxy already
        // switched over.
        proxy_->setArabic(arabic());
        refreshChrome();
    }
    QWidget::changeEvent(event);
}

void ScheduledOrdersPage::showMessage(const QString& message, const QColor& color)
{
    // An Arabic notice reads from the right also when a Latin label opens it ("POS Order ... تم إكماله").
    const QString text = sentenceStart(arabic()) + message;
    // Listeners get the same text as the bar, direction mark included, and get it before the bar
    // is asked to show.
    emit messageShown(text, color);
    // The colour alone selects the kind of notice, by exact match with the palette; any other
    // colour becomes plain information. Only success is passed the database's whenDurable(), as it
    // reports something written.
    if (color == pal::error()) EnhancedSnackBar::showError(this, text);
    else if (color == pal::success()) EnhancedSnackBar::showSuccessOnceDurable(this, db_.connection().whenDurable(), text);
    else if (color == pal::warning()) EnhancedSnackBar::showWarning(this, text);
    else EnhancedSnackBar::showInfo(this, text);
}

}  // namespace orvo

#include "moc_scheduled_orders_page.cpp"
