/*
 * Draws the sales orders list's own parts on top of OrderListPage: the type tabs, the returns
 * card, the group chip, the empty state and the state of each card. A choice on the page is
 * written into query_ or a grouping flag, then applyQuery and applyGrouping pass it to the list
 * and rebuildTabs redraws the strip from query_.orderType. That one field is shared by the tabs,
 * the returns card, the title and the empty state, so it must be set before any of them is
 * refreshed. Credits from returns are kept in returnCredits_, read at construction and again when
 * the documents change, and decide which cards offer a payment.
 */
#include "app/features/sales_orders/pages/sales_orders_page.h"

#include "app/core/app_logger.h"

#include <QAbstractItemView>

#include "app/widgets/document_list/orders_proxy_model.h"
#include "app/widgets/document_list/order_card_delegate.h"
#include "app/widgets/document_list/orders_filter_popup.h"
#include "app/widgets/document_list/orders_list_view.h"
#include "app/features/sales_orders/widgets/returns_dropdown_card.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/accessible_names.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/tab_place.h"
#include "app/widgets/theme_change.h"
#include "app/theme/muted_ink.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

// How one tab looks and which type it selects. An empty type is the "All Orders" tab, since
// query_.orderType is also empty when no single type is chosen.
struct TabLook {
    std::optional<OrderType> type;
    quint32 color;  // 0: the muted text colour
    char16_t icon;
    const char* longEn;
    const char* longAr;
    const char* shortEn;
    const char* shortAr;
};

// The tabs are added in this order. The delivery entry is skipped while the shop is off. Return
// types have no entry here; they are chosen through the returns card, and then none of these tabs
// is drawn as chosen.
const TabLook kTabs[] = {
    {std::nullopt, 0, 0xe896, "All Orders", "جميع الطلبات", "All", "الكل"},
    {OrderType::posOrder, 0xFF424242, 0xf17e, "POS Orders", "طلبات نقطة البيع", "POS", "نقطة البيع"},
    {OrderType::salesOrder, 0xFF4CAF50, 0xf05b, "Sales Orders", "طلبات المبيعات", "Sales", "مبيعات"},
    {OrderType::quotation, 0xFF9C27B0, 0xe873, "Quotations", "عروض الأسعار", "Quotes", "عروض"},
    {OrderType::subscriptionOrder, 0xFF3F51B5, 0xe064, "Subscriptions", "الاشتراكات", "Subs", "اشتراكات"},
    {OrderType::deliveryOrder, 0xFF1E88E5, 0xe558, "Delivery Orders", "طلبات التوصيل", "Delivery", "توصيل"},
};

// Built once by a lambda called on the spot, as the fields are assigned one at a time while the
// result stays const. The constructor passes it to OrderListPage.
const OrderListKind kSalesKind = [] {
    OrderListKind kind;
    kind.searchPlaceholder = {"Search orders...", "البحث في الطلبات..."};
    kind.searchTip = {"Search", "بحث"};
    kind.closeSearchTip = {"Close Search", "إغلاق البحث"};
    // The button shows only its icon; its tip is in English.
    kind.selectAll = {"Select All", "Select All"};
    kind.deselectAll = {"Deselect All", "Deselect All"};
    kind.headerStepsAsideInSelection = true;
    kind.filterWidth = OrdersFilterPopup::kWidth;
    kind.spacedBulkButtons = true;
    return kind;
}();

