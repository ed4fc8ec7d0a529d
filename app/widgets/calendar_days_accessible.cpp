/*
 * Presents the day table inside a QCalendarWidget to assistive tools as a flat list of cells.
 * readPlaces() works out afresh which grid places are read, and the child methods count by
 * position in that list, so an index holds only until the month or the headers change. cellFace()
 * makes one interface per grid place on demand and keeps its id in `cells_`; a cell stores its
 * place alone and asks the table for the date each time it is read. translateEvent() turns the
 * cell numbers in Qt's own events, which count the whole grid, into positions in the list.
 */
#include "app/widgets/calendar_days_accessible.h"

#include "app/l10n/calendar_locale.h"
#include "app/widgets/item_view_accessible.h"
#include "app/widgets/synthetic_click.h"

#include <QCalendarWidget>
#include <QHeaderView>
#include <QPointer>
#include <QTableView>
#include <QWindow>

#include <optional>

namespace orvo {

namespace {

// Set on a calendar that paints the neighbouring months' days blank.
constexpr char kOwnMonthOnly[] = "orvoCalendarOwnMonthOnly";

// The column takes the low eight bits, so keys stay distinct for columns below 256: row 2, column
// 3 gives 515.
quint32 keyOf(CalendarDaysAccessible::Place place)
{
    return quint32(place.row) << 8 | quint32(place.column);
}

// One cell of the day table: a day, or a day's name over its column.
class DayCellAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    DayCellAccessible(QTableView* view, CalendarDaysAccessible::Place place) : view_(view), place_(place) {}

    // A cell whose place is no longer read turns invalid instead of being deleted, and is valid
    // again, perhaps with another date, once its place returns to the list.
    bool isValid() const override
    {
        const CalendarDaysAccessible* table = owner();
        return table && table->readPlaces().contains(place_);
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return view_ ? QAccessible::queryAccessibleInterface(view_) : nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return isHeader() ? QAccessible::ColumnHeader : QAccessible::Cell; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !isValid()) return {};
        const CalendarDaysAccessible* table = owner();
        if (isHeader()) {
            // The column's weekday, as the calendar lays its week out.
            const int first = int(table->calendar()->firstDayOfWeek());
            // The comparison counts as 1 when week numbers fill column 0, which moves the first
            // weekday to column 1.
            const int column = place_.column - (table->calendar()->verticalHeaderFormat() == QCalendarWidget::ISOWeekNumbers);
            // Qt numbers the days 1 (Monday) to 7 (Sunday). With Sunday first, column 0 gives 6 %
            // 7 + 1 = 7 and column 1 gives 7 % 7 + 1 = 1, Monday.
            return calendarLocale().dayName((first - 1 + column) % 7 + 1, QLocale::LongFormat);
        }
        return inCalendarLanguage(table->dateAt(place_), QStringLiteral("dddd d MMMM yyyy"));
    }
    QRect rect() const override
    {
        if (!isValid()) return {};
        return viewportRectOnScreen(view_, view_->visualRect(index()));
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid() || isHeader()) return s;
        const QCalendarWidget* calendar = owner()->calendar();
        const QDate day = owner()->dateAt(place_);
        s.selectable = calendar->selectionMode() != QCalendarWidget::NoSelection;
        s.selected = day == calendar->selectedDate();
        s.focusable = true;
        s.focused = view_->hasFocus() && view_->currentIndex() == index();
        // Both ends of the calendar's range are still enabled days.
        s.disabled = day < calendar->minimumDate() || day > calendar->maximumDate();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // A weekday name offers no action interface, so tools are not told it can be pressed.
        return type == QAccessible::ActionInterface && !isHeader() ? static_cast<QAccessibleActionInterface*>(this)
                                                                   : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    void doAction(const QString& name) override
    {
        if (name != pressAction() || !isValid() || isHeader()) return;
        clickAt(view_->viewport(), QRectF(view_->visualRect(index())).center());
    }

private:
    [[nodiscard]] const CalendarDaysAccessible* owner() const
    {
        // Looked up on each use and not stored, so a cell that outlives its view gets null here;
        // isValid() then fails, and the readers that need the table check it first.
        return view_ ? dynamic_cast<const CalendarDaysAccessible*>(QAccessible::queryAccessibleInterface(view_)) : nullptr;
    }
    [[nodiscard]] bool isHeader() const { return owner() && place_.row == owner()->headerRow(); }
    [[nodiscard]] QModelIndex index() const { return view_->model()->index(place_.row, place_.column); }

