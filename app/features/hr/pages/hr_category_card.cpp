#include "app/features/hr/pages/hr_category_card.h"

#include "app/theme/readable_tone.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/plain_tool_tip.h"

#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidgetAction>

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

constexpr int kListWidth = 200;
constexpr int kListPadding = 4;
constexpr int kRowHeight = 40;

// One tab in a card's list: a bar at the start while the tab is the open one,
// the tab's icon in a small rounded box and its name (bold when open); a faint
// wash of the accent under the pointer, fading in over 150 ms.
class ListRow : public QWidget {
public:
    ListRow(QAction* action, QMenu* list, char16_t icon, const HrCategoryCard* card)
        : action_(action), list_(list), icon_(icon), card_(card)
    {
        setObjectName(QStringLiteral("hrCategoryListRow"));
        setFixedSize(kListWidth - 2 * kListPadding - 2, kRowHeight);
        setCursor(Qt::PointingHandCursor);
        setMouseTracking(true);
        hover_.setDuration(150);
        hover_.setEasingCurve(QEasingCurve::InOutCubic);
        connect(&hover_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            wash_ = v.toReal();
            update();
        });
        connect(action, &QAction::changed, this, [this] {
            fitRows(list_);
            update();
        });
    }

    // Every row of a list as wide as the widest name needs, in bold as when chosen,
    // and never narrower than the list: a long name read whole, not cut.
    static void fitRows(QMenu* list)
    {
        int width = kListWidth - 2 * kListPadding - 2;
        const auto rows = list->findChildren<QWidget*>(QStringLiteral("hrCategoryListRow"));
        for (QWidget* widget : rows)
            if (auto* row = dynamic_cast<ListRow*>(widget)) width = std::max(width, row->neededWidth());
        for (QWidget* row : rows) row->setFixedWidth(width);
        list->adjustSize();
    }
    [[nodiscard]] int neededWidth() const
    {
        QFont f = font();
        f.setBold(true);
        return kTextStart + QFontMetrics(f).horizontalAdvance(action_->text()) + kTextEnd;
    }

protected:
    void enterEvent(QEnterEvent* event) override
    {
        fade(1);
        QWidget::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override
    {
        fade(0);
        QWidget::leaveEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
        // The list goes first; then the shell hears of the pick.
        QPointer<QAction> action(action_);
        list_->hide();
        if (action) action->trigger();
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setLayoutDirection(layoutDirection());
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = card_ ? card_->accent() : palette().color(QPalette::Highlight);
        const bool selected = action_->isChecked();
        const bool hovered = wash_ > 0.5;
        const qreal wash = wash_;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        auto place = [&](QRect box) {
            if (rtl) box.moveLeft(width() - box.right() - 1);
            return box;
        };
        const QColor base = palette().color(QPalette::Base);
        if (wash > 0) {
            QColor tint = accent;
            tint.setAlphaF(0.10 * wash);
            p.setPen(Qt::NoPen);
            p.setBrush(tint);
            p.drawRoundedRect(QRectF(rect()), 8, 8);
        }
        if (selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(accent);
            p.drawRoundedRect(place(QRect(2, (height() - 20) / 2, 3, 20)), 1.5, 1.5);
        }
        const QColor tone = (selected || hovered) ? accent : palette().color(QPalette::PlaceholderText);
        const QRect boxLtr(12, (height() - 28) / 2, 28, 28);
        const QRect box = place(boxLtr);
        QColor boxTint = tone;
        boxTint.setAlpha(30);
        p.setPen(Qt::NoPen);
        p.setBrush(boxTint);
        p.drawRoundedRect(box, 6, 6);
        if (icon_) p.drawPixmap(box.adjusted(5, 5, -5, -5), MaterialIcons::cachedPixmap(icon_, readableTone(tone, base, 3.0), 18));
        QFont f = font();
        f.setBold(selected);
        p.setFont(f);
        p.setPen(palette().color(QPalette::Text));
        const QRect text = place(QRect(kTextStart, 0, width() - kTextStart - kTextEnd, height()));
        // Absolute: the painter would mirror the alignment a second time.
        p.drawText(text, Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                   QFontMetrics(f).elidedText(action_->text(), Qt::ElideRight, text.width()));
    }

private:
    void fade(qreal to)
    {
        hover_.stop();
        hover_.setStartValue(wash_);
        hover_.setEndValue(to);
        hover_.start();
    }

    // The name's room: after the icon's box (12 + 28) and 11 px, up to 8 px from the end.
    static constexpr int kTextStart = 12 + 28 + 11;
    static constexpr int kTextEnd = 8;

    QAction* action_;
    QMenu* list_;
    char16_t icon_;
    QPointer<const HrCategoryCard> card_;
    QVariantAnimation hover_;
    qreal wash_ = 0;
};

}  // namespace

