/*
 * Builds the style sheets, icons and small widgets that return dialogs use. The sheet builders put
 * colours into Qt style sheet text, most of them passing text colours through readableTone against
 * the background they will stand on. The widget builders give the new widget to the parent passed
 * in, which then owns it. Nothing is kept between calls; only the payment method box reads the
 * database.
 */
#include "app/features/documents/widgets/return_dialog_look.h"

#include "app/core/app_logger.h"
#include "app/data/data_service.h"

#include <QComboBox>

#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/material_icons.h"

#include <QFrame>
#include <QLabel>

namespace orvo {

// Qt style sheets take alpha as 0 to 255 here, so the fraction is scaled and cut down: 0.4 gives
// 102 and 0.12 gives 30. `alpha` is not clamped and should lie between 0 and 1.
QString ReturnDialogLook::rgba(const QColor& color, double alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(static_cast<int>(alpha * 255));
}

// The sheet selects by id, so it takes effect only on a widget whose object name is `objectName`,
// and children inside the box keep their own look.
QString ReturnDialogLook::tintedBox(const QString& objectName, const QColor& color, double fillAlpha,
                                    double borderAlpha)
{
    return QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 8px; }")
        .arg(objectName, rgba(color, fillAlpha), rgba(color, borderAlpha));
}

QString ReturnDialogLook::createButtonSheet()
{
    // Measured against white because the label is white. The disabled state uses the plain red at
    // 0.4 instead.
    const QColor red = readableTone(QColor::fromRgba(kReturnRed), Qt::white);
    return QStringLiteral("QPushButton { background: %1; color: white; padding: 8px 16px; border-radius: 8px; }"
                          " QPushButton:disabled { background: %2; color: white; }")
        .arg(red.name(), rgba(QColor::fromRgba(kReturnRed), 0.4));
}

QString ReturnDialogLook::segmentSheet(const QColor& accent, const QColor& window)
{
    const AppColors& colors = appColors();
    // 31 is 0.12 of 255 rounded, the same tint the checked segment gets below, so the text tone is
    // picked for the background it will really have.
    const QColor chosen = readableTone(accent, toneOver(QColor(accent.red(), accent.green(), accent.blue(), 31), window));
    return QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 0; padding: 6px 12px; color: %2;"
                          " background: transparent; }"
                          " QToolButton:checked { background: %3; border-color: %4; color: %5; font-weight: 600; }")
        .arg(colors.border.name(), readableTone(colors.textSecondary, window).name(), rgba(accent, 0.12),
             accent.name(), chosen.name());
}

QString ReturnDialogLook::badgeSheet(const QColor& text, const QColor& fill, const QColor& behind)
{
    const QColor readable = readableTone(text, toneOver(fill, behind));
    // HexArgb keeps the fill's alpha, which a plain name() would drop.
    return QStringLiteral("color: %1; background: %2; border-radius: 4px; padding: 1px 6px;")
        .arg(readable.name(), fill.name(QColor::HexArgb));
}

// The switch has no default, so a compiler can warn when a new order type lacks a case. Till
// orders, and values outside the enum, get the icon after the switch.
char16_t ReturnDialogLook::typeIcon(OrderType type)
{
    switch (type) {
    case OrderType::salesReturn: return 0xe85f;      // assignment_return
    case OrderType::purchaseReturn: return 0xe928;   // remove_shopping_cart
    case OrderType::creditNote: return 0xef6e;       // receipt_long
    case OrderType::salesOrder: return 0xf05b;       // sell
    case OrderType::purchaseOrder: return 0xe8cc;    // shopping_cart
    case OrderType::quotation: return 0xe873;        // description
    case OrderType::subscriptionOrder: return 0xe064;
    case OrderType::deliveryOrder: return 0xe558;    // local_shipping
    case OrderType::stockAdjustment: return 0xe1a1;  // inventory_2
    case OrderType::posOrder: break;
    }
    return 0xe8d1;  // point_of_sale
}

// Always a decimal point and no grouping, whatever the locale: 1234.5 gives "1234.50".
QString ReturnDialogLook::money(double amount)
{
    return QString::number(amount, 'f', 2);
}

QLabel* ReturnDialogLook::iconLabel(char16_t codePoint, const QColor& color, int size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Drawn at the parent's pixel ratio to stay sharp on a scaled screen; without a parent the
    // ratio is 1.
    label->setPixmap(MaterialIcons::pixmap(codePoint, color, size, parent ? parent->devicePixelRatioF() : 1.0));
    label->setFixedSize(size, size);
    return label;
}

QFrame* ReturnDialogLook::divider(const QString& objectName, QWidget* parent)
{
    // The application sheet draws it, and draws it again on a theme switch.
    auto* line = new QFrame(parent);
    line->setObjectName(objectName);
    line->setProperty("role", QStringLiteral("divider"));
    line->setFixedHeight(1);
    return line;
}

// Keeps the order the settings give. A failed read is logged and treated like an empty list, so
// the dialog still opens.
QComboBox* ReturnDialogLook::refundMethodBox(AppDatabase& db, QWidget* parent)
{
    QStringList methods;
    try {
        methods = DataService(db).settings().loadPaymentMethods();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Could not read the payment methods"), error);
    }
    // Matches the exact stored name and removes each occurrence.
    methods.removeAll(QStringLiteral("Pay Later"));
    // Comes after the removal, so a business whose only method was removed still gets one choice
    // and the box is never empty.
    if (methods.isEmpty()) methods << QStringLiteral("Cash");
    auto* box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("refundMethod"));
    // Combo boxes also take focus from the mouse wheel by default; this leaves Tab and click.
    box->setFocusPolicy(Qt::StrongFocus);
    box->addItems(methods);
    return box;
}

}  // namespace orvo