// The chosen tab's mark: a 3 by 16 bar in its colour before its icon (or
// before its label when it has none), on the reading side.
QIcon withAccentBar(const QIcon& icon, const QColor& color, bool rtl, qreal dpr)
{
    const int iconSide = icon.isNull() ? 0 : 18;
    // With an icon the picture is 3 + 6 + 18 = 27 wide: bar, gap, icon. Without one it is just the
    // bar, 3 wide. rebuildTabs sets the button's icon size to the same two widths, so a change
    // here must be made there too.
    const QSize size(iconSide ? 3 + 6 + iconSide : 3, 18);
    // The pixmap holds device pixels while the painting below uses logical ones: at a ratio of 2
    // the 27 by 18 picture is stored as 54 by 36 and still drawn with the same coordinates.
    QPixmap out(size * dpr);
    out.setDevicePixelRatio(dpr);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // Left to right, the bar is at 0 and the icon at 9. Right to left, the bar moves to 27 - 3 =
    // 24 and the icon to 0, which leaves the same gap of 6 between them.
    p.drawRoundedRect(QRectF(rtl ? size.width() - 3 : 0, 1, 3, 16), 1.5, 1.5);
    if (iconSide) p.drawPixmap(QPoint(rtl ? 0 : 9, 0), icon.pixmap(QSize(iconSide, iconSide), dpr));
    return QIcon(out);
}

}  // namespace

// The base is constructed before options_, so it takes the invoices out of the parameter first and
// the rest of the options is moved into the member afterwards. build() is called here and not left
// to the base constructor, because virtual calls made during the base's construction do not reach
// this class's overrides.
SalesOrdersPage::SalesOrdersPage(AppDatabase& db, SalesOrdersPageOptions options, QWidget* parent)
    : OrderListPage(db, kSalesKind, OrderListQuery{.allTabEveryKind = options.allTabEveryKind},
                    std::move(options.invoices), options.onRefresh, options.makeDocumentDetails, parent),
      options_(std::move(options))
{
    // A vector that may have been moved from has no promised content, so it is emptied outright.
    // From here on the documents are read through proxy_, not from options_.
    options_.invoices.clear();
    // Read before build(), so that fillCardState finds the credits as soon as cards are filled.
    readReturnCredits();
    build();
}

void SalesOrdersPage::addHeaderExtras(QWidget* header, QHBoxLayout* row)
{
    groupChip_ = new QToolButton(header);
    groupChip_->setIcon(MaterialIcons::icon(0xe7ef, palette().color(QPalette::Highlight), 16));
    groupChip_->setText(QStringLiteral("by customer  ✕"));
    groupChip_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    groupChip_->setStyleSheet(QStringLiteral("QToolButton{border:1px solid palette(mid);border-radius:12px;padding:3px 8px;}"));
    // The chip is a way out of customer grouping only; session grouping has no chip and is
    // switched through the filter.
    connect(groupChip_, &QToolButton::clicked, this, [this] { setGroupByCustomer(false); });
    row->addWidget(groupChip_);
}

void SalesOrdersPage::rebuildHeaderExtras()
{
    // Hidden during multi-select even though the grouping itself stays on, so the chip returns
    // when the selection ends.
    groupChip_->setVisible(!multiSelect_ && groupByCustomer_);
}

QWidget* SalesOrdersPage::buildTabRow()
{
    // Two parts side by side: the tabs in a strip that scrolls sideways, and bulk_ outside that
    // strip, so the bulk buttons stay in view however far the tabs are scrolled. The scroll area
    // has the stretch and takes the width the buttons leave.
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
    // Made once and kept for the strip's lifetime: rebuildTabs takes it out of the layout and puts
    // the same object back, so this connection needs to be made only here.
    returns_ = new ReturnsDropdownCard(strip);
    connect(returns_, &ReturnsDropdownCard::selected, this, [this](OrderType type) {
        // The same order as in selectTab: the type first, as applyGrouping and rebuildTabs both
        // read it.
        query_.orderType = type;
        applyQuery();
        applyGrouping();  // session groups belong to the POS tab only
        rebuildTabs();
    });
    // The tabs' shades are worked out from the theme they were made in.
    ThemeChange::whenApplied(strip, [this] { rebuildTabs(); });
    return tabRow_;
}