HrCategoryCard::HrCategoryCard(QWidget* parent) : QToolButton(parent)
{
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    MaterialIcons::ensureLoaded();
    turning_ = new QVariantAnimation(this);
    turning_->setDuration(200);
    turning_->setEasingCurve(QEasingCurve::InOutCubic);
    connect(turning_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        turn_ = v.toReal();
        update();
    });
    const auto face = [this](qreal* look) {
        auto* animation = new QVariantAnimation(this);
        animation->setDuration(200);
        animation->setEasingCurve(QEasingCurve::InOutQuad);
        connect(animation, &QVariantAnimation::valueChanged, this, [this, look](const QVariant& v) {
            *look = v.toReal();
            update();
        });
        return animation;
    };
    activeFace_ = face(&active_);
    hoverFace_ = face(&hover_);
}

void HrCategoryCard::faceTowards()
{
    const auto ease = [](QVariantAnimation* animation, qreal from, qreal to) {
        if (qFuzzyCompare(1.0 + from, 1.0 + to) && animation->state() != QAbstractAnimation::Running) return;
        if (animation->state() == QAbstractAnimation::Running && qFuzzyCompare(animation->endValue().toReal(), to)) return;
        animation->stop();
        animation->setStartValue(from);
        animation->setEndValue(to);
        animation->start();
    };
    ease(activeFace_, active_, current_ || open_ ? 1.0 : 0.0);
    ease(hoverFace_, hover_, hovered_ ? 1.0 : 0.0);
}

QAction* HrCategoryCard::addListItem(char16_t icon)
{
    QMenu* list = menu();
    if (!list) {
        list = new QMenu(this);
        list->setObjectName(QStringLiteral("hrCategoryList"));
        setMenu(list);
    }
    followList(list);
    auto* action = new QWidgetAction(list);
    action->setCheckable(true);
    action->setDefaultWidget(new ListRow(action, list, icon, this));
    list->addAction(action);
    ListRow::fitRows(list);
    return action;
}

void HrCategoryCard::followList(QMenu* list)
{
    if (list == hooked_) return;
    // The arrow turns while the list is open.
    hooked_ = list;
    connect(list, &QMenu::aboutToShow, this, [this] { setOpen(true); });
    connect(list, &QMenu::aboutToHide, this, [this] { setOpen(false); });
}

void HrCategoryCard::setOpen(bool open)
{
    open_ = open;
    // The list held the pointer while it was open, so a pointer that left
    // the card meanwhile was never told: ask where it is now.
    if (!open) hovered_ = rect().contains(mapFromGlobal(QCursor::pos()));
    turning_->stop();
    turning_->setStartValue(turn_);
    turning_->setEndValue(open ? 1.0 : 0.0);
    turning_->start();
    faceTowards();
    update();
}

void HrCategoryCard::setCategory(const QString& label, char16_t icon, const QColor& accent, int tabCount,
                                 const QString& overview)
{
    label_ = label;
    icon_ = icon;
    accent_ = accent;
    // The face shows no count: the list itself says how many tabs there are.
    Q_UNUSED(tabCount);
    overview_ = overview;
    // The plain text stays for accessibility and for whoever reads the button.
    setText(label);
    setAccessibleDescription(overview_);
    // The card's line is cut to its width; the whole list is here.
    setToolTip(plainToolTip(label + QStringLiteral(": ") + overview));
    if (QMenu* list = menu()) {
        followList(list);
        QColor edge = accent;
        edge.setAlphaF(0.25);
        list->setStyleSheet(QStringLiteral("QMenu#hrCategoryList { background: palette(base); border: 1px solid %1;"
                                           " padding: %2px; }")
                                .arg(edge.name(QColor::HexArgb))
                                .arg(kListPadding));
    }
    update();
}

