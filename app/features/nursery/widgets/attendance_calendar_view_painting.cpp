// Painting the attendance calendar's week: the hour rows and day columns,
// the current time line, the event blocks and overflow bars, and the days
// header, with the laid-out texts and block fills kept between paints.
#include "app/features/nursery/widgets/attendance_calendar_view.h"

#include "app/features/nursery/widgets/event_colors.h"
#include "app/l10n/program_language.h"
#include "app/theme/app_theme.h"
#include "app/widgets/focus_ring.h"
#include "app/widgets/material_icons.h"
#include "app/utils/wrapped_lines.h"

#include <QLocale>
#include <QPainter>
#include <QScrollBar>
#include <QStaticText>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace orvo {

namespace {

// Takes the colour by value and replaces its alpha rather than scaling it, so a colour that is
// already half transparent comes out at exactly the given alpha and the theme's own colour stays
// untouched.
QColor tint(QColor c, double alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}

}  // namespace

void AttendanceCalendarView::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(viewport()->rect(), AppTheme::current().scheme.surface);
    const double h = scrollX();
    const double v = verticalScrollBar()->value();
    p.save();
    // The clip is set before the translation, so it is in viewport coordinates and keeps rows that
    // have scrolled up out of the days header's strip.
    p.setClipRect(QRectF(0, WeekCalendarLayout::kDaysHeader, viewport()->width(), viewport()->height()));
    // From here on everything is drawn in grid coordinates: a grid point (x, y) lands at (x - h, y
    // + kDaysHeader - v) in the viewport. The functions called below rely on this and never
    // subtract the scroll themselves.
    p.translate(-h, WeekCalendarLayout::kDaysHeader - v);
    paintRows(p);
    if (const std::optional<double> line = timeLine()) {
        const double left = todayIndex() * dayWidth_ + WeekCalendarLayout::kTimeColumn;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xE5, 0x39, 0x35));
        // An 8-pixel dot centred on the line's y, then a 2-pixel bar over the rest of today's
        // column. The line is drawn before the blocks, so a block covers it.
        p.drawEllipse(shown(QRectF(left, *line - 4, 8, 8)));
        p.drawRect(shown(QRectF(left + 8, *line - 1, dayWidth_ - 8, 2)));
    }
    for (const CalendarBlock& block : layout_.blocks) paintBlock(p, block);
    for (const CalendarOverflow& bar : layout_.overflows) paintOverflow(p, bar);
    // Drawn last so that no neighbouring block or overflow bar covers the ring.
    if (const CalendarBlock* keyed = keyedBlock()) {
        const AttendanceEvent& e = events_[std::size_t(keyed->event)];
        FocusRing::paintCurrentItem(p, shown(keyed->rect).toRect(),
                                    {EventColors::forEvent(e), AppTheme::current().scheme.surface});
    }
    p.restore();
    // restore() dropped the clip and both offsets; only the sideways one is put back, which lets
    // the header follow the columns while staying at the top during vertical scrolling.
    p.translate(-h, 0);
    paintDaysHeader(p);
}

// Expects a painter moved sideways only, with y 0 at the top of the viewport.
void AttendanceCalendarView::paintDaysHeader(QPainter& p) const
{
    const auto& scheme = AppTheme::current().scheme;
    const double header = WeekCalendarLayout::kDaysHeader;
    p.fillRect(QRectF(0, 0, 7 * dayWidth_ + WeekCalendarLayout::kTimeColumn, header), scheme.surface);
    const QLocale locale(programIsArabic() ? QLocale::Arabic : QLocale::English);
    // -1 matches no column, so a week other than the current one gets no highlight.
    const int today = isCurrentWeek() ? todayIndex() : -1;
    for (int d = 0; d < 7; ++d) {
        const QRectF cell = shown(QRectF(d * dayWidth_ + WeekCalendarLayout::kTimeColumn, 0, dayWidth_, header));
        const QDate date = weekStart_.addDays(d);
        if (d == today) p.fillRect(cell, tint(scheme.primary, 0.1));
        // The painter still carries the previous day's 14-pixel DemiBold here, so size and weight
        // are both set again for each weekday name.
        QFont f = p.font();
        f.setPixelSize(12);
        f.setWeight(QFont::Normal);
        p.setFont(f);
        p.setPen(d == today ? scheme.primary : appColors().textSecondary);
        p.drawText(cell.adjusted(0, 4, 0, -header / 2), Qt::AlignCenter, locale.toString(date, QStringLiteral("ddd")));
        f.setPixelSize(14);
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        // The weekday name has the upper half of the header and the number the lower. The radius
        // of 10 is half of this box's height of 20, which gives today's mark fully round ends.
        const QRectF number(cell.center().x() - 14, header / 2, 28, 20);
        if (d == today) {
            p.setPen(Qt::NoPen);
            p.setBrush(scheme.primary);
            p.drawRoundedRect(number, 10, 10);
        }
        p.setPen(d == today ? scheme.onPrimary : scheme.onSurface);
        p.drawText(number, Qt::AlignCenter, QString::number(date.day()));
    }
    p.setPen(appColors().divider);
    // The half pixel centres the line within the header's last pixel row instead of smearing it
    // over two.
    p.drawLine(QPointF(0, header - 0.5), QPointF(7 * dayWidth_ + WeekCalendarLayout::kTimeColumn, header - 0.5));
}

