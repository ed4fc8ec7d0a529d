/*
 * Fills in the shared OrderListPage for purchase documents: the tabs, the header button, the empty
 * text and the details shown over the list. The state that ties it together is query_.orderType:
 * selectTab changes it, and the tabs, the offered actions and the empty text are derived from it.
 * purchaseOrders() gives it its first value and the code here only replaces it, never clears it,
 * so it is dereferenced without a check. Open details are made again from selectedInvoice_ when
 * the documents change.
 */
#include "app/features/purchases/pages/purchase_page.h"
#include "app/theme/readable_tone.h"

#include "app/features/purchases/services/purchase_offers.h"
#include "app/widgets/document_list/orders_proxy_model.h"
#include "app/widgets/document_list/order_card_delegate.h"
#include "app/widgets/document_list/orders_filter_popup.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/tab_place.h"
#include "app/theme/muted_ink.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

namespace orvo {

namespace {

// color is ARGB with the alpha byte first, icon is a code point for MaterialIcons, and both labels
// are UTF-8. english must stay plain ASCII, since it also becomes part of the tab's object name
// through fromLatin1.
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

// Filled by a lambda that runs once during static initialisation, which lets the finished value be
// const. A page built by another file's static object could meet it still unfilled.
const OrderListKind kPurchaseKind = [] {
    OrderListKind kind;
    kind.searchPlaceholder = {"Search purchases...", "البحث في المشتريات..."};
    kind.searchTip = {"Search", "بحث"};
    kind.closeSearchTip = {"Close Search", "إغلاق البحث"};
    kind.selectAll = {"Select All", "تحديد الكل"};
    kind.deselectAll = {"Deselect All", "إلغاء تحديد الكل"};
    kind.selectAllShowsText = true;
    kind.firstCards = PurchasePage::kFirstCards;
    kind.moreCards = PurchasePage::kMoreCards;
    kind.loadMoreDelayMs = PurchasePage::kLoadMoreDelayMs;
    kind.cardMargins = QMargins(16, 8, 16, 8);
    kind.cardSpacing = 0;
    kind.tableHasOwnRows = true;
    kind.searchToggleRequeries = true;
    kind.redrawAfterAction = true;
    kind.purchaseFilter = true;
    kind.filterWidth = OrdersFilterPopup::kPurchaseWidth;
    return kind;
}();

OrderListQuery purchaseOrders()
{
    OrderListQuery query;
    query.orderType = OrderType::purchaseOrder;
    return query;
}

}  // namespace

// The base is initialised before options_, so it receives the documents, onRefresh and
// makeDocumentDetails while options is still intact; only then is the rest moved into options_.
PurchasePage::PurchasePage(AppDatabase& db, PurchasePageOptions options, QWidget* parent)
    : OrderListPage(db, kPurchaseKind, purchaseOrders(), std::move(options.invoices), options.onRefresh,
                    options.makeDocumentDetails, parent),
      options_(std::move(options))
{
    // A vector that was moved from is valid but its content is unspecified, so it is emptied
    // outright; the base has the documents.
    options_.invoices.clear();
    // Belongs in this body: during the base constructor, virtual calls would not yet reach the
    // overrides of this class.
    build();
}

QString PurchasePage::headerTitle() const
{
    return t("Purchase", "المشتريات");
}

void PurchasePage::addHeaderExtras(QWidget* header, QHBoxLayout* row)
{
    newOrder_ = headerButton(header, 0xe145, t("New Purchase Order", "أمر شراء جديد"));
    newOrder_->setObjectName(QStringLiteral("newPurchaseOrder"));
    // Reads the label back from the tooltip, so the two cannot drift apart.
    newOrder_->setText(newOrder_->toolTip());
    newOrder_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    newOrder_->setIcon(MaterialIcons::spacedIcon(0xe145, header->palette().color(QPalette::Text), 20));
    newOrder_->setIconSize(QSize(20 + MaterialIcons::kSpacedGap, 20));
    // Without onStartPurchaseOrder the button is still made but hidden, so newOrderButton() is not
    // null once the header is built.
    newOrder_->setVisible(bool(options_.onStartPurchaseOrder));
    connect(newOrder_, &QToolButton::clicked, this, &PurchasePage::startPurchaseOrder);
    row->addWidget(newOrder_);
}

QWidget* PurchasePage::buildTabRow()
{
    tabRow_ = new QWidget(main_);
    tabRow_->setFixedHeight(48);
    auto* row = new QHBoxLayout(tabRow_);
    row->setContentsMargins(2, 2, 2, 4);
    row->setSpacing(8);
    // Starts empty and is filled by rebuildTabs. The stretch added between this layout and bulk_
    // keeps the two at opposite ends of the row.
    tabs_ = new QHBoxLayout;
    tabs_->setSpacing(8);
    row->addLayout(tabs_);
    row->addStretch(1);
    bulk_ = new QHBoxLayout;
    bulk_->setSpacing(8);
    row->addLayout(bulk_);
    return tabRow_;
}

QWidget* PurchasePage::buildEmptyState(QWidget* parent)
{
    emptyLabel_ = new QLabel(parent);
    emptyLabel_->setAlignment(Qt::AlignCenter);
    emptyLabel_->setStyleSheet(mutedSheet(QStringLiteral("font-size:16px;color:palette(placeholder-text);")));
    return emptyLabel_;
}

QWidget* PurchasePage::buildLoadMoreRow(QWidget* parent)
{
    // The trailing row while more cards wait: a small ring with 16 around it.
    auto* ring = new QLabel(parent);
    ring->setPixmap(MaterialIcons::pixmap(0xe863, palette().color(QPalette::Highlight), 24, devicePixelRatioF()));
    ring->setAlignment(Qt::AlignCenter);
    ring->setContentsMargins(16, 16, 16, 16);
    return ring;
}

// The table's offers depend on the tab alone, so the invoice goes unused; fillCardState passes the
// invoice as well.
OrdersTableCallbacks PurchasePage::tableOffers(const Invoice&) const
{
    return PurchaseOffers::tableCallbacks(*query_.orderType);
}

void PurchasePage::rebuildTabs()
{
    // takeAt hands over the layout item, which can be deleted at once. The button itself waits for
    // deleteLater, because after a click this runs inside the clicked signal of one of these very
    // buttons.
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
        tab->setIcon(MaterialIcons::spacedIcon(look.icon, active ? color : palette().color(QPalette::PlaceholderText), 18));
        tab->setIconSize(QSize(18 + MaterialIcons::kSpacedGap, 18));
        tab->setText(isEnglish() ? QString::fromUtf8(look.english) : QString::fromUtf8(look.arabic));
        tab->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        QColor border = color;
        // An alpha of 0.5 becomes the leading 80 in the #AARRGGBB name, which is why the border
        // needs HexArgb. In the active sheet %2 appears twice, for the label and for the 3px
        // stripe on the side where reading starts; the stripe must follow the border shorthand,
        // which would otherwise override it.
        border.setAlphaF(0.5);
        const QString side = isEnglish() ? QStringLiteral("left") : QStringLiteral("right");
        tab->setStyleSheet(
            active ? QStringLiteral("QToolButton{background:palette(base);border:1.5px solid %1;border-radius:10px;"
                                    "padding:6px 10px;font-weight:600;color:%2;border-%3:3px solid %2;}")
                         .arg(border.name(QColor::HexArgb), color.name(), side)
                   : QStringLiteral("QToolButton{background:palette(alternate-base);border:1px solid palette(mid);"
                                    "border-radius:10px;padding:6px 10px;color:%1;}")
                         .arg(readableTone(palette().color(QPalette::PlaceholderText), palette().color(QPalette::AlternateBase)).name()));
        const OrderType type = look.type;
        connect(tab, &QToolButton::clicked, this, [this, type] { selectTab(type); });
        tabs_->addWidget(tab);
    }
    // Made anew, the tabs stay before the list under them.
    keepTabPlace(tabRow_);
}

