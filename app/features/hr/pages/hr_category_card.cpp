#include "app/features/hr/pages/hr_category_card.h"

#include "app/theme/readable_tone.h"
#include "app/widgets/material_icons.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace orvo {

namespace {

constexpr int kWidth = 196;
constexpr int kHeight = 64;
constexpr int kIconBox = 36;

// The font `factor` times as large, whether it is sized in points or pixels
// (the theme sizes its fonts in pixels).
QFont scaledFont(const QFont& font, qreal factor)
{
    QFont f = font;
    if (font.pointSizeF() > 0) f.setPointSizeF(font.pointSizeF() * factor);
    else if (font.pixelSize() > 0) f.setPixelSize(qRound(font.pixelSize() * factor));
    return f;
}

}  // namespace

HrCategoryCard::HrCategoryCard(QWidget* parent) : QToolButton(parent)
{
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    MaterialIcons::ensureLoaded();
}

void HrCategoryCard::setCategory(const QString& label, char16_t icon, const QColor& accent, int tabCount,
                                 const QString& overview)
{
    label_ = label;
    icon_ = icon;
    accent_ = accent;
    tabCount_ = tabCount;
    overview_ = overview;
    // The plain text stays for accessibility and for whoever reads the button.
    setText(label);
    setAccessibleDescription(description());
    // The card's line is cut to its width; the whole list is here.
    setToolTip(label + QStringLiteral(": ") + overview);
    if (QMenu* list = menu(); list && list != hooked_) {
        // The arrow turns while the list is open.
        hooked_ = list;
        connect(list, &QMenu::aboutToShow, this, [this] { open_ = true; update(); });
        connect(list, &QMenu::aboutToHide, this, [this] { open_ = false; update(); });
    }
    update();
}

void HrCategoryCard::setCurrent(bool current, const QString& tabLabel)
{
    current_ = current;
    tabLabel_ = current ? tabLabel : QString();
    setText(current && !tabLabel.isEmpty() ? label_ + QStringLiteral(" \u00B7 ") + tabLabel : label_);
    setAccessibleDescription(description());
    update();
}

QString HrCategoryCard::countText() const { return QString::number(tabCount_); }

QString HrCategoryCard::description() const { return current_ && !tabLabel_.isEmpty() ? tabLabel_ : overview_; }

QSize HrCategoryCard::sizeHint() const
{
    // The face's parts from the left: bar, icon, name, count pill, arrow (paintFace).
    QFont name = font();
    name.setBold(true);
    const QFont small = scaledFont(font(), 0.85);
    const int count = QFontMetrics(small).horizontalAdvance(countText()) + 12;
    const int needed = 16 + kIconBox + 10 + QFontMetrics(name).horizontalAdvance(label_) + 6 + count + 6 + 10 + 18 + 2;
    return {std::max(kWidth, needed), kHeight};
}

void HrCategoryCard::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    update();
    QToolButton::enterEvent(event);
}

void HrCategoryCard::leaveEvent(QEvent* event)
{
    hovered_ = false;
    update();
    QToolButton::leaveEvent(event);
}

void HrCategoryCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const bool active = current_ || open_;
    const QRectF frame = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    QColor border = pal.color(QPalette::Mid);
    if (active) border = accent_;
    else if (hovered_) border = accent_.lighter(150);
    QColor fill = active ? pal.color(QPalette::Base) : pal.color(QPalette::Window);
    if (active) {
        QColor shadow = accent_;
        shadow.setAlpha(40);
        p.setPen(Qt::NoPen);
        p.setBrush(shadow);
        p.drawRoundedRect(frame.translated(0, 2), 12, 12);
    }
    p.setPen(QPen(border, active ? 1.5 : 1));
    p.setBrush(fill);
    p.drawRoundedRect(frame, 12, 12);
    const QColor tone = (active || hovered_) ? accent_ : pal.color(QPalette::PlaceholderText);
    paintFace(p, rect(), tone);
}

void HrCategoryCard::paintFace(QPainter& p, const QRect& r, const QColor& tone) const
{
    const QPalette& pal = palette();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const bool active = current_ || open_;
    auto place = [&](QRect box) {  // mirrors a left-to-right box
        if (rtl) box.moveLeft(r.right() - box.right() + r.left());
        return box;
    };
    int x = r.left() + 8;
    if (current_) {
        p.setPen(Qt::NoPen);
        p.setBrush(accent_);
        p.drawRoundedRect(place(QRect(x, r.center().y() - 14, 4, 28)), 2, 2);
    }
    x += 8;
    const QRect iconBox = place(QRect(x, r.center().y() - kIconBox / 2, kIconBox, kIconBox));
    QColor tint = tone;
    tint.setAlpha(36);
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    p.drawRoundedRect(iconBox, 8, 8);
    if (icon_) p.drawPixmap(iconBox.adjusted(7, 7, -7, -7), MaterialIcons::cachedPixmap(icon_, tone, 22));
    x += kIconBox + 10;
    const int arrowWidth = 18;
    const int textRight = r.right() - 10 - arrowWidth;

    QFont name = font();
    name.setBold(current_);
    const QFontMetrics nameMetrics(name);
    const QString count = countText();
    const QFont small = scaledFont(font(), 0.85);
    const QFontMetrics smallMetrics(small);
    const int countWidth = smallMetrics.horizontalAdvance(count) + 12;
    const int nameWidth = qMax(20, textRight - x - countWidth - 6);
    const QString shownName = nameMetrics.elidedText(label_, Qt::ElideRight, nameWidth);
    const QRect nameBox = place(QRect(x, r.top() + 12, nameMetrics.horizontalAdvance(shownName), nameMetrics.height()));
    p.setFont(name);
    // The name reads on every card; only the current one is bold and coloured around it.
    p.setPen(pal.color(QPalette::Text));
    p.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter, shownName);

    // The number of tabs in a small pill after the name.
    const QRect pill = place(QRect(x + nameBox.width() + 6, r.top() + 12 + (nameMetrics.height() - 16) / 2, countWidth, 16));
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    p.drawRoundedRect(pill, 8, 8);
    p.setFont(small);
    p.setPen(readableTone(tone, toneOver(tint, pal.color(active ? QPalette::Base : QPalette::Window))));
    p.drawText(pill, Qt::AlignCenter, count);

    const QString line = smallMetrics.elidedText(description(), Qt::ElideRight, textRight - x);
    p.setPen(readableTone(pal.color(QPalette::PlaceholderText), pal.color(active ? QPalette::Base : QPalette::Window)));
    p.drawText(place(QRect(x, nameBox.bottom() + 3, textRight - x, smallMetrics.height())),
               (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, line);

    // The arrow points down, up while the list is open.
    const QPointF c = place(QRect(textRight + 4, r.center().y() - 6, 12, 12)).center();
    QPainterPath arrow;
    const qreal d = open_ ? -3 : 3;
    arrow.moveTo(c.x() - 5, c.y() - d);
    arrow.lineTo(c.x(), c.y() + d);
    arrow.lineTo(c.x() + 5, c.y() - d);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(tone, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(arrow);
}

}  // namespace orvo

#include "moc_hr_category_card.cpp"
