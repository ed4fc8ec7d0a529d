// A month calendar's day table read by assistive tools as a person reads
// it: named by the month it shows, the day names as column headers named in
// full, each day a cell named by its date in the program's language
// ("Saturday 2 January 2027"), selected while it is the chosen day, focused
// while the keys are on it, and pressed as a click on it. Weeks the
// calendar hides are not read, nor the days of the neighbouring months on a
// calendar that leaves them blank (showOnlyItsMonth). Qt's table tells the
// tools of its current cell by its place in the whole grid; translateEvent
// turns that into its place here before the tools hear it. Made by the
// program's accessibility factory (AccessibleNames); UI thread.
#pragma once

#include <QAccessibleWidget>
#include <QDate>
#include <QHash>

class QAccessibleEvent;
class QCalendarWidget;
class QTableView;

namespace orvo {

class CalendarDaysAccessible : public QAccessibleWidget {
public:
    explicit CalendarDaysAccessible(QTableView* view);
    ~CalendarDaysAccessible() override;
    CalendarDaysAccessible(const CalendarDaysAccessible&) = delete;
    CalendarDaysAccessible& operator=(const CalendarDaysAccessible&) = delete;

    // Whether `object` is the day table of a QCalendarWidget.
    [[nodiscard]] static bool isDayTable(const QObject* object);
    // Marks `calendar` as one that paints the days of the months beside its
    // own blank: those are not read.
    static void showOnlyItsMonth(QCalendarWidget* calendar);
    // An event Qt's table sent about one of its cells, made to name that
    // cell's place among the cells read here (none where it is not read).
    static void translateEvent(QAccessibleEvent* event);

    [[nodiscard]] QString text(QAccessible::Text t) const override;
    [[nodiscard]] int childCount() const override;
    [[nodiscard]] QAccessibleInterface* child(int index) const override;
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override;
    [[nodiscard]] QAccessibleInterface* childAt(int x, int y) const override;

    // The cells read, each by its row and column in the table's model.
    struct Place {
        int row;
        int column;
        bool operator==(const Place& other) const { return row == other.row && column == other.column; }
    };
    [[nodiscard]] QList<Place> readPlaces() const;
    [[nodiscard]] QTableView* view() const;
    [[nodiscard]] QCalendarWidget* calendar() const;
    // The day at `place` (invalid in the day names' row).
    [[nodiscard]] QDate dateAt(Place place) const;
    // The row of day names in the model, -1 without one.
    [[nodiscard]] int headerRow() const;

private:
    [[nodiscard]] QAccessibleInterface* cellFace(Place place) const;

    mutable QHash<quint32, QAccessible::Id> cells_;
};

}  // namespace orvo
