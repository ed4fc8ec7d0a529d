/*
 * Answers the view from one week of rows in memory and sends each edit through the database and
 * back. setWeek takes rows already indexed; columns then become dates through dayOf and entries
 * through entryOf. setData parses the text, saves the day, reads the sheet again and re-indexes
 * it, so that dayEntries fits the entries it points into. Refusals and leave warnings go out as
 * signals, because setData can answer only true or false.
 */
#include "app/features/hr/pages/timesheet_grid_model.h"

#include "app/features/hr/models/working_days.h"
#include "app/features/hr/services/leave_service.h"
#include "app/features/hr/services/timesheet_service.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/bidi_text.h"
#include "app/widgets/plain_tool_tip.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>
#include <QLocale>

namespace orvo {

namespace {

// The match is exact: any locale name other than "en", even "en_US", gets the Arabic texts.
bool gridInEnglish() { return AppLocalizations::of().localeName() == QLatin1String("en"); }

QString gridText(const char* english, const char* arabic)
{
    return QString::fromUtf8(gridInEnglish() ? english : arabic);
}

// A share of 0 gives `from` and 1 gives `to`; white towards black at 0.06 gives 0.94 in each
// channel. The result is opaque, as alpha is not carried over.
QColor mixed(const QColor& from, const QColor& to, double share)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * share),
                            float(from.greenF() + (to.greenF() - from.greenF()) * share),
                            float(from.blueF() + (to.blueF() - from.blueF()) * share));
}

// The cells take the program's palette, so a dark theme keeps dark cells
// under light figures; a weekend is a shade off the cell, a short day amber.
QColor cellBackground(bool weekend, bool shortDay, bool onLeave)
{
    const QPalette palette = QGuiApplication::palette();
    const QColor base = palette.color(QPalette::Base);
    const bool dark = base.lightness() < 128;
    // The order decides: a weekend wins over leave, and leave over a short day, so 4 hours on a
    // leave day keep the leave colour.
    if (weekend) return mixed(base, palette.color(QPalette::Text), 0.06);
    if (onLeave) return dark ? QColor(0x4A, 0x2A, 0x0C) : QColor(0xFF, 0xED, 0xD5);
    if (shortDay) return dark ? QColor(0x4A, 0x40, 0x0C) : QColor(0xFE, 0xF9, 0xC3);
    return base;
}

QColor cellForeground(bool weekend)
{
    const QPalette palette = QGuiApplication::palette();
    const QColor text = palette.color(QPalette::Text);
    // Moves the text 45% of the way to the cell's base colour, so weekend figures look faded in
    // light and dark themes alike.
    return weekend ? mixed(text, palette.color(QPalette::Base), 0.45) : text;
}

}  // namespace

TimesheetGridModel::TimesheetGridModel(HrServiceContext context, QObject* parent)
    : QAbstractTableModel(parent), context_(std::move(context))
{
}

void TimesheetGridModel::setWeek(const QDate& monday, std::vector<TimesheetGridRow> rows)
{
    // Date and rows change together inside the reset, so the view cannot pair one week's headers
    // with another's rows.
    beginResetModel();
    monday_ = monday;
    rows_ = std::move(rows);
    endResetModel();
}

int TimesheetGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int TimesheetGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kTotalColumn + 1; }

// The days columns 1 to 7 stand for, Monday first; the weekend is the one leave costs nothing on.
bool TimesheetGridModel::isWeekend(int column) const
{
    // 1 January 2024 was a Monday, so column 5 tests Friday the 5th. The answer does not depend on
    // monday_ and holds before a week is set.
    return column >= 1 && column <= 7 && !working_days::isWorkingDay(QDate(2024, 1, 1).addDays(column - 1));
}

void TimesheetGridModel::indexDays(TimesheetGridRow& row, const QDate& monday)
{
    // Clears indexes left from an earlier sheet; after a new read they could point at another
    // entry or past the end.
    row.dayEntries.fill(-1);
    if (!row.timesheet) return;
    // Entries come by date; of two on one day the later read is shown.
    const auto& entries = row.timesheet->entries;
    for (int i = 0; i < int(entries.size()); ++i) {
        // For a Monday week start, a Wednesday entry gives 2; entries before the week or after its
        // seventh day are passed over.
        const qint64 day = monday.daysTo(entries[size_t(i)].day());
        if (day >= 0 && day < 7) row.dayEntries[size_t(day)] = i;
    }
}

// The pointer leads into the row's own timesheet and lasts only until that sheet is replaced.
const TimeEntry* TimesheetGridModel::entryOf(const TimesheetGridRow& row, int column) const
{
    if (!row.timesheet || column < 1 || column > 7) return nullptr;
    const int i = row.dayEntries[size_t(column - 1)];
    return i < 0 ? nullptr : &row.timesheet->entries[size_t(i)];
}

