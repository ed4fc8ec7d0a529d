// The cart sidebar's header: the session chip and its menu, the customer field,
// the editing badge, the order-type chooser and its menu, "save all costs",
// the customer-required banner and the purchase warehouse.
#include "app/features/pos/widgets/cart_sidebar.h"

#include "app/core/app_logger.h"
#include "app/features/pos/services/order_completion_service.h"
#include "app/features/pos/widgets/cart_sidebar_rules.h"
#include "app/features/pos/widgets/invoke_input.h"
#include "app/widgets/plain_tool_tip.h"
#include "app/widgets/till_icons.h"
#include "app/features/pos/widgets/till_keys_help.h"
#include "app/widgets/warehouse_selector.h"
#include "app/l10n/app_localizations.h"
#include "app/models/order_type.h"
#include "app/theme/app_theme.h"
#include "app/theme/muted_ink.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/literal_text.h"
#include "app/l10n/bidi_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QPointer>
#include <QScreen>
#include <QStyleOptionMenuItem>
#include <QStyleOptionToolButton>
#include <QStylePainter>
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

// The order-type menu, whose return entry writes its words in the theme's
// error colour as its icon is drawn. The style sheet gives every entry the
// menu's ink and no rule can name one entry, so the return entry is told to
// the sheet as the menu's "default" item, which the menu's own sheet colours:
// the style then draws it once, like every other entry.
class OrderTypeMenu : public QMenu {
public:
    using QMenu::QMenu;
    QAction* returnEntry = nullptr;
    QColor returnColor;

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override
    {
        QMenu::initStyleOption(option, action);
        if (returnEntry && action == returnEntry) option->menuItemType = QStyleOptionMenuItem::DefaultItem;
    }
};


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

