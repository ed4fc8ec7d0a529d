// What a task chip of the time-slot views shows and how its resize counts,
// apart from the widget: its colour by state, title sizes, the order title's
// two parts, the short duration text and the length under a resize. Pure.
#pragma once

#include "app/features/calendar/models/task.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QRectF>
#include <QString>

#include <optional>
#include <utility>

class QPainter;

namespace orvo {

class TaskChipStyle {
public:
    TaskChipStyle() = delete;

    static constexpr int kMinResizeMinutes = 5;
    static constexpr int kMaxResizeMinutes = 480;
    static constexpr int kDayGripMinWidth = 60;
    static constexpr int kCompactGripMinWidth = 70;

    // Cancelled red, completed green, ended (stored length) `ended`, else its own colour.
    [[nodiscard]] static QColor taskColor(const Task& task, const QDateTime& now, const QColor& ended);
    [[nodiscard]] static double fontSize(double height, double width);
    [[nodiscard]] static double compactFontSize(double height, double width);
    // 45m, 2h, 1h 30m.
    [[nodiscard]] static QString formatDuration(int minutes);
    // The length after `travel` pixels down (negative: up) from `startMinutes`:
    // a minute per 2 pixels, halves away from zero, kept to 5..480.
    [[nodiscard]] static int resizedDuration(int startMinutes, double travel);
    // "A - B" of an order: (B, A); none for other titles or categories.
    [[nodiscard]] static std::optional<std::pair<QString, QString>> orderTitleParts(const Task& task);
    [[nodiscard]] static bool isAttendance(const Task& task);
    [[nodiscard]] static bool showsGripBar(const Task& task, bool compact, bool endsInView, double width);
    // Resizable but too narrow for a grip: long press moves, a vertical drag resizes.
    [[nodiscard]] static bool usesGestureMode(const Task& task, bool compact, bool endsInView, double width);
    // The title as it fits `width` in at most `maxLines` lines, joined by
    // line breaks, its last line cut with an ellipsis when more is left.
    [[nodiscard]] static QString titleLines(const QString& title, const QFont& font, double width, int maxLines);
    // Draws those lines one under the other in `box` at the chip's reading
    // edge, each line laid out in its own direction.
    static void drawTitleLines(QPainter& painter, const QRectF& box, bool alignRight, const QString& lines,
                               double lineHeight);
    // Struck through: cancelled or completed, never an order.
    [[nodiscard]] static bool titleStruck(const Task& task);
};

}  // namespace orvo