QWidget* SalesOrdersPage::buildEmptyState(QWidget* parent)
{
    // Only the frame is made here. showEmptyState fills in the icon and both texts, since they
    // depend on the chosen tab, the language and the palette.
    auto* empty = new QWidget(parent);
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch();
    // The tab's icon on a round tinted badge.
    emptyIcon_ = new QLabel(empty);
    emptyIcon_->setObjectName(QStringLiteral("emptyBadge"));
    emptyIcon_->setAlignment(Qt::AlignCenter);
    emptyIcon_->setFixedSize(112, 112);
    emptyTitle_ = new QLabel(empty);
    emptyTitle_->setAlignment(Qt::AlignCenter);
    emptyTitle_->setStyleSheet(QStringLiteral("font-size:18px;font-weight:600;"));
    emptyText_ = new QLabel(empty);
    emptyText_->setAlignment(Qt::AlignCenter);
    emptyText_->setWordWrap(true);
    emptyColumn->addWidget(emptyIcon_, 0, Qt::AlignHCenter);
    emptyColumn->addWidget(emptyTitle_);
    emptyColumn->addWidget(emptyText_);
    emptyColumn->addStretch();
    return empty;
}

QWidget* SalesOrdersPage::buildLoadMoreRow(QWidget* parent)
{
    loadMoreText_ = new QLabel(t("Scroll to load more...", "مرر لتحميل المزيد..."), parent);
    loadMoreText_->setAlignment(Qt::AlignCenter);
    loadMoreText_->setStyleSheet(mutedSheet(QStringLiteral("color:palette(placeholder-text);padding:8px;")));
    return loadMoreText_;
}

void SalesOrdersPage::connectCardsExtras()
{
    // The label keeps one place and changes its words, going back to the scroll hint when loading
    // ends.
    connect(list_, &OrdersListView::loadingMoreChanged, this, [this](bool loading) {
        loadMoreText_->setText(loading ? t("Loading...", "جارٍ التحميل...") : t("Scroll to load more...", "مرر لتحميل المزيد..."));
    });
    connect(delegate_, &OrderCardDelegate::salesOrderChipTapped, this, [this](int row) {
        // The row is resolved when the chip is tapped. Both checks are needed: the row may have no
        // invoice, and the link to a sales order is optional.
        const Invoice* invoice = rowInvoice(row);
        if (invoice && invoice->confirmedSalesOrderId) navigateToSalesOrder(*invoice->confirmedSalesOrderId);
    });
    // Goes straight to the proxy, which owns the open or closed state of the groups; the page
    // keeps no copy of it.
    connect(delegate_, &OrderCardDelegate::groupHeaderTapped, proxy_, &OrdersProxyModel::toggleGroup);
}

OrdersTableCallbacks SalesOrdersPage::tableOffers(const Invoice& invoice) const
{
    return SalesOrderOffers::tableCallbacks(invoice);
}

