#include "app/features/pos/widgets/cart_sidebar.h"
#include "app/features/pos/widgets/till_text.h"

#include "app/core/app_logger.h"
#include "app/core/switch_ids.h"
#include "app/features/core/feature_manager.h"
#include "app/features/pos/services/order_completion_service.h"
#include "app/features/pos/widgets/cart_line_editor.h"
#include "app/features/pos/widgets/cart_line_note_dialog.h"
#include "app/features/pos/widgets/cart_line_row.h"
#include "app/features/pos/widgets/cart_row_warm_up.h"
#include "app/features/pos/widgets/cart_order_actions.h"
#include "app/features/pos/widgets/cart_sidebar_order_button.h"
#include "app/features/pos/widgets/cart_sidebar_rules.h"
#include "app/features/pos/widgets/cart_totals_view.h"
#include "app/features/pos/widgets/invoke_input.h"
#include "app/features/pos/widgets/till_keys_help.h"
#include "app/data/app_database.h"
#include "app/features/warehouse/widgets/warehouse_selector.h"
#include "app/l10n/app_localizations.h"
#include "app/models/order_type.h"
#include "app/services/money/pos_display_settings.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/literal_text.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvo {

namespace {

// The order type as the till shows it, in the page's language.
QString shownTypeLabel(OrderType type, bool arabic)
{
    return arabic ? orderTypeLabelArabic(type) : OrderCompletionService::orderTypeLabel(type);
}

// Setting a style sheet polishes the widget again even when it is the same text.
void setSidebarStyle(QWidget* widget, const QString& sheet)
{
    if (widget->styleSheet() != sheet) widget->setStyleSheet(sheet);
}

constexpr char16_t kSidebarPersonAddIcon = 0xe7fe;
constexpr char16_t kSidebarPersonIcon = 0xe7fd;
constexpr char16_t kSidebarDropIcon = 0xe5c5;
[[maybe_unused]] constexpr char16_t kSidebarEditIcon = 0xe3c9;
constexpr char16_t kSidebarClockIcon = 0xe8b5;
[[maybe_unused]] constexpr char16_t kSidebarWarningIcon = 0xe002;
constexpr char16_t kSidebarSaveIcon = 0xe161;
[[maybe_unused]] constexpr char16_t kSidebarCheckIcon = 0xe5ca;
constexpr char16_t kSidebarReturnIcon = 0xe860;
constexpr char16_t kSidebarStartIcon = 0xe037;  // play_arrow

QColor sidebarTypeColor(OrderType type)
{
    switch (type) {
    case OrderType::posOrder: return QColor(0xFF3B82F6);
    case OrderType::salesOrder: return QColor(0xFF10B981);
    case OrderType::purchaseOrder: return QColor(0xFFF59E0B);
    case OrderType::quotation: return QColor(0xFF8B5CF6);
    case OrderType::deliveryOrder: return QColor(0xFFEC4899);
    case OrderType::subscriptionOrder: return QColor(0xFF06B6D4);
    default: return QColor(0xFF64748B);
    }
}

QPixmap sidebarDot(const QColor& color, qreal dpr)
{
    QPixmap pm(QSize(10, 10) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(color);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(0, 0, 10, 10));
    return pm;
}

QToolButton* sidebarChip(const QString& name, QWidget* parent, QToolButton* b = nullptr)
{
    if (!b) b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(36);
    return b;
}

// A chip of the header. The order-type chooser gives up its room first when
// the header is short: it asks for its whole label but draws it cut at the
// end with an ellipsis. A chip that opens something ends in a drop-down arrow,
// drawn in the room the button keeps after its text.
class HeaderChip : public QToolButton {
public:
    using QToolButton::QToolButton;

    void setDropArrow(bool shown)
    {
        if (shown == dropArrow_) return;
        dropArrow_ = shown;
        setProperty("dropArrow", shown);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        const QFontMetrics metrics = fontMetrics();
        const int room = width() - (sizeHint().width() - metrics.horizontalAdvance(text()));
        if (room < metrics.horizontalAdvance(text())) option.text = metrics.elidedText(text(), Qt::ElideRight, std::max(0, room));
        painter.drawComplexControl(QStyle::CC_ToolButton, option);
        if (!dropArrow_) return;
        constexpr int side = 16;
        const QPixmap arrow = MaterialIcons::pixmap(kSidebarDropIcon, palette().color(QPalette::Mid).darker(130), side,
                                                    devicePixelRatioF());
        const int x = isRightToLeft() ? 4 : width() - side - 4;
        painter.drawPixmap(QRect(x, (height() - side) / 2, side, side), arrow);
    }

private:
    bool dropArrow_ = false;
};

void showDropArrow(QToolButton* chip, bool shown)
{
    static_cast<HeaderChip*>(chip)->setDropArrow(shown);
}

// The line list is a plain column; its widgets are dropped once the current event is over,
// because a row or the editor may be what asked for the redraw.
void retire(QWidget* w)
{
    w->hide();
    w->deleteLater();
}

}  // namespace

