#include "app/features/sales_orders/pages/sales_orders_page.h"

#include "app/features/documents/pages/invoice_details_page.h"
#include "app/features/sales_orders/models/orders_list_model.h"
#include "app/features/sales_orders/models/orders_proxy_model.h"
#include "app/features/sales_orders/widgets/order_card_delegate.h"
#include "app/features/sales_orders/widgets/orders_filter_popup.h"
#include "app/features/sales_orders/widgets/orders_list_view.h"
#include "app/features/sales_orders/widgets/orders_table_view.h"
#include "app/features/sales_orders/widgets/returns_dropdown_card.h"
#include "app/l10n/app_localizations.h"
#include "app/widgets/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

struct TabLook {
    std::optional<OrderType> type;
    quint32 color;  // 0: the muted text colour
    char16_t icon;
    const char* longEn;
    const char* longAr;
    const char* shortEn;
    const char* shortAr;
};

const TabLook kTabs[] = {
    {std::nullopt, 0, 0xe896, "All Orders", "جميع الطلبات", "All", "الكل"},
    {OrderType::posOrder, 0xFF424242, 0xf17e, "POS Orders", "طلبات نقطة البيع", "POS", "نقطة البيع"},
    {OrderType::salesOrder, 0xFF4CAF50, 0xf05b, "Sales Orders", "طلبات المبيعات", "Sales", "مبيعات"},
    {OrderType::quotation, 0xFF9C27B0, 0xe873, "Quotations", "عروض الأسعار", "Quotes", "عروض"},
    {OrderType::subscriptionOrder, 0xFF3F51B5, 0xe064, "Subscriptions", "الاشتراكات", "Subs", "اشتراكات"},
    {OrderType::deliveryOrder, 0xFF1E88E5, 0xe558, "Delivery Orders", "طلبات التوصيل", "Delivery", "توصيل"},
};