void SalesOrdersPage::rebuildTabs()
{
    // The strip is emptied completely before it is filled again. takeAt hands over the layout item
    // but not its widget, so the two are released separately. Tabs go through deleteLater because
    // this often runs inside the clicked signal of one of them, and deleting the sender at once
    // would pull it away in the middle of its own signal. The returns card is left alive, to be
    // added again below.
    while (QLayoutItem* item = tabs_->takeAt(0)) {
        if (QWidget* w = item->widget(); w && w != returns_) w->deleteLater();
        delete item;
    }
    const bool ecommerce = ecommerceOn();
    // Remembers what the strip was built with, so invoicesChanged can tell whether the shop switch
    // has moved since.
    deliveryTabShown_ = ecommerce;
    const bool compact = tabForm_ == QLatin1String("compact");
    const bool longLabels = tabForm_ == QLatin1String("long");
    for (const TabLook& look : kTabs) {
        if (look.type == OrderType::deliveryOrder && !ecommerce) continue;
        // Two optionals are compared, so with no type chosen the empty one matches the "All
        // Orders" entry and marks it.
        const bool active = query_.orderType == look.type;
        const QColor color = look.color ? QColor::fromRgba(look.color) : palette().color(QPalette::PlaceholderText);
        auto* tab = new QToolButton(tabs_->parentWidget());
        const QString shortLabel = isEnglish() ? QString::fromUtf8(look.shortEn) : QString::fromUtf8(look.shortAr);
        // Named after the English short label in both languages, for example "tab:POS", so the
        // name can be relied on whatever language is shown.
        tab->setObjectName(QStringLiteral("tab:") + QString::fromUtf8(look.shortEn));
        AccessibleNames::setChosen(tab, active);
        tab->setCursor(Qt::PointingHandCursor);
        // The short form has no icons, which leaves tab->icon() null there; the accent bar code
        // below depends on that to draw a bar alone.
        if (compact || longLabels) {
            tab->setIcon(MaterialIcons::icon(look.icon, active ? color : palette().color(QPalette::PlaceholderText), 18));
        }
        if (compact) {
            tab->setToolTip(shortLabel);
        } else {
            tab->setText(longLabels ? (isEnglish() ? QString::fromUtf8(look.longEn) : QString::fromUtf8(look.longAr))
                                    : shortLabel);
            // A chosen tab in the short form needs the style with an icon too, or its accent bar
            // would not be drawn beside the text.
            tab->setToolButtonStyle(longLabels || active ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonTextOnly);
            if (active) {
                // Asked before setIcon, since afterwards the icon is never null. The size must
                // equal the picture made by withAccentBar: 27 by 18 with an icon, 3 by 18 for the
                // bar alone.
                const bool withIcon = !tab->icon().isNull();
                tab->setIcon(withAccentBar(tab->icon(), color, layoutDirection() == Qt::RightToLeft, devicePixelRatioF()));
                tab->setIconSize(withIcon ? QSize(27, 18) : QSize(3, 18));
                // Raised in its own colour: a soft shadow 2 px down.
                auto* shadow = new QGraphicsDropShadowEffect(tab);
                QColor glow = color;
                glow.setAlphaF(0.15);
                shadow->setColor(glow);
                shadow->setBlurRadius(8);
                shadow->setOffset(0, 2);
                tab->setGraphicsEffect(shadow);
            }
        }
        // Half transparent, and therefore written as HexArgb in the style sheet; the plain colour
        // name would drop the alpha and give a solid border.
        QColor border = color;
        border.setAlphaF(0.5);
        tab->setStyleSheet(
            active ? QStringLiteral("QToolButton{background:palette(base);border:1.5px solid %1;border-radius:10px;"
                                    "padding:6px 10px;font-weight:600;}")
                         .arg(border.name(QColor::HexArgb))
                   // The muted colour by value: palette(placeholder-text) resolves against the
                   // button's palette, which the program-wide button colour has already replaced;
                   // its shade still reads on the tab.
                   : QStringLiteral("QToolButton{background:palette(alternate-base);border:1px solid palette(mid);"
                                    "border-radius:10px;padding:6px 10px;font-weight:500;color:%1;}")
                         .arg(readableTone(palette().color(QPalette::PlaceholderText),
                                           palette().color(QPalette::AlternateBase))
                                  .name()));
        const auto type = look.type;
        connect(tab, &QToolButton::clicked, this, [this, type] { selectTab(type); });
        tabs_->addWidget(tab);
    }
    // The card follows query_.orderType just as the tabs do, so choosing a tab also updates what
    // the card shows as selected.
    returns_->setSelectedType(query_.orderType);
    returns_->setCompact(compact);
    tabs_->addWidget(returns_);
    tabs_->addStretch();
    // Made anew, the tabs stay before the list under them, the returns card after them.
    keepTabPlace(tabs_->parentWidget());
}

bool SalesOrdersPage::ecommerceOn() const
{
    // A page made without this callback counts as having the shop off. The callback is asked anew
    // on each call, so a changed setting shows at the next rebuild.
    return options_.isEcommerceEnabled && options_.isEcommerceEnabled();
}

void SalesOrdersPage::invoicesChanged()
{
    // Made anew only when the switch moved: a reload keeps the tab that has the focus.
    if (ecommerceOn() != deliveryTabShown_) rebuildTabs();
    // Returns may have come or gone with the reload, so credits from before it would offer the
    // wrong payments.
    readReturnCredits();
}

