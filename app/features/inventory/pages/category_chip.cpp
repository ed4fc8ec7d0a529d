/*
 * Draws and handles the category chips, either as single buttons or as one bar that paints them
 * all itself. layOutChipLabel shapes a label and fixes its width, chipSize turns that into a box,
 * and paintChip draws the box from cached pictures; CategoryChip and CategoryChipBar share this
 * path. In the bar, setChips leads to layOut and then place, which stores the boxes that painting,
 * hovering, clicking and the accessible parts rely on. The caches are unlocked statics, so all of
 * this belongs on the GUI thread.
 */
#include "app/features/inventory/pages/category_chip.h"

#include "app/features/inventory/pages/cache_key.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/material_icons.h"

#include <QCache>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace orvo {

char16_t inventoryIconCode(const QString& name)
{
    static const QHash<QString, char16_t> kCodes{
        {QStringLiteral("apps"), 0xe5c3},         {QStringLiteral("restaurant"), 0xe56c},
        {QStringLiteral("local_drink"), 0xe544},  {QStringLiteral("fastfood"), 0xe57a},
        {QStringLiteral("lunch_dining"), 0xea61}, {QStringLiteral("soup_kitchen"), 0xe7d3},
        {QStringLiteral("category"), 0xe574},     {QStringLiteral("subdirectory_arrow_right"), 0xe5da},
    };
    // An unknown name gets the same glyph as "category".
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

ChipLabel layOutChipLabel(const QFont& base, const QString& text, bool selected)
{
    ChipLabel laid;
    laid.text = text;
    laid.font = base;
    // Size and weight override those of the base font, so the widget's font contributes its family
    // and remaining traits. laidLabel repeats these two settings and must change with them.
    laid.font.setPixelSize(13);
    laid.font.setWeight(selected ? QFont::DemiBold : QFont::Medium);
    // The bar is made afresh on each drill-down: a label is shaped once per
    // text and font, not once per chip.
    struct Laid {
        int width;
        QStaticText label;
    };
    static QCache<QString, Laid> cache(512);
    // The font's key covers size and weight, so the selected and unselected forms of one text are
    // separate entries.
    const QString key = laid.font.key() + QLatin1Char('|') + text;
    if (const Laid* found = cache.object(key)) {
        laid.width = found->width;
        laid.shaped = found->label;
        return laid;
    }
    // The chip is as wide selected or not: as its label in the bolder of the
    // two weights (an Arabic label in the selected weight was cut).
    laid.shaped.setText(text);
    laid.shaped.setTextFormat(Qt::PlainText);
    laid.shaped.setTextOption(QTextOption(Qt::AlignLeft));
    // Shaping happens here with the final font, so size() below measures the text as it will be
    // drawn.
    laid.shaped.prepare(QTransform(), laid.font);
    QFont other = laid.font;
    other.setWeight(laid.font.weight() == QFont::DemiBold ? QFont::Medium : QFont::DemiBold);
    // The laid-out label is its advance in its own weight (rounded from 64ths
    // of a pixel as the metrics round it), unless a trailing space, which the
    // laid-out width leaves out: one shaping fewer per chip.
    const int own = text.isEmpty() || text.back().isSpace() ? QFontMetrics(laid.font).horizontalAdvance(text)
                                                            : int((std::lround(laid.shaped.size().width() * 64) + 32) >> 6);
    // The larger advance plus one spare pixel: 40 in its own weight and 42 in the other give 43 in
    // either state, so selecting a chip does not shift its neighbours.
    laid.width = std::max(own, QFontMetrics(other).horizontalAdvance(text)) + 1;
    cache.insert(key, new Laid{laid.width, laid.shaped});
    return laid;
}

void paintChip(QPainter& screen, const QRect& box, const ChipLabel& label, bool selected, bool hovered, char16_t icon,
               bool rtl, double dpr)
{
    // A chip's picture is drawn once per label, size and look, and blitted after that.
    const ThemeData& theme = AppTheme::current();
    const QColor primary = theme.scheme.primary;
    const int width = box.width();
    const int height = box.height();
    static QCache<QString, QPixmap> pictures(4 * 1024 * 1024);
    // Whatever affects the drawing has to be part of this key, or a picture made for another state
    // would be shown. The three flags pack into one number: selected and right-to-left without
    // hover is 4 + 1 = 5. The label's free text comes last, so a bar inside it cannot be taken for
    // the start of another field.
    const QString key = ((CacheKey(128 + label.text.size()) << width << height).add(dpr, 3)
                         << (int(selected) * 4 + int(hovered) * 2 + int(rtl)) << int(icon) << int(theme.option)
                         << label.font.key() << label.width << label.text)
                            .take();
    if (const QPixmap* found = pictures.object(key)) {
        screen.drawPixmap(QPointF(box.topLeft()), *found);
        return;
    }
    // Rounded up to whole device pixels: a width of 81 at a ratio of 1.25 needs 101.25 and gets
    // 102, so the right edge is not cut.
    auto* picture = new QPixmap(static_cast<int>(std::ceil(width * dpr)), static_cast<int>(std::ceil(height * dpr)));
    picture->setDevicePixelRatio(dpr);
    picture->fill(Qt::transparent);
    QPainter p(picture);
    p.setRenderHint(QPainter::Antialiasing);
    // From the theme's chip colours, so a dark theme has dark chips.
    const QPen pen = selected ? QPen(primary) : QPen(theme.colors.border);
    const QBrush brush = selected ? primary : (hovered ? theme.colors.surfaceContainer : theme.cardColor);
    // Wider than the rounded end: at height 36 the radius is 17.5 and cap is 20, so column 20 of
    // the 41-pixel strip lies in the straight part.
    const int cap = height / 2 + 2;
    // The strip is made in plain pixels and copied one to one, which fits a ratio of 1 only. A
    // chip narrower than the strip would have overlapping ends, so it is drawn whole as well.
    if (dpr == 1.0 && width >= 2 * cap + 1) {
        // The pill from its two ends and one column of its straight middle,
        // drawn once per look: the ends are the same at every width, and
        // rasterising each chip's rounded outline was most of its picture.
        static QHash<QString, QPixmap> strips;
        const QString look = (CacheKey() << height << pen.color().rgba() << brush.color().rgba()).take();
        auto strip = strips.constFind(look);
        if (strip == strips.cend()) {
            QPixmap made(2 * cap + 1, height);
            made.fill(Qt::transparent);
            QPainter sp(&made);
            sp.setRenderHint(QPainter::Antialiasing);
            // The half-pixel inset puts the one-pixel outline on pixel centres, which keeps its
            // straight edges sharp and inside the picture.
            const QRectF pill = QRectF(made.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
            sp.setPen(pen);
            sp.setBrush(brush);
            sp.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
            // Painting must end before the pixmap is stored and used as a source.
            sp.end();
            strip = strips.insert(look, made);
        }
        p.drawPixmap(QRect(0, 0, cap, height), *strip, QRect(0, 0, cap, height));
        // The single middle column is stretched: a chip 100 wide with cap 20 fills columns 20 to
        // 79 from it, and the ends take 20 columns each.
        p.drawPixmap(QRect(cap, 0, width - 2 * cap, height), *strip, QRect(cap, 0, 1, height));
        p.drawPixmap(QRect(width - cap, 0, cap, height), *strip, QRect(cap + 1, 0, cap, height));
    } else {
        const QRectF pill = QRectF(0, 0, width, height).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(pen);
        p.setBrush(brush);
        p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    }
    // The tone is matched to the actual fill, which differs between hovered and idle chips.
    const QColor ink = selected ? theme.scheme.onPrimary : readableTone(theme.colors.textStrong, brush.color());
    // The icon sits 14 from the leading edge and is 18 wide; the text starts at 38, leaving a gap
    // of 6. Right to left, a chip 100 wide has its icon at 68 to 86 and its text between 14 and
    // 62.
    const QRectF iconBox(rtl ? width - 14 - 18 : 14, (height - 18) / 2.0, 18, 18);
    p.drawPixmap(iconBox.toRect(), MaterialIcons::pixmap(icon, selected ? ink : theme.colors.textSecondary, 18, dpr));
    p.setFont(label.font);
    p.setPen(ink);
    const QRectF textBox = rtl ? QRectF(14, 0, width - 14 - 38, height) : QRectF(38, 0, width - 38 - 14, height);
    const QSizeF size = label.shaped.size();
    const double x = rtl ? textBox.right() - size.width() : textBox.left();
    p.save();
    // A label wider than its box is cut at the edge instead of running over the icon or the
    // outline.
    p.setClipRect(textBox, Qt::IntersectClip);
    p.drawStaticText(QPointF(x, textBox.center().y() - size.height() / 2), label.shaped);
    p.restore();
    p.end();
    // Drawn before it is handed over, because the cache takes ownership and may delete a picture
    // at once if its cost exceeds the limit.
    screen.drawPixmap(QPointF(box.topLeft()), *picture);
    // The cost is the size in bytes at four per pixel, the unit of the 4 MiB limit set above.
    pictures.insert(key, picture, picture->width() * picture->height() * 4);
}

const ChipLabel& CategoryChip::laidLabel() const
{
    // The stored label is reused while text and font are unchanged. The font has to be rebuilt
    // with the chip's size and weight first, since laid_.font holds the adjusted font and not the
    // widget's own.
    if (laid_.width >= 0 && laid_.text == text()) {
        QFont f = font();
        f.setPixelSize(13);
        f.setWeight(selected_ ? QFont::DemiBold : QFont::Medium);
        if (laid_.font == f) return laid_;
    }
    laid_ = layOutChipLabel(font(), text(), selected_);
    return laid_;
}

QSize CategoryChip::sizeHint() const { return chipSize(laidLabel()); }

void CategoryChip::paintEvent(QPaintEvent*)
{
    QPainter screen(this);
    paintChip(screen, rect(), laidLabel(), selected_, underMouse(), icon_, layoutDirection() == Qt::RightToLeft,
              devicePixelRatioF());
}

CategoryChipBar::CategoryChipBar(QWidget* parent) : QWidget(parent)
{
    // Without tracking, moves would arrive only while a button is held and hovering would go
    // unnoticed.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

void CategoryChipBar::setChips(std::vector<Chip> chips)
{
    chips_.clear();
    chips_.reserve(chips.size());
    for (Chip& chip : chips) chips_.push_back({std::move(chip), {}, {}});
    // Both are indices into the old chips and would point at the wrong entry, or past the end, in
    // the new list.
    hovered_ = -1;
    pressed_ = -1;
    layOut();
}

void CategoryChipBar::layOut()
{
    for (Placed& placed : chips_) placed.label = layOutChipLabel(font(), placed.chip.label, placed.chip.selected);
    // The wrapped height may differ with the new labels, so the parent layout is told to ask
    // again.
    updateGeometry();
    place(width(), true);
    // Under a pointer that has not moved the hovered chip is found at its next move.
    update();
}

// Flows the chips into lines and returns the total height. With move false it just measures,
// leaving the stored boxes alone, so a height can be worked out for a width the bar does not have.
int CategoryChipBar::place(int width, bool move) const
{
    int x = 0, y = 0, line = 0;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (Placed& placed : chips_) {
        const QSize size = chipSize(placed.label);
        // In a bar 200 wide, chips of 90, 90 and 60 put two on the first line (the second ends at
        // 188) and the third on the next. The test x > 0 keeps a chip wider than the bar from
        // leaving an empty line before it.
        if (x > 0 && x + size.width() > width) {
            x = 0;
            y += line + 8;
            line = 0;
        }
        // Right to left mirrors the position within the same line: the first chip of 90 in a bar
        // of 200 starts at 110.
        if (move) placed.box = QRect(rtl ? width - x - size.width() : x, y, size.width(), size.height());
        x += size.width() + 8;
        line = std::max(line, size.height());
    }
    return y + line;
}

int CategoryChipBar::chipAt(const QPoint& point) const
{
    for (std::size_t i = 0; i < chips_.size(); ++i)
        if (chips_[i].box.contains(point)) return int(i);
    // The gaps between chips belong to none of them and also give -1.
    return -1;
}

bool CategoryChipBar::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::FontChange:
        layOut();
        break;
    case QEvent::LayoutDirectionChange:
        // Direction changes the positions but not the label widths, so the labels are not laid out
        // again as they are for a new font.
        place(width(), true);
        update();
        break;
    case QEvent::Leave:
        setHovered(-1);
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void CategoryChipBar::paintEvent(QPaintEvent* event)
{
    QPainter screen(this);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double dpr = devicePixelRatioF();
    for (std::size_t i = 0; i < chips_.size(); ++i) {
        const Placed& placed = chips_[i];
        // A hover change asks for two small boxes at most, and this test keeps the other chips out
        // of that repaint.
        if (!event->region().intersects(placed.box)) continue;
        paintChip(screen, placed.box, placed.label, placed.chip.selected, int(i) == hovered_, placed.chip.icon, rtl, dpr);
    }
}

QList<AccessibleParts::Part> CategoryChipBar::accessibleParts() const
{
    QList<AccessibleParts::Part> parts;
    for (const Placed& placed : chips_) parts.push_back({placed.chip.label, placed.box, placed.chip.selected});
    return parts;
}

void CategoryChipBar::pressAccessiblePart(int index)
{
    // The index comes from outside, so it is checked; the signal is the same one a mouse click
    // sends.
    if (index >= 0 && index < count()) emit chosen(chip(index).entry);
}

void CategoryChipBar::resizeEvent(QResizeEvent*) { place(width(), true); }

void CategoryChipBar::setHovered(int index)
{
    if (index == hovered_) return;
    // The old box is marked before hovered_ changes and the new one after, so both chips get
    // repainted.
    if (hovered_ >= 0) update(chips_[std::size_t(hovered_)].box);
    hovered_ = index;
    if (hovered_ >= 0) update(chips_[std::size_t(hovered_)].box);
    if (index >= 0) setCursor(Qt::PointingHandCursor);
    else unsetCursor();
}

void CategoryChipBar::mouseMoveEvent(QMouseEvent* event) { setHovered(chipAt(event->position().toPoint())); }

void CategoryChipBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressed_ = chipAt(event->position().toPoint());
}

void CategoryChipBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    // Clears the press whatever follows, so a release elsewhere cannot pair with a later one.
    const int pressed = std::exchange(pressed_, -1);
    // A click is a press and a release on the same chip.
    if (pressed < 0 || chipAt(event->position().toPoint()) != pressed) return;
    // Copied first, because a slot may call setChips in answer, which destroys the chip the text
    // belongs to.
    const QString entry = chips_[std::size_t(pressed)].chip.entry;
    emit chosen(entry);
}

}  // namespace orvo

#include "moc_category_chip.cpp"
