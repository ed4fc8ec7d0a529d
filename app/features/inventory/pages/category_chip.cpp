#include "app/features/inventory/pages/category_chip.h"

#include "app/features/inventory/pages/cache_key.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include <QCache>
#include <QHash>
#include <QPainter>

#include <algorithm>
#include <cmath>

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

QFont CategoryChip::labelFont() const
{
    QFont f = font();
    f.setPixelSize(13);
    f.setWeight(selected_ ? QFont::DemiBold : QFont::Medium);
    return f;
}

void CategoryChip::layOutLabel() const
{
    const QFont f = labelFont();
    if (labelWidth_ >= 0 && laidFor_ == text() && laidFont_ == f) return;
    laidFor_ = text();
    laidFont_ = f;
    // The bar makes its chips afresh on each drill-down: a label is shaped
    // once per text and font, not once per chip.
    struct Laid {
        int width;
        QStaticText label;
    };
    static QCache<QString, Laid> laid(512);
    const QString key = f.key() + QLatin1Char('|') + laidFor_;
    if (const Laid* found = laid.object(key)) {
        labelWidth_ = found->width;
        label_ = found->label;
        return;
    }
    // The chip is as wide selected or not: as its label in the bolder of the
    // two weights (an Arabic label in the selected weight was cut).
    label_.setText(laidFor_);
    label_.setTextFormat(Qt::PlainText);
    label_.setTextOption(QTextOption(Qt::AlignLeft));
    label_.prepare(QTransform(), f);
    QFont other = f;
    other.setWeight(f.weight() == QFont::DemiBold ? QFont::Medium : QFont::DemiBold);
    // The laid-out label is its advance in its own weight (rounded from 64ths
    // of a pixel as the metrics round it), unless a trailing space, which the
    // laid-out width leaves out: one shaping fewer per chip.
    const int own = laidFor_.isEmpty() || laidFor_.back().isSpace()
                        ? QFontMetrics(f).horizontalAdvance(laidFor_)
                        : int((std::lround(label_.size().width() * 64) + 32) >> 6);
    labelWidth_ = std::max(own, QFontMetrics(other).horizontalAdvance(laidFor_)) + 1;
    laid.insert(key, new Laid{labelWidth_, label_});
}

QSize CategoryChip::sizeHint() const
{
    layOutLabel();
    return QSize(labelWidth_ + 14 + 18 + 6 + 14, 34);
}

void CategoryChip::paintEvent(QPaintEvent*)
{
    // The bar is made afresh with each list and drill-down: a chip's picture
    // is drawn once per label, size and look, and blitted after that.
    const QColor primary = AppTheme::current().scheme.primary;
    const bool hovered = underMouse();
    const double dpr = devicePixelRatioF();
    layOutLabel();
    static QCache<QString, QPixmap> pictures(4 * 1024 * 1024);
    const QString key = ((CacheKey(128 + laidFor_.size()) << width() << height()).add(dpr, 3)
                         << (int(selected_) * 4 + int(hovered) * 2 + int(layoutDirection() == Qt::RightToLeft))
                         << int(icon_) << primary.rgba() << laidFont_.key() << labelWidth_ << laidFor_)
                            .take();
    QPainter screen(this);
    if (const QPixmap* found = pictures.object(key)) {
        screen.drawPixmap(QPointF(0, 0), *found);
        return;
    }
    auto* picture = new QPixmap(static_cast<int>(std::ceil(width() * dpr)), static_cast<int>(std::ceil(height() * dpr)));
    picture->setDevicePixelRatio(dpr);
    picture->fill(Qt::transparent);
    QPainter p(picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QPen pen = selected_ ? QPen(primary) : QPen(QColor(0xdd, 0xdd, 0xdd));
    const QBrush brush = selected_ ? primary : (hovered ? QColor(0xf5, 0xf5, 0xf5) : QColor(Qt::white));
    const int cap = height() / 2 + 2;
    if (dpr == 1.0 && width() >= 2 * cap + 1) {
        // The pill from its two ends and one column of its straight middle,
        // drawn once per look: the ends are the same at every width, and
        // rasterising each chip's rounded outline was most of its picture.
        static QHash<QString, QPixmap> strips;
        const QString look = (CacheKey() << height() << pen.color().rgba() << brush.color().rgba()).take();
        auto strip = strips.constFind(look);
        if (strip == strips.cend()) {
            QPixmap made(2 * cap + 1, height());
            made.fill(Qt::transparent);
            QPainter sp(&made);
            sp.setRenderHint(QPainter::Antialiasing);
            const QRectF pill = QRectF(made.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
            sp.setPen(pen);
            sp.setBrush(brush);
            sp.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
            sp.end();
            strip = strips.insert(look, made);
        }
        p.drawPixmap(QRect(0, 0, cap, height()), *strip, QRect(0, 0, cap, height()));
        p.drawPixmap(QRect(cap, 0, width() - 2 * cap, height()), *strip, QRect(cap, 0, 1, height()));
        p.drawPixmap(QRect(width() - cap, 0, cap, height()), *strip, QRect(cap + 1, 0, cap, height()));
    } else {
        const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(pen);
        p.setBrush(brush);
        p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    }
    const QColor ink = selected_ ? QColor(Qt::white) : QColor(0x61, 0x61, 0x61);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF iconBox(rtl ? width() - 14 - 18 : 14, (height() - 18) / 2.0, 18, 18);
    p.drawPixmap(iconBox.toRect(), MaterialIcons::pixmap(icon_, selected_ ? ink : QColor(0x75, 0x75, 0x75), 18,
                                                         devicePixelRatioF()));
    layOutLabel();
    p.setFont(laidFont_);
    p.setPen(ink);
    const QRectF textBox = rtl ? QRectF(14, 0, width() - 14 - 38, height()) : QRectF(38, 0, width() - 38 - 14, height());
    const QSizeF size = label_.size();
    const double x = rtl ? textBox.right() - size.width() : textBox.left();
    p.save();
    p.setClipRect(textBox, Qt::IntersectClip);
    p.drawStaticText(QPointF(x, textBox.center().y() - size.height() / 2), label_);
    p.restore();
    p.end();
    screen.drawPixmap(QPointF(0, 0), *picture);
    pictures.insert(key, picture, picture->width() * picture->height() * 4);
}

}  // namespace orvo

#include "moc_category_chip.cpp"
