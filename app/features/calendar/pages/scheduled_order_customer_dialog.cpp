/*
 * Builds the whole customer dialog in its constructor: a head line with the name and a close
 * button, then three rows that infoRow lays out alike. The texts go into labels during
 * construction, so the Contact reference is not used afterwards. Palette colours are also read
 * just once, when the icons are drawn.
 */
#include "app/features/calendar/pages/scheduled_order_customer_dialog.h"

#include "app/features/calendar/pages/scheduled_order_palette.h"
#include "app/widgets/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

constexpr char16_t kWork = 0xe8f9;
constexpr char16_t kPhone = 0xe0cd;
constexpr char16_t kPlace = 0xe0c8;

// The label is fixed to the size the pixmap is asked for, so a layout cannot stretch it and shift
// the icon.
QLabel* iconLabel(char16_t code, const QColor& color, int size)
{
    auto* l = new QLabel;
    l->setPixmap(MaterialIcons::pixmap(code, color, size));
    l->setFixedSize(size, size);
    return l;
}

// An icon, the label small and grey, the value under it.
QWidget* infoRow(char16_t icon, const QString& name, const std::optional<QString>& value, const QString& objectName,
                 bool arabic)
{
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 4, 0, 4);
    // Top alignment keeps the icon beside the caption when a long value wraps to several lines.
    h->addWidget(iconLabel(icon, scheduled_palette::secondaryText(), 20), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    auto* caption = new QLabel(name);
    QFont small = caption->font();
    small.setPixelSize(11);
    caption->setFont(small);
    texts->addWidget(caption);
    // A missing value and an empty string both show "-"; a value of spaces only is not empty and
    // is shown as it is.
    auto* shown = new QLabel(value && !value->isEmpty() ? *value : QStringLiteral("-"));
    shown->setTextFormat(Qt::PlainText);  // as typed, never as markup
    shown->setObjectName(objectName);
    shown->setWordWrap(true);
    // Under its caption: a wrapped label lays a Latin value (a phone, an address) out from the left even on
    // the Arabic card.
    shown->setAlignment((arabic ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignTop);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texts->addWidget(shown);
    h->addLayout(texts, 1);
    return row;
}

}  // namespace

ScheduledOrderCustomerDialog::ScheduledOrderCustomerDialog(const Contact& customer, bool arabic, QWidget* parent)
    : QDialog(parent)
{
    const auto t = [arabic](const char* en, const char* ar) { return QString::fromUtf8(arabic ? ar : en); };
    setObjectName(QStringLiteral("scheduledOrderCustomerDialog"));
    // Closing destroys the object, so it has to be created with new, and a pointer kept by the
    // caller dangles afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
    setWindowTitle(customer.name);
    setMinimumWidth(320);
    // The selector matches the object name set above; without it the rule would also apply to the
    // child widgets.
    setStyleSheet(QStringLiteral("#scheduledOrderCustomerDialog { border-radius: 12px; }"));
    auto* layout = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    head->addWidget(iconLabel(MaterialIcons::person, scheduled_palette::primary(), 28));
    auto* name = new QLabel(customer.name);
    name->setObjectName(QStringLiteral("customerName"));
    name->setTextFormat(Qt::PlainText);
    name->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700;"));
    head->addWidget(name, 1);
    auto* close = new QToolButton;
    close->setObjectName(QStringLiteral("closeCustomer"));
    close->setIcon(MaterialIcons::icon(MaterialIcons::close, scheduled_palette::secondaryText(), 20));
    close->setToolTip(t("Close", "إغلاق"));
    // The button has only an icon, so a screen reader needs this name.
    close->setAccessibleName(close->toolTip());
    // reject() ends in QDialog::done(), which honours WA_DeleteOnClose just as close() does.
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    head->addWidget(close);
    layout->addLayout(head);
    layout->addWidget(infoRow(kWork, t("Position", "المنصب"), customer.position, QStringLiteral("customerPosition"), arabic));
    layout->addWidget(infoRow(kPhone, t("Phone", "الهاتف"), customer.phoneNumber, QStringLiteral("customerPhone"), arabic));
    layout->addWidget(infoRow(kPlace, t("Address", "العنوان"), customer.address, QStringLiteral("customerAddress"), arabic));
}

}  // namespace orvo
