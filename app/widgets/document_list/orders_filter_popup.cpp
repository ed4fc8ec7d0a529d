#include "app/widgets/document_list/orders_filter_popup.h"

#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

OrdersFilterPopup::OrdersFilterPopup(OrdersFilterChoices choices, OrdersFilterCallbacks callbacks, bool english,
                                     QWidget* parent)
    : QFrame(parent, Qt::Popup), choices_(std::move(choices)), callbacks_(std::move(callbacks)), english_(english)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("ordersFilterPopup"));
    setFixedWidth(choices_.purchaseForm ? kPurchaseWidth : kWidth);
    // Options are rows, not the program's filled buttons: their background and
    // ink are given by value, as palette() in a sheet would read the buttons' own colours.
    // The weights are the sheet's: the program's button weight would win over a font set on the row.
    setStyleSheet(QStringLiteral("#ordersFilterPopup{background:palette(base);border:1px solid palette(mid);"
                                 "border-radius:12px;} #ordersFilterPopup QPushButton{text-align:%1;border:none;"
                                 "padding:5px 4px;font-size:13px;font-weight:400;background:transparent;color:%2;"
                                 "min-height:0px;border-radius:6px;} #ordersFilterPopup QPushButton:hover{background:%3;}"
                                 "#ordersFilterPopup QPushButton[chosen=\"true\"]{font-weight:%4;}")
                      .arg(english ? QStringLiteral("left") : QStringLiteral("right"),
                           palette().color(QPalette::Text).name(),
                           palette().color(QPalette::AlternateBase).name(),
                           // The purchase list's chosen rows stand out a step more.
                           choices_.purchaseForm ? QStringLiteral("600") : QStringLiteral("500")));
    setLayoutDirection(english ? Qt::LeftToRight : Qt::RightToLeft);
    rebuild();
}

namespace {

// A 1 px rule in the theme's divider colour (a frame's own line drew near black).
QFrame* rule(Qt::Orientation orientation, QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("filterRule"));
    line->setStyleSheet(QStringLiteral("background:%1;border:none;").arg(AppTheme::current().colors.divider.name()));
    if (orientation == Qt::Horizontal) line->setFixedHeight(1);
    else line->setFixedWidth(1);
    return line;
}

}  // namespace

QString OrdersFilterPopup::t(const char* english, const char* arabic) const
{
    return english_ ? QString::fromUtf8(english) : QString::fromUtf8(arabic);
}

QPoint OrdersFilterPopup::positionUnder(const QRect& anchor, Qt::LayoutDirection direction, int width)
{
    const int x = direction == Qt::RightToLeft ? anchor.left() : anchor.right() + 1 - width;
    return {x, anchor.bottom() + 1 + 4};
}

void OrdersFilterPopup::rebuild()
{
    // Called from an option's own click: the old widgets go later.
    delete layout();
    const QList<QWidget*> old = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* child : old) {
        child->hide();
        child->setObjectName(QString());
        child->deleteLater();
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(16);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    buildLeft(left);
    buildRight(right);
    // The narrow form gives the sort column's heading and buttons the room left.
    row->addLayout(left, choices_.purchaseForm ? 0 : 1);
    QFrame* line = rule(Qt::Vertical, this);
    line->setFixedHeight(choices_.purchaseForm ? 140 : 180);
    row->addWidget(line, 0, Qt::AlignTop);
    row->addLayout(right, 1);
    // New rows of an open popup would show on the next turn, and a layout
    // sizes without them: the popup shrank and squeezed the rows' labels away.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!old.contains(child)) child->show();
    adjustSize();
}