    QPointer<QTableView> view_;
    CalendarDaysAccessible::Place place_;
};

}  // namespace

CalendarDaysAccessible::CalendarDaysAccessible(QTableView* view) : QAccessibleWidget(view, QAccessible::Table) {}

QString CalendarDaysAccessible::text(QAccessible::Text t) const
{
    // Named by the month it shows, as the title over it reads.
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
        return inCalendarLanguage(QDate(calendar()->yearShown(), calendar()->monthShown(), 1), QStringLiteral("MMMM yyyy"));
    return QAccessibleWidget::text(t);
}

CalendarDaysAccessible::~CalendarDaysAccessible()
{
    // Registering gave the cells to Qt's accessibility cache, so they are released by id and not
    // with delete.
    for (const QAccessible::Id id : std::as_const(cells_)) QAccessible::deleteAccessibleInterface(id);
}

// Matches the object name QCalendarWidget gives its inner view. view() and calendar() cast without
// a check, so this class may be built only on a table that passes here.
bool CalendarDaysAccessible::isDayTable(const QObject* object)
{
    return qobject_cast<const QTableView*>(object) && qobject_cast<const QCalendarWidget*>(object->parent()) &&
           object->objectName() == QLatin1String("qt_calendar_calendarview");
}

QTableView* CalendarDaysAccessible::view() const
{
    return static_cast<QTableView*>(widget());
}

QCalendarWidget* CalendarDaysAccessible::calendar() const
{
    return static_cast<QCalendarWidget*>(view()->parent());
}

int CalendarDaysAccessible::headerRow() const
{
    // With no header row this is -1, so `headerRow() + 1` is the first week's row either way: 0
    // without a header, 1 with one.
    return calendar()->horizontalHeaderFormat() == QCalendarWidget::NoHorizontalHeader ? -1 : 0;
}

QDate CalendarDaysAccessible::dateAt(Place place) const
{
    const QCalendarWidget* shown = calendar();
    const int week = place.row - (headerRow() + 1);
    const int day = place.column - (shown->verticalHeaderFormat() == QCalendarWidget::ISOWeekNumbers);
    // The weekday header and the week numbers have no date; callers get an invalid one.
    if (week < 0 || day < 0) return {};
    // As the table lays a month out: its first week holds at least one day of the month before.
    const QDate first(shown->yearShown(), shown->monthShown(), 1);
    // The days shown ahead of the 1st; adding 7 keeps the remainder from going negative. March
    // 2024 begins on a Friday, so with Monday first this is (5 - 1 + 7) % 7 = 4 and the grid opens
    // on 26 February.
    int before = (first.dayOfWeek() - int(shown->firstDayOfWeek()) + 7) % 7;
    // A month that begins on the week's first day is pushed down a whole row: April 2024 with
    // Monday first gives 0, then 7, and the grid opens on 25 March.
    if (before < 1) before += 7;
    return first.addDays(7 * week + day - before);
}

// Goes row by row, so the list is in reading order. Hidden rows and columns, the week numbers and,
// where the calendar asks for it, the neighbouring months' days are left out; the weekday header
// stays in.
QList<CalendarDaysAccessible::Place> CalendarDaysAccessible::readPlaces() const
{
    QList<Place> places;
    const QTableView* table = view();
    const QAbstractItemModel* model = table->model();
    if (!model) return places;
    const QCalendarWidget* shown = calendar();
    const bool ownMonthOnly = shown->property(kOwnMonthOnly).toBool();
    // -1 matches no column, so nothing is skipped when week numbers are off.
    const int weekColumn = shown->verticalHeaderFormat() == QCalendarWidget::ISOWeekNumbers ? 0 : -1;
    for (int row = 0; row < model->rowCount(); ++row) {
        if (table->isRowHidden(row)) continue;
        for (int column = 0; column < model->columnCount(); ++column) {
            if (column == weekColumn || table->isColumnHidden(column)) continue;
            const Place place{row, column};
            if (row != headerRow()) {
                const QDate day = dateAt(place);
                if (!day.isValid()) continue;
                if (ownMonthOnly && (day.month() != shown->monthShown() || day.year() != shown->yearShown())) continue;
            }
            places << place;
        }
    }
    return places;
}