void SalesOrdersPage::readReturnCredits()
{
    // A failed read leaves the map empty and the page usable. Cards are then filled as if no
    // return had been credited, which may offer a payment on an order already settled;
    // showPartialPaymentDialog reads the amount owed from the file for that reason.
    try {
        returnCredits_ = OrderBalance::creditsByOriginal(db_);
    } catch (const std::exception& error) {
        // The pay actions check the file again before they take anything.
        AppLogger::e(QStringLiteral("Error reading returns' credit: ") + QString::fromUtf8(error.what()));
        returnCredits_.clear();
    }
}

void SalesOrdersPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The tab row spans the page less its two 12-pixel margins.
    const int width = event->size().width() - 24;
    // For example, a page 724 wide leaves 700 and gets the long labels, 723 gets the short ones,
    // 474 leaves 450 and still gets the short ones, and 473 falls to icons alone.
    const QString form = width >= 700 ? QStringLiteral("long")
                                      : (width < 450 ? QStringLiteral("compact") : QStringLiteral("short"));
    // Resizing sends many events, so the tabs are rebuilt only when the width crosses into another
    // form.
    if (form != tabForm_) {
        tabForm_ = form;
        rebuildTabs();
    }
}

QString SalesOrdersPage::titleText() const
{
    // No type chosen is the "All" title. The types without a tab are named as well, as the query
    // can hold one through the returns card. A value outside the listed ones ends in the empty
    // string below.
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

QString SalesOrdersPage::emptyStateTitle() const
{
    // Reads the label itself, so it gives the title as of the last showEmptyState, not one worked
    // out from the current tab.
    return emptyTitle_->text();
}

void SalesOrdersPage::showEmptyState()
{
    const QString name = titleText();
    // The tab's title is placed in the sentence: the POS tab gives "No POS Orders".
    emptyTitle_->setText(isEnglish() ? QStringLiteral("No %1 Orders").arg(name) : QStringLiteral("لا توجد طلبات %1").arg(name));
    emptyText_->setText(isEnglish()
                            ? QStringLiteral("%1 orders (including cancelled) will appear here when created").arg(name)
                            : QStringLiteral("ستظهر طلبات %1 (بما في ذلك الملغاة) هنا عند إنشائها").arg(name));
    // POS and subscriptions reuse the icons of their tabs; the other choices share one general
    // icon.
    const char16_t icon = query_.orderType == OrderType::posOrder ? 0xf17e
                          : query_.orderType == OrderType::subscriptionOrder ? 0xe064 : 0xef6e;
    const QColor ink = palette().color(QPalette::Highlight);
    // An alpha of 26 out of 255 is a tint of about a tenth. The radius of 56 is half the badge's
    // fixed 112, which makes it a circle; change the two together.
    emptyIcon_->setStyleSheet(QStringLiteral("#emptyBadge{background:rgba(%1,%2,%3,26);border-radius:56px;}")
                                  .arg(ink.red())
                                  .arg(ink.green())
                                  .arg(ink.blue()));
    emptyIcon_->setPixmap(MaterialIcons::pixmap(icon, ink, 56, devicePixelRatioF()));
}

void SalesOrdersPage::applyGrouping()
{
    // Works out the grouping in force from the flags, the view and the tab. The table is never
    // grouped, and sessions group only on the POS tab. The flags are left alone when they do not
    // apply, so session grouping comes back by itself on returning from Sales to POS.
    OrderGrouping grouping = OrderGrouping::none;
    if (!tableView_ && groupByCustomer_) grouping = OrderGrouping::customer;
    else if (!tableView_ && groupBySession_ && query_.orderType == OrderType::posOrder) grouping = OrderGrouping::session;
    // Setting the grouping only on a real change avoids rebuilding groups for nothing; the view is
    // still refreshed, as the query or the view may have changed.
    if (grouping != proxy_->grouping()) proxy_->setGrouping(grouping);
    else refreshView();
}

void SalesOrdersPage::selectTab(std::optional<OrderType> type)
{
    // A selection belongs to the list it was made in, so it ends before the type changes. The type
    // must be set before the three calls below, which read it.
    if (multiSelect_) exitMultiSelectMode();
    query_.orderType = type;
    applyQuery();
    applyGrouping();
    rebuildTabs();
}

void SalesOrdersPage::setDeliveryStatus(std::optional<DeliveryStatus> status)
{
    query_.deliveryStatus = status;
    applyQuery();
}

void SalesOrdersPage::setGroupByCustomer(bool on)
{
    groupByCustomer_ = on;
    // The two groupings exclude each other: turning one on clears the other's flag. Turning one
    // off leaves the other as it was.
    if (on) groupBySession_ = false;
    proxy_->setGrouping(OrderGrouping::none);  // back to the first page, every group open
    applyGrouping();
}

void SalesOrdersPage::setGroupBySession(bool on)
{
    groupBySession_ = on;
    if (on) groupByCustomer_ = false;
    // Going through none first makes applyGrouping see a change even if the same grouping was in
    // force, so it is set afresh.
    proxy_->setGrouping(OrderGrouping::none);
    applyGrouping();
}

void SalesOrdersPage::fillFilter(OrdersFilterChoices& choices, OrdersFilterCallbacks& callbacks)
{
    choices.groupByCustomer = groupByCustomer_;
    choices.groupBySession = groupBySession_;
    choices.deliveryStatus = query_.deliveryStatus;
    callbacks.onDeliveryStatusChanged = [this](std::optional<DeliveryStatus> s) { setDeliveryStatus(s); };
    // Switching off a grouping that is already off is ignored. If customer grouping is on and
    // sessions are chosen, setGroupBySession has already cleared groupByCustomer_; a later
    // "customer off" would otherwise reset the new session groups.
    callbacks.onGroupByCustomerChanged = [this](bool on) {
        if (on || groupByCustomer_) setGroupByCustomer(on);
    };
    callbacks.onGroupBySessionChanged = [this](bool on) {
        if (on || groupBySession_) setGroupBySession(on);
    };
}

const Invoice* SalesOrdersPage::rowInvoice(int row) const
{
    // Null when the row has no invoice, so callers check it. Callers that go on to change
    // documents copy the invoice first.
    return proxy_->invoiceAt(row);
}

void SalesOrdersPage::fillCardState(OrderCardState& state, const Invoice& invoice) const
{
    state.callbacks = SalesOrderOffers::cardCallbacks(invoice);
    // An order its returns have settled loses both payment buttons; its other offers stay as
    // cardCallbacks set them.
    if (OrderBalance::settledByReturns(invoice, OrderBalance::stillOwed(invoice, returnCredits_)))
        state.callbacks.addPayment = state.callbacks.markAsPaid = false;
    state.isConfirming = confirming_.contains(invoice.id.value_or(0));
    if (invoice.subscriptionId) state.studentName = options_.studentNames.value(*invoice.subscriptionId);
    state.syncHeld = invoice.id && options_.heldDocuments.contains(*invoice.id);
}

void SalesOrdersPage::setHeldDocuments(QSet<qint64> held)
{
    // The owner sends this set with each reload; an equal one costs no repaint.
    if (held == options_.heldDocuments) return;
    options_.heldDocuments = std::move(held);
    update();
    // Item views paint on their viewport, so each one is asked to repaint itself. The rows are
    // unchanged, and repainting is enough to show the new held marks.
    for (QAbstractItemView* child : findChildren<QAbstractItemView*>()) child->viewport()->update();
}

void SalesOrdersPage::openDetails(const Invoice& invoice)
{
    InvoiceDetailsOptions options;
    options.invoice = invoice;
    options.onEditQuotation = options_.onEditQuotation.function();
    // The details get the list as currently shown along with the one invoice, not the full set of
    // documents.
    options.invoices = proxy_->shownInvoices();
    presentDetails(std::move(options));
}

void SalesOrdersPage::closeDetails()
{
    refresh();
    dropDetails();
}

}  // namespace orvo

#include "moc_sales_orders_page.cpp"