void OrdersFilterPopup::addOption(QVBoxLayout* column, const QString& label, bool selected, std::function<void()> tap)
{
    auto* option = new QPushButton(label, this);
    option->setObjectName(label);
    // An unchosen row keeps the mark's room with a clear mark, so every label
    // starts at the same place in either direction.
    QPixmap clear(16, 16);
    clear.fill(Qt::transparent);
    option->setIcon(selected ? MaterialIcons::icon(0xe5ca, palette().color(QPalette::Highlight), 16) : QIcon(clear));
    option->setIconSize(QSize(16, 16));
    option->setProperty("chosen", selected);
    QFont font = option->font();
    font.setWeight(selected ? (choices_.purchaseForm ? QFont::DemiBold : QFont::Medium) : QFont::Normal);
    option->setFont(font);
    option->setCursor(Qt::PointingHandCursor);
    connect(option, &QPushButton::clicked, this, [this, tap = std::move(tap)] {
        tap();
        // The page may have closed the popup meanwhile (refresh).
        if (isVisible()) rebuild();
    });
    // Right to left, a row sized to its mark and label keeps both at the start
    // edge (the style would split them across the row).
    if (english_) column->addWidget(option);
    else column->addWidget(option, 0, Qt::AlignLeading);
}

void OrdersFilterPopup::buildLeft(QVBoxLayout* column)
{
    const auto heading = [&](const QString& text) {
        auto* label = new QLabel(text, this);
        label->setStyleSheet(QStringLiteral("font-size:13px;font-weight:bold;"));
        column->addWidget(label);
    };
    heading(t("Payment Status", "حالة الدفع"));
    const std::pair<QString, std::optional<PaymentStatus>> payments[] = {
        {t("All Payments", "جميع المدفوعات"), std::nullopt},
        {t("Paid Only", "المدفوعة فقط"), PaymentStatus::paid},
        {t("Partially Paid", "مدفوعة جزئياً"), PaymentStatus::partiallyPaid},
        {t("Unpaid Only", "غير المدفوعة فقط"), PaymentStatus::unpaid}};
    for (const auto& [label, value] : payments) {
        addOption(column, label, choices_.paymentStatus == value, [this, value] {
            choices_.paymentStatus = value;
            if (callbacks_.onPaymentStatusChanged) callbacks_.onPaymentStatusChanged(value);
        });
    }
    if (choices_.purchaseForm) {
        column->addStretch();
        return;
    }
    QFrame* divider = rule(Qt::Horizontal, this);
    column->addSpacing(12);
    column->addWidget(divider);
    column->addSpacing(12);
    heading(t("Group By", "تجميع حسب"));
    addOption(column, t("by customer", "حسب العميل"), choices_.groupByCustomer, [this] {
        choices_.groupByCustomer = !choices_.groupByCustomer;
        if (choices_.groupByCustomer) choices_.groupBySession = false;
        if (callbacks_.onGroupByCustomerChanged) callbacks_.onGroupByCustomerChanged(choices_.groupByCustomer);
        if (choices_.groupByCustomer && callbacks_.onGroupBySessionChanged) callbacks_.onGroupBySessionChanged(false);
    });
    if (choices_.orderType == OrderType::posOrder) {
        addOption(column, t("Group by Session", "تجميع حسب الجلسة"), choices_.groupBySession, [this] {
            choices_.groupBySession = !choices_.groupBySession;
            if (choices_.groupBySession) choices_.groupByCustomer = false;
            if (callbacks_.onGroupBySessionChanged) callbacks_.onGroupBySessionChanged(choices_.groupBySession);
            if (choices_.groupBySession && callbacks_.onGroupByCustomerChanged) callbacks_.onGroupByCustomerChanged(false);
        });
    }
    if (choices_.orderType == OrderType::deliveryOrder) {
        QFrame* line = rule(Qt::Horizontal, this);
        column->addSpacing(12);
        column->addWidget(line);
        column->addSpacing(12);
        heading(t("Delivery Status", "حالة التوصيل"));
        const std::pair<QString, std::optional<DeliveryStatus>> statuses[] = {
            {t("All Statuses", "جميع الحالات"), std::nullopt},
            {t("New", "جديد"), DeliveryStatus::new_},
            {t("Packed", "معبأ"), DeliveryStatus::packed},
            {t("Delivered", "تم التوصيل"), DeliveryStatus::delivered}};
        for (const auto& [label, value] : statuses) {
            addOption(column, label, choices_.deliveryStatus == value, [this, value] {
                choices_.deliveryStatus = value;
                if (callbacks_.onDeliveryStatusChanged) callbacks_.onDeliveryStatusChanged(value);
            });
        }
    }
    column->addStretch();
}

