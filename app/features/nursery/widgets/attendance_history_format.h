// The rules the attendance history's views and sheets draw by, apart from
// the widgets: the dialog's size for a screen, month grid rows, how many
// chips a month day shows, year cells, the rate and duration texts, event
// chip labels and pages, and the status colours. Pure functions, any thread.
#pragma once

#include "app/features/nursery/services/generic_attendance_service.h"

#include <QColor>
#include <QDate>
#include <QMap>
#include <QSize>
#include <QString>

#include <optional>
#include <vector>

namespace orvo {

class AttendanceHistoryFormat {
public:
    static constexpr int kChipsPerPage = 5;
    static constexpr int kFirstHour = 6;
    static constexpr int kLastHour = 20;

    // 800 wide and 85 % high on a screen wider than 900 and taller than 700;
    // else 95 % by 90 %.
    [[nodiscard]] static QSize dialogSize(QSize screen);
    // Rows of a Monday-first month grid.
    [[nodiscard]] static int monthRows(QDate anyDayOfMonth);
    struct DayChips {
        int pending = 0;
        int records = 0;
        int more = 0;  // items not shown, as "+<n> more"
    };
    // At most three chips: pending first (two at most beside records).
    [[nodiscard]] static DayChips dayChips(int records, int pending);
    // "-" without records of the month, else "<present>/<total>".
    [[nodiscard]] static QString yearCellText(const std::vector<AttendanceRecord>& records, int year, int month);
    // Present share of the total, rounded half away from zero, and "%".
    [[nodiscard]] static QString rateText(const QMap<QString, int>& stats);
    [[nodiscard]] static QString durationText(qint64 minutes);
    struct ChipLabel {
        QString text;
        QString tooltip;  // empty when the text is whole
    };
    [[nodiscard]] static ChipLabel chipLabel(const QString& eventName);
    // Pages of the "All" chip plus one per event.
    [[nodiscard]] static int chipPages(int events);
    // Positions (0 = "All") of the chips on the page; the whole list when
    // the page lies beyond it.
    [[nodiscard]] static std::vector<int> chipsOnPage(int events, int page);
    [[nodiscard]] static QColor statusColor(const QString& status);
    // One character standing for the status's symbol.
    [[nodiscard]] static QString statusSymbol(const QString& status);
    // A stored status as a chip names it: capitals in English, the Arabic
    // word in Arabic (a status the program does not know, as stored).
    [[nodiscard]] static QString statusName(const QString& status, bool english);
    [[nodiscard]] static QColor pendingColor() { return QColor(0x7C, 0x4D, 0xFF); }
    // The records of a day whose check-in falls in the hour, at most `limit`.
    [[nodiscard]] static std::vector<AttendanceRecord> recordsInHour(const std::vector<AttendanceRecord>& dayRecords,
                                                                     int hour, int limit);
};

}  // namespace orvo