// Draws the backgrounds first, then the hour labels and lines, so the tints never cover them.
// Blocks come later, from paintEvent().
void AttendanceCalendarView::paintRows(QPainter& p) const
{
    const auto& scheme = AppTheme::current().scheme;
    const std::vector<QTime> starts = WeekCalendarLayout::timeSlots(settings_);
    const double slotHeight = WeekCalendarLayout::kSlotHeight;
    const double left = WeekCalendarLayout::kTimeColumn;
    const int today = isCurrentWeek() ? todayIndex() : -1;
    if (today >= 0) p.fillRect(shown(QRectF(left + today * dayWidth_, 0, dayWidth_, starts.size() * slotHeight)), tint(scheme.primary, 0.03));
    // A block over the slot takes the hover itself.
    if (hover_ && hover_->x() >= left && hover_->y() >= 0 && hover_->y() < starts.size() * slotHeight && !blockAt(*hover_)) {
        // x is at least `left` here, so the cast rounds down: two and a half day widths past the
        // time column gives column 2. A point beyond the seventh column gives 7 or more and is
        // dropped below.
        const int d = int((hover_->x() - left) / dayWidth_);
        const int r = int(hover_->y() / slotHeight);
        if (d < 7) p.fillRect(shown(QRectF(left + d * dayWidth_, r * slotHeight, dayWidth_, slotHeight)), tint(scheme.primary, 0.08));
    }
    QFont f = p.font();
    f.setPixelSize(11);
    p.setFont(f);
    const QColor divider = appColors().divider;
    for (std::size_t r = 0; r < starts.size(); ++r) {
        const double y = r * slotHeight;
        p.setPen(appColors().textSecondary);
        p.drawText(shown(QRectF(0, y + 2, left - 8, 16)), Qt::AlignTrailing | Qt::AlignTop,
                   starts[r].toString(QStringLiteral("HH:mm")));
        // The first row needs no line, as the header's own divider lies on its top edge when the
        // grid is scrolled to the start.
        if (r > 0) {
            p.setPen(QPen(tint(divider, 0.5), 0.5));
            // A rectangle without height lets shown() place the line for either reading direction.
            const QRectF line = shown(QRectF(left, y, 7 * dayWidth_, 0));
            p.drawLine(line.topLeft(), line.topRight());
        }
    }
    p.setPen(QPen(divider, 1));
    for (int d = 0; d < 7; ++d) {
        // Mirrored by hand, since this is a single x and not a rectangle. With gridWidth() 760, a
        // time column of 60 and days of 100, the first line stands at 60, or at 700 right to left.
        const double x = rtl() ? gridWidth() - left - d * dayWidth_ : left + d * dayWidth_;
        p.drawLine(QPointF(x, 0), QPointF(x, starts.size() * slotHeight));
    }
}