QToolButton* iconButton(QWidget* parent, char16_t icon, const QString& tip)
{
    auto* button = new QToolButton(parent);
    button->setIcon(MaterialIcons::icon(icon, parent->palette().color(QPalette::Text), 20));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

SalesOrdersPage::SalesOrdersPage(AppDatabase& db, SalesOrdersPageOptions options, QWidget* parent)
    : QWidget(parent), db_(db), options_(std::move(options))
{
    setLayoutDirection(isEnglish() ? Qt::LeftToRight : Qt::RightToLeft);
    model_ = new OrdersListModel(this);
    model_->setInvoices(std::move(options_.invoices));
    options_.invoices.clear();
    proxy_ = new OrdersProxyModel(this);
    proxy_->setOrdersModel(model_);
    connect(proxy_, &QAbstractItemModel::modelReset, this, &SalesOrdersPage::refreshView);
    connect(proxy_, &QAbstractItemModel::rowsInserted, this, &SalesOrdersPage::refreshView);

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

SalesOrdersPage::~SalesOrdersPage()
{
    closeFilterPopup();
}

bool SalesOrdersPage::isEnglish() const
{
    return AppLocalizations::of(this).localeName() == QLatin1String("en");
}

QString SalesOrdersPage::t(const char* english, const char* arabic) const
{
    return isEnglish() ? QString::fromUtf8(english) : QString::fromUtf8(arabic);
}

QWidget* SalesOrdersPage::buildHeader()
{
    auto* header = new QWidget(main_);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    title_ = new QLabel(header);
    title_->setStyleSheet(QStringLiteral("font-size:20px;font-weight:bold;"));
    row->addWidget(title_);
    selectionChip_ = iconButton(header, 0xe6b1, QStringLiteral("Select Multiple"));
    selectionChip_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(selectionChip_, &QToolButton::clicked, this, [this] {
        if (multiSelect_) exitMultiSelectMode();
        else enterMultiSelectMode();
    });
    row->addWidget(selectionChip_);
    selectAll_ = iconButton(header, 0xe162, QStringLiteral("Select All"));
    connect(selectAll_, &QToolButton::clicked, this, [this] {
        if (selected_.size() == proxy_->shownCount()) deselectAll();
        else selectAllVisible();
    });
    row->addWidget(selectAll_);
    row->addStretch();
    groupChip_ = new QToolButton(header);
    groupChip_->setIcon(MaterialIcons::icon(0xe7ef, palette().color(QPalette::Highlight), 16));
    groupChip_->setText(QStringLiteral("by customer  ✕"));
    groupChip_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    groupChip_->setStyleSheet(QStringLiteral("QToolButton{border:1px solid palette(mid);border-radius:12px;padding:3px 8px;}"));
    connect(groupChip_, &QToolButton::clicked, this, [this] { setGroupByCustomer(false); });
    row->addWidget(groupChip_);
    search_ = new QLineEdit(header);
    search_->setFixedWidth(250);
    search_->setPlaceholderText(t("Search orders...", "البحث في الطلبات..."));
    search_->addAction(MaterialIcons::icon(0xe8b6, palette().color(QPalette::PlaceholderText), 18),
                       QLineEdit::LeadingPosition);
    connect(search_, &QLineEdit::textChanged, this, &SalesOrdersPage::setSearchText);
    row->addWidget(search_);
    searchToggle_ = iconButton(header, 0xe8b6, t("Search", "بحث"));
    connect(searchToggle_, &QToolButton::clicked, this, [this] { setSearchVisible(!searchVisible_); });
    row->addWidget(searchToggle_);
    filterButton_ = iconButton(header, 0xe429, t("Filter", "تصفية"));
    connect(filterButton_, &QToolButton::clicked, this, &SalesOrdersPage::showFilterPopup);
    row->addWidget(filterButton_);
    auto* toggle = new QWidget(header);
    toggle->setObjectName(QStringLiteral("viewToggle"));
    toggle->setStyleSheet(QStringLiteral("#viewToggle{border:1px solid palette(mid);border-radius:8px;}"));
    auto* segments = new QHBoxLayout(toggle);
    segments->setContentsMargins(1, 1, 1, 1);
    segments->setSpacing(0);
    cardToggle_ = iconButton(toggle, 0xe896, QStringLiteral("Card View"));
    tableToggle_ = iconButton(toggle, 0xf101, QStringLiteral("Table View"));
    connect(cardToggle_, &QToolButton::clicked, this, [this] { setTableView(false); });
    connect(tableToggle_, &QToolButton::clicked, this, [this] { setTableView(true); });
    segments->addWidget(cardToggle_);
    segments->addWidget(tableToggle_);
    row->addWidget(toggle);
    return header;
}

QWidget* SalesOrdersPage::buildTabRow()
{
    tabRow_ = new QWidget(main_);
    auto* row = new QHBoxLayout(tabRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* scroll = new QScrollArea(tabRow_);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(48);
    auto* strip = new QWidget(scroll);
    tabs_ = new QHBoxLayout(strip);
    tabs_->setContentsMargins(2, 2, 2, 4);
    tabs_->setSpacing(8);
    scroll->setWidget(strip);
    row->addWidget(scroll, 1);
    bulk_ = new QHBoxLayout;
    bulk_->setSpacing(8);
    row->addLayout(bulk_);
    returns_ = new ReturnsDropdownCard(strip);
    connect(returns_, &ReturnsDropdownCard::selected, this, [this](OrderType type) {
        query_.orderType = type;
        applyQuery();
        rebuildTabs();
    });
    return tabRow_;
}

QWidget* SalesOrdersPage::buildBody()
{
    body_ = new QStackedWidget(main_);
    empty_ = new QWidget(body_);
    auto* emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->addStretch();
    emptyIcon_ = new QLabel(empty_);
    emptyIcon_->setAlignment(Qt::AlignCenter);
    emptyTitle_ = new QLabel(empty_);
    emptyTitle_->setAlignment(Qt::AlignCenter);
    emptyTitle_->setStyleSheet(QStringLiteral("font-size:18px;font-weight:600;"));
    emptyText_ = new QLabel(empty_);
    emptyText_->setAlignment(Qt::AlignCenter);
    emptyText_->setWordWrap(true);
    emptyColumn->addWidget(emptyIcon_);
    emptyColumn->addWidget(emptyTitle_);
    emptyColumn->addWidget(emptyText_);
    emptyColumn->addStretch();
    body_->addWidget(empty_);

    cardsPane_ = new QWidget(body_);
    auto* cards = new QVBoxLayout(cardsPane_);
    cards->setContentsMargins(0, 0, 0, 0);
    list_ = new OrdersListView(cardsPane_);
    delegate_ = new OrderCardDelegate([this](const Invoice& invoice) { return cardState(invoice); }, list_);
    list_->setCardDelegate(delegate_);
    list_->setModel(proxy_);
    cards->addWidget(list_, 1);
    loadMore_ = new QLabel(t("Scroll to load more...", "مرر لتحميل المزيد..."), cardsPane_);
    loadMore_->setAlignment(Qt::AlignCenter);
    loadMore_->setStyleSheet(QStringLiteral("color:palette(placeholder-text);padding:8px;"));
    cards->addWidget(loadMore_);
    body_->addWidget(cardsPane_);
    connect(list_, &OrdersListView::loadingMoreChanged, this, [this](bool loading) {
        loadMore_->setText(loading ? t("Loading...", "جارٍ التحميل...") : t("Scroll to load more...", "مرر لتحميل المزيد..."));
    });
    connect(delegate_, &OrderCardDelegate::cardTapped, this, [this](int row) {
        const Invoice* invoice = rowInvoice(row);
        if (!invoice) return;
        if (multiSelect_) toggleOrderSelection(invoice->id.value_or(0));
        else openDetails(*invoice);
    });
    connect(delegate_, &OrderCardDelegate::cardLongPressed, this, [this](int row) {
        const Invoice* invoice = rowInvoice(row);
        if (invoice && !multiSelect_) enterMultiSelectMode(invoice->id);
    });
    connect(delegate_, &OrderCardDelegate::buttonPressed, this,
            [this](int row, OrderCardButton button) { onCardButton(row, int(button)); });
    connect(delegate_, &OrderCardDelegate::salesOrderChipTapped, this, [this](int row) {
        const Invoice* invoice = rowInvoice(row);
        if (invoice && invoice->confirmedSalesOrderId) navigateToSalesOrder(*invoice->confirmedSalesOrderId);
    });
    connect(delegate_, &OrderCardDelegate::groupHeaderTapped, proxy_, &OrdersProxyModel::toggleGroup);

    table_ = new OrdersTableView([](const Invoice& invoice) { return SalesOrderOffers::tableCallbacks(invoice); },
                                 body_);
    table_->setModel(proxy_);
    connect(table_, &OrdersTableView::rowTapped, this, [this](int row) {
        if (const Invoice* invoice = rowInvoice(row)) openDetails(*invoice);
    });
    connect(table_, &OrdersTableView::entryChosen, this, &SalesOrdersPage::onTableEntry);
    body_->addWidget(table_);
    return body_;
}

void SalesOrdersPage::rebuildTabs()
{
    while (QLayoutItem* item = tabs_->takeAt(0)) {
        if (QWidget* w = item->widget(); w && w != returns_) w->deleteLater();
        delete item;
    }
    const bool ecommerce = options_.isEcommerceEnabled ? options_.isEcommerceEnabled() : false;
    const bool compact = tabForm_ == QLatin1String("compact");
    const bool longLabels = tabForm_ == QLatin1String("long");
    for (const TabLook& look : kTabs) {
        if (look.type == OrderType::deliveryOrder && !ecommerce) continue;
        const bool active = query_.orderType == look.type;
        const QColor color = look.color ? QColor::fromRgba(look.color) : palette().color(QPalette::PlaceholderText);
        auto* tab = new QToolButton(tabs_->parentWidget());
        const QString shortLabel = isEnglish() ? QString::fromUtf8(look.shortEn) : QString::fromUtf8(look.shortAr);
        tab->setObjectName(QStringLiteral("tab:") + QString::fromUtf8(look.shortEn));
        tab->setCursor(Qt::PointingHandCursor);
        if (compact || longLabels) {
            tab->setIcon(MaterialIcons::icon(look.icon, active ? color : palette().color(QPalette::PlaceholderText), 18));
        }
        if (compact) {
            tab->setToolTip(shortLabel);
        } else {
            tab->setText(longLabels ? (isEnglish() ? QString::fromUtf8(look.longEn) : QString::fromUtf8(look.longAr))
                                    : shortLabel);
            tab->setToolButtonStyle(longLabels ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonTextOnly);
        }
        QColor border = color;
        border.setAlphaF(0.5);
        const QString edge = isEnglish() ? QStringLiteral("left") : QStringLiteral("right");
        tab->setStyleSheet(
            active ? QStringLiteral("QToolButton{background:palette(base);border:1.5px solid %1;border-radius:10px;"
                                    "padding:6px 10px;font-weight:600;%2}")
                         .arg(border.name(QColor::HexArgb),
                              compact ? QString() : QStringLiteral("border-%1:3px solid %2;").arg(edge, color.name()))
                   : QStringLiteral("QToolButton{background:palette(alternate-base);border:1px solid palette(mid);"
                                    "border-radius:10px;padding:6px 10px;font-weight:500;color:palette(placeholder-text);}"));
        const auto type = look.type;
        connect(tab, &QToolButton::clicked, this, [this, type] { selectTab(type); });
        tabs_->addWidget(tab);
    }
    returns_->setSelectedType(query_.orderType);
    returns_->setCompact(compact);
    tabs_->addWidget(returns_);
    tabs_->addStretch();
}

void SalesOrdersPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The tab row spans the page less its two 12-pixel margins.
    const int width = event->size().width() - 24;
    const QString form = width >= 700 ? QStringLiteral("long")
                                      : (width < 450 ? QStringLiteral("compact") : QStringLiteral("short"));
    if (form != tabForm_) {
        tabForm_ = form;
        rebuildTabs();
    }
}

QString SalesOrdersPage::titleText() const
{
    if (!query_.orderType) return t("All", "الكل");
    switch (*query_.orderType) {
    case OrderType::salesOrder: return t("Sales", "مبيعات");
    case OrderType::quotation: return t("Quotes", "عروض");
    case OrderType::posOrder: return t("POS", "نقطة البيع");
    case OrderType::subscriptionOrder: return t("Subs", "اشتراكات");
    case OrderType::purchaseOrder: return t("Purchase", "شراء");
    case OrderType::deliveryOrder: return t("Delivery", "توصيل");
    case OrderType::salesReturn: return t("Returns", "مرتجعات");
    case OrderType::purchaseReturn: return t("P. Returns", "م. مشتريات");
    case OrderType::creditNote: return t("Credits", "إشعارات");
    case OrderType::stockAdjustment: return QStringLiteral("Stock Adjustment");
    }
    return {};
}

QString SalesOrdersPage::selectionChipText() const
{
    if (multiSelect_) return QStringLiteral("%1 / %2").arg(selected_.size()).arg(proxy_->matchCount());
    return QString::number(proxy_->matchCount());
}

bool SalesOrdersPage::showsLoadMoreRow() const
{
    return !loadMore_->isHidden();
}

bool SalesOrdersPage::showsEmptyState() const
{
    return body_->currentWidget() == empty_;
}

QString SalesOrdersPage::emptyStateTitle() const
{
    return emptyTitle_->text();
}

void SalesOrdersPage::rebuildHeader()
{
    title_->setText(titleText());
    selectionChip_->setText(selectionChipText());
    selectionChip_->setToolTip(multiSelect_ ? QStringLiteral("Exit Selection") : QStringLiteral("Select Multiple"));
    selectionChip_->setStyleSheet(multiSelect_ ? QStringLiteral("QToolButton{border:1px solid palette(highlight);"
                                                                "border-radius:12px;color:palette(highlight);padding:2px 6px;}")
                                               : QStringLiteral("QToolButton{padding:2px 6px;}"));
    selectAll_->setVisible(multiSelect_);
    const bool all = selected_.size() == proxy_->shownCount();
    selectAll_->setIcon(MaterialIcons::icon(all ? 0xebb6 : 0xe162, palette().color(QPalette::Text), 20));
    selectAll_->setToolTip(all ? QStringLiteral("Deselect All") : QStringLiteral("Select All"));
    groupChip_->setVisible(!multiSelect_ && groupByCustomer_);
    search_->setVisible(!multiSelect_ && searchVisible_);
    searchToggle_->setVisible(!multiSelect_);
    searchToggle_->setIcon(MaterialIcons::icon(searchVisible_ ? 0xe5cd : 0xe8b6, palette().color(QPalette::Text), 20));
    searchToggle_->setToolTip(searchVisible_ ? t("Close Search", "إغلاق البحث") : t("Search", "بحث"));
    filterButton_->setVisible(!multiSelect_);
    cardToggle_->parentWidget()->setVisible(!multiSelect_);
    const QColor primary = palette().color(QPalette::Highlight);
    const QColor text = palette().color(QPalette::Text);
    cardToggle_->setIcon(MaterialIcons::icon(0xe896, tableView_ ? text : primary, 20));
    tableToggle_->setIcon(MaterialIcons::icon(0xf101, tableView_ ? primary : text, 20));
    const QString on = QStringLiteral("QToolButton{background:rgba(33,150,243,40);border-radius:7px;}");
    cardToggle_->setStyleSheet(tableView_ ? QString() : on);
    tableToggle_->setStyleSheet(tableView_ ? on : QString());
}

void SalesOrdersPage::refreshView()
{
    if (proxy_->matchCount() == 0) {
        const QString name = titleText();
        emptyTitle_->setText(isEnglish() ? QStringLiteral("No %1 Orders").arg(name) : QStringLiteral("لا توجد طلبات %1").arg(name));
        emptyText_->setText(isEnglish()
                                ? QStringLiteral("%1 orders (including cancelled) will appear here when created").arg(name)
                                : QStringLiteral("ستظهر طلبات %1 (بما في ذلك الملغاة) هنا عند إنشائها").arg(name));
        const char16_t icon = query_.orderType == OrderType::posOrder ? 0xf17e
                              : query_.orderType == OrderType::subscriptionOrder ? 0xe064 : 0xef6e;
        emptyIcon_->setPixmap(MaterialIcons::pixmap(icon, palette().color(QPalette::Highlight), 56, devicePixelRatioF()));
        body_->setCurrentWidget(empty_);
    } else {
        body_->setCurrentWidget(tableView_ ? static_cast<QWidget*>(table_) : cardsPane_);
    }
    loadMore_->setVisible(!tableView_ && proxy_->canFetchMore({}));
    rebuildHeader();
    rebuildBulkButtons();
    list_->viewport()->update();
    table_->viewport()->update();
}

void SalesOrdersPage::applyQuery()
{
    proxy_->setQuery(query_);
}

void SalesOrdersPage::applyGrouping()
{
    OrderGrouping grouping = OrderGrouping::none;
    if (!tableView_ && groupByCustomer_) grouping = OrderGrouping::customer;
    else if (!tableView_ && groupBySession_ && query_.orderType == OrderType::posOrder) grouping = OrderGrouping::session;
    if (grouping != proxy_->grouping()) proxy_->setGrouping(grouping);
    else refreshView();
}

void SalesOrdersPage::setInvoices(std::vector<Invoice> invoices)
{
    model_->setInvoices(std::move(invoices));
}

void SalesOrdersPage::selectTab(std::optional<OrderType> type)
{
    if (multiSelect_) exitMultiSelectMode();
    query_.orderType = type;
    applyQuery();
    applyGrouping();
    rebuildTabs();
}

void SalesOrdersPage::setSearchVisible(bool visible)
{
    searchVisible_ = visible;
    if (!visible) {
        search_->blockSignals(true);
        search_->clear();
        search_->blockSignals(false);
        search_->clearFocus();
        if (!query_.searchQuery.isEmpty()) {
            query_.searchQuery.clear();
            applyQuery();
        }
    }
    rebuildHeader();
    if (visible) QTimer::singleShot(0, search_, [field = search_] { field->setFocus(); });
}

void SalesOrdersPage::setSearchText(const QString& text)
{
    if (search_->text() != text) {
        search_->blockSignals(true);
        search_->setText(text);
        search_->blockSignals(false);
    }
    query_.searchQuery = text;
    applyQuery();
}

void SalesOrdersPage::setPaymentStatus(std::optional<PaymentStatus> status)
{
    query_.paymentStatus = status;
    applyQuery();
}

void SalesOrdersPage::setDeliveryStatus(std::optional<DeliveryStatus> status)
{
    query_.deliveryStatus = status;
    applyQuery();
}

void SalesOrdersPage::setSortBy(const QString& key)
{
    query_.sortBy = key;
    applyQuery();
}

void SalesOrdersPage::setSortAscending(bool ascending)
{
    query_.sortAscending = ascending;
    applyQuery();
}

void SalesOrdersPage::setGroupByCustomer(bool on)
{
    groupByCustomer_ = on;
    if (on) groupBySession_ = false;
    proxy_->setGrouping(OrderGrouping::none);  // back to the first page, every group open
    applyGrouping();
}

void SalesOrdersPage::setGroupBySession(bool on)
{
    groupBySession_ = on;
    if (on) groupByCustomer_ = false;
    proxy_->setGrouping(OrderGrouping::none);
    applyGrouping();
}

void SalesOrdersPage::setTableView(bool table)
{
    if (table == tableView_) return;
    tableView_ = table;
    applyGrouping();
    refreshView();
}

void SalesOrdersPage::showFilterPopup()
{
    closeFilterPopup();
    OrdersFilterChoices choices;
    choices.paymentStatus = query_.paymentStatus;
    choices.groupByCustomer = groupByCustomer_;
    choices.groupBySession = groupBySession_;
    choices.deliveryStatus = query_.deliveryStatus;
    choices.orderType = query_.orderType;
    choices.sortBy = query_.sortBy;
    choices.sortAscending = query_.sortAscending;
    OrdersFilterCallbacks callbacks;
    callbacks.onPaymentStatusChanged = [this](std::optional<PaymentStatus> s) { setPaymentStatus(s); };
    callbacks.onDeliveryStatusChanged = [this](std::optional<DeliveryStatus> s) { setDeliveryStatus(s); };
    callbacks.onSortByChanged = [this](const QString& key) { setSortBy(key); };
    callbacks.onSortAscendingChanged = [this](bool on) { setSortAscending(on); };
    callbacks.onGroupByCustomerChanged = [this](bool on) {
        if (on || groupByCustomer_) setGroupByCustomer(on);
    };
    callbacks.onGroupBySessionChanged = [this](bool on) {
        if (on || groupBySession_) setGroupBySession(on);
    };
    callbacks.onRefresh = [this] {
        closeFilterPopup();
        QTimer::singleShot(0, this, [this] { refresh(); });
    };
    auto* popup = new OrdersFilterPopup(choices, std::move(callbacks), isEnglish(), this);
    const QRect anchor(filterButton_->mapToGlobal(QPoint(0, 0)), filterButton_->size());
    popup->setGeometry(QRect(OrdersFilterPopup::positionUnder(anchor, layoutDirection()),
                             QSize(OrdersFilterPopup::kWidth, popup->sizeHint().height())));
    popup_ = popup;
    popup->show();
}

OrdersFilterPopup* SalesOrdersPage::filterPopup() const
{
    return qobject_cast<OrdersFilterPopup*>(popup_.data());
}

void SalesOrdersPage::closeFilterPopup()
{
    if (popup_) popup_->close();
    popup_ = nullptr;
}

const Invoice* SalesOrdersPage::rowInvoice(int row) const
{
    return proxy_->invoiceAt(row);
}

std::vector<Invoice> SalesOrdersPage::filteredInvoices() const
{
    std::vector<Invoice> out;
    out.reserve(proxy_->matches().size());
    for (int row : proxy_->matches()) out.push_back(proxy_->invoices()[std::size_t(row)]);
    return out;
}

OrderCardState SalesOrdersPage::cardState(const Invoice& invoice) const
{
    OrderCardState state;
    state.callbacks = SalesOrderOffers::cardCallbacks(invoice);
    const qint64 id = invoice.id.value_or(0);
    state.isConfirming = confirming_.contains(id);
    state.isSelectionMode = multiSelect_;
    state.isSelected = multiSelect_ && selected_.contains(id);
    if (invoice.subscriptionId) state.studentName = options_.studentNames.value(*invoice.subscriptionId);
    return state;
}

void SalesOrdersPage::openDetails(const Invoice& invoice)
{
    if (details_) details_->deleteLater();
    InvoiceDetailsOptions options;
    options.invoice = invoice;
    options.onEditQuotation = options_.onEditQuotation.function();
    options.invoices = proxy_->shownInvoices();
    int index = -1;
    for (int i = 0; i < int(options.invoices->size()); ++i) {
        if ((*options.invoices)[std::size_t(i)].id == invoice.id) index = i;
    }
    options.initialIndex = index;
    options.isEmbedded = true;
    options.onClose = [self = QPointer(this)] {
        if (self) QTimer::singleShot(0, self, [self] { self->closeDetails(); });
    };
    auto* page = new InvoiceDetailsPage(db_, std::move(options), this);
    details_ = page;
    stack_->addWidget(page);
    stack_->setCurrentWidget(page);
}

void SalesOrdersPage::closeDetails()
{
    refresh();
    if (details_) {
        stack_->removeWidget(details_);
        details_->deleteLater();
    }
    details_ = nullptr;
    stack_->setCurrentWidget(main_);
}

}  // namespace orvo

#include "moc_sales_orders_page.cpp"