CartSidebar::CartSidebar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cartSidebar"));
    setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(0);
    buildHeader(column);
    buildList(column);
    buildBottom(column);
    refreshHeader();
    refreshLines();
    refreshBottom();
    CartLineRowLook look;
    look.slim = PosDisplaySettings::slimCartStyle;
    look.arabic = arabic();
    look.money = MoneySettings::current();
    CartRowWarmUp::schedule(this, look);
}

CartSidebar::~CartSidebar() = default;

bool CartSidebar::arabic() const
{
    return AppLocalizations::of(this).localeName() == QLatin1String("ar");
}

bool CartSidebar::scheduleActive() const
{
    return CartSidebarRules::isScheduleActive(localScheduledTime_, QDateTime::currentDateTime());
}

void CartSidebar::buildHeader(QVBoxLayout* column)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    sessionChip_ = sidebarChip(QStringLiteral("cartSessionChip"), this, new HeaderChip(this));
    connect(sessionChip_, &QToolButton::clicked, this, &CartSidebar::showSessionMenu);
    row->addWidget(sessionChip_);
    customer_ = sidebarChip(QStringLiteral("cartCustomerField"), this, new HeaderChip(this));
    connect(customer_, &QToolButton::clicked, this, [this] {
        invokeInput(inputs_.onSelectCustomer);
    });
    row->addWidget(customer_, 1);
    badge_ = new QLabel(this);
    badge_->setObjectName(QStringLiteral("cartEditingBadge"));
    row->addWidget(badge_, 1);
    orderType_ = sidebarChip(QStringLiteral("cartOrderTypeChooser"), this, new HeaderChip(this));
    orderType_->setMinimumWidth(48);
    connect(orderType_, &QToolButton::clicked, this, &CartSidebar::showOrderTypeMenu);
    // The chooser takes what its label needs; the customer field the rest.
    row->addWidget(orderType_);
    saveCosts_ = new QToolButton(this);
    saveCosts_->setObjectName(QStringLiteral("cartSaveAllCosts"));
    saveCosts_->setIcon(MaterialIcons::icon(kSidebarSaveIcon, QColor(0xFFF59E0B), 20));
    saveCosts_->setToolTip(QStringLiteral("save all costs"));
    saveCosts_->setAutoRaise(true);
    connect(saveCosts_, &QToolButton::clicked, this, &CartSidebar::saveAllCosts);
    row->addWidget(saveCosts_);
    column->addLayout(row);

    banner_ = new QLabel(this);
    banner_->setObjectName(QStringLiteral("cartCustomerRequired"));
    banner_->setWordWrap(true);
    banner_->setStyleSheet(QStringLiteral("QLabel { background: rgba(245,158,11,0.14); color: #B45309;"
                                          " border-radius: 8px; padding: 6px 8px; }"));
    column->addSpacing(6);
    column->addWidget(banner_);
    warehouseBox_ = new QWidget(this);
    auto* warehouseLayout = new QVBoxLayout(warehouseBox_);
    warehouseLayout->setContentsMargins(0, 12, 0, 0);
    warehouseBox_->hide();
    column->addWidget(warehouseBox_);
}

WarehouseSelector* CartSidebar::warehouseSelector() const
{
    return warehouseBox_->findChild<WarehouseSelector*>();
}

