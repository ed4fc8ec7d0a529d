#include "app/features/purchases/pages/purchase_page.h"
#include "app/theme/readable_tone.h"

#include "app/features/documents/pages/invoice_details_page.h"
#include "app/features/purchases/services/purchase_offers.h"
#include "app/features/sales_orders/models/orders_list_model.h"
#include "app/features/sales_orders/models/orders_proxy_model.h"
#include "app/features/sales_orders/widgets/order_card_delegate.h"
#include "app/features/sales_orders/widgets/orders_filter_popup.h"
#include "app/features/sales_orders/widgets/orders_list_view.h"
#include "app/features/sales_orders/widgets/orders_table_view.h"
#include "app/l10n/app_localizations.h"
#include "app/widgets/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <climits>

namespace orvo {

namespace {

struct PurchaseTab {
    OrderType type;
    quint32 color;
    char16_t icon;
    const char* english;
    const char* arabic;
};

const PurchaseTab kPurchaseTabs[] = {
    {OrderType::purchaseOrder, 0xFFFF9800, 0xe8cc, "Purchase Orders", "طلبات الشراء"},
    {OrderType::purchaseReturn, 0xFFE57373, 0xe928, "Purchase Returns", "مرتجعات المشتريات"},
};

QToolButton* headerButton(QWidget* parent, char16_t icon, const QString& tip)
{
    auto* button = new QToolButton(parent);
    button->setIcon(MaterialIcons::icon(icon, parent->palette().color(QPalette::Text), 20));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

PurchasePage::PurchasePage(AppDatabase& db, PurchasePageOptions options, QWidget* parent)
    : QWidget(parent), db_(db), options_(std::move(options))
{
    query_.orderType = OrderType::purchaseOrder;
    setLayoutDirection(isEnglish() ? Qt::LeftToRight : Qt::RightToLeft);
    model_ = new OrdersListModel(this);
    model_->setInvoices(std::move(options_.invoices));
    options_.invoices.clear();
    cards_ = new OrdersProxyModel(this);
    cards_->setPaging(kFirstCards, kMoreCards);
    cards_->setQuery(query_);
    cards_->setOrdersModel(model_);
    // The table takes every match; it filters only while it is shown.
    tableRows_ = new OrdersProxyModel(this);
    tableRows_->setPaging(INT_MAX / 2, 0);
    connect(cards_, &QAbstractItemModel::modelReset, this, &PurchasePage::refreshView);
    connect(cards_, &QAbstractItemModel::rowsInserted, this, &PurchasePage::refreshView);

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

PurchasePage::~PurchasePage()
{
    closeFilterPopup();
}

bool PurchasePage::isEnglish() const
{
    return AppLocalizations::of(this).localeName() == QLatin1String("en");
}

QString PurchasePage::t(const char* english, const char* arabic) const
{
    return isEnglish() ? QString::fromUtf8(english) : QString::fromUtf8(arabic);
}

QWidget* PurchasePage::buildHeader()
{
    auto* header = new QWidget(main_);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* title = new QLabel(QStringLiteral("Purchase"), header);
    title->setStyleSheet(QStringLiteral("font-size:20px;font-weight:bold;"));
    row->addWidget(title);
    selectionChip_ = headerButton(header, 0xe6b1, QStringLiteral("Select Multiple"));
    selectionChip_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(selectionChip_, &QToolButton::clicked, this, [this] {
        if (multiSelect_) exitMultiSelectMode();
        else enterMultiSelectMode();
    });
    row->addWidget(selectionChip_);
    selectAll_ = headerButton(header, 0xe162, t("Select All", "تحديد الكل"));
    selectAll_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(selectAll_, &QToolButton::clicked, this, [this] {
        if (selected_.size() == cards_->shownCount()) deselectAll();
        else selectAllVisible();
    });
    row->addWidget(selectAll_);
    row->addStretch();
    newOrder_ = headerButton(header, 0xe145, t("New Purchase Order", "أمر شراء جديد"));
    newOrder_->setObjectName(QStringLiteral("newPurchaseOrder"));
    newOrder_->setText(newOrder_->toolTip());
    newOrder_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    newOrder_->setVisible(bool(options_.onStartPurchaseOrder));
    connect(newOrder_, &QToolButton::clicked, this, &PurchasePage::startPurchaseOrder);
    row->addWidget(newOrder_);
    search_ = new QLineEdit(header);
    search_->setFixedWidth(250);
    search_->setPlaceholderText(QStringLiteral("Search purchases..."));
    search_->addAction(MaterialIcons::icon(0xe8b6, palette().color(QPalette::PlaceholderText), 18),
                       QLineEdit::LeadingPosition);
    connect(search_, &QLineEdit::textChanged, this, &PurchasePage::setSearchText);
    row->addWidget(search_);
    searchToggle_ = headerButton(header, 0xe8b6, QStringLiteral("Search"));
    connect(searchToggle_, &QToolButton::clicked, this, [this] { setSearchVisible(!searchVisible_); });
    row->addWidget(searchToggle_);
    filterButton_ = headerButton(header, 0xe429, t("Filter", "تصفية"));
    connect(filterButton_, &QToolButton::clicked, this, &PurchasePage::showFilterPopup);
    row->addWidget(filterButton_);
    auto* toggle = new QWidget(header);
    toggle->setObjectName(QStringLiteral("viewToggle"));
    toggle->setStyleSheet(QStringLiteral("#viewToggle{border:1px solid palette(mid);border-radius:8px;}"));
    auto* segments = new QHBoxLayout(toggle);
    segments->setContentsMargins(1, 1, 1, 1);
    segments->setSpacing(0);
    cardToggle_ = headerButton(toggle, 0xe896, QStringLiteral("Card View"));
    tableToggle_ = headerButton(toggle, 0xf101, QStringLiteral("Table View"));
    connect(cardToggle_, &QToolButton::clicked, this, [this] { setTableView(false); });
    connect(tableToggle_, &QToolButton::clicked, this, [this] { setTableView(true); });
    segments->addWidget(cardToggle_);
    segments->addWidget(tableToggle_);
    row->addWidget(toggle);
    return header;
}

QWidget* PurchasePage::buildTabRow()
{
    tabRow_ = new QWidget(main_);
    tabRow_->setFixedHeight(48);
    auto* row = new QHBoxLayout(tabRow_);
    row->setContentsMargins(2, 2, 2, 4);
    row->setSpacing(8);
    tabs_ = new QHBoxLayout;
    tabs_->setSpacing(8);
    row->addLayout(tabs_);
    row->addStretch(1);
    bulk_ = new QHBoxLayout;
    bulk_->setSpacing(8);
    row->addLayout(bulk_);
    return tabRow_;
}

QWidget* PurchasePage::buildBody()
{
    body_ = new QStackedWidget(main_);
    empty_ = new QLabel(body_);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setStyleSheet(QStringLiteral("font-size:16px;color:palette(placeholder-text);"));
    body_->addWidget(empty_);
    body_->addWidget(buildCards());
    table_ = new OrdersTableView([this](const Invoice&) { return PurchaseOffers::tableCallbacks(*query_.orderType); },
                                 body_);
    table_->setModel(tableRows_);
    connect(table_, &OrdersTableView::rowTapped, this, [this](int row) {
        if (const Invoice* invoice = tableRows_->invoiceAt(row)) openDetails(*invoice);
    });
    connect(table_, &OrdersTableView::entryChosen, this, &PurchasePage::onTableEntry);
    body_->addWidget(table_);
    return body_;
}

QWidget* PurchasePage::buildCards()
{
    cardsPane_ = new QWidget(body_);
    auto* cards = new QVBoxLayout(cardsPane_);
    cards->setContentsMargins(16, 8, 16, 8);
    cards->setSpacing(0);
    list_ = new OrdersListView(cardsPane_);
    list_->setLoadMoreDelay(kLoadMoreDelayMs);
    delegate_ = new OrderCardDelegate([this](const Invoice& invoice) { return cardState(invoice); }, list_);
    list_->setCardDelegate(delegate_);
    list_->setModel(cards_);
    cards->addWidget(list_, 1);
    // The trailing row while more cards wait: a small ring with 16 around it.
    auto* ring = new QLabel(cardsPane_);
    ring->setPixmap(MaterialIcons::pixmap(0xe863, palette().color(QPalette::Highlight), 24, devicePixelRatioF()));
    ring->setAlignment(Qt::AlignCenter);
    ring->setContentsMargins(16, 16, 16, 16);
    loadMore_ = ring;
    cards->addWidget(loadMore_);
    connectCards();
    return cardsPane_;
}

void PurchasePage::connectCards()
{
    connect(delegate_, &OrderCardDelegate::cardTapped, this, [this](int row) {
        const Invoice* invoice = cards_->invoiceAt(row);
        if (!invoice) return;
        if (multiSelect_) toggleOrderSelection(invoice->id.value_or(0));
        else openDetails(*invoice);
    });
    connect(delegate_, &OrderCardDelegate::cardLongPressed, this, [this](int row) {
        const Invoice* invoice = cards_->invoiceAt(row);
        if (invoice && !multiSelect_) enterMultiSelectMode(invoice->id);
    });
    connect(delegate_, &OrderCardDelegate::buttonPressed, this,
            [this](int row, OrderCardButton button) { onCardButton(row, int(button)); });
}

void PurchasePage::rebuildTabs()
{
    while (QLayoutItem* item = tabs_->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    for (const PurchaseTab& look : kPurchaseTabs) {
        const bool active = query_.orderType == look.type;
        // The tab's hue in a shade its label reads in.
        const QColor color = readableTone(QColor::fromRgba(look.color), palette().color(QPalette::Base));
        auto* tab = new QToolButton(tabRow_);
        tab->setObjectName(QStringLiteral("tab:") + QString::fromLatin1(look.english));
        tab->setCursor(Qt::PointingHandCursor);
        tab->setIcon(MaterialIcons::icon(look.icon, active ? color : palette().color(QPalette::PlaceholderText), 18));
        tab->setText(isEnglish() ? QString::fromUtf8(look.english) : QString::fromUtf8(look.arabic));
        tab->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        QColor border = color;
        border.setAlphaF(0.5);
        const QString edge = isEnglish() ? QStringLiteral("left") : QStringLiteral("right");
        tab->setStyleSheet(
            active ? QStringLiteral("QToolButton{background:palette(base);border:1.5px solid %1;border-radius:10px;"
                                    "padding:6px 10px;font-weight:600;color:%2;border-%3:3px solid %2;}")
                         .arg(border.name(QColor::HexArgb), color.name(), edge)
                   : QStringLiteral("QToolButton{background:palette(alternate-base);border:1px solid palette(mid);"
                                    "border-radius:10px;padding:6px 10px;color:%1;}")
                         .arg(readableTone(palette().color(QPalette::PlaceholderText), palette().color(QPalette::AlternateBase)).name()));
        const OrderType type = look.type;
        connect(tab, &QToolButton::clicked, this, [this, type] { selectTab(type); });
        tabs_->addWidget(tab);
    }
}

QString PurchasePage::selectionChipText() const
{
    if (multiSelect_) return QStringLiteral("%1 / %2").arg(selected_.size()).arg(cards_->matchCount());
    return QString::number(cards_->matchCount());
}

QString PurchasePage::selectAllText() const
{
    return selected_.size() == cards_->shownCount() ? t("Deselect All", "إلغاء تحديد الكل")
                                                    : t("Select All", "تحديد الكل");
}

bool PurchasePage::showsLoadMoreRow() const
{
    return !loadMore_->isHidden();
}

bool PurchasePage::showsEmptyState() const
{
    return body_->currentWidget() == empty_;
}

QString PurchasePage::emptyStateText() const
{
    return empty_->text();
}

void PurchasePage::rebuildHeader()
{
    selectionChip_->setText(selectionChipText());
    selectionChip_->setToolTip(multiSelect_ ? QStringLiteral("Exit Selection") : QStringLiteral("Select Multiple"));
    selectionChip_->setStyleSheet(multiSelect_ ? QStringLiteral("QToolButton{border:1px solid palette(highlight);"
                                                                "border-radius:12px;color:palette(highlight);padding:2px 6px;}")
                                               : QStringLiteral("QToolButton{padding:2px 6px;}"));
    selectAll_->setVisible(multiSelect_);
    const bool all = selected_.size() == cards_->shownCount();
    selectAll_->setIcon(MaterialIcons::icon(all ? 0xebb6 : 0xe162, palette().color(QPalette::Text), 20));
    selectAll_->setText(selectAllText());
    selectAll_->setToolTip(selectAllText());
    search_->setVisible(searchVisible_);
    searchToggle_->setIcon(MaterialIcons::icon(searchVisible_ ? 0xe5cd : 0xe8b6, palette().color(QPalette::Text), 20));
    searchToggle_->setToolTip(searchVisible_ ? QStringLiteral("Close Search") : QStringLiteral("Search"));
    const QColor primary = palette().color(QPalette::Highlight);
    const QColor text = palette().color(QPalette::Text);
    cardToggle_->setIcon(MaterialIcons::icon(0xe896, tableView_ ? text : primary, 20));
    tableToggle_->setIcon(MaterialIcons::icon(0xf101, tableView_ ? primary : text, 20));
    const QString on = QStringLiteral("QToolButton{background:rgba(33,150,243,40);border-radius:7px;}");
    cardToggle_->setStyleSheet(tableView_ ? QString() : on);
    tableToggle_->setStyleSheet(tableView_ ? on : QString());
}

void PurchasePage::refreshView()
{
    if (cards_->matchCount() == 0) {
        const QString tab = *query_.orderType == OrderType::purchaseOrder ? t("Purchase Orders", "طلبات الشراء")
                                                                         : t("Purchase Returns", "مرتجعات المشتريات");
        // The tab's label already says what is listed.
        empty_->setText(isEnglish() ? QStringLiteral("No %1").arg(tab) : QStringLiteral("لا توجد %1").arg(tab));
        body_->setCurrentWidget(empty_);
    } else if (tableView_) {
        if (tableStale_) {
            tableRows_->setQuery(query_);
            if (!tableRows_->ordersModel()) tableRows_->setOrdersModel(model_);
            tableStale_ = false;
        }
        body_->setCurrentWidget(table_);
    } else {
        body_->setCurrentWidget(cardsPane_);
    }
    loadMore_->setVisible(!tableView_ && cards_->canFetchMore({}));
    rebuildHeader();
    rebuildBulkButtons();
    list_->viewport()->update();
    table_->viewport()->update();
}

void PurchasePage::applyQuery()
{
    tableStale_ = true;
    cards_->setQuery(query_);
}

void PurchasePage::setInvoices(std::vector<Invoice> invoices)
{
    tableStale_ = true;
    model_->setInvoices(std::move(invoices));
    if (details_) showDetails();
}

void PurchasePage::selectTab(OrderType type)
{
    if (multiSelect_) exitMultiSelectMode();
    if (query_.orderType == type) return;
    query_.orderType = type;
    applyQuery();
    rebuildTabs();
}

void PurchasePage::setSearchVisible(bool visible)
{
    searchVisible_ = visible;
    if (!visible) {
        search_->blockSignals(true);
        search_->clear();
        search_->blockSignals(false);
        search_->clearFocus();
        query_.searchQuery.clear();
    }
    applyQuery();
    if (visible) QTimer::singleShot(0, search_, [field = search_] { field->setFocus(); });
}

void PurchasePage::setSearchText(const QString& text)
{
    if (search_->text() != text) {
        search_->blockSignals(true);
        search_->setText(text);
        search_->blockSignals(false);
    }
    query_.searchQuery = text;
    applyQuery();
}

void PurchasePage::setPaymentStatus(std::optional<PaymentStatus> status)
{
    query_.paymentStatus = status;
    applyQuery();
}

void PurchasePage::setSortBy(const QString& key)
{
    query_.sortBy = key;
    applyQuery();
}

void PurchasePage::setSortAscending(bool ascending)
{
    query_.sortAscending = ascending;
    applyQuery();
}

void PurchasePage::setTableView(bool table)
{
    if (table == tableView_) return;
    tableView_ = table;
    refreshView();
}

void PurchasePage::showFilterPopup()
{
    closeFilterPopup();
    OrdersFilterChoices choices;
    choices.purchaseForm = true;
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
        QTimer::singleShot(0, this, [this] { refresh(); });
    };
    auto* popup = new OrdersFilterPopup(choices, std::move(callbacks), isEnglish(), this);
    const QRect anchor(filterButton_->mapToGlobal(QPoint(0, 0)), filterButton_->size());
    popup->setGeometry(QRect(OrdersFilterPopup::positionUnder(anchor, layoutDirection(), OrdersFilterPopup::kPurchaseWidth),
                             QSize(OrdersFilterPopup::kPurchaseWidth, popup->sizeHint().height())));
    popup_ = popup;
    popup->show();
}

OrdersFilterPopup* PurchasePage::filterPopup() const
{
    return qobject_cast<OrdersFilterPopup*>(popup_.data());
}

void PurchasePage::closeFilterPopup()
{
    if (popup_) popup_->close();
    popup_ = nullptr;
}

std::vector<Invoice> PurchasePage::filteredInvoices() const
{
    std::vector<Invoice> out;
    out.reserve(cards_->matches().size());
    for (int row : cards_->matches()) out.push_back(cards_->invoices()[std::size_t(row)]);
    return out;
}

OrderCardState PurchasePage::cardState(const Invoice& invoice) const
{
    OrderCardState state;
    state.callbacks = PurchaseOffers::cardCallbacks(invoice, *query_.orderType);
    state.isSelectionMode = multiSelect_;
    state.isSelected = multiSelect_ && invoice.id && selected_.contains(*invoice.id);
    return state;
}

void PurchasePage::openDetails(const Invoice& invoice)
{
    selectedInvoice_ = invoice;
    showDetails();
}

void PurchasePage::showDetails()
{
    if (!selectedInvoice_) return;
    if (details_) {
        stack_->removeWidget(details_);
        details_->deleteLater();
    }
    InvoiceDetailsOptions options;
    options.invoice = *selectedInvoice_;
    options.invoices = filteredInvoices();
    detailsIndex_ = -1;
    for (int i = 0; i < int(options.invoices->size()); ++i) {
        if ((*options.invoices)[std::size_t(i)].id == selectedInvoice_->id) detailsIndex_ = i;
    }
    options.initialIndex = detailsIndex_;
    options.isEmbedded = true;
    options.onClose = [self = QPointer(this)] {
        if (self) QTimer::singleShot(0, self, [self] { self->closeDetails(); });
    };
    options.onInvoiceChanged = [self = QPointer(this)](const Invoice& shown) {
        if (self) self->selectedInvoice_ = shown;
    };
    auto* page = new InvoiceDetailsPage(db_, std::move(options), this);
    details_ = page;
    stack_->addWidget(page);
    stack_->setCurrentWidget(page);
}

void PurchasePage::closeDetails()
{
    // Down first, so the reload does not make the details again.
    selectedInvoice_.reset();
    detailsIndex_ = -1;
    if (details_) {
        stack_->removeWidget(details_);
        details_->deleteLater();
    }
    details_ = nullptr;
    stack_->setCurrentWidget(main_);
    refresh();
}

}  // namespace orvo

#include "moc_purchase_page.cpp"
