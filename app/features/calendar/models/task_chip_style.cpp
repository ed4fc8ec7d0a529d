#include "app/features/calendar/models/task_chip_style.h"

#include "app/utils/wrapped_lines.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace orvo {

QColor TaskChipStyle::taskColor(const Task& task, const QDateTime& now, const QColor& ended)
{
    if (task.isCancelled) return QColor::fromRgba(0xFFD32F2F);
    if (task.isCompleted) return QColor::fromRgba(0xFF4CAF50);
    if (task.dateTime.addSecs(qint64(task.durationMinutes) * 60) < now) return ended;
    return QColor::fromRgba(task.color);
}

double TaskChipStyle::fontSize(double h, double w)
{
    const double base = h >= 100 ? 18 : h >= 80 ? 16 : h >= 60 ? 14 : h >= 40 ? 12 : h >= 25 ? 11 : 9;
    const double factor = w >= 200 ? 1.0 : w >= 150 ? 0.95 : w >= 100 ? 0.9 : 0.85;
    return std::clamp(base * factor, 9.0, 18.0);
}

double TaskChipStyle::compactFontSize(double h, double w)
{
    const double base = h >= 60 ? 14 : h >= 40 ? 12 : h >= 30 ? 11 : h >= 20 ? 10 : 9;
    const double factor = w >= 100 ? 1.0 : w >= 70 ? 0.95 : 0.9;
    return std::clamp(base * factor, 8.0, 14.0);
}

QString TaskChipStyle::titleLines(const QString& title, const QFont& font, double width, int maxLines)
{
    if (maxLines <= 1 || width <= 0) return QFontMetricsF(font).elidedText(title, Qt::ElideRight, width);
    return wrappedLines(title, font, width, maxLines).join(QLatin1Char('\n'));
}

void TaskChipStyle::drawTitleLines(QPainter& painter, const QRectF& box, bool alignRight, const QString& lines,
                                   double lineHeight)
{
    const Qt::Alignment align = (alignRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop | Qt::AlignAbsolute;
    const QStringList parts = lines.split(QLatin1Char('\n'));
    for (int i = 0; i < parts.size(); ++i) {
        const QRectF row(box.left(), box.top() + i * lineHeight, box.width(), lineHeight);
        // Each line in its own direction, so that a cut Latin title on an
        // Arabic chip keeps its ellipsis after its last letter. (A direction
        // mark in the text would pull in a fallback font and push the line down.)
        painter.save();
        painter.setLayoutDirection(parts[i].isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        painter.drawText(row, align, parts[i]);
        painter.restore();
    }
}

QString TaskChipStyle::formatDuration(int minutes)
{
    if (minutes < 60) return QString::number(minutes) + QLatin1Char('m');
    const int h = minutes / 60;
    const int m = minutes % 60;
    if (m == 0) return QString::number(h) + QLatin1Char('h');
    return QStringLiteral("%1h %2m").arg(h).arg(m);
}

int TaskChipStyle::resizedDuration(int startMinutes, double travel)
{
    const long delta = std::lround(travel / 2.0);
    return int(std::clamp<long>(startMinutes + delta, kMinResizeMinutes, kMaxResizeMinutes));
}

std::optional<std::pair<QString, QString>> TaskChipStyle::orderTitleParts(const Task& task)
{
    if (task.category != QStringLiteral("order")) return std::nullopt;
    const qsizetype cut = task.title.indexOf(QStringLiteral(" - "));
    if (cut < 0) return std::nullopt;
    return std::make_pair(task.title.mid(cut + 3), task.title.left(cut));
}

bool TaskChipStyle::isAttendance(const Task& task)
{
    return task.category == QStringLiteral("attendance");
}

bool TaskChipStyle::showsGripBar(const Task& task, bool compact, bool endsInView, double width)
{
    if (compact) return endsInView && width >= kCompactGripMinWidth;
    return !isAttendance(task) && endsInView && width >= kDayGripMinWidth;
}

bool TaskChipStyle::usesGestureMode(const Task& task, bool compact, bool endsInView, double width)
{
    return !isAttendance(task) && endsInView && !showsGripBar(task, compact, endsInView, width);
}

bool TaskChipStyle::titleStruck(const Task& task)
{
    return (task.isCancelled || task.isCompleted) && task.category != QStringLiteral("order");
}

}  // namespace orvo