QVariant TimesheetGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const auto& row = rows_[size_t(index.row())];
    const int column = index.column();
    if (column == 0) {
        if (role == Qt::DisplayRole) return row.name;
        if (role == Qt::ToolTipRole) return plainToolTip(row.name);
        if (role == Qt::UserRole) return row.initials;
        return {};
    }
    if (column == kTotalColumn) {
        if (role == Qt::DisplayRole) return QString::number(row.timesheet ? row.timesheet->totalHours() : 0.0, 'f', 1);
        if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
        return {};
    }
    const TimeEntry* entry = entryOf(row, column);
    // Columns 0 and 8 have returned above, so column - 1 stays within the seven days.
    const bool onLeave = row.onLeave[size_t(column - 1)];
    switch (role) {
    case Qt::DisplayRole:
        // Tested first, so a weekend shows "-" even where an entry is stored.
        if (isWeekend(column)) return QStringLiteral("-");
        if (!entry && onLeave) return gridText("Leave", "إجازة");
        return entry ? entry->formattedHours() : QString();
    case Qt::ToolTipRole:
        return onLeave ? QVariant(gridText("On approved leave", "في إجازة موافق عليها")) : QVariant();
    case Qt::EditRole:
        // A leave day without an entry opens an empty editor, not one holding the word "Leave".
        return entry ? entry->formattedHours() : QString();
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::BackgroundRole:
        // A short day stands out.
        return cellBackground(isWeekend(column), entry && entry->hours > 0 && entry->hours < 8, onLeave);
    case Qt::ForegroundRole:
        return cellForeground(isWeekend(column));
    default:
        return {};
    }
}

QVariant TimesheetGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    if (section == 0) return gridText("Employee", "الموظف");
    if (section == kTotalColumn) return gridText("Total", "الإجمالي");
    const QDate day = dayOf(section);
    if (gridInEnglish()) return QLocale(QLocale::English).toString(day, QStringLiteral("ddd d"));
    // QString::number writes the day in Latin digits, which an Arabic QLocale may not.
    return QLocale(QLocale::Arabic).dayName(day.dayOfWeek(), QLocale::ShortFormat) + QLatin1Char(' ') +
           QString::number(day.day());
}

Qt::ItemFlags TimesheetGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags base = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() >= 1 && index.column() < kTotalColumn && !isWeekend(index.column())) base |= Qt::ItemIsEditable;
    return base;
}

bool TimesheetGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // The flags turn away an invalid index, the name, the total and weekends, so the column below
    // is a weekday.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
    auto& row = rows_[size_t(index.row())];
    const QDate day = dayOf(index.column());
    // Points into the sheet that is replaced after the save, so it must not be used past that
    // point.
    const TimeEntry* existing = entryOf(row, index.column());
    const QString text = value.toString();
    const auto hours = TimeEntry::parseHours(text);
    if (!hours) {
        emit cellRefused(
            gridText("Enter hours as 7:30 or 7.5, from 0 to 24", "أدخل الساعات بصيغة 7:30 أو 7.5، من 0 إلى 24"));
        return false;
    }
    // Editing ended without a change: nothing to write.
    if (existing ? TimeEntry::formattedHours(*hours) == existing->formattedHours() && existing->hours == *hours
                 : text.trimmed().isEmpty())
        return true;
    try {
        TimesheetService service(context_);
        // One sheet a week and one entry a day from this write on.
        service.saveDay(row.employeeId, day, *hours, QStringLiteral("Regular"),
                        existing ? existing->id : std::optional<QString>());
        // Reading back gives the row the stored entry with its id, which the next edit of this
        // cell passes to saveDay. If no sheet is found, the row keeps its old one.
        const auto lookup = service.getTimesheetForWeek(row.employeeId, day);
        if (lookup.timesheet) {
            row.timesheet = lookup.timesheet;
            // Must follow the new sheet at once, since entryOf uses these indexes without checking
            // them against its size.
            indexDays(row, monday_);
        }
    } catch (const std::exception&) {
        // Logged by the service; the cell keeps what was stored.
        emit cellRefused(gridText("The hours could not be saved", "تعذّر حفظ الساعات"));
        return false;
    }
    // Covers the whole row through the total, because the sheet read back can change the sum and
    // other days too.
    emit dataChanged(this->index(index.row(), 1), this->index(index.row(), kTotalColumn));
    // The service is asked again because row.onLeave is not refreshed by an edit. Saving 0 hours
    // gives no warning.
    if (*hours > 0 && LeaveService(context_).isOnApprovedLeave(row.employeeId, day)) {
        const QString when = gridInEnglish() ? QLocale(QLocale::English).toString(day, QStringLiteral("ddd d MMM"))
                                             : QLocale(QLocale::Arabic).dayName(day.dayOfWeek()) + QLatin1Char(' ') +
                                                   figureInLine(QString::number(day.day()), true) + QLatin1Char(' ') +
                                                   QLocale(QLocale::Arabic).monthName(day.month());
        // Both values go into one arg call, so a "%2" inside a name is not replaced by the date.
        emit cellWarned(gridText("%1 is on approved leave on %2; the hours were saved anyway",
                                 "%1 في إجازة موافق عليها يوم %2؛ حُفظت الساعات مع ذلك")
                            .arg(row.name, when));
    }
    return true;
}

}  // namespace orvo

#include "moc_timesheet_grid_model.cpp"
