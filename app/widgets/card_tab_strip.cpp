/*
 * Draws a tab bar entirely by itself, blending each tab between a muted and a chosen look. A press
 * records the tab being left, the change of current tab restarts a fade, and each step of the fade
 * repaints the bar. The painting asks chosenShare how far each tab has come and derives colours,
 * shadow and font weight from that one number.
 */
#include "app/widgets/card_tab_strip.h"

#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/material_icons.h"

#include <QPainter>
#include <QVariantAnimation>

namespace orvo {

namespace {

constexpr int kIcon = 18;
constexpr int kHeight = 44;

QColor blend(const QColor& a, const QColor& b, qreal t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

}  // namespace

CardTabStrip::CardTabStrip(QWidget* parent) : QTabBar(parent)
{
    setDrawBase(false);
    setExpanding(false);
    setCursor(Qt::PointingHandCursor);
    MaterialIcons::ensureLoaded();
    fade_ = new QVariantAnimation(this);
    fade_->setDuration(200);
    fade_->setEasingCurve(QEasingCurve::InOutCubic);
    fade_->setStartValue(0.0);
    fade_->setEndValue(1.0);
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        progress_ = v.toReal();
        update();
    });
    connect(this, &QTabBar::currentChanged, this, [this](int) {
        // start() does nothing on a running animation, so stop() comes first to make a second
        // change in mid-fade begin again from 0.
        fade_->stop();
        fade_->start();
    });
    // Qt sends this on the press, before it moves the current index, so currentIndex() is still
    // the tab being left.
    connect(this, &QTabBar::tabBarClicked, this, [this](int) { from_ = currentIndex(); });
}

int CardTabStrip::addCardTab(const QString& label, char16_t icon, const QColor& accent)
{
    // Cards are matched to tabs by position. The card goes in first because adding the first tab
    // already emits currentChanged, and a listener may ask for its accent.
    cards_.append({icon, accent});
    return addTab(label);
}

QColor CardTabStrip::accentOf(int index) const
{
    return index >= 0 && index < cards_.size() ? cards_[index].accent : palette().color(QPalette::Highlight);
}

// During a fade from one tab to another the two shares add up to 1: at progress 0.25 the new tab
// has 0.25 and the old one 0.75. A current tab that is also from_, such as the first tab at the
// start, is full at once.
qreal CardTabStrip::chosenShare(int index) const
{
    if (index == currentIndex()) return from_ == index ? 1.0 : progress_;
    if (index == from_ && fade_->state() == QAbstractAnimation::Running) return 1.0 - progress_;
    return 0.0;
}

// Measured in bold, as the name turns bold halfway through the fade and the tab must not change
// width then. The fixed parts come to 66 pixels, which leaves the text box in paintEvent 5 pixels
// wider than the bold name. The 8 added to the height are the 4-pixel margins above and below.
QSize CardTabStrip::tabSizeHint(int index) const
{
    QFont bold = font();
    bold.setBold(true);
    return {12 + 4 + 8 + kIcon + 8 + QFontMetrics(bold).horizontalAdvance(tabText(index)) + 16, kHeight + 8};
}

void CardTabStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto& theme = AppTheme::current();
    const QColor surface = theme.cardColor;
    const QColor muted = theme.colors.textSecondary;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < count(); ++i) {
        const QRect r = tabRect(i).adjusted(4, 4, -4, -4);
        const qreal t = chosenShare(i);
        const QColor accent = accentOf(i);
        if (t > 0) {
            QColor shadow = accent;
            shadow.setAlphaF(0.18 * t);
            p.setPen(Qt::NoPen);
            p.setBrush(shadow);
            p.drawRoundedRect(QRectF(r).translated(0, 2), 10, 10);
        }
        QColor outline = accent;
        outline.setAlphaF(0.15 + 0.6 * t);
        QColor fill = surface;
        fill.setAlphaF(t);
        p.setPen(QPen(outline, 1));
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        // Positions are worked out left to right and mirrored inside the tab for right-to-left: in
        // a tab from 4 to 103, a bar at 14 to 16 moves to 91 to 93, still 10 from its edge.
        auto place = [&](QRect box) {
            if (rtl) box.moveLeft(r.left() + r.right() - box.right());
            return box;
        };
        int x = r.left() + 10;
        if (t > 0) {
            QColor bar = accent;
            bar.setAlphaF(t);
            p.setPen(Qt::NoPen);
            p.setBrush(bar);
            p.drawRoundedRect(place(QRect(x, r.center().y() - 8, 3, 16)), 1.5, 1.5);
        }
        x += 3 + 7;
        const QColor tone = readableTone(blend(muted, accent, t), surface, 3.0);
        const int icon = i < cards_.size() ? cards_[i].icon : 0;
        if (icon)
            p.drawPixmap(place(QRect(x, r.center().y() - kIcon / 2, kIcon, kIcon)),
                         MaterialIcons::cachedPixmap(char16_t(icon), tone, kIcon));
        x += kIcon + 8;
        QFont f = font();
        f.setBold(t > 0.5);
        p.setFont(f);
        p.setPen(readableTone(blend(muted, theme.colors.textStrong, t), surface));
        // AlignAbsolute stops Qt from swapping left and right a second time, since the side is
        // already chosen here.
        p.drawText(place(QRect(x, r.top(), r.right() - x - 6, r.height())),
                   Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, tabText(i));
    }
}

}  // namespace orvo

#include "moc_card_tab_strip.cpp"