void OrdersFilterPopup::buildRight(QVBoxLayout* column)
{
    auto* head = new QHBoxLayout;
    // The narrow form keeps the heading whole beside its three buttons.
    if (choices_.purchaseForm) head->setSpacing(2);
    auto* title = new QLabel(t("Sort By", "ترتيب حسب"), this);
    title->setObjectName(QStringLiteral("sortByTitle"));
    title->setStyleSheet(QStringLiteral("font-size:13px;font-weight:bold;"));
    // The heading stays whole; the buttons beside it are the ones to stay small.
    title->setMinimumWidth(title->sizeHint().width());
    head->addWidget(title);
    head->addStretch();
    const auto iconButton = [&](char16_t icon, bool active, const QString& tip, std::function<void()> tap) {
        auto* button = new QToolButton(this);
        button->setObjectName(tip);
        const QColor primary = palette().color(QPalette::Highlight);
        QColor color = active ? primary : palette().color(QPalette::Text);
        if (!active) color.setAlphaF(0.6);
        button->setIcon(MaterialIcons::icon(icon, color, 15));
        button->setIconSize(QSize(15, 15));
        button->setToolTip(tip);
        button->setAutoRaise(true);
        button->setFixedSize(choices_.purchaseForm ? 25 : 28, choices_.purchaseForm ? 25 : 28);
        // Padding 5 round the 15 px glyph: the program's tool button padding
        // pushed the arrows past their small box, and only a sliver showed.
        QColor tint = primary;
        tint.setAlphaF(0.12);
        button->setProperty("active", active);
        button->setStyleSheet(
            QStringLiteral("QToolButton{padding:0px;border:none;border-radius:6px;background:%1;}"
                           "QToolButton:hover{background:%2;}")
                .arg(active ? tint.name(QColor::HexArgb) : QStringLiteral("transparent"),
                     active ? tint.name(QColor::HexArgb) : palette().color(QPalette::AlternateBase).name()));
        connect(button, &QToolButton::clicked, this, [this, tap = std::move(tap)] {
            tap();
            if (isVisible()) rebuild();
        });
        head->addWidget(button);
    };
    iconButton(0xe5d8, choices_.sortAscending, t("Ascending", "تصاعدي"), [this] {
        choices_.sortAscending = true;
        if (callbacks_.onSortAscendingChanged) callbacks_.onSortAscendingChanged(true);
    });
    iconButton(0xe5db, !choices_.sortAscending, t("Descending", "تنازلي"), [this] {
        choices_.sortAscending = false;
        if (callbacks_.onSortAscendingChanged) callbacks_.onSortAscendingChanged(false);
    });
    head->addSpacing(4);
    iconButton(0xe5d5, false, t("Refresh", "تحديث"), [this] {
        if (callbacks_.onRefresh) callbacks_.onRefresh();
    });
    column->addLayout(head);
    const std::pair<QString, const char*> keys[] = {{t("Date", "التاريخ"), "date"},
                                                    {choices_.purchaseForm ? t("Vendor", "المورد")
                                                                           : t("Customer", "العميل"),
                                                     "customer"},
                                                    {t("Total", "الإجمالي"), "total"},
                                                    {t("ID", "المعرف"), "id"}};
    for (const auto& [label, key] : keys) {
        const QString value = QString::fromLatin1(key);
        addOption(column, label, choices_.sortBy == value, [this, value] {
            choices_.sortBy = value;
            if (callbacks_.onSortByChanged) callbacks_.onSortByChanged(value);
        });
    }
    column->addStretch();
}

bool OrdersFilterPopup::choose(const QString& label)
{
    for (auto* button : findChildren<QAbstractButton*>()) {
        if (button->objectName() == label) {
            button->click();
            return true;
        }
    }
    return false;
}

}  // namespace orvo

#include "moc_orders_filter_popup.cpp"