void CartSidebar::refreshWarehouse()
{
    const bool wanted = inputs_.orderType == OrderType::purchaseOrder && AppDatabase::hasInstance();
    WarehouseSelector* current = warehouseSelector();
    warehouseBox_->setVisible(wanted);
    if (!wanted) {
        delete current;
        return;
    }
    if (current) return current->setSelectedWarehouseId(inputs_.warehouseId);
    QPointer<CartSidebar> self(this);
    auto* selector = new WarehouseSelector(
        AppDatabase::getInstance(),
        {.selectedWarehouseId = inputs_.warehouseId,
         .onChanged =
             [self](const std::optional<QString>& id) {
                 // Through a copy: the till answers by replacing these inputs.
                 if (!self || !id) return;
                 const auto changed = self->inputs_.onWarehouseChanged;
                 if (changed) changed(*id);
             },
         .isRequired = true,
         .label = arabic() ? QString::fromUtf8("المستودع") : QStringLiteral("Warehouse")},
        warehouseBox_);
    warehouseBox_->layout()->addWidget(selector);
}

void CartSidebar::buildList(QVBoxLayout* column)
{
    column->addSpacing(6);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("cartLines"));
    // A stop of its own while no line is in it (Tab scrolls it): named so.
    scroll_->setAccessibleName(tillText("Cart", "السلة"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listBox_ = new QWidget(scroll_);
    listBox_->setObjectName(QStringLiteral("cartLinesBox"));
    listLayout_ = new QVBoxLayout(listBox_);
    listLayout_->setContentsMargins(0, 0, 0, 0);
    listLayout_->setSpacing(3);
    listLayout_->addStretch(1);
    scroll_->setWidget(listBox_);
    column->addWidget(scroll_, 1);
    empty_ = new QLabel(this);
    empty_->setObjectName(QStringLiteral("cartEmpty"));
    empty_->setAlignment(Qt::AlignCenter);
    column->addWidget(empty_, 1);
}

void CartSidebar::buildBottom(QVBoxLayout* column)
{
    column->addSpacing(12);
    totals_ = new CartTotalsView(this);
    column->addWidget(totals_);
    column->addSpacing(4);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    actions_ = new CartOrderActions(this);
    row->addWidget(actions_);
    orderButton_ = new CartSidebarOrderButton(this);
    orderButton_->onPlace = [this] { placeOrder(); };
    orderButton_->onQuick = [this] { quickOrder(); };
    row->addWidget(orderButton_, 1);
    column->addLayout(row);
}

void CartSidebar::setInputs(CartSidebarInputs inputs)
{
    const bool grew = inputs.cart.size() > lastLineCount_;
    if (inputs.scheduledTime != inputs_.scheduledTime || !isVisible()) localScheduledTime_ = inputs.scheduledTime;
    inputs_ = std::move(inputs);
    lastLineCount_ = inputs_.cart.size();
    refreshHeader();
    refreshLines();
    refreshBottom();
    if (grew) {
        // A new line shows at once: the list scrolls to its end once laid out.
        QTimer::singleShot(0, this, [guard = QPointer<QScrollArea>(scroll_)] {
            if (guard) guard->verticalScrollBar()->setValue(guard->verticalScrollBar()->maximum());
        });
    }
}

void CartSidebar::refreshHeader()
{
    const bool ar = arabic();
    const bool compact = width() < 280 + 24;
    const qreal dpr = devicePixelRatioF();
    const QColor primary = palette().color(QPalette::Highlight);

    sessionChip_->setVisible(inputs_.session.has_value() || bool(inputs_.onStartSession));
    if (inputs_.session) {
        const QString elapsed = CartSidebarRules::elapsedText(inputs_.session->openedAt.toQDateTime(), QDateTime::currentDateTime());
        // Narrow, the chip keeps a shortened label rather than a bare icon.
        sessionChip_->setText(compact ? sessionChip_->fontMetrics().elidedText(elapsed, Qt::ElideRight, 56) : elapsed);
        sessionChip_->setIcon(compact ? MaterialIcons::icon(kSidebarClockIcon, primary, 18) : QIcon(sidebarDot(primary, dpr)));
        // The button keeps room for its icon's size, not the picture's: a dot asks for its own.
        sessionChip_->setIconSize(compact ? QSize(18, 18) : QSize(10, 10));
        showDropArrow(sessionChip_, !compact);
        sessionChip_->setToolTip(elapsed);
    } else if (inputs_.onStartSession) {
        // No drawer open: a small start button, its words in the tooltip.
        sessionChip_->setText(QString());
        sessionChip_->setIcon(MaterialIcons::icon(kSidebarStartIcon, primary, 18));
        sessionChip_->setIconSize(QSize(18, 18));
        showDropArrow(sessionChip_, false);
        sessionChip_->setToolTip(QString::fromUtf8(ar ? "بدء الجلسة" : "Start Session"));
    }

    if (inputs_.customer) {
        customer_->setIcon(MaterialIcons::icon(kSidebarPersonIcon, primary, compact ? 24 : 22));
        customer_->setIconSize(compact ? QSize(24, 24) : QSize(22, 22));
        showDropArrow(customer_, !compact);
        customer_->setText(literalAmpersands(
            customer_->fontMetrics().elidedText(inputs_.customer->name, Qt::ElideRight, compact ? 64 : 160)));
        setSidebarStyle(customer_, QStringLiteral("QToolButton { background: rgba(59,130,246,0.12); border-radius: 10px;"
                                                " padding: 4px 8px; font-weight: 600; }"));
    } else {
        customer_->setIcon(MaterialIcons::icon(kSidebarPersonAddIcon, palette().color(QPalette::Mid).darker(130), 20));
        customer_->setIconSize(QSize(20, 20));
        showDropArrow(customer_, false);
        customer_->setText(compact ? (ar ? QString::fromUtf8("العميل") : QStringLiteral("Customer"))
                                   : (ar ? QString::fromUtf8("اختر العميل") : QStringLiteral("Select Customer")));
        setSidebarStyle(customer_, QStringLiteral("QToolButton { border: 1px solid palette(mid); border-radius: 10px;"
                                                " padding: 4px 8px; color: palette(mid); }"));
    }
    customer_->setSizePolicy(compact ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
    customer_->setToolTip(TillKeysHelp::hint(
        inputs_.customer ? inputs_.customer->name : (ar ? QString::fromUtf8("اختر العميل") : QStringLiteral("Select Customer")),
        QStringLiteral("F2")));

    const QColor typeColor = sidebarTypeColor(inputs_.orderType);
    const QString typeLabel = shownTypeLabel(inputs_.orderType, ar);
    const bool editing = inputs_.editingInvoiceId.has_value();
    badge_->setVisible(editing);
    if (editing) {
        const QString number =
            inputs_.editingNumber.isEmpty() ? QString::number(*inputs_.editingInvoiceId) : inputs_.editingNumber;
        // The kind shows; the number, as long as a device's, is on the tab's chip and here in the tooltip.
        badge_->setText(compact ? QStringLiteral("✎") : QStringLiteral("✎ ") + typeLabel);
        badge_->setToolTip(typeLabel + QStringLiteral(" #") + number);
        setSidebarStyle(badge_, QStringLiteral("QLabel { background: %1; border: 1.5px solid %2; border-radius: 10px;"
                                             " padding: 4px 8px; font-weight: 600; }")
                                  .arg(QColor(typeColor.red(), typeColor.green(), typeColor.blue(), 38).name(QColor::HexArgb),
                                       QColor(typeColor.red(), typeColor.green(), typeColor.blue(), 128).name(QColor::HexArgb)));
    }
    orderType_->setVisible(!editing && static_cast<bool>(inputs_.onOrderTypeChanged));
    orderType_->setText(compact ? orderType_->fontMetrics().elidedText(typeLabel, Qt::ElideRight, 44) : typeLabel);
    orderType_->setIcon(QIcon(sidebarDot(typeColor, dpr)));
    orderType_->setIconSize(QSize(10, 10));
    showDropArrow(orderType_, !compact);
    // Narrow, the chooser keeps its shortened label: it gives up no more room.
    orderType_->setMinimumWidth(compact ? orderType_->sizeHint().width() : 48);
    orderType_->setToolTip(typeLabel);

    const MoneySettings money = MoneySettings::current();
    const bool anyCostChange = std::any_of(inputs_.cart.begin(), inputs_.cart.end(), [&](const CartLine& l) {
        return CartSidebarRules::differsFromProductCost(*l, money);
    });
    saveCosts_->setVisible(!editing && inputs_.onOrderTypeChanged && inputs_.orderType == OrderType::purchaseOrder
                           && anyCostChange);

    const auto text = CartSidebarRules::customerRequiredText(inputs_.orderType, inputs_.customer.has_value(),
                                                             localScheduledTime_, QDateTime::currentDateTime(), ar);
    banner_->setVisible(text.has_value());
    if (text) banner_->setText(QStringLiteral("⚠  ") + *text);
    refreshWarehouse();
}

std::vector<CartLineRow*> CartSidebar::lineRows() const
{
    return rows_;
}

void CartSidebar::refreshLines()
{
    const bool ar = arabic();
    empty_->setText(ar ? QString::fromUtf8("السلة فارغة") : QStringLiteral("Cart is empty"));
    const bool hasLines = !inputs_.cart.empty();
    empty_->setVisible(!hasLines);
    scroll_->setVisible(hasLines);

    // Rows are kept by line identity, so a hundred lines are not rebuilt for one change.
    std::vector<CartLineRow*> kept;
    kept.reserve(inputs_.cart.size());
    std::vector<CartLineRow*> pool = std::move(rows_);
    rows_.clear();
    for (auto* row : pool) listLayout_->removeWidget(row);
    for (auto* card : removedCards_) retire(card);
    removedCards_.clear();
    const MoneySettings money = MoneySettings::current();
    const bool editingDocument = inputs_.editingInvoiceId.has_value() || !inputs_.originalItems.empty();
    int index = 0;
    for (const CartLine& line : inputs_.cart) {
        auto found = std::find_if(pool.begin(), pool.end(), [&](CartLineRow* r) { return r && r->line() == line; });
        CartLineRow* row = nullptr;
        if (found != pool.end()) {
            row = *found;
            *found = nullptr;
        } else {
            row = new CartLineRow(listBox_);
        }
        CartLineRowLook look;
        look.orderType = inputs_.orderType;
        look.editState = CartSidebarRules::editState(*line, inputs_.originalItems);
        look.editingDocument = editingDocument;
        look.expanded = expanded_ == line;
        look.slim = PosDisplaySettings::slimCartStyle;
        look.arabic = ar;
        look.money = money;
        CartLineRowActions act;
        QPointer<CartSidebar> self(this);
        act.onToggle = [self, line] {
            if (self) self->toggleLine(line);
        };
        act.onNote = [self, line] {
            if (self) self->openNoteDialog(line);
        };
        act.onPlus = [self, line] {
            if (self) invokeInput(self->inputs_.onChangeItemQuantity, line, line->quantity + 1);
        };
        act.onMinus = [self, line] {
            if (!self) return;
            if (line->quantity < 2) {
                invokeInput(self->inputs_.onRemoveFromCart, line);
            } else {
                invokeInput(self->inputs_.onChangeItemQuantity, line, line->quantity - 1);
            }
        };
        act.onRemove = [self, line] {
            if (!self) return;
            if (self->expanded_ == line) self->expanded_.reset();
            invokeInput(self->inputs_.onRemoveItemCompletely, line);
        };
        act.onClearDiscount = [self, line] {
            if (self) invokeInput(self->inputs_.onChangeItemDiscount, line, 0.0);
        };
        row->setLine(line, look, std::move(act));
        listLayout_->insertWidget(index++, row);
        row->show();
        rows_.push_back(row);
    }
    for (auto* row : pool) {
        if (row) retire(row);
    }
    if (hasLines) {
        for (const QString& id : CartSidebarRules::deletedProductIds(inputs_.cart, inputs_.originalItems)) {
            auto* card = new CartRemovedLineCard(inputs_.originalItems.at(id), ar, listBox_);
            listLayout_->insertWidget(index++, card);
            removedCards_.push_back(card);
        }
    }
    refreshEditor();
}

void CartSidebar::refreshEditor()
{
    const auto at = std::find_if(rows_.begin(), rows_.end(), [&](CartLineRow* r) { return expanded_ && r->line() == expanded_; });
    const bool show = at != rows_.end();
    if (editor_ && (!show || editor_->line() != expanded_)) {
        retire(editor_);
        editor_ = nullptr;
    }
    if (!show) return;
    CartLineEditorInputs in;
    in.context.orderType = inputs_.orderType;
    in.context.orderDiscountPercent = inputs_.orderDiscountPercent;
    in.context.onChangeItemQuantity = inputs_.onChangeItemQuantity;
    in.context.onChangeItemPrice = inputs_.onChangeItemPrice;
    in.context.onChangeItemDiscount = inputs_.onChangeItemDiscount;
    in.context.money = MoneySettings::current();
    in.cart = inputs_.cart;
    in.onSaveProductCost = inputs_.onSaveProductCost;
    QPointer<CartSidebar> self(this);
    const CartLine line = expanded_;
    in.onEditNote = [self, line] {
        if (self) self->openNoteDialog(line);
    };
    in.compact = CartLineRow::isCompact(listBox_->width());
    in.cornerRadius = in.compact ? 12 : 16;
    if (!editor_) {
        editor_ = new CartLineEditor(expanded_, std::move(in), listBox_);
        editor_->show();
        editor_->setFocus(Qt::OtherFocusReason);
    } else {
        editor_->setInputs(std::move(in));
    }
    listLayout_->removeWidget(editor_);
    // Directly under its line; the list's gap is not wanted between them.
    listLayout_->insertWidget(static_cast<int>(at - rows_.begin()) + 1, editor_);
}

void CartSidebar::toggleLine(const CartLine& line)
{
    expanded_ = expanded_ == line ? nullptr : line;
    refreshLines();
}

bool CartSidebar::isLineEditorOpen() const
{
    return editor_ != nullptr;
}

void CartSidebar::refreshBottom()
{
    const MoneySettings money = MoneySettings::current();
    const CartSidebarFigures figures =
        CartSidebarFigures::of(inputs_.cart, inputs_.orderType, inputs_.orderDiscountPercent, money);
    const CartTotalsText text = CartTotalsText::of(figures, money, arabic());

    CartOrderActionsInputs act;
    act.orderDiscountPercent = inputs_.orderDiscountPercent;
    act.onOrderDiscountChanged = inputs_.onOrderDiscountChanged;
    act.scheduledTime = localScheduledTime_;
    act.hasCustomer = inputs_.customer.has_value();
    QPointer<CartSidebar> self(this);
    act.onScheduledTimeChanged = [self](std::optional<QDateTime> time) {
        if (!self) return;
        // The panel's own copy counts at once, before the tab hands it back.
        self->localScheduledTime_ = time;
        invokeInput(self->inputs_.onScheduledTimeChanged, time);
        self->refreshHeader();
        self->refreshBottom();
    };
    act.orderNote = inputs_.orderNote;
    act.onOrderNoteChanged = [self](std::optional<QString> note) {
        if (self) invokeInput(self->inputs_.onOrderNoteChanged, note.value_or(QString()));
    };
    act.cart = inputs_.cart;
    act.total = inputs_.total;
    act.onChangeItemDiscount = [self](const CartLine& line, double percent) {
        if (self) invokeInput(self->inputs_.onChangeItemDiscount, line, percent);
    };

    // Room for the totals inside the button: the action buttons take 52 px
    // each, the menu trigger 52 more while not all three are shown.
    const int active = (inputs_.orderDiscountPercent && *inputs_.orderDiscountPercent > 0 ? 1 : 0)
                       + (scheduleActive() ? 1 : 0) + (inputs_.orderNote && !inputs_.orderNote->isEmpty() ? 1 : 0);
    const int bottomWidth = width() - 24;
    const int roomLeft = bottomWidth - 52 * active - (active < 3 ? 52 : 0);
    const int needed = text.hasSecondLine() ? 210 : 160;
    narrowRow_ = roomLeft < needed;
    act.compact = narrowRow_;
    actions_->setInputs(std::move(act));

    totals_->setVisible(narrowRow_);
    totals_->setFigures(text);
    const bool enabled = CartSidebarRules::canPlaceOrder(inputs_.cart, inputs_.orderType, inputs_.customer.has_value(),
                                                         localScheduledTime_, QDateTime::currentDateTime());
    orderButton_->setState(enabled, narrowRow_, !narrowRow_, text);
}

void CartSidebar::placeWith(const std::function<void()>& checkout)
{
    if (!CartSidebarRules::canPlaceOrder(inputs_.cart, inputs_.orderType, inputs_.customer.has_value(),
                                         localScheduledTime_, QDateTime::currentDateTime())) {
        return;
    }
    if (!scheduleActive()) {
        // A lapsed time is dropped before the order goes out, so it is placed now.
        const bool hadTime = localScheduledTime_.has_value() || inputs_.scheduledTime.has_value();
        localScheduledTime_.reset();
        if (hadTime) invokeInput(inputs_.onScheduledTimeChanged, std::nullopt);
    }
    if (checkout) checkout();
}

void CartSidebar::placeOrder()
{
    placeWith(inputs_.onCheckout);
}

void CartSidebar::quickOrder()
{
    placeWith(inputs_.onQuickCheckout);
}

void CartSidebar::showOrderTypeMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("cartOrderTypeMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // 180 px, or what the longest label and its check mark need.
    menu->setMinimumWidth(180);
    std::vector<OrderType> offered{OrderType::posOrder, OrderType::salesOrder, OrderType::purchaseOrder,
                                   OrderType::quotation};
    if (FeatureManager::instance().isFeatureEnabled(switches::ecommerce.name())) offered.push_back(OrderType::deliveryOrder);
    QPointer<CartSidebar> self(this);
    for (const OrderType type : offered) {
        // The current type ends in a check mark, in the menu's trailing column.
        const bool current = type == inputs_.orderType;
        QAction* action = menu->addAction(QIcon(sidebarDot(sidebarTypeColor(type), devicePixelRatioF())),
                                          shownTypeLabel(type, arabic()) + (current ? QStringLiteral("\t✓") : QString()));
        if (current) {
            QFont f = action->font();
            f.setWeight(QFont::DemiBold);
            action->setFont(f);
        }
        connect(action, &QAction::triggered, this, [self, type] {
            if (self) invokeInput(self->inputs_.onOrderTypeChanged, type);
        });
    }
    if (inputs_.enablePosReturns) {
        menu->addSeparator();
        QAction* ret = menu->addAction(MaterialIcons::icon(kSidebarReturnIcon, QColor(0xFFDC2626), 18),
                                       QStringLiteral("Return / Refund"));
        connect(ret, &QAction::triggered, this, [self] {
            if (self) invokeInput(self->inputs_.onOpenReturnFromPos);
        });
    }
    const QRect r = orderType_->geometry();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QPoint at = mapToGlobal(QPoint(rtl ? r.right() - menu->sizeHint().width() : r.left(), r.bottom() + 4));
    menu->popup(at);
    AppLogger::i(QStringLiteral("Order type menu shown"));
}

void CartSidebar::showSessionMenu()
{
    if (!inputs_.session) return invokeInput(inputs_.onStartSession);
    const bool ar = arabic();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("cartSessionMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<CartSidebar> self(this);
    const ThemeData& theme = AppTheme::current();
    const auto add = [&](char16_t icon, const QColor& color, const char* en, const char* arText,
                         std::function<void()> CartSidebarInputs::*callback) {
        QAction* a = menu->addAction(MaterialIcons::icon(icon, color, 20), QString::fromUtf8(ar ? arText : en));
        connect(a, &QAction::triggered, this, [self, callback] {
            if (self && self->inputs_.*callback) (self->inputs_.*callback)();
        });
    };
    add(0xe145, theme.scheme.primary, "Cash In", "إيداع نقدي", &CartSidebarInputs::onCashIn);        // add
    add(0xe15b, theme.scheme.secondary, "Cash Out", "صرف نقدي", &CartSidebarInputs::onCashOut);     // remove
    add(0xe9ba, theme.scheme.error, "Close Session", "إغلاق الجلسة", &CartSidebarInputs::onCloseSession);  // logout
    sessionChip_->setDown(true);
    connect(menu, &QMenu::aboutToHide, sessionChip_, [chip = QPointer<QToolButton>(sessionChip_)] {
        if (chip) chip->setDown(false);
    });
    menu->popup(sessionChip_->mapToGlobal(QPoint(0, sessionChip_->height() + 4)));
    AppLogger::i(QStringLiteral("Session menu shown"));
}

void CartSidebar::openNoteDialog(const CartLine& line)
{
    QPointer<CartSidebar> self(this);
    auto* dialog = new CartLineNoteDialog(line->notes, [self, line](const std::optional<QString>& note) {
        if (self) invokeInput(self->inputs_.onItemNoteChanged, line, note.value_or(QString()));
    }, this);
    dialog->open();
}

void CartSidebar::saveAllCosts()
{
    const MoneySettings money = MoneySettings::current();
    // One line after another in cart order; the page stores and reports each.
    const CartLines lines = inputs_.cart;
    for (const CartLine& line : lines) {
        if (CartSidebarRules::differsFromProductCost(*line, money)) invokeInput(inputs_.onSaveProductCost, line, *line->overridePrice);
    }
}

void CartSidebar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refreshHeader();
    refreshBottom();
    if (editor_) refreshEditor();
}

void CartSidebar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::LanguageChange) {
        refreshHeader();
        refreshLines();
        refreshBottom();
    }
}

}  // namespace orvo

#include "moc_cart_sidebar.cpp"
