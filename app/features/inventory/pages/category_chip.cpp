#include "app/features/inventory/pages/category_chip.h"

#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include <QHash>
#include <QPainter>

namespace orvo {

char16_t inventoryIconCode(const QString& name)
{
    static const QHash<QString, char16_t> kCodes{
        {QStringLiteral("apps"), 0xe5c3},         {QStringLiteral("restaurant"), 0xe56c},
        {QStringLiteral("local_drink"), 0xe544},  {QStringLiteral("fastfood"), 0xe57a},
        {QStringLiteral("lunch_dining"), 0xea61}, {QStringLiteral("soup_kitchen"), 0xe7d3},
        {QStringLiteral("category"), 0xe574},     {QStringLiteral("subdirectory_arrow_right"), 0xe5da},
    };
    return kCodes.value(name, 0xe574);
}

CategoryChip::CategoryChip(const QString& label, bool isSelected, char16_t icon, QWidget* parent)
    : QAbstractButton(parent), selected_(isSelected), icon_(icon)
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("categoryChip"));
}

QSize CategoryChip::sizeHint() const
{
    QFont f = font();
    f.setPixelSize(13);
    f.setWeight(QFont::Medium);
    return QSize(QFontMetrics(f).horizontalAdvance(text()) + 14 + 18 + 6 + 14, 34);
}

void CategoryChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor primary = AppTheme::current().scheme.primary;
    const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(selected_ ? QPen(primary) : QPen(QColor(0xdd, 0xdd, 0xdd)));
    p.setBrush(selected_ ? primary : (underMouse() ? QColor(0xf5, 0xf5, 0xf5) : QColor(Qt::white)));
    p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    const QColor ink = selected_ ? QColor(Qt::white) : QColor(0x61, 0x61, 0x61);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF iconBox(rtl ? width() - 14 - 18 : 14, (height() - 18) / 2.0, 18, 18);
    p.drawPixmap(iconBox.toRect(), MaterialIcons::pixmap(icon_, selected_ ? ink : QColor(0x75, 0x75, 0x75), 18,
                                                         devicePixelRatioF()));
    QFont f = font();
    f.setPixelSize(13);
    f.setWeight(selected_ ? QFont::DemiBold : QFont::Medium);
    p.setFont(f);
    p.setPen(ink);
    const QRectF textBox = rtl ? QRectF(14, 0, width() - 14 - 38, height()) : QRectF(38, 0, width() - 38 - 14, height());
    p.drawText(textBox, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), text());
}

}  // namespace orvo

#include "moc_category_chip.cpp"
