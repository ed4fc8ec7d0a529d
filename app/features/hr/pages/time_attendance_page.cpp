/*
 * Shows the weekly timesheet grid and, in a second inner tab, the attendance events.
 * TimesheetsPage keeps the Monday of the shown week; each change of week goes through setWeek(),
 * which updates the title and starts reload(). That runs readWeek() on a worker and passes the
 * finished rows to the model, with a generation number to drop outdated answers.
 * TimeAttendancePage holds one inner view at a time and replaces it when the tab changes.
 */
#include "app/features/hr/pages/time_attendance_page.h"

#include "app/features/hr/pages/attendance_events_view.h"
#include "app/features/hr/pages/hr_loading_pane.h"
#include "app/features/hr/pages/hr_worker_read.h"
#include "app/features/hr/pages/timesheet_grid_delegate.h"
#include "app/features/hr/pages/timesheet_grid_model.h"
#include "app/features/hr/services/employee_service.h"
#include "app/features/hr/services/leave_service.h"
#include "app/features/hr/services/timesheet_service.h"
#include "app/l10n/app_localizations.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/theme_change.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

#include <array>
#include <map>

namespace orvo {

namespace {

// Every locale other than "en" gets the Arabic text. The literals are read as UTF-8, which the
// Arabic needs.
QString timesheetsText(const char* english, const char* arabic)
{
    return QString::fromUtf8(AppLocalizations::of().localeName() == QLatin1String("en") ? english : arabic);
}

// Runs on the worker, so it touches no widget and returns finished rows by value. It joins sheets,
// approved leave and employees by employee id.
std::vector<TimesheetGridRow> readWeek(const HrServiceContext& context, const QDate& monday)
{
    const auto sheets = TimesheetService(context).getWeek(monday);
    // Each employee's days of approved leave in the week, Monday first.
    std::map<QString, std::array<bool, 7>> leave;
    const QDate next = monday.addDays(7);
    // The offset test keeps only days of this week: a leave day on the Sunday before has offset -1
    // and is dropped, Wednesday has offset 2 and sets the third flag. An employee's first leave
    // day creates the array with all flags false.
    for (const auto& request : LeaveService(context).getLeaveRequestsForDateRange(
             sql::DateTime::fromLocal(monday.year(), monday.month(), monday.day()),
             sql::DateTime::fromLocal(next.year(), next.month(), next.day())))
        for (const QDate& day : request.leaveDays())
            if (const qint64 offset = monday.daysTo(day); offset >= 0 && offset < 7)
                leave[request.employeeId][size_t(offset)] = true;
    std::vector<TimesheetGridRow> rows;
    // The active employees decide the rows: one without a sheet still gets a row to fill in, and a
    // sheet of anyone else is not shown.
    for (const auto& e : EmployeeService(context).getActiveEmployees()) {
        const auto sheet = sheets.find(e.id);
        rows.push_back({e.id, e.fullName(), e.initials(),
                        sheet == sheets.end() ? std::nullopt : std::optional<Timesheet>(*sheet)});
        if (const auto days = leave.find(e.id); days != leave.end()) rows.back().onLeave = days->second;
        // Done last, on the row as it now stands in the list, so the model receives rows that are
        // already indexed.
        TimesheetGridModel::indexDays(rows.back(), monday);
    }
    return rows;
}

}  // namespace

// The model is given context_, because the parameter has already been moved from. This relies on
// context_ being declared before model_ in the class.
TimesheetsPage::TimesheetsPage(HrServiceContext context, QWidget* parent)
    : QWidget(parent), context_(std::move(context)), model_(new TimesheetGridModel(context_, this))
{
    setObjectName(QStringLiteral("timesheetsPage"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(16, 12, 16, 12);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(timesheetsText("Timesheets", "الجداول الزمنية"), this);
    title->setStyleSheet(QStringLiteral("font-size:18px;font-weight:600;"));
    // Glyphs chosen by the page's direction: the text arrows "‹" "›" were
    // mirrored by the painter's own direction, not the page's, and pointed
    // the wrong way on an Arabic page.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    auto* previous = new QPushButton(this);
    previous->setObjectName(QStringLiteral("previousWeek"));
    previous->setToolTip(timesheetsText("Previous week", "الأسبوع السابق"));
    // The button carries only an icon, so a screen reader needs this name.
    previous->setAccessibleName(previous->toolTip());
    auto* next = new QPushButton(this);
    // The buttons are filled with the primary: the glyphs in its label's
    // colour (the page's text colour was white on the dark theme's light
    // grey button), again after a theme switch.
    ThemeChange::follow(previous, [previous, next, rtl] {
        const QColor ink = AppTheme::current().scheme.onPrimary;
        previous->setIcon(MaterialIcons::icon(rtl ? 0xe5cc : 0xe5cb, ink, 20));
        next->setIcon(MaterialIcons::icon(rtl ? 0xe5cb : 0xe5cc, ink, 20));
    });
    next->setObjectName(QStringLiteral("nextWeek"));
    next->setToolTip(timesheetsText("Next week", "الأسبوع التالي"));
    next->setAccessibleName(next->toolTip());
    week_ = new QLabel(this);
    week_->setObjectName(QStringLiteral("weekTitle"));
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(previous);
    header->addWidget(week_);
    header->addWidget(next);
    root->addLayout(header);

    stack_ = new QStackedWidget(this);
    auto* loadingPane = makeHrLoadingPane(stack_);
    view_ = new QTableView(stack_);
    view_->setModel(model_);
    // A view does not take ownership of its delegate; making the view its parent gets it deleted.
    view_->setItemDelegate(new TimesheetGridDelegate(view_));
    view_->verticalHeader()->hide();
    view_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setSelectionBehavior(QAbstractItemView::SelectItems);
    // The employee column twice a day's width, the total one day's.
    view_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The order matters: the call for all columns would overwrite this one if it came later. The
    // model must already be set, as column 0 has to exist.
    view_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    view_->horizontalHeader()->resizeSection(0, 200);
    // The order of adding fixes the indexes that reload() uses: 0 is the loading pane, 1 the grid.
    stack_->addWidget(loadingPane);
    stack_->addWidget(view_);
    root->addWidget(stack_, 1);

    connect(previous, &QPushButton::clicked, this, &TimesheetsPage::showPreviousWeek);
    connect(next, &QPushButton::clicked, this, &TimesheetsPage::showNextWeek);
    connect(model_, &TimesheetGridModel::cellRefused, this, &TimesheetsPage::messageRequested);
    connect(model_, &TimesheetGridModel::cellWarned, this, &TimesheetsPage::messageRequested);
    // Must stay last: it writes to the week label and the stack and starts the first read. The
    // page opens on the week that holds today.
    setWeek(Timesheet::mondayOf(context_.now().toQDateTime().date()));
}

QString TimesheetsPage::weekTitle() const
{
    if (AppLocalizations::of().localeName() == QLatin1String("en"))
        return QStringLiteral("Week of ") + Timesheet::weekRangeText(monday_);
    // As the English: the year once, after the Sunday.
    const QLocale arabic(QLocale::Arabic);
    // The Sunday gives the year, so a week from 30 December to 5 January shows the new year.
    const QDate sunday = monday_.addDays(6);
    return QStringLiteral("أسبوع %1 %2 - %3 %4، %5")
        .arg(monday_.day())
        .arg(arabic.monthName(monday_.month()))
        .arg(sunday.day())
        .arg(arabic.monthName(sunday.month()))
        .arg(sunday.year());
}

// Expects a Monday and does not check it; the callers pass mondayOf() or step by seven days.
// monday_ is set first because the title and the read both take the week from it.
void TimesheetsPage::setWeek(const QDate& monday)
{
    monday_ = monday;
    week_->setText(weekTitle());
    reload();
}

// Seven calendar days, not seven times 24 hours: a clock change inside the
// week leaves the next one on a Monday.
void TimesheetsPage::showPreviousWeek() { setWeek(monday_.addDays(-7)); }
void TimesheetsPage::showNextWeek() { setWeek(monday_.addDays(7)); }

// Each read takes a new number. If "next" is clicked twice right after opening, the reads are 1, 2
// and 3, and only the answer to 3 is used, in whatever order they finish.
void TimesheetsPage::reload()
{
    const int generation = ++generation_;
    loading_ = true;
    stack_->setCurrentIndex(0);
    // The worker gets its own copy of the date, since monday_ may change on the UI thread while
    // the read runs.
    const QDate monday = monday_;
    runHrRead(
        this, context_, [monday](const HrServiceContext& c) { return readWeek(c, monday); },
        [this, generation, monday](std::optional<std::vector<TimesheetGridRow>> rows) {
            // An outdated answer leaves the loading pane up, because the newer read is still to
            // come and will take it down.
            if (generation != generation_) return;
            // A failed read keeps the grid that was shown.
            if (rows) model_->setWeek(monday, std::move(*rows));
            // Reached after a failed read too, so the pane does not stay up. The signal goes out
            // last, when isLoading() is already false and the grid is visible.
            loading_ = false;
            stack_->setCurrentIndex(1);
            emit loaded();
        });
}

TimeAttendancePage::TimeAttendancePage(HrServiceContext context, QWidget* parent)
    : HrTabPage(parent), context_(std::move(context))
{
    setObjectName(QStringLiteral("timeAttendancePage"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    tabs_ = new QTabBar(this);
    tabs_->addTab(timesheetsText("Timesheets", "الجداول الزمنية"));
    tabs_->addTab(timesheetsText("Attendance Events", "أحداث الحضور"));
    tabs_->setExpanding(false);
    root->addWidget(tabs_);
    body_ = new QVBoxLayout;
    root->addLayout(body_, 1);
    // Connected only after the tabs and body_ exist: adding the first tab already changes the
    // current index and would call showInnerTab() too early. Tab 0 is then current without a
    // signal, hence the direct call that follows.
    connect(tabs_, &QTabBar::currentChanged, this, &TimeAttendancePage::showInnerTab);
    showInnerTab(0);
}

void TimeAttendancePage::showInnerTab(int index)
{
    // A call for another tab only moves the tab bar, whose signal calls back here with the
    // matching index, so the view is built once. A call for the current tab goes straight on and
    // rebuilds its view.
    if (tabs_->currentIndex() != index) return tabs_->setCurrentIndex(index);
    // A view keeps nothing while hidden: the shown one is new and reads again.
    delete current_;
    if (index == 0) {
        auto* sheets = new TimesheetsPage(context_, this);
        // The sheets page is not an HrTabPage, so its messages are passed on through this page's
        // own signal.
        connect(sheets, &TimesheetsPage::messageRequested, this, &HrTabPage::messageRequested);
        current_ = sheets;
    } else {
        current_ = new AttendanceEventsView(context_, this);
    }
    // The deleted view has already left the layout, so body_ holds just this one.
    body_->addWidget(current_);
}

// Made without a parent, so the caller has to give it one or delete it.
HrTabPage* makeTimeAttendancePage(const HrServiceContext& context) { return new TimeAttendancePage(context); }

}  // namespace orvo

#include "moc_time_attendance_page.cpp"