QAccessibleInterface* CalendarDaysAccessible::cellFace(Place place) const
{
    // The same place gets the same interface each time, which indexOfChild() relies on when it
    // compares pointers.
    if (const auto found = cells_.constFind(keyOf(place)); found != cells_.constEnd())
        return QAccessible::accessibleInterface(*found);
    QAccessibleInterface* face = new DayCellAccessible(view(), place);
    cells_.insert(keyOf(place), QAccessible::registerAccessibleInterface(face));
    return face;
}

int CalendarDaysAccessible::childCount() const
{
    return int(readPlaces().size());
}

namespace {

// The cell Qt's table means by `entry`, its place in the whole grid.
std::optional<CalendarDaysAccessible::Place> placeOfEntry(const QTableView* view, int entry)
{
    // `entry` counts cells row by row, including the view's own header strips where they show.
    // With seven columns and both strips hidden, 17 is row 2, column 3; with both shown a line is
    // eight wide, and 17 is row 1, column 0.
    if (!view->model() || entry < 0) return std::nullopt;
    const int rowHeader = view->verticalHeader()->isHidden() ? 0 : 1;
    const int columnHeader = view->horizontalHeader()->isHidden() ? 0 : 1;
    const int width = view->model()->columnCount() + rowHeader;
    const int row = entry / width - columnHeader, column = entry % width - rowHeader;
    // An entry on one of the header strips stands for no cell of the model.
    if (row < 0 || column < 0) return std::nullopt;
    return CalendarDaysAccessible::Place{row, column};
}

}  // namespace

QAccessibleInterface* CalendarDaysAccessible::child(int index) const
{
    const QList<Place> places = readPlaces();
    if (index >= 0 && index < places.size()) return cellFace(places.at(index));
    // Past the cells read: Qt's own event naming a cell by its place in the
    // grid, looked up before translateEvent has turned it.
    const std::optional<Place> meant = placeOfEntry(view(), index);
    return meant && places.contains(*meant) ? cellFace(*meant) : nullptr;
}

int CalendarDaysAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    const QList<Place> places = readPlaces();
    // Only looks among interfaces already made, and creates none: a cell that cellFace() has not
    // handed out cannot be the one asked about.
    for (int i = 0; i < places.size(); ++i)
        if (const auto found = cells_.constFind(keyOf(places.at(i)));
            found != cells_.constEnd() && QAccessible::accessibleInterface(*found) == child)
            return i;
    return -1;
}

QAccessibleInterface* CalendarDaysAccessible::childAt(int x, int y) const
{
    const QList<Place> places = readPlaces();
    // x and y are screen coordinates, like the rectangles the cells report.
    for (const Place& place : places)
        if (QAccessibleInterface* face = cellFace(place); face->rect().contains(x, y)) return face;
    return nullptr;
}

void CalendarDaysAccessible::translateEvent(QAccessibleEvent* event)
{
    // A negative child already means the table itself and needs no turning.
    if (event->child() < 0 || !event->object() || !isDayTable(event->object())) return;
    auto* table = dynamic_cast<CalendarDaysAccessible*>(QAccessible::queryAccessibleInterface(event->object()));
    if (!table) return;
    const std::optional<Place> meant = placeOfEntry(table->view(), event->child());
    // A cell that is not read becomes -1, so the event then speaks for the table as a whole. Turn
    // each event once only: afterwards the number is a list position, and a second pass would take
    // it for a grid entry.
    event->setChild(meant ? int(table->readPlaces().indexOf(*meant)) : -1);
}

void CalendarDaysAccessible::showOnlyItsMonth(QCalendarWidget* calendar)
{
    // Changes what is read, not what is painted. readPlaces() looks the property up on each call,
    // so it takes effect with the next query.
    calendar->setProperty(kOwnMonthOnly, true);
}

}  // namespace orvo
