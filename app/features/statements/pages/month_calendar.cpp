/*
 * Draws one month as six rows of seven days and reports taps on them. The cells_ array, rebuilt by
 * grid() when the year changes, holds the day number of each cell or 0 for a blank; painting and
 * hit testing both read it and both get their geometry from cellRect(), so a tap lands on the day
 * drawn there. The widget stores no selection: it asks markOf_ for each day's mark while painting,
 * so its owner must call update() when the marks change.
 */
#include "app/features/statements/pages/month_calendar.h"

#include "app/features/statements/pages/statement_text.h"
#include "app/theme/app_theme.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace orvo {

namespace {

constexpr int kTitleHeight = 24;
constexpr int kWeekdayHeight = 16;

}  // namespace

MonthCalendar::MonthCalendar(int year, int month, MarkOf markOf, QWidget* parent)
    : QWidget(parent), year_(year), month_(month), markOf_(std::move(markOf)), cells_(grid(year, month))
{
    setObjectName(QStringLiteral("month%1").arg(month));
    setMouseTracking(false);
}

// Weeks start on Monday, as dayOfWeek() counts Monday as 1. For a month that starts on Wednesday
// the offset is 3, so cell 2 gives n = 0 and holds day 1. The latest case, 31 days from a Sunday,
// ends in cell 36, so 42 cells always suffice.
std::array<int, 42> MonthCalendar::grid(int year, int month)
{
    std::array<int, 42> out{};
    const QDate first(year, month, 1);
    const int days = first.daysInMonth();
    const int offset = first.dayOfWeek();
    for (int k = 0; k < 42; ++k) {
        const int n = k - offset + 1;
        out[std::size_t(k)] = n >= 0 && n < days ? n + 1 : 0;
    }
    return out;
}

// The cells must be worked out again, as the weekday of the 1st and the length of February depend
// on the year.
void MonthCalendar::setYear(int year)
{
    year_ = year;
    cells_ = grid(year_, month_);
    update();
}

QRect MonthCalendar::gridArea() const
{
    return rect().adjusted(4, kTitleHeight + kWeekdayHeight, -4, -4);
}

QRect MonthCalendar::cellRect(int cell) const
{
    const QRect area = gridArea();
    const double w = area.width() / 7.0;
    const double h = area.height() / 6.0;
    int column = cell % 7;
    // Mirrors the column, so Monday is on the right in right-to-left layout.
    if (layoutDirection() == Qt::RightToLeft) column = 6 - column;
    // Rounds outward to whole pixels, so neighbours can share an edge: in an area 150 wide
    // starting at 4, columns 0 and 1 meet at 25.43 and both include pixel 25.
    return QRectF(area.left() + column * w, area.top() + (cell / 7) * h, w, h).toAlignedRect();
}

QPoint MonthCalendar::dayCentre(int day) const
{
    for (int k = 0; k < 42; ++k) {
        if (cells_[std::size_t(k)] == day) return cellRect(k).center();
    }
    // Reached for a day the month lacks, such as 31 in April.
    return {-1, -1};
}

void MonthCalendar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeData& theme = AppTheme::current();
    const AppColors& colors = theme.colors;
    const QColor accent = colors.purple;
    QPainterPath frame;
    // A one-pixel pen is centred on its path; the half-pixel inset keeps the whole line inside the
    // widget.
    frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.setPen(QPen(colors.border, 1));
    p.setBrush(theme.scheme.surface);
    p.drawPath(frame);

    QFont titleFont = font();
    titleFont.setPixelSize(12);
    titleFont.setBold(true);
    p.setFont(titleFont);
    p.setPen(accent);
    const QLocale locale(statementScreensAreArabic() ? QLocale::Arabic : QLocale::English);
    p.drawText(QRect(0, 2, width(), kTitleHeight), Qt::AlignCenter, locale.toString(QDate(year_, month_, 1), QStringLiteral("MMM")));

    QFont small = font();
    small.setPixelSize(9);
    p.setFont(small);
    p.setPen(colors.textSecondary);
    static const char* letters[] = {"M", "T", "W", "T", "F", "S", "S"};
    for (int c = 0; c < 7; ++c) {
        // Only the left edge and width of the first-row cells are used, so the letters follow the
        // columns when they are mirrored.
        const QRect cell = cellRect(c);
        p.drawText(QRect(cell.left(), kTitleHeight, cell.width(), kWeekdayHeight), Qt::AlignCenter,
                   QString::fromLatin1(letters[c]));
    }
    for (int k = 0; k < 42; ++k) {
        const int day = cells_[std::size_t(k)];
        if (day == 0) continue;
        const QRect cell = cellRect(k).adjusted(1, 1, -1, -1);
        const DayMark mark = markOf_ ? markOf_(QDate(year_, month_, day)) : DayMark::none;
        // A fresh copy for each day, so the bold of an edge day does not carry over to the next.
        QFont dayFont = small;
        if (mark == DayMark::edge) {
            p.setPen(Qt::NoPen);
            p.setBrush(accent);
            p.drawRoundedRect(cell, 4, 4);
            dayFont.setBold(true);
            // The fill was drawn with no pen, and text needs one, so each branch sets the pen
            // before the number is drawn.
            p.setPen(Qt::white);
        } else if (mark == DayMark::inRange) {
            QColor tint = accent;
            tint.setAlphaF(0.2);
            p.setPen(Qt::NoPen);
            p.setBrush(tint);
            p.drawRoundedRect(cell, 4, 4);
            p.setPen(theme.isDark() ? QColor(Qt::white) : accent);
        } else {
            p.setPen(colors.textSecondary);
        }
        p.setFont(dayFont);
        p.drawText(cell, Qt::AlignCenter, QString::number(day));
    }
}

void MonthCalendar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    for (int k = 0; k < 42; ++k) {
        const int day = cells_[std::size_t(k)];
        // Blank cells do nothing. Where two cells share a pixel, the lower index wins, and the
        // return keeps it to one signal per release.
        if (day != 0 && cellRect(k).contains(event->position().toPoint())) {
            emit dayTapped(QDate(year_, month_, day));
            return;
        }
    }
}

}  // namespace orvo

#include "moc_month_calendar.cpp"