// The reference points into labels_ and is good only until the next call, which may insert or
// clear; draw with it before asking for another.
const QStaticText& AttendanceCalendarView::label(const QString& text, const QFont& font, double width, bool wrap) const
{
    // The text is appended rather than passed to arg(), so a "%1" inside an event name is not
    // taken for a placeholder. Font family and reading direction are not in the key, so entries
    // hold only while those stay the same.
    const QString key = QStringLiteral("%1/%2/%3/%4/").arg(font.pixelSize()).arg(font.weight()).arg(int(width)).arg(wrap) + text;
    auto it = labels_.find(key);
    if (it != labels_.end()) return *it;
    // Bounds the memory by emptying the whole cache. It must happen before the insert, or the
    // returned reference would dangle.
    if (labels_.size() > 4000) labels_.clear();
    // Times read left to right in either language.
    QStaticText t(wrap ? text : QFontMetrics(font).elidedText(text, Qt::ElideRight, int(width)));
    // Without this, a name containing something like "<b>" could be detected and drawn as rich
    // text.
    t.setTextFormat(Qt::PlainText);
    QTextOption option;
    // The first character decides: "09:00" stays left to right, and so does a name that begins
    // with a digit. The empty check must come before front().
    option.setTextDirection(rtl() && !text.isEmpty() && !text.front().isDigit() ? Qt::RightToLeft : Qt::LeftToRight);
    option.setWrapMode(wrap ? QTextOption::WordWrap : QTextOption::NoWrap);
    t.setTextOption(option);
    // Unwrapped text gets no width, so its size() is the natural one, which paintBlock() needs to
    // align it at the right or centre it.
    if (wrap) t.setTextWidth(width);
    // Lays the text out for this font now; the painter must have the same font set when drawing,
    // or the layout is done again.
    t.prepare(QTransform(), font);
    return *labels_.insert(key, t);
}

QStringList AttendanceCalendarView::nameLines(const QString& name, const QFont& font, double width, int maxLines)
{
    return wrappedLines(name, font, width, maxLines);
}

const QPixmap& AttendanceCalendarView::blockFill(const QSizeF& size, const QColor& colour) const
{
    // An antialiased rounded fill costs far more than a blit, and blocks repeat their sizes.
    const qreal ratio = devicePixelRatioF();
    // The pixmap is sized in device pixels: at a ratio of 1.5 a 100 x 40 block takes 150 x 60. The
    // colour in the key includes alpha, so the hovered and the normal fill are separate entries.
    const QSize pixels = (size * ratio).toSize();
    const QString key = QStringLiteral("%1x%2/%3").arg(pixels.width()).arg(pixels.height()).arg(colour.rgba());
    auto it = fills_.find(key);
    if (it != fills_.end()) return *it;
    if (fills_.size() > 1000) fills_.clear();
    // A pixmap without width or height is null and cannot be painted on, so each side is at least
    // 1.
    QPixmap fill(pixels.expandedTo(QSize(1, 1)));
    fill.setDevicePixelRatio(ratio);
    // A new pixmap's contents are undefined, and the corners outside the rounding must let the
    // grid through.
    fill.fill(Qt::transparent);
    QPainter q(&fill);
    q.setRenderHint(QPainter::Antialiasing);
    q.setPen(Qt::NoPen);
    q.setBrush(colour);
    q.drawRoundedRect(QRectF(QPointF(0, 0), size), 6, 6);
    return *fills_.insert(key, fill);
}

