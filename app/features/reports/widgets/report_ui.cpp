/*
 * Builds the widgets from three painted or laid-out bases: ShareBar, ReportFrame and the
 * EqualWrapRow layout. The ReportUi factories combine them: cards, pills, tiles, dividers and
 * placeholders are ReportFrames with different colours and radii, and labels go through styled().
 * Repeated drawing is saved by caches, QPixmapCache for frame shapes and two static hashes for
 * glyphs. The factories read theme colours when a widget is built, so a widget keeps its old
 * colours after a theme change until it is rebuilt; the track of a ShareBar is read at each paint.
 */
#include "app/features/reports/widgets/report_ui.h"

#include "app/pages/busy_spinner.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/plain_tool_tip.h"

#include <QFrame>
#include <QHash>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace orvo {

ShareBar::ShareBar(double fraction, QColor color, int height, QWidget* parent)
    : QWidget(parent), fraction_(std::clamp(fraction, 0.0, 1.0)), color_(std::move(color))
{
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

namespace {

// A `fixedFill` of 0 or more wins over the fraction; a negative one means it is not set. For a
// width of 200, a fraction of 0.25 gives 50 pixels, and a fixed fill of 300 is cut to 200. The
// clamp also covers paintBar() callers, whose fraction has not passed through the constructor.
int filled(int width, double fraction, double fixedFill)
{
    const double w = fixedFill >= 0 ? fixedFill : width * fraction;
    return static_cast<int>(std::clamp(w, 0.0, static_cast<double>(width)));
}

}  // namespace

// Uses the same helper as the painting, so the reported width is the one drawn.
int ShareBar::filledWidth() const
{
    return filled(width(), fraction_, fixedFill_);
}

// Static, so that code with its own painter can draw a bar without a widget; save() and restore()
// hand that painter back with its pen, brush and hints unchanged.
void ShareBar::paintBar(QPainter& p, const QRect& box, double fraction, const QColor& color,
                        Qt::LayoutDirection direction, double fixedFill)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Half the height as radius makes the ends of the track semicircles.
    const qreal r = box.height() / 2.0;
    p.setBrush(AppTheme::current().colors.divider);
    p.drawRoundedRect(box, r, r);
    const int fill = filled(box.width(), fraction, fixedFill);
    if (fill > 0) {
        QRect bar(box.left(), box.top(), fill, box.height());
        // Keeps the fill's width and aligns its last pixel with the track's: a fill of 30 in a
        // track covering 0 to 99 moves to 70 to 99.
        if (direction == Qt::RightToLeft) bar.moveRight(box.right());
        p.setBrush(color);
        p.drawRoundedRect(bar, r, r);
    }
    p.restore();
}

void ShareBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintBar(p, rect(), fraction_, color_, layoutDirection(), fixedFill_);
}

ReportFrame::ReportFrame(QColor fill, QColor border, qreal radius, QWidget* parent)
    : QFrame(parent), fill_(std::move(fill)), border_(std::move(border)), radius_(radius)
{
    // The border takes its pixel from the contents, as a drawn frame does.
    if (border_.isValid() && border_.alpha() > 0) {
        // Only the room this style reserves matters: paintEvent() does not call the base class, so
        // QFrame's own square line is not drawn.
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setLineWidth(1);
    }
}

void ReportFrame::setLeadingLine(const QColor& color, int width)
{
    line_ = color;
    lineWidth_ = width;
    setContentsMargins(width, 0, 0, 0);
    update();
}

void ReportFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Drawn once per size and colours: a list shows many frames alike, and
    // an antialiased rounded outline is slow to draw each time.
    const bool bordered = border_.isValid() && border_.alpha() > 0;
    if ((bordered || fill_.isValid()) && !size().isEmpty()) {
        const qreal dpr = devicePixelRatioF();
        // The key must hold each value the drawing below depends on, or frames that differ would
        // share a picture. An absent colour counts as 0, the same as transparent black, which
        // paints nothing either.
        const QString key = QStringLiteral("reportFrame/%1x%2/%3/%4/%5/%6")
                                .arg(width())
                                .arg(height())
                                .arg(fill_.isValid() ? fill_.rgba() : 0u)
                                .arg(bordered ? border_.rgba() : 0u)
                                .arg(radius_)
                                .arg(dpr);
        QPixmap shape;
        if (!QPixmapCache::find(key, &shape)) {
            // Sized in device pixels but painted in widget units once the ratio is set: a 100x40
            // frame at ratio 2 gets a 200x80 pixmap. The ratio has to be set before the painter
            // opens.
            shape = QPixmap(size() * dpr);
            shape.setDevicePixelRatio(dpr);
            // A new pixmap has undefined content; clearing it also leaves the area outside the
            // rounded corners see-through.
            shape.fill(Qt::transparent);
            QPainter s(&shape);
            s.setRenderHint(QPainter::Antialiasing);
            s.setPen(bordered ? QPen(border_, 1) : QPen(Qt::NoPen));
            s.setBrush(fill_.isValid() ? QBrush(fill_) : QBrush(Qt::NoBrush));
            // A 1 px pen is centred on its path, so the path moves in by half a pixel: in a width
            // of 100 it runs from 0.5 to 99.5 and the stroke stays inside the pixmap. Without a
            // border the fill takes the full rectangle.
            const QRectF box = bordered ? QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5) : QRectF(rect());
            s.drawRoundedRect(box, radius_, radius_);
            s.end();
            // The cache may refuse or later drop the entry; this paint still has `shape`, and a
            // later miss draws it again.
            QPixmapCache::insert(key, shape);
        }
        p.drawPixmap(0, 0, shape);
    }
    // Painted on top and not into the pixmap, since the cache key says nothing of the line.
    if (lineWidth_ > 0 && line_.isValid()) {
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        p.fillRect(QRect(rtl ? width() - lineWidth_ : 0, 0, lineWidth_, height()), line_);
    }
}

// Gives the colour in style sheet notation. `alpha` runs from 0 to 255 and replaces the colour's
// own: pure red with 40 gives "rgba(255,0,0,40)".
QString ReportUi::rgba(const QColor& c, int alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

QColor ReportUi::withAlpha(const QColor& color, int alpha)
{
    QColor c = color;
    c.setAlpha(alpha);
    return c;
}

// Sets the colour for the active, inactive and disabled groups alike, so a disabled label keeps it
// too.
void ReportUi::setTextColor(QLabel* label, const QColor& color)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
}

namespace {

// The colour enters with its alpha, so two strengths of one hue are separate entries.
QString glyphKey(char16_t codePoint, const QColor& color, int size)
{
    return QStringLiteral("%1/%2/%3").arg(int(codePoint)).arg(color.rgba()).arg(size);
}

}  // namespace

QIcon ReportUi::iconOf(char16_t codePoint, const QColor& color, int size)
{
    // Entries are not removed: each combination asked for keeps its icon while the program runs.
    // The hash has no lock, which ties this to the UI thread.
    static QHash<QString, QIcon> icons;
    const QString key = glyphKey(codePoint, color, size);
    auto it = icons.constFind(key);
    if (it == icons.cend()) it = icons.insert(key, MaterialIcons::icon(codePoint, color, size));
    return *it;
}

QPixmap ReportUi::pixmapOf(char16_t codePoint, const QColor& color, int size)
{
    static QHash<QString, QPixmap> pixmaps;
    const QString key = glyphKey(codePoint, color, size);
    auto it = pixmaps.constFind(key);
    if (it == pixmaps.cend()) it = pixmaps.insert(key, MaterialIcons::pixmap(codePoint, color, size));
    return *it;
}