// The order type's own glyph, which the narrow chooser shows alone.
char16_t sidebarTypeGlyph(OrderType type)
{
    switch (type) {
    case OrderType::posOrder: return till_icon::pointOfSale;
    case OrderType::salesOrder: return till_icon::sell;
    case OrderType::purchaseOrder: return till_icon::shoppingCart;
    case OrderType::subscriptionOrder: return till_icon::subscriptions;
    case OrderType::deliveryOrder: return till_icon::localShipping;
    case OrderType::salesReturn:
    case OrderType::purchaseReturn: return till_icon::returns;
    default: return till_icon::description;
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

// The chosen customer's avatar: their stored picture cropped to the circle,
// else a person on a light disc of the primary.
QPixmap customerAvatar(const Contact& customer, int side, const QColor& primary, qreal dpr)
{
    QPixmap pm(QSize(side, side) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF circle(0, 0, side, side);
    QImage picture;
    if (customer.image && !customer.image->isEmpty()) picture.loadFromData(*customer.image);
    if (!picture.isNull()) {
        QPainterPath clip;
        clip.addEllipse(circle);
        p.setClipPath(clip);
        const QImage cover = picture.scaled(QSize(side, side) * dpr, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        const QRectF source((cover.width() - side * dpr) / 2.0, (cover.height() - side * dpr) / 2.0, side * dpr, side * dpr);
        p.drawImage(circle, cover, source);
        return pm;
    }
    QColor disc = primary;
    disc.setAlphaF(0.18f);
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    p.drawEllipse(circle);
    constexpr int glyph = 14;
    const QPixmap person = MaterialIcons::pixmap(till_icon::person, primary, glyph, dpr);
    p.drawPixmap(QRectF((side - glyph) / 2.0, (side - glyph) / 2.0, glyph, glyph), person, QRectF(person.rect()));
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
        const QPixmap arrow = MaterialIcons::pixmap(till_icon::arrowDropDown, palette().color(QPalette::Mid).darker(130), side,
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
}  // namespace

void CartSidebar::buildHeader(QVBoxLayout* column)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    sessionChip_ = sidebarChip(QStringLiteral("cartSessionChip"), this, new HeaderChip(this));
    // The open session's menu comes on the press, as a menu button's does: a
    // release that a redraw of the till moved off the chip loses no click.
    connect(sessionChip_, &QToolButton::pressed, this, [this] {
        if (inputs_.session) showSessionMenu();
    });
    connect(sessionChip_, &QToolButton::clicked, this, [this] {
        if (!inputs_.session) invokeInput(inputs_.onStartSession);
    });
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
    saveCosts_->setIcon(MaterialIcons::icon(till_icon::save, QColor(0xFFF59E0B), 20));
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
    const bool wanted = inputs_.orderType == OrderType::purchaseOrder && inputs_.database;
    WarehouseSelector* current = warehouseSelector();
    warehouseBox_->setVisible(wanted);
    if (!wanted) {
        delete current;
        return;
    }
    if (current) return current->setSelectedWarehouseId(inputs_.warehouseId);
    QPointer<CartSidebar> self(this);
    auto* selector = new WarehouseSelector(
        *inputs_.database,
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

void CartSidebar::refreshHeader()
{
    const bool ar = arabic();
    const bool compact = width() < 280 + 24;
    const qreal dpr = devicePixelRatioF();
    // The theme's own primary: told of a theme switch, the panel may not have
    // its new palette yet.
    const QColor primary = AppTheme::current().scheme.primary;

    sessionChip_->setVisible(inputs_.session.has_value() || bool(inputs_.onStartSession));
    if (inputs_.session) {
        const QString elapsed = CartSidebarRules::elapsedText(inputs_.session->openedAt.toQDateTime(), QDateTime::currentDateTime());
        // Narrow, the chip keeps a shortened label rather than a bare icon.
        sessionChip_->setText(compact ? sessionChip_->fontMetrics().elidedText(elapsed, Qt::ElideRight, 56) : elapsed);
        sessionChip_->setIcon(compact ? MaterialIcons::icon(till_icon::schedule, primary, 18) : QIcon(sidebarDot(primary, dpr)));
        // The button keeps room for its icon's size, not the picture's: a dot asks for its own.
        sessionChip_->setIconSize(compact ? QSize(18, 18) : QSize(10, 10));
        showDropArrow(sessionChip_, !compact);
        sessionChip_->setToolTip(elapsed);
        // Read as what it is, not as a bare "13m".
        sessionChip_->setAccessibleName(QString::fromUtf8(ar ? "الجلسة النقدية، مفتوحة منذ %1" : "Cash session, open %1").arg(elapsed));
    } else if (inputs_.onStartSession) {
        // No drawer open: a start button named for what it does; narrow, the
        // word gives way to the icon and stays in its name and tooltip.
        const QString words = QString::fromUtf8(ar ? "بدء الجلسة" : "Start Session");
        sessionChip_->setText(compact ? QString() : QString::fromUtf8(ar ? "بدء" : "Start"));
        sessionChip_->setIcon(MaterialIcons::icon(till_icon::playArrow, primary, 18));
        sessionChip_->setIconSize(QSize(18, 18));
        showDropArrow(sessionChip_, false);
        sessionChip_->setToolTip(words);
        sessionChip_->setAccessibleName(words);
    }

    // Narrow beside an open session, the field's word keeps its room from its padding.
    const int sidePadding = compact ? 4 : 8;
    if (inputs_.customer) {
        const int side = compact ? 24 : 22;
        const Contact& chosen = *inputs_.customer;
        const std::size_t key = qHashMulti(0, chosen.id.value_or(QString()), chosen.image.value_or(QByteArray()), side, primary.rgba(), dpr);
        if (avatar_.isNull() || key != avatarKey_) {
            avatar_ = customerAvatar(chosen, side, primary, dpr);
            avatarKey_ = key;
        }
        customer_->setIcon(QIcon(avatar_));
        customer_->setIconSize(compact ? QSize(24, 24) : QSize(22, 22));
        showDropArrow(customer_, !compact);
        // The name in its own direction: on an Arabic page a Latin name is isolated, so
        // its signs stay where typed ("<i>Omar</i> & Sons" drew its "<" at the far end)
        // and a cut name keeps its ellipsis after it ("Rania H…", not "…Rania H").
        const QString& name = inputs_.customer->name;
        const QString shown = customer_->fontMetrics().elidedText(name, Qt::ElideRight, compact ? 64 : 160);
        customer_->setText(literalAmpersands(ar ? textInLine(shown, true)
                                                : shown + QChar(name.isRightToLeft() ? 0x200F : 0x200E)));
        // The theme's primary, a little stronger on a dark panel.
        QColor tint = primary;
        tint.setAlphaF(AppTheme::current().isDark() ? 0.20f : 0.12f);
        setSidebarStyle(customer_, QStringLiteral("QToolButton { background: %1; border-radius: 10px;"
                                                " padding: 4px %2px; font-weight: 600; }")
                                       .arg(tint.name(QColor::HexArgb))
                                       .arg(sidePadding));
    } else {
        customer_->setIcon(MaterialIcons::icon(till_icon::personAdd, palette().color(QPalette::Mid).darker(130), 20));
        customer_->setIconSize(QSize(20, 20));
        showDropArrow(customer_, false);
        customer_->setText(compact ? (ar ? QString::fromUtf8("العميل") : QStringLiteral("Customer"))
                                   : (ar ? QString::fromUtf8("اختر العميل") : QStringLiteral("Select Customer")));
        // Muted words in the theme's secondary text colour: the border's tone
        // (palette(mid)) read at barely 2:1 on the panel.
        setSidebarStyle(customer_, QStringLiteral("QToolButton { border: 1px solid palette(mid); border-radius: 10px;"
                                                " padding: 4px %1px; color: %2; }")
                                       .arg(sidePadding)
                                       .arg(mutedInk()));
    }
    customer_->setSizePolicy(compact ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
    customer_->setAccessibleName(inputs_.customer ? inputs_.customer->name
                                                  : (ar ? QString::fromUtf8("اختر العميل") : QStringLiteral("Select Customer")));
    customer_->setToolTip(plainToolTip(TillKeysHelp::hint(
        inputs_.customer ? inputs_.customer->name : (ar ? QString::fromUtf8("اختر العميل") : QStringLiteral("Select Customer")),
        QStringLiteral("F2"))));

    const QColor typeColor = sidebarTypeColor(inputs_.orderType);
    const QString typeLabel = shownTypeLabel(inputs_.orderType, ar);
    const bool editing = inputs_.editingInvoiceId.has_value();
    badge_->setVisible(editing);
    if (editing) {
        const QString number =
            inputs_.editingNumber.isEmpty() ? QString::number(*inputs_.editingInvoiceId) : inputs_.editingNumber;
        // The kind shows; the number, as long as a device's, is on the tab's chip and here in the tooltip.
        badge_->setText(compact ? QStringLiteral("✎") : QStringLiteral("✎ ") + typeLabel);
        badge_->setToolTip(plainToolTip(typeLabel + QStringLiteral(" #") + number));
        setSidebarStyle(badge_, QStringLiteral("QLabel { background: %1; border: 1.5px solid %2; border-radius: 10px;"
                                             " padding: 4px 8px; font-weight: 600; }")
                                  .arg(QColor(typeColor.red(), typeColor.green(), typeColor.blue(), 38).name(QColor::HexArgb),
                                       QColor(typeColor.red(), typeColor.green(), typeColor.blue(), 128).name(QColor::HexArgb)));
    }
    orderType_->setVisible(!editing && static_cast<bool>(inputs_.onOrderTypeChanged));
    // Narrow, the chooser is its type's glyph: a label cut to "POS ..." told
    // nothing and left the customer field too little room for its word.
    orderType_->setText(compact ? QString() : typeLabel);
    orderType_->setIcon(compact ? MaterialIcons::icon(sidebarTypeGlyph(inputs_.orderType), typeColor, 18)
                                : QIcon(sidebarDot(typeColor, dpr)));
    orderType_->setIconSize(compact ? QSize(18, 18) : QSize(10, 10));
    showDropArrow(orderType_, !compact);
    orderType_->setMinimumWidth(compact ? orderType_->sizeHint().width() : 48);
    orderType_->setToolTip(typeLabel);
    orderType_->setAccessibleName(typeLabel);

    const MoneySettings money = MoneySettings::current();
    const bool anyCostChange = std::any_of(inputs_.cart.begin(), inputs_.cart.end(), [&](const CartLine& l) {
        return CartSidebarRules::differsFromProductCost(*l, money);
    });
    saveCosts_->setVisible(!editing && inputs_.onOrderTypeChanged && inputs_.orderType == OrderType::purchaseOrder
                           && anyCostChange);

    if (compact) fitNarrowHeader();

    const auto text = CartSidebarRules::customerRequiredText(inputs_.orderType, inputs_.customer.has_value(),
                                                             localScheduledTime_, QDateTime::currentDateTime(), ar);
    banner_->setVisible(text.has_value());
    if (text) banner_->setText(QStringLiteral("⚠  ") + *text);
    refreshWarehouse();
}

// Narrow with every chip shown (a session, a customer, "save all costs"),
// the session chip and then the customer field give up their words for their
// glyphs, which keep the words in their tooltips, before anything is cut.
void CartSidebar::fitNarrowHeader()
{
    const auto needed = [this] {
        int sum = 0;
        int shown = 0;
        for (QWidget* chip : {static_cast<QWidget*>(sessionChip_), static_cast<QWidget*>(customer_),
                              static_cast<QWidget*>(badge_), static_cast<QWidget*>(orderType_),
                              static_cast<QWidget*>(saveCosts_)}) {
            if (!chip->isVisibleTo(this)) continue;
            sum += chip->sizeHint().width();
            ++shown;
        }
        return sum + 8 * std::max(0, shown - 1);
    };
    const int room = width() - 24;
    if (needed() > room && sessionChip_->isVisibleTo(this)) sessionChip_->setText(QString());
    if (needed() > room) customer_->setText(QString());
}

void CartSidebar::showOrderTypeMenu()
{
    auto* menu = new OrderTypeMenu(this);
    menu->setObjectName(QStringLiteral("cartOrderTypeMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // 180 px, or what the longest label and its check mark need.
    menu->setMinimumWidth(180);
    std::vector<OrderType> offered{OrderType::posOrder, OrderType::salesOrder, OrderType::purchaseOrder,
                                   OrderType::quotation};
    if (inputs_.offerDeliveryOrders) offered.push_back(OrderType::deliveryOrder);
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
        menu->returnColor = AppTheme::current().scheme.error;
        QAction* ret = menu->addAction(MaterialIcons::icon(till_icon::returns, menu->returnColor, 18),
                                       QStringLiteral("Return / Refund"));
        menu->returnEntry = ret;
        menu->setStyleSheet(QStringLiteral("QMenu::item:default { color: %1; }").arg(menu->returnColor.name()));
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
    // Under the chip, from its start edge (the right one on an Arabic page),
    // and kept on the screen at its polished size: at the screen's edge Qt
    // placed it by a smaller size and it ran past.
    menu->ensurePolished();
    const QSize size = menu->sizeHint();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRect chip(sessionChip_->mapToGlobal(QPoint(0, 0)), sessionChip_->size());
    QPoint at(rtl ? chip.right() + 1 - size.width() : chip.left(), chip.bottom() + 1 + 4);
    if (const QScreen* screen = sessionChip_->screen()) {
        const QRect room = screen->availableGeometry();
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - size.width())));
    }
    menu->popup(at);
    AppLogger::i(QStringLiteral("Session menu shown"));
}

}  // namespace orvo