QString PurchasePage::emptyStateText() const
{
    return emptyLabel_->text();
}

void PurchasePage::showEmptyState()
{
    const QString tab = *query_.orderType == OrderType::purchaseOrder ? t("Purchase Orders", "طلبات الشراء")
                                                                     : t("Purchase Returns", "مرتجعات المشتريات");
    // The tab's label already says what is listed.
    emptyLabel_->setText(isEnglish() ? QStringLiteral("No %1").arg(tab) : QStringLiteral("لا توجد %1").arg(tab));
}

void PurchasePage::invoicesChanged()
{
    if (details_) showDetails();
}

void PurchasePage::selectTab(OrderType type)
{
    // Stands before the early return, so clicking the tab already shown still ends a selection.
    if (multiSelect_) exitMultiSelectMode();
    if (query_.orderType == type) return;
    query_.orderType = type;
    applyQuery();
    // Reads query_.orderType to decide which tab looks active, so it has to follow the assignment.
    rebuildTabs();
}

void PurchasePage::fillCardState(OrderCardState& state, const Invoice& invoice) const
{
    state.callbacks = PurchaseOffers::cardCallbacks(invoice, *query_.orderType);
}

void PurchasePage::openDetails(const Invoice& invoice)
{
    // Kept as a copy, since a reload can replace the list the invoice came from while the details
    // stay open.
    selectedInvoice_ = invoice;
    showDetails();
}

void PurchasePage::showDetails()
{
    if (!selectedInvoice_) return;
    InvoiceDetailsOptions options;
    options.invoice = *selectedInvoice_;
    options.invoices = filteredInvoices();
    // Remembers the document the details have moved to, so the next showDetails starts from that
    // one. The QPointer makes the callback do nothing once the page is gone.
    options.onInvoiceChanged = [self = QPointer(this)](const Invoice& shown) {
        if (self) self->selectedInvoice_ = shown;
    };
    detailsIndex_ = presentDetails(std::move(options));
}

// With selectedInvoice_ empty, showDetails returns at once, which is what the order of the steps
// relies on. detailsIndex_ goes back to -1, the value for a document that is not listed.
void PurchasePage::closeDetails()
{
    // Down first, so the reload does not make the details again.
    selectedInvoice_.reset();
    detailsIndex_ = -1;
    dropDetails();
    refresh();
}

}  // namespace orvo

#include "moc_purchase_page.cpp"