namespace {

// Applies the common look to a label made by the caller, whichever subclass it is. It starts from
// the label's own font, so the family stays, and an invalid colour leaves the inherited palette
// colour in place.
QLabel* styled(QLabel* label, const QString& text, int pixelSize, int weight, const QColor& color)
{
    // Names of products, customers and vendors read as typed, markup and all.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    f.setWeight(static_cast<QFont::Weight>(weight));
    label->setFont(f);
    // A coloured text keeps its hue in a shade that reads on the card (and on
    // the card's light tint of the same hue).
    if (color.isValid()) ReportUi::setTextColor(label, readableTone(color, AppTheme::current().cardColor, 5.6));
    return label;
}

}  // namespace

// Zero margins replace the style's default ones, so the outer cards line up with the edges of the
// parent.
EqualWrapRow::EqualWrapRow(int minItemWidth, int gap) : minItemWidth_(minItemWidth), gap_(gap)
{
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items and must free them. takeAt() returns null once the list is empty,
// which ends the loop; the widgets themselves belong to their parent and are not deleted here.
EqualWrapRow::~EqualWrapRow()
{
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void EqualWrapRow::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* EqualWrapRow::itemAt(int index) const
{
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

// The caller owns the item afterwards. Null for an index out of range is part of the QLayout
// contract, since Qt walks a layout until it gets null.
QLayoutItem* EqualWrapRow::takeAt(int index)
{
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

// The most demanding item sets the limit for the whole layout: with `minItemWidth_` 150 and one
// card that needs 180, the result is 180.
int EqualWrapRow::narrowest() const
{
    int width = minItemWidth_;
    for (const QLayoutItem* item : items_) width = std::max(width, item->minimumSize().width());
    return width;
}

int EqualWrapRow::columnsFor(int width) const
{
    // Must come before the clamp, whose upper bound of 0 would lie below its lower bound of 1.
    if (items_.isEmpty()) return 0;
    const QMargins m = contentsMargins();
    const int room = width - m.left() - m.right();
    // n items need n widths and n - 1 gaps, so one gap is added to the room before dividing. With
    // 480 pixels, a narrowest of 150 and a gap of 12, 492 / 162 gives 3, which takes 474.
    const int fits = (room + gap_) / (narrowest() + gap_);
    // At least one column even when the room is too small, and no more columns than items, so a
    // few items stretch over the full row.
    return std::clamp(fits, 1, int(items_.size()));
}

int EqualWrapRow::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

// Asks for the width that holds all items on one row; max() keeps an empty layout from counting a
// gap of -1.
QSize EqualWrapRow::sizeHint() const
{
    const QMargins m = contentsMargins();
    const int n = int(items_.size());
    const int width = n * narrowest() + std::max(0, n - 1) * gap_ + m.left() + m.right();
    return QSize(width, heightForWidth(width));
}

// One column wide, with the height of the full stack at that width: three cards 40 high with gaps
// of 12 need 144.
QSize EqualWrapRow::minimumSize() const
{
    const QMargins m = contentsMargins();
    const int width = narrowest() + m.left() + m.right();
    return QSize(width, heightForWidth(width));
}

void EqualWrapRow::setGeometry(const QRect& rect)
{
    // The base class stores the rectangle that geometry() returns.
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

// Measures and places with the same arithmetic, so the height promised by heightForWidth() matches
// what setGeometry() uses. Items are moved only when `apply` is set; the result is the total
// height, margins included.
int EqualWrapRow::arrange(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    // Takes the full width, because columnsFor() subtracts the margins itself.
    const int columns = columnsFor(rect.width());
    if (columns == 0) return 0;
    // The remainder of the division stays free at the trailing end: 500 pixels in 3 columns with a
    // gap of 12 give 158 each, 498 in all.
    const int width = std::max(0, (area.width() - (columns - 1) * gap_) / columns);
    const bool mirrored = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
    int y = area.y();
    // A last row with fewer items keeps the same column width, so its items stand under those
    // above.
    for (int first = 0; first < items_.size(); first += columns) {
        const int last = std::min(int(items_.size()), first + columns);
        int height = 0;
        for (int i = first; i < last; ++i) {
            const QLayoutItem* item = items_.at(i);
            const int h = item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
            // The tallest item sets the height of its row, and the others are stretched to it.
            height = std::max({height, h, item->minimumSize().height()});
        }
        if (apply) {
            for (int i = first; i < last; ++i) {
                const QRect place(area.x() + (i - first) * (width + gap_), y, width, height);
                // Mirrors within the area, so the first item stands at the right: in an area 500
                // wide, one of 158 at x 0 moves to x 342.
                items_.at(i)->setGeometry(mirrored ? QStyle::visualRect(Qt::RightToLeft, area, place) : place);
            }
        }
        y += height + gap_;
    }
    // The loop adds a gap after the last row too, which is taken off here. Two rows of 40 with a
    // gap of 12 end at y 104 and give 92. Subtracting the top of `rect` turns a position into a
    // height.
    return y - gap_ - rect.y() + contentsMargins().bottom();
}

QLabel* ReportUi::text(const QString& text, int pixelSize, int weight, QColor color)
{
    return styled(new QLabel, text, pixelSize, weight, color);
}

namespace {

// A label lays out a line by its own text's direction, so a Latin name on a
// right-to-left card stood at the far side; this one keeps to the reading start,
// and a line wider than the label ends in "…" rather than being cut.
class LeadingLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void changeEvent(QEvent* event) override
    {
        // The direction can change after the label is built, for instance when it joins a
        // right-to-left parent.
        if (event->type() == QEvent::LayoutDirectionChange) follow();
        QLabel::changeEvent(event);
    }

    void paintEvent(QPaintEvent* event) override
    {
        const QRect box = contentsRect();
        const QString full = text();
        // Text that fits is left to QLabel. Only the painting is shortened: text() keeps the full
        // value, so a label that grows shows it whole again.
        if (fontMetrics().horizontalAdvance(full) <= box.width()) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter painter(this);
        painter.setFont(font());
        // This path bypasses QLabel's painting, so the colour given by setTextColor() has to be
        // read from the palette here.
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
        // The text's own direction decides at which end the "…" falls; the absolute alignment
        // keeps the line on its side regardless.
        painter.setLayoutDirection(full.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        painter.drawText(box, int(alignment()) | Qt::TextSingleLine,
                         fontMetrics().elidedText(full, Qt::ElideRight, box.width()));
    }

public:
    void follow()
    {
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Without AlignAbsolute Qt would swap left and right itself in a right-to-left label and
        // undo the choice made here.
        setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft));
    }
};

}  // namespace

QLabel* ReportUi::elided(const QString& value, int pixelSize, int weight, QColor color)
{
    auto* leading = new LeadingLabel;
    // A new label has had no direction event yet, so its first alignment is set by hand.
    leading->follow();
    QLabel* label = styled(leading, value, pixelSize, weight, color);
    label->setMinimumWidth(20);
    // Ignored drops the text's width from the size hint, so a long name takes the room it is given
    // instead of widening the card; the minimum of 20 keeps it from vanishing.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setToolTip(plainToolTip(value));
    return label;
}

QLabel* ReportUi::icon(char16_t codePoint, const QColor& color, int size)
{
    auto* label = new QLabel;
    label->setPixmap(pixmapOf(codePoint, color, size));
    label->setFixedSize(size, size);
    return label;
}

// An `alphaBackground` of 0 selects the theme's opaque-or-not card colour as it is, and `tint`
// then shows only in the border. The frame takes over `content`, which must not already be set on
// another widget.
QWidget* ReportUi::card(QLayout* content, const QColor& tint, int alphaBackground, const QString& objectName)
{
    const QColor fill = alphaBackground > 0 ? withAlpha(tint, alphaBackground) : AppTheme::current().cardColor;
    auto* frame = new ReportFrame(fill, withAlpha(tint, 70), 12);
    frame->setObjectName(objectName.isEmpty() ? QStringLiteral("reportCard") : objectName);
    frame->setLayout(content);
    return frame;
}

QWidget* ReportUi::pill(QLayout* content, const QColor& tint)
{
    auto* frame = new ReportFrame(withAlpha(tint, 28), withAlpha(tint, 60), 10);
    frame->setObjectName(QStringLiteral("reportPill"));
    // Overrides margins the caller has set on `content`; this is why the rows passed in below set
    // none.
    content->setContentsMargins(10, 4, 10, 4);
    frame->setLayout(content);
    // Maximum keeps the pill from growing beyond its content when the layout has room to spare.
    frame->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return frame;
}

QWidget* ReportUi::textPill(const QString& value, const QColor& color)
{
    auto* row = new QHBoxLayout;
    row->addWidget(text(value, 12, 600, color));
    return pill(row, color);
}

QWidget* ReportUi::sectionTitle(const QString& title, const QColor& color, char16_t iconPoint)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(icon(iconPoint, color, 18));
    row->addWidget(text(title, 15, 700, color));
    return pill(row, color);
}

QWidget* ReportUi::spinner(int size, const QColor& color)
{
    auto* s = new BusySpinner(size);
    // An invalid colour, the default argument, falls back to the theme's light info colour.
    s->setColor(color.isValid() ? color : AppTheme::current().colors.infoLight);
    return s;
}

QWidget* ReportUi::loadingIndicator(const QString& message)
{
    const QColor blue = AppTheme::current().colors.infoLight;
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(spinner(16, blue));
    row->addWidget(text(message, 13, 500, blue));
    return pill(row, blue);
}

QWidget* ReportUi::skeleton(int width, int height)
{
    // The invalid border colour means no outline and no pixel taken from the contents.
    auto* box = new ReportFrame(AppTheme::current().colors.divider, QColor(), 6);
    box->setObjectName(QStringLiteral("reportSkeleton"));
    // A width of 0 or less leaves the width to the layout.
    if (width > 0) box->setFixedWidth(width);
    box->setFixedHeight(height);
    return box;
}

QWidget* ReportUi::accentBar(int width, int height, const QColor& color, qreal radius)
{
    auto* bar = new ReportFrame(color, QColor(), radius);
    bar->setFixedSize(width, height);
    return bar;
}

QWidget* ReportUi::divider(Qt::Orientation orientation)
{
    // With radius 0 the corners stay square, as a line one pixel thick needs.
    auto* line = new ReportFrame(AppTheme::current().colors.divider, QColor(), 0);
    line->setObjectName(QStringLiteral("reportDivider"));
    if (orientation == Qt::Horizontal) {
        line->setFixedHeight(1);
        line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        line->setFixedWidth(1);
        line->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
    return line;
}

QWidget* ReportUi::iconTile(char16_t codePoint, const QColor& color, int size, int tile)
{
    auto* row = new QHBoxLayout;
    // The style's default margins would eat into the fixed tile; with none, an icon of 20 in a
    // tile of 40 has 10 pixels on each side.
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(icon(codePoint, color, size), 0, Qt::AlignCenter);
    auto* frame = new ReportFrame(withAlpha(color, 40), QColor(), 10);
    frame->setObjectName(QStringLiteral("reportIconTile"));
    frame->setFixedSize(tile, tile);
    frame->setLayout(row);
    return frame;
}

QWidget* ReportUi::skeletonCard(int height)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(12, 12, 12, 12);
    row->addWidget(skeleton(36, 36));
    auto* bars = new QVBoxLayout;
    bars->addWidget(skeleton(160, 12));
    bars->addWidget(skeleton(100, 10));
    // The stretch gives spare width to the middle column, which pushes the last bar to the
    // trailing edge.
    row->addLayout(bars, 1);
    row->addWidget(skeleton(60, 12));
    // Alpha 0 asks card() for the plain card colour, so the border colour serves only as outline.
    QWidget* c = card(row, AppTheme::current().colors.border, 0, QStringLiteral("reportSkeletonCard"));
    // A minimum and not a fixed height, so the card can still grow with its contents.
    c->setMinimumHeight(height);
    return c;
}

}  // namespace orvo

#include "moc_report_ui.cpp"
