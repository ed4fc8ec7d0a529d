/*
 * Builds and drives the page: a header, a tab row and a body that shows an empty state, cards or a
 * table, with a document's details stacked over them. The setters change query_ and pass it to the
 * card proxy through applyQuery(); the proxy's reset and insert signals lead to refreshView(),
 * which picks the body and redraws the header and bulk buttons. Construction has two steps: the
 * constructor makes the models, and build() makes the widgets. build() must run before the rows
 * change, because refreshView() uses the widgets without null checks.
 */
#include "app/widgets/document_list/order_list_page.h"

#include "app/widgets/document_list/orders_list_model.h"
#include "app/widgets/document_list/orders_proxy_model.h"
#include "app/widgets/document_list/order_card_delegate.h"
#include "app/widgets/document_list/orders_filter_popup.h"
#include "app/widgets/document_list/orders_list_view.h"
#include "app/widgets/document_list/orders_table_view.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/bidi_text.h"
#include "app/widgets/accessible_names.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QKeySequence>
#include <QLineEdit>
#include <QShortcut>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <climits>

namespace orvo {

// The icon takes the parent's text colour at the time of the call. rebuildHeader() makes the icons
// that depend on state again, with the palette of that moment.
QToolButton* OrderListPage::headerButton(QWidget* parent, char16_t icon, const QString& tip)
{
    auto* button = new QToolButton(parent);
    button->setIcon(MaterialIcons::icon(icon, parent->palette().color(QPalette::Text), 20));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Makes only the models. The widgets need the kind's pure virtual hooks, which cannot be reached
// while the base class is under construction. db and kind are kept as references, so both must
// outlive the page.
OrderListPage::OrderListPage(AppDatabase& db, const OrderListKind& kind, OrderListQuery query,
                             std::vector<Invoice> invoices, std::function<void()> onRefresh,
                             Required<MakeDocumentDetails> makeDetails, QWidget* parent)
    : QWidget(parent), db_(db), kind_(kind), onRefresh_(std::move(onRefresh)), makeDetails_(std::move(makeDetails)),
      query_(std::move(query))
{
    setLayoutDirection(isEnglish() ? Qt::LeftToRight : Qt::RightToLeft);
    model_ = new OrdersListModel(this);
    model_->setInvoices(std::move(invoices));
    proxy_ = new OrdersProxyModel(this);
    if (kind_.firstCards > 0) proxy_->setPaging(kind_.firstCards, kind_.moreCards);
    proxy_->setQuery(query_);
    proxy_->setOrdersModel(model_);
    // One proxy feeds both views unless the kind asks for a second; tableRows_ != proxy_ is the
    // test for that case further down.
    tableRows_ = proxy_;
    if (kind_.tableHasOwnRows) {
        // The table takes every match; it filters only while it is shown.
        tableRows_ = new OrdersProxyModel(this);
        // A first page of 1073741823 rows is longer than any real list, so the table is not paged.
        // No model is attached yet: refreshView() does that when the table is first shown.
        tableRows_->setPaging(INT_MAX / 2, 0);
    }
    // Connected after the model is set, so filling the proxy above cannot call refreshView() while
    // body_, loadMore_ and the views are still null.
    connect(proxy_, &QAbstractItemModel::modelReset, this, &OrderListPage::refreshView);
    connect(proxy_, &QAbstractItemModel::rowsInserted, this, &OrderListPage::refreshView);
}

// main_ comes first because the header and body are made as its children. rebuildTabs() and
// refreshView() come last because they fill widgets made by the steps above.
void OrderListPage::build()
{
    stack_ = new QStackedLayout(this);
    stack_->setStackingMode(QStackedLayout::StackOne);
    main_ = new QWidget(this);
    auto* column = new QVBoxLayout(main_);
    column->setContentsMargins(12, 12, 12, 0);
    column->setSpacing(10);
    column->addWidget(buildHeader());
    column->addWidget(buildTabRow());
    column->addWidget(buildBody(), 1);
    stack_->addWidget(main_);
    rebuildTabs();
    refreshView();
}

// The popup is a child widget, so QWidget would delete it only after this class's members are
// gone, while its callbacks still hold this page. Closing it here comes before that.
OrderListPage::~OrderListPage()
{
    closeFilterPopup();
}

bool OrderListPage::isEnglish() const
{
    return AppLocalizations::of(this).localeName() == QLatin1String("en");
}

// Any locale other than "en" gets the Arabic text, in step with the layout direction set in the
// constructor.
QString OrderListPage::t(const char* english, const char* arabic) const
{
    return isEnglish() ? QString::fromUtf8(english) : QString::fromUtf8(arabic);
}

QWidget* OrderListPage::buildHeader()
{
    auto* header = new QWidget(main_);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    title_ = new QLabel(header);
    title_->setStyleSheet(QStringLiteral("font-size:20px;font-weight:bold;"));
    row->addWidget(title_);
    selectionChip_ = headerButton(header, 0xe6b1, t("Select Multiple", "تحديد متعدد"));
    selectionChip_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(selectionChip_, &QToolButton::clicked, this, [this] {
        if (multiSelect_) exitMultiSelectMode();
        else enterMultiSelectMode();
    });
    row->addWidget(selectionChip_);
    selectAll_ = headerButton(header, 0xe162, t(kind_.selectAll));
    if (kind_.selectAllShowsText) selectAll_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Sizes are compared, not ids. rebuildHeader() and selectAllText() make the same test, so the
    // icon, the text and the click agree; change all three together.
    connect(selectAll_, &QToolButton::clicked, this, [this] {
        if (selected_.size() == proxy_->shownCount()) deselectAll();
        else selectAllVisible();
    });
    row->addWidget(selectAll_);
    row->addStretch();
    addHeaderExtras(header, row);
    search_ = new QLineEdit(header);
    search_->setFixedWidth(250);
    search_->setPlaceholderText(t(kind_.searchPlaceholder));
    search_->addAction(MaterialIcons::icon(0xe8b6, palette().color(QPalette::PlaceholderText), 18),
                       QLineEdit::LeadingPosition);
    // textChanged also fires when code sets the text, so code that writes to the field blocks its
    // signals first.
    connect(search_, &QLineEdit::textChanged, this, &OrderListPage::setSearchText);
    row->addWidget(search_);
    searchToggle_ = headerButton(header, 0xe8b6, t(kind_.searchTip));
    connect(searchToggle_, &QToolButton::clicked, this, [this] { setSearchVisible(!searchVisible_); });
    row->addWidget(searchToggle_);
    filterButton_ = headerButton(header, 0xe429, t("Filter", "تصفية"));
    connect(filterButton_, &QToolButton::clicked, this, &OrderListPage::showFilterPopup);
    row->addWidget(filterButton_);
    auto* toggle = new QWidget(header);
    // The name ties the style rule to this frame alone; a rule without it would also draw the
    // border around the two buttons inside.
    toggle->setObjectName(QStringLiteral("viewToggle"));
    toggle->setStyleSheet(QStringLiteral("#viewToggle{border:1px solid palette(mid);border-radius:8px;}"));
    auto* segments = new QHBoxLayout(toggle);
    segments->setContentsMargins(1, 1, 1, 1);
    segments->setSpacing(0);
    cardToggle_ = headerButton(toggle, 0xe896, t("Card View", "عرض البطاقات"));
    tableToggle_ = headerButton(toggle, 0xf101, t("Table View", "عرض الجدول"));
    connect(cardToggle_, &QToolButton::clicked, this, [this] { setTableView(false); });
    connect(tableToggle_, &QToolButton::clicked, this, [this] { setTableView(true); });
    segments->addWidget(cardToggle_);
    segments->addWidget(tableToggle_);
    row->addWidget(toggle);
    return header;
}

QWidget* OrderListPage::buildBody()
{
    body_ = new QStackedWidget(main_);
    empty_ = buildEmptyState(body_);
    body_->addWidget(empty_);
    cardsPane_ = new QWidget(body_);
    auto* cards = new QVBoxLayout(cardsPane_);
    cards->setContentsMargins(kind_.cardMargins);
    if (kind_.cardSpacing >= 0) cards->setSpacing(kind_.cardSpacing);
    list_ = new OrdersListView(cardsPane_);
    if (kind_.loadMoreDelayMs >= 0) list_->setLoadMoreDelay(kind_.loadMoreDelayMs);
    delegate_ = new OrderCardDelegate([this](const Invoice& invoice) { return cardState(invoice); }, list_);
    list_->setCardDelegate(delegate_);
    list_->setModel(proxy_);
    cards->addWidget(list_, 1);
    loadMore_ = buildLoadMoreRow(cardsPane_);
    cards->addWidget(loadMore_);
    body_->addWidget(cardsPane_);
    connectCards();
    table_ = new OrdersTableView([this](const Invoice& invoice) { return tableOffers(invoice); }, body_);
    table_->setModel(tableRows_);
    // The row counts in tableRows_, which can hold more rows than the cards offer. With 100 cards
    // shown, row 150 of a separate table has to be looked up there, not in proxy_.
    connect(table_, &OrdersTableView::rowTapped, this, [this](int row) {
        if (const Invoice* invoice = tableRows_->invoiceAt(row)) openDetails(*invoice);
    });
    connect(table_, &OrdersTableView::entryChosen, this, [this](int row, const QString& value) { onTableEntry(row, value); });
    body_->addWidget(table_);
    return body_;
}

// Needs delegate_, so buildBody() calls it after the cards are made. A tap selects in multi-select
// and opens the details otherwise; a long press starts multi-select with that document and does
// nothing once it is on.
void OrderListPage::connectCards()
{
    connect(delegate_, &OrderCardDelegate::cardTapped, this, [this](int row) {
        const Invoice* invoice = proxy_->invoiceAt(row);
        if (!invoice) return;
        if (multiSelect_) toggleOrderSelection(invoice->id.value_or(0));
        else openDetails(*invoice);
    });
    connect(delegate_, &OrderCardDelegate::cardLongPressed, this, [this](int row) {
        const Invoice* invoice = proxy_->invoiceAt(row);
        if (invoice && !multiSelect_) enterMultiSelectMode(invoice->id);
    });
    connect(delegate_, &OrderCardDelegate::buttonPressed, this,
            [this](int row, OrderCardButton button) { onCardButton(row, int(button)); });
    connectCardsExtras();
}

// With 240 matches and 3 selected this gives "3 / 240", and outside multi-select just "240". The
// count covers all matches, not only the cards loaded so far.
QString OrderListPage::selectionChipText() const
{
    if (multiSelect_) return QStringLiteral("%1 / %2").arg(selected_.size()).arg(proxy_->matchCount());
    return QString::number(proxy_->matchCount());
}

QString OrderListPage::selectAllText() const
{
    return selected_.size() == proxy_->shownCount() ? t(kind_.deselectAll) : t(kind_.selectAll);
}

// Reads the row's own hidden flag. isVisible() would also be false whenever the page itself is not
// on screen.
bool OrderListPage::showsLoadMoreRow() const
{
    return !loadMore_->isHidden();
}

bool OrderListPage::showsEmptyState() const
{
    return body_->currentWidget() == empty_;
}

// Sets everything again from the current state, so it can be called at any time after build() and
// as often as needed.
void OrderListPage::rebuildHeader()
{
    title_->setText(headerTitle());
    // Named as the page, so a list the keys reach while its rows still load
    // (no card current yet) is not a nameless stop for a screen reader.
    if (list_) list_->setAccessibleName(headerTitle());
    if (table_) table_->setAccessibleName(headerTitle());
    // Isolated left to right: after the Arabic title "1 / 3" read "3 / 1", the count before the selection.
    selectionChip_->setText(figureInLine(selectionChipText(), isRightToLeft()));
    selectionChip_->setToolTip(multiSelect_ ? t("Exit Selection", "إنهاء التحديد") : t("Select Multiple", "تحديد متعدد"));
    selectionChip_->setStyleSheet(multiSelect_ ? QStringLiteral("QToolButton{border:1px solid palette(highlight);"
                                                                "border-radius:12px;color:palette(highlight);padding:2px 6px;}")
                                               : QStringLiteral("QToolButton{padding:2px 6px;}"));
    selectAll_->setVisible(multiSelect_);
    const bool all = selected_.size() == proxy_->shownCount();
    selectAll_->setIcon(MaterialIcons::icon(all ? 0xebb6 : 0xe162, palette().color(QPalette::Text), 20));
    if (kind_.selectAllShowsText) selectAll_->setText(selectAllText());
    selectAll_->setToolTip(selectAllText());
    // Only hides the widgets: searchVisible_ and query_ keep their values, so the filter stays in
    // force and the search field returns when selection ends.
    const bool aside = kind_.headerStepsAsideInSelection && multiSelect_;
    search_->setVisible(!aside && searchVisible_);
    searchToggle_->setVisible(!aside);
    searchToggle_->setIcon(MaterialIcons::icon(searchVisible_ ? 0xe5cd : 0xe8b6, palette().color(QPalette::Text), 20));
    searchToggle_->setToolTip(searchVisible_ ? t(kind_.closeSearchTip) : t(kind_.searchTip));
    filterButton_->setVisible(!aside);
    // The parent is the bordered frame around both toggles; hiding the buttons alone would leave
    // an empty border.
    cardToggle_->parentWidget()->setVisible(!aside);
    const QColor primary = palette().color(QPalette::Highlight);
    const QColor text = palette().color(QPalette::Text);
    cardToggle_->setIcon(MaterialIcons::icon(0xe896, tableView_ ? text : primary, 20));
    tableToggle_->setIcon(MaterialIcons::icon(0xf101, tableView_ ? primary : text, 20));
    const QString on = QStringLiteral("QToolButton{background:rgba(33,150,243,40);border-radius:7px;}");
    cardToggle_->setStyleSheet(tableView_ ? QString() : on);
    tableToggle_->setStyleSheet(tableView_ ? on : QString());
    AccessibleNames::setChosen(cardToggle_, !tableView_);
    AccessibleNames::setChosen(tableToggle_, tableView_);
    rebuildHeaderExtras();
}

// The empty test asks proxy_ in both views, because a separate table proxy may be out of date or
// have no model yet.
void OrderListPage::refreshView()
{
    if (proxy_->matchCount() == 0) {
        showEmptyState();
        body_->setCurrentWidget(empty_);
    } else if (tableView_) {
        // tableStale_ starts true and is set again by applyQuery() and setInvoices(). A separate
        // table therefore filters on its first showing and after a change, and switching back and
        // forth in between costs nothing. The model is attached on the first pass only.
        if (tableRows_ != proxy_ && tableStale_) {
            tableRows_->setQuery(query_);
            if (!tableRows_->ordersModel()) tableRows_->setOrdersModel(model_);
            tableStale_ = false;
        }
        body_->setCurrentWidget(table_);
    } else {
        body_->setCurrentWidget(cardsPane_);
    }
    loadMore_->setVisible(!tableView_ && proxy_->canFetchMore({}));
    rebuildHeader();
    rebuildBulkButtons();
    // Selection lives in selected_, outside the models, so no model signal announces it; the views
    // are repainted here to pick it up.
    list_->viewport()->update();
    table_->viewport()->update();
}

// The flag is set before the query, because the proxy's signals can run refreshView() inside
// setQuery(), and it would then skip the table as up to date.
void OrderListPage::applyQuery()
{
    tableStale_ = true;
    proxy_->setQuery(query_);
}

// Marks the table out of date before the model changes, for the same reason as in applyQuery().
// The kind's hook runs last, with the new documents in place.
void OrderListPage::setInvoices(std::vector<Invoice> invoices)
{
    tableStale_ = true;
    model_->setInvoices(std::move(invoices));
    invoicesChanged();
}

void OrderListPage::setSearchVisible(bool visible)
{
    searchVisible_ = visible;
    if (!visible) {
        // Signals are blocked so clear() does not reach setSearchText(); the query is emptied
        // below instead, and only if it held a text.
        search_->blockSignals(true);
        search_->clear();
        search_->blockSignals(false);
        search_->clearFocus();
        if (!query_.searchQuery.isEmpty()) {
            query_.searchQuery.clear();
            applyQuery();
        }
    }
    if (kind_.searchToggleRequeries) applyQuery();
    rebuildHeader();
    // Focus waits for the next turn of the event loop, after the field has been shown. With
    // search_ as context, the call is dropped if the field is destroyed first.
    if (visible) QTimer::singleShot(0, search_, [field = search_] { field->setFocus(); });
}

// Reached both from the field's own signal and from other callers. In the first case the texts are
// already equal; in the second the field is updated with signals blocked, so this method is not
// entered again.
void OrderListPage::setSearchText(const QString& text)
{
    if (search_->text() != text) {
        search_->blockSignals(true);
        search_->setText(text);
        search_->blockSignals(false);
    }
    query_.searchQuery = text;
    applyQuery();
}

void OrderListPage::setPaymentStatus(std::optional<PaymentStatus> status)
{
    query_.paymentStatus = status;
    applyQuery();
}

void OrderListPage::setSortBy(const QString& key)
{
    query_.sortBy = key;
    applyQuery();
}

void OrderListPage::setSortAscending(bool ascending)
{
    query_.sortAscending = ascending;
    applyQuery();
}

// The early return keeps viewChanged() to real switches. refreshView() is called directly because
// a switch does not touch the proxy, so no signal would bring it.
void OrderListPage::setTableView(bool table)
{
    if (table == tableView_) return;
    tableView_ = table;
    viewChanged();
    refreshView();
}

// The popup gets a copy of the current choices and reports changes through the setters, so they
// take the same path as any other query change. An open popup is closed first, leaving one at a
// time.
void OrderListPage::showFilterPopup()
{
    closeFilterPopup();
    OrdersFilterChoices choices;
    choices.purchaseForm = kind_.purchaseFilter;
    choices.paymentStatus = query_.paymentStatus;
    choices.orderType = query_.orderType;
    choices.sortBy = query_.sortBy;
    choices.sortAscending = query_.sortAscending;
    OrdersFilterCallbacks callbacks;
    callbacks.onPaymentStatusChanged = [this](std::optional<PaymentStatus> s) { setPaymentStatus(s); };
    callbacks.onSortByChanged = [this](const QString& key) { setSortBy(key); };
    callbacks.onSortAscendingChanged = [this](bool on) { setSortAscending(on); };
    callbacks.onRefresh = [this] {
        closeFilterPopup();
        // Put off until the event loop turns, so the refresh does not run inside the popup's own
        // callback. The page is the context, so nothing runs if it is gone by then.
        QTimer::singleShot(0, this, [this] { refresh(); });
    };
    // The kind can change the choices and callbacks here; it must come before the callbacks are
    // moved into the popup.
    fillFilter(choices, callbacks);
    auto* popup = new OrdersFilterPopup(choices, std::move(callbacks), isEnglish(), this);
    const QRect anchor(filterButton_->mapToGlobal(QPoint(0, 0)), filterButton_->size());
    popup->setGeometry(QRect(OrdersFilterPopup::positionUnder(anchor, layoutDirection(), kind_.filterWidth),
                             QSize(kind_.filterWidth, popup->sizeHint().height())));
    popup_ = popup;
    popup->show();
}

OrdersFilterPopup* OrderListPage::filterPopup() const
{
    return qobject_cast<OrdersFilterPopup*>(popup_.data());
}

void OrderListPage::closeFilterPopup()
{
    if (popup_) popup_->close();
    popup_ = nullptr;
}

// Each match is a position in proxy_->invoices(), not a row on screen, so documents beyond the
// cards loaded so far are included. The result holds copies.
std::vector<Invoice> OrderListPage::filteredInvoices() const
{
    std::vector<Invoice> out;
    out.reserve(proxy_->matches().size());
    for (int row : proxy_->matches()) out.push_back(proxy_->invoices()[std::size_t(row)]);
    return out;
}

OrderCardState OrderListPage::cardState(const Invoice& invoice) const
{
    OrderCardState state;
    state.isSelectionMode = multiSelect_;
    state.isSelected = multiSelect_ && invoice.id && selected_.contains(*invoice.id);
    if (invoice.confirmedSalesOrderId) {
        // Searches the proxy's whole list, not just the matches, so the linked number appears even
        // when that document is filtered out. This is a linear pass for each linked card.
        for (const Invoice& other : proxy_->invoices()) {
            if (other.id == invoice.confirmedSalesOrderId) state.linkedNumber = other.number();
        }
    }
    // Runs last, so the kind can override what is set above.
    fillCardState(state, invoice);
    return state;
}

namespace {

// Looks only at enabled shortcuts owned directly by a widget above `from`; those of `from` itself
// and of sibling widgets do not count.
bool anAncestorAnswers(const QWidget* from, const QKeySequence& key)
{
    for (const QWidget* w = from->parentWidget(); w; w = w->parentWidget()) {
        for (const QShortcut* own : w->findChildren<QShortcut*>(Qt::FindDirectChildrenOnly))
            if (own->key() == key && own->isEnabled()) return true;
    }
    return false;
}

}  // namespace

int OrderListPage::presentDetails(InvoiceDetailsOptions options)
{
    if (details_) {
        stack_->removeWidget(details_);
        details_->deleteLater();
    }
    // With ids 7, 9 and 12 listed and 9 opened, the index is 1. It stays -1 when there is no list
    // or the document is not in it, and the last of equal ids wins.
    int index = -1;
    for (int i = 0; options.invoices && i < int(options.invoices->size()); ++i) {
        if ((*options.invoices)[std::size_t(i)].id == options.invoice.id) index = i;
    }
    options.initialIndex = index;
    options.isEmbedded = true;
    // The page may ask to close from inside its own event handler, so closing waits for the event
    // loop. The guarded pointer covers a list page destroyed before the details page calls back.
    options.onClose = [self = QPointer(this)] {
        if (self) QTimer::singleShot(0, self, [self] { self->closeDetails(); });
    };
    // Copied before options is moved into the maker; the shortcuts below use the same way back.
    const std::function<void()> back = options.onClose;
    QWidget* page = makeDetails_(db_, std::move(options), this);
    details_ = page;
    stack_->addWidget(page);
    stack_->setCurrentWidget(page);
    // Escape or Alt+Left goes back to the list, as from a page pushed over
    // another; the page takes the focus so the keys reach it (it was left on
    // the hidden list, and neither key did anything).
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_Left)}) {
        // A page that holds this list and answers the key itself keeps it: two would cancel out.
        if (anAncestorAnswers(this, key)) continue;
        auto* shortcut = new QShortcut(key, page);
        // The keys work only while focus is inside the details page, which is why focus is moved
        // there below. The shortcuts are the page's children and go with it.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, page, back);
    }
    if (QWidget* first = Navigator::firstStop(page)) first->setFocus(Qt::OtherFocusReason);
    else page->setFocus(Qt::OtherFocusReason);
    return index;
}

// deleteLater() leaves the old page alive until the event loop runs, so it is taken off the stack
// and details_ is cleared by hand; detailsPage() then answers null at once.
void OrderListPage::dropDetails()
{
    if (details_) {
        stack_->removeWidget(details_);
        details_->deleteLater();
    }
    details_ = nullptr;
    // Comes before the focus tests below: while main_ is hidden behind the details, neither view
    // counts as visible to this page and none would take the focus.
    stack_->setCurrentWidget(main_);
    // Back on the list the keys go on from the view the user left.
    if (table_ && table_->isVisibleTo(this)) table_->setFocus(Qt::OtherFocusReason);
    else if (list_ && list_->isVisibleTo(this)) list_->setFocus(Qt::OtherFocusReason);
}

}  // namespace orvo

#include "moc_order_list_page.cpp"
