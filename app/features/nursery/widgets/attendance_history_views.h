// The four calendar views of the attendance history (year, month, week,
// day), built afresh from the controller's loaded data on each change. They
// hold nothing themselves; taps go back through the callbacks. UI thread.
#pragma once

#include "app/features/nursery/services/attendance_history_controller.h"

#include <QString>
#include <QWidget>

#include <functional>

namespace orvo {

struct AttendanceHistoryActions {
    std::function<void(const AttendanceRecord&)> openRecord;
    std::function<void(const PendingSession&)> openPending;
    // A day of the shown month with something on it.
    std::function<void(QDate)> openDayDetails;
};

class AttendanceHistoryViews {
public:
    // The view of the controller's current view, or the empty state.
    [[nodiscard]] static QWidget* build(AttendanceHistoryController& controller, const AttendanceHistoryActions& actions,
                                        QDate today, QWidget* parent);
    [[nodiscard]] static QString eventName(const AttendanceHistoryController& controller, qint64 eventId,
                                           const QString& unknown = {});

private:
    [[nodiscard]] static QWidget* yearView(AttendanceHistoryController& c, QDate today, QWidget* parent);
    [[nodiscard]] static QWidget* monthView(AttendanceHistoryController& c, const AttendanceHistoryActions& actions,
                                            QDate today, QWidget* parent);
    [[nodiscard]] static QWidget* weekView(AttendanceHistoryController& c, const AttendanceHistoryActions& actions,
                                           QDate today, QWidget* parent);
    [[nodiscard]] static QWidget* dayView(AttendanceHistoryController& c, const AttendanceHistoryActions& actions,
                                          QDate today, QWidget* parent);
};

}  // namespace orvo