void HrCategoryCard::setCurrent(bool current, const QString& tabLabel)
{
    current_ = current;
    tabLabel_ = current ? tabLabel : QString();
    setText(current && !tabLabel.isEmpty() ? label_ + QStringLiteral(" \u2022 ") + tabLabel : label_);
    // The face names only the open tab; a reader also hears what the category holds.
    setAccessibleDescription(current_ && !tabLabel_.isEmpty() ? tabLabel_ : overview_);
    faceTowards();
    update();
}

QString HrCategoryCard::description() const { return current_ && !tabLabel_.isEmpty() ? tabLabel_ : QString(); }

QSize HrCategoryCard::sizeHint() const
{
    // The face's parts from the left: bar, icon, name, arrow (paintFace); the open tab's name elides.
    QFont name = font();
    name.setBold(true);
    const int needed = 16 + kIconBox + 10 + QFontMetrics(name).horizontalAdvance(label_) + 6 + 10 + 18 + 2;
    return {std::max(kWidth, needed), kHeight};
}

void HrCategoryCard::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    faceTowards();
    update();
    QToolButton::enterEvent(event);
}

void HrCategoryCard::leaveEvent(QEvent* event)
{
    hovered_ = false;
    faceTowards();
    update();
    QToolButton::leaveEvent(event);
}

void HrCategoryCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The texts read in the card's direction ("• tab" after an Arabic name), whatever the program's.
    p.setLayoutDirection(layoutDirection());
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    // The face eases between its rest, hovered and active looks.
    const auto mix = [](const QColor& a, const QColor& b, qreal t) {
        const QColor x = a.toRgb();
        const QColor y = b.toRgb();
        return QColor::fromRgbF(float(x.redF() + (y.redF() - x.redF()) * t), float(x.greenF() + (y.greenF() - x.greenF()) * t),
                                float(x.blueF() + (y.blueF() - x.blueF()) * t),
                                float(x.alphaF() + (y.alphaF() - x.alphaF()) * t));
    };
    const qreal active = active_;
    const QRectF frame = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    const QColor border = mix(mix(pal.color(QPalette::Mid), accent_.lighter(150), hover_), accent_, active);
    const QColor fill = mix(pal.color(QPalette::Window), pal.color(QPalette::Base), active);
    if (active > 0) {
        QColor shadow = accent_;
        shadow.setAlphaF(float(40.0 / 255.0 * active));
        p.setPen(Qt::NoPen);
        p.setBrush(shadow);
        p.drawRoundedRect(frame.translated(0, 2), 12, 12);
    }
    p.setPen(QPen(border, 1 + 0.5 * active));
    p.setBrush(fill);
    p.drawRoundedRect(frame, 12, 12);
    const QColor tone = mix(pal.color(QPalette::PlaceholderText), accent_, std::max(active, hover_));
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
    const QString shownName = nameMetrics.elidedText(label_, Qt::ElideRight, qMax(20, textRight - x));
    const int nameTop = r.center().y() - nameMetrics.height() / 2;
    const QRect nameBox = place(QRect(x, nameTop, nameMetrics.horizontalAdvance(shownName), nameMetrics.height()));
    p.setFont(name);
    // The name reads on every card; only the current one is bold and names its open tab after it.
    p.setPen(pal.color(QPalette::Text));
    p.drawText(nameBox, Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignVCenter, shownName);
    const QString tab = description();
    if (!tab.isEmpty()) {
        const QFont small = scaledFont(font(), 0.9);
        const QFontMetrics smallMetrics(small);
        const int tabLeft = x + nameBox.width() + 6;
        const QString line = smallMetrics.elidedText(QStringLiteral("\u2022 ") + tab, Qt::ElideRight, textRight - tabLeft);
        p.setFont(small);
        p.setPen(readableTone(pal.color(QPalette::PlaceholderText), pal.color(active ? QPalette::Base : QPalette::Window)));
        // Absolute: the painter would mirror the alignment a second time.
        p.drawText(place(QRect(tabLeft, nameTop, textRight - tabLeft, nameMetrics.height())),
                   Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, line);
    }

    // The arrow points down and turns half a turn, to up, while the list is open.
    const QPointF c = place(QRect(textRight + 4, r.center().y() - 6, 12, 12)).center();
    QPainterPath arrow;
    arrow.moveTo(-5, -3);
    arrow.lineTo(0, 3);
    arrow.lineTo(5, -3);
    p.save();
    p.translate(c);
    p.rotate(180.0 * turn_);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(tone, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(arrow);
    p.restore();
}

}  // namespace orvo

#include "moc_hr_category_card.cpp"