// The height picks the form: below 24 only a centred name, from 40 also the time, above 50 up to
// two name lines, above 100 also the strip that follows scrolling.
void AttendanceCalendarView::paintBlock(QPainter& p, const CalendarBlock& block) const
{
    // block.event is an index into events_, so layout_ is only valid together with the events it
    // was computed from.
    const AttendanceEvent& e = events_[std::size_t(block.event)];
    const QRectF r = shown(block.rect);
    const QColor colour = e.deletedAt ? appColors().warning : EventColors::forEvent(e);
    const bool hovered = hover_ && r.contains(*hover_);
    p.drawPixmap(r.topLeft(), blockFill(r.size(), tint(colour, hovered ? 0.95 : 0.85)));
    const bool timed = e.timeConstraint && !e.timeConstraint->isOpenTime;
    // An empty string stands for "no time to show" in all the checks below.
    const QString time = timed ? WeekCalendarLayout::eventTime(e) : QString();
    QFont f = p.font();
    f.setWeight(QFont::DemiBold);
    p.setPen(Qt::white);
    const QRectF inner = r.adjusted(4, 2, -4, -2);
    // Texts laid out once and kept: shaping them each frame is most of a paint.
    const auto place = [&](const QStaticText& t, double top) {
        const double x = rtl() ? inner.right() - t.size().width() : inner.left();
        p.drawStaticText(QPointF(x, top), t);
    };
    if (r.height() < 24) {
        f.setPixelSize(10);
        p.setFont(f);
        const QStaticText& t = label(e.name, f, inner.width(), false);
        p.drawStaticText(QPointF(inner.center().x() - t.size().width() / 2, inner.center().y() - t.size().height() / 2), t);
        return;
    }
    f.setPixelSize(11);
    p.setFont(f);
    const QFontMetrics metrics(f);
    double nameBottom = inner.top();
    for (const QString& line : nameLines(e.name, f, inner.width(), r.height() > 50 ? 2 : 1)) {
        place(label(line, f, inner.width(), false), nameBottom);
        nameBottom += metrics.height();
    }
    // Reserves one line even if the name gave none, so the time does not slide up to the block's
    // top edge.
    nameBottom = std::max(nameBottom, inner.top() + metrics.height());
    if (r.height() >= 40 && !time.isEmpty()) {
        f.setPixelSize(10);
        f.setWeight(QFont::Normal);
        p.setFont(f);
        p.setPen(tint(Qt::white, 0.9));
        place(label(time, f, inner.width(), false), nameBottom + 1);
    }
    // A tall block keeps its name in sight at the top of the visible grid.
    const double scroll = verticalScrollBar()->value();
    // The scroll value is the grid y at the top of the visible area. A block from 200 to 400 gets
    // the strip while scroll is between 218 and 380, so at 300 it covers 300 to 320. The 20 is the
    // strip's height and keeps it inside the block.
    if (r.height() > 100 && scroll > r.top() + 18 && scroll < r.bottom() - 20) {
        const QRectF bar(r.left(), std::clamp(scroll, r.top(), r.bottom() - 20), r.width(), 20);
        p.setPen(Qt::NoPen);
        p.setBrush(tint(colour, 0.95));
        p.drawRect(bar);
        p.setPen(tint(Qt::white, 0.3));
        p.drawLine(bar.bottomLeft(), bar.bottomRight());
        f.setPixelSize(10);
        f.setWeight(QFont::Bold);
        p.setFont(f);
        p.setPen(Qt::white);
        // The time keeps its room; the name gives way.
        QFont small = f;
        small.setPixelSize(9);
        small.setWeight(QFont::Normal);
        // Measured in the smaller font the time is drawn with, plus a gap of 4. With 92 pixels of
        // room and 54 taken by the time, the name is elided to 38; max() keeps that from going
        // negative in a narrow lane.
        const double timeWidth = time.isEmpty() ? 0 : QFontMetricsF(small).horizontalAdvance(time) + 4;
        const QRectF text = bar.adjusted(4, 0, -4, 0);
        const QString name = QFontMetrics(f).elidedText(e.name, Qt::ElideRight, int(std::max(0.0, text.width() - timeWidth)));
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, name);
        if (!time.isEmpty()) {
            p.setFont(small);
            p.setPen(tint(Qt::white, 0.9));
            const double x = text.left() + QFontMetricsF(f).horizontalAdvance(name) + 4;
            p.drawText(QRectF(x, text.top(), text.right() - x, text.height()), Qt::AlignLeft | Qt::AlignVCenter, time);
        }
    }
}

void AttendanceCalendarView::paintOverflow(QPainter& p, const CalendarOverflow& bar) const
{
    const QRectF r = shown(bar.rect);
    p.setPen(QPen(appColors().border, 1));
    p.setBrush(appColors().surfaceVariant);
    p.drawRoundedRect(r, 12, 12);
    const QColor fg = appColors().textSecondary;
    // Right to left the bar is mirrored, so the arrow at the left still moves forward.
    p.drawPixmap(QPointF(r.left() + 4, r.top() + 4), MaterialIcons::cachedPixmap(0xe5cb, fg, 16));
    // 20 is the 16-pixel icon plus the same margin of 4 as at the left end; change them together.
    p.drawPixmap(QPointF(r.right() - 20, r.top() + 4), MaterialIcons::cachedPixmap(0xe5cc, fg, 16));
    QFont f = p.font();
    f.setPixelSize(11);
    f.setWeight(QFont::DemiBold);
    p.setFont(f);
    p.setPen(fg);
    p.drawText(r, Qt::AlignCenter, QStringLiteral("+") + QString::number(bar.hidden));
}

}  // namespace orvo
