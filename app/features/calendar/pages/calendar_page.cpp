/*
 * Builds the calendar page and keeps its widgets in step with a controller that holds the loaded
 * rows, the chosen calendar, the days and the view mode. Clicks, scrolling and typing are passed
 * to the controller, whose `changed` signal leads back to refresh(), which copies its state into
 * the top bar, the sidebar and the view in front. One stack switches between loading, content and
 * an opened attendance page; a second one inside the content switches between month, week, day,
 * task list and empty state. The widgets are built once in the constructor, after the controller
 * they connect to. A timer redraws what depends on the clock when nothing else changes.
 */
#include "app/features/calendar/pages/calendar_page.h"
#include "app/theme/readable_tone.h"

#include "app/features/calendar/pages/calendar_entry_card_delegate.h"

#include "app/data/app_database.h"
#include "app/data/queries/table_change_follower.h"
#include "app/features/calendar/pages/calendar_task_list_model.h"
#include "app/features/calendar/services/calendar_page_groups.h"
#include "app/features/calendar/widgets/calendar_month_view.h"
#include "app/features/calendar/widgets/calendar_sidebar.h"
#include "app/features/calendar/widgets/day_time_slot_view.h"
#include "app/features/calendar/widgets/weekly_time_slot_view.h"
#include "app/l10n/app_localizations.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/text_look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvo {

namespace {

// The button belongs to the parent. Its icon takes the theme's colour at the moment of the call,
// so a later theme change does not reach it by itself.
QToolButton* barButton(char16_t glyph, const QString& tip, const char* name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(MaterialIcons::icon(glyph, AppTheme::current().scheme.onSurface, 22));
    button->setIconSize(QSize(22, 22));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

// The order matters: the layout direction is set before the children that inherit it, and the
// controller exists before buildContent(), whose widgets connect to it and read from it. A null
// `highlights` is allowed and leaves the page without highlight requests.
CalendarPage::CalendarPage(AppDatabase& db, std::shared_ptr<CalendarAttendanceSource> attendance,
                           CalendarHighlightRequest* highlights, QWidget* parent)
    : QWidget(parent), db_(db)
{
    setObjectName(QStringLiteral("calendarPage"));
    MaterialIcons::ensureLoaded();
    setLayoutDirection(arabic() ? Qt::RightToLeft : Qt::LeftToRight);
    controller_ = new CalendarPageController(db, std::move(attendance), this);
    // Holds the controller by reference and the language as it was at construction.
    actions_ = std::make_unique<CalendarPageActions>(db, *controller_, arabic());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    body_ = new QStackedWidget(this);
    loading_ = buildLoading();
    content_ = buildContent();
    body_->addWidget(loading_);
    body_->addWidget(content_);
    column->addWidget(body_);
    connect(controller_, &CalendarPageController::changed, this, &CalendarPage::refresh);
    // A message waits here until the rows it speaks of have been read. Tag 0 means none is
    // waiting; with pendingTag_ at 7, a load tagged 6 is passed over, and 7 or a later one shows
    // the message. The tag is reset first, so the message appears once.
    connect(controller_, &CalendarPageController::loaded, this, [this](int tag) {
        if (pendingTag_ == 0 || tag < pendingTag_) return;
        pendingTag_ = 0;
        notify(pending_.text, pending_.tone);
    });
    if (highlights) {
        // Taken before the first load, so an orders-only wish governs it.
        const CalendarHighlight held = highlights->current();
        controller_->setHighlight(held.orderId, held.date, held.ordersOnly);
        // Later requests arrive by signal; the one already held when the page opens was taken just
        // above, since no signal will announce it again.
        connect(highlights, &CalendarHighlightRequest::requested, this,
                [this, highlights] { takeHighlight(highlights->current()); });
        connect(controller_, &CalendarPageController::highlightHandled, highlights, &CalendarHighlightRequest::clear);
    }
    // Comes after the connections, so a signal sent from within start() already reaches the page.
    controller_->start();
    // Puts the right page of the stack in front at once, without waiting for the first `changed`.
    refresh();
    // Tasks, calendars and scheduled orders a sync brings while the page is
    // open are read again (the view stays): a task left as it was showed the
    // old values, and editing it wrote them back over another device's change.
    TableChangeFollower::follow(db.connection(), this,
                                {QStringLiteral("tasks"), QStringLiteral("task_contacts"), QStringLiteral("calendars"),
                                 QStringLiteral("order_events"), QStringLiteral("invoices")},
                                [this] { controller_->load(); });
}

// Used for requests that come while the page is open; the constructor needs no reload of its own
// because start() follows there.
void CalendarPage::takeHighlight(const CalendarHighlight& highlight)
{
    // Kept as a copy, so the comparison below still has the old choice after setHighlight() has
    // altered the controller's.
    const CalendarSelection before = controller_->selection();
    controller_->setHighlight(highlight.orderId, highlight.date, highlight.ordersOnly);
    // A switch to orders only must show them, not the rows read for the old choice.
    if (controller_->selection() != before) controller_->load();
}

// The open selector goes first: its end redraws the top bar, which must still be whole.
CalendarPage::~CalendarPage()
{
    delete dropdown_.data();
}

// Every locale name other than "en" gets the Arabic texts and the right-to-left layout.
bool CalendarPage::arabic() const
{
    return AppLocalizations::of(this).localeName() != QLatin1String("en");
}

// Both texts are UTF-8 literals, and the choice is made at each call. Labels filled while building
// keep their language, whereas those set in refreshTopBar(), applyCompact() and toggleSearch() are
// chosen again each time these run.
QString CalendarPage::t(const char* en, const char* ar) const
{
    return QString::fromUtf8(arabic() ? ar : en);
}

QWidget* CalendarPage::buildLoading()
{
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->addStretch(1);
    auto* spinner = new QProgressBar(page);
    // An empty range makes the bar run as a busy indicator, as there is no measure of how far a
    // load has come.
    spinner->setRange(0, 0);
    spinner->setFixedWidth(160);
    spinner->setTextVisible(false);
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    column->addWidget(new QLabel(t("Loading schedule...", "جارٍ تحميل الجدول..."), page), 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

// Needs controller_ to exist, and runs before views_ is made. Whatever it connects must therefore
// not count on the views until the content is complete.
QWidget* CalendarPage::buildTopBar()
{
    const ThemeData& theme = AppTheme::current();
    topBar_ = new QWidget(this);
    topBar_->setObjectName(QStringLiteral("calendarTopBar"));
    topBar_->setAttribute(Qt::WA_StyledBackground);
    // The rule names the bar's object name, so the background and the bottom line stay on the bar
    // and do not spread to the labels and buttons inside it.
    topBar_->setStyleSheet(QStringLiteral("#calendarTopBar { background: %1; border-bottom: 1px solid %2; }")
                               .arg(theme.cardColor.name(), theme.colors.divider.name()));
    auto* row = new QHBoxLayout(topBar_);
    row->setContentsMargins(20, 10, 20, 10);
    row->setSpacing(0);
    title_ = new QLabel(t("Calendar", "التقويم"), topBar_);
    title_->setObjectName(QStringLiteral("calendarTitle"));
    row->addWidget(title_);
    row->addStretch(1);
    search_ = new QLineEdit(topBar_);
    search_->setObjectName(QStringLiteral("calendarSearch"));
    search_->addAction(MaterialIcons::icon(0xe8b6, theme.colors.textSecondary, 18), QLineEdit::LeadingPosition);
    // As high as the bar's other controls: the program's full field is taller, and the bar grew
    // when the search opened, moving everything under it.
    search_->setFixedHeight(38);
    search_->setStyleSheet(QStringLiteral("QLineEdit { padding: 4px 10px; font-size: 14px; }"));
    search_->hide();
    // Each edit goes straight to the controller, including a clear(), which is why toggleSearch()
    // blocks signals when it closes the field.
    connect(search_, &QLineEdit::textChanged, controller_, &CalendarPageController::setSearchText);
    row->addWidget(search_);
    row->addSpacing(8);
    searchButton_ = barButton(0xe8b6, t("Search Tasks", "البحث في المهام"), "searchButton", topBar_);
    connect(searchButton_, &QToolButton::clicked, this, &CalendarPage::toggleSearch);
    row->addWidget(searchButton_);
    selector_ = new QToolButton(topBar_);
    selector_->setObjectName(QStringLiteral("calendarSelector"));
    selector_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    selector_->setLayoutDirection(layoutDirection());
    selector_->setIcon(MaterialIcons::icon(0xe5c5, theme.scheme.onSurface, 20));
    selector_->setToolTip(t("Select Calendar", "اختر التقويم"));
    selector_->setAutoRaise(true);
    connect(selector_, &QToolButton::clicked, this, [this] { showCalendarDropdown(); });
    row->addWidget(selector_);
    row->addSpacing(8);
    filter_ = barButton(0xe429, t("Filter", "تصفية"), "filterButton", topBar_);
    connect(filter_, &QToolButton::clicked, this, [this] { showFilterMenu(); });
    row->addWidget(filter_);
    bell_ = barButton(0xe7f5, t("Overdue Items", "العناصر المتأخرة"), "overdueBell", topBar_);
    connect(bell_, &QToolButton::clicked, this, [this] { showOverdueItems(); });
    // A child of the bell but in no layout, so it lies over the icon; refreshTopBar() sizes and
    // places it by hand.
    bellBadge_ = new QLabel(bell_);
    bellBadge_->setObjectName(QStringLiteral("overdueBadge"));
    bellBadge_->setAlignment(Qt::AlignCenter);
    // With the 8 px radius, 16 by 16 gives a circle for a single digit; longer numbers widen it
    // into a pill.
    bellBadge_->setMinimumSize(16, 16);
    // The number is written in the card colour, so the red behind it is toned against that same
    // colour.
    bellBadge_->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; font-size: 10pt; "
                                             "font-weight: 700; padding: 0 3px;")
                                  .arg(readableTone(theme.scheme.error, theme.cardColor).name(), theme.cardColor.name()));
    bellBadge_->hide();
    row->addWidget(bell_);
    // Single shot, yet it keeps going: the timeout calls refreshTopBar(), which starts it again
    // with a newly computed wait.
    dueTimer_ = new QTimer(this);
    dueTimer_->setSingleShot(true);
    connect(dueTimer_, &QTimer::timeout, this, [this] {
        refreshTopBar();
        // Repaints the view in front, since a task can become overdue without any row changing.
        // The check covers the time before buildContent() has made the views.
        if (views_ && views_->currentWidget()) views_->currentWidget()->update();
    });
    row->addSpacing(8);
    addTask_ = new QPushButton(MaterialIcons::icon(0xe145, theme.scheme.onPrimary, 20), QString(), topBar_);
    addTask_->setObjectName(QStringLiteral("addTaskButton"));
    addTask_->setToolTip(t("Add Task", "إضافة مهمة"));
    addTask_->setCursor(Qt::PointingHandCursor);
    // 38 high, so its 18 radius rounds it into a pill: a style sheet drops a radius that the two corners of a
    // side do not fit in, and the button drew square.
    addTask_->setFixedHeight(38);
    addTask_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 18px; "
                                           "padding: 0 16px; font-weight: 600; }")
                                .arg(theme.scheme.primary.name(), theme.scheme.onPrimary.name()));
    // The day is read at the click, so the dialog opens for the day selected then.
    connect(addTask_, &QPushButton::clicked, this, [this] { showAddTaskDialog(controller_->selectedDay()); });
    row->addWidget(addTask_);
    // Sets the first texts and widths. It must come after the title, the search field and the add
    // button are in the row, because it uses all three.
    applyCompact(false);
    return topBar_;
}

QWidget* CalendarPage::buildTaskList()
{
    taskList_ = new QListView(this);
    taskList_->setObjectName(QStringLiteral("allTasksList"));
    taskModel_ = new CalendarTaskListModel(taskList_);
    taskList_->setModel(taskModel_);
    taskList_->setSpacing(2);
    // Cards differ in height and grow when expanded, so the list may not take one row's size for
    // all.
    taskList_->setUniformItemSizes(false);
    // More tasks are asked for within 200 px of the end: with a maximum of 3000, from 2800 on. The
    // values are pixels because of the per-pixel scroll mode set below. One scroll can pass
    // through here many times.
    connect(taskList_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value >= taskList_->verticalScrollBar()->maximum() - 200) controller_->loadMoreTasks();
    });
    // The delegate finds a task's full record through this lookup, a linear search that gives null
    // for an id not among the loaded tasks. The pointer lasts no longer than the list it points
    // into, so it is for immediate use and not for keeping.
    cards_ = new CalendarEntryCardDelegate(
        taskModel_,
        [this](qint64 id) -> const Task* {
            const auto& tasks = controller_->allTasks();
            const auto found = std::find_if(tasks.begin(), tasks.end(), [id](const Task& t) { return t.id == id; });
            return found == tasks.end() ? nullptr : &*found;
        },
        taskList_);
    cards_->setArabic(arabic());
    // The cards share the page's clock with the bell's count and the due timer, so a card and the
    // badge judge lateness by the same time.
    cards_->setClock([this] { return now(); });
    taskList_->setItemDelegate(cards_);
    taskList_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Cards are as wide as the list: laid out again when it narrows (the
    // drawer opening beside it), never scrolled sideways.
    taskList_->setResizeMode(QListView::Adjust);
    taskList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    taskList_->setFrameShape(QFrame::NoFrame);
    connect(cards_, &CalendarEntryCardDelegate::entryOpened, this, &CalendarPage::openEntry);
    connect(cards_, &CalendarEntryCardDelegate::actionRequested, this,
            [this](const QString& id, CalendarEntryCardDelegate::Action action) {
                switch (action) {
                // Completing starts straight away, while the other two go through a step of their
                // own before anything is started here.
                case CalendarEntryCardDelegate::Action::complete: startAction(actions_->complete(id)); break;
                case CalendarEntryCardDelegate::Action::postpone: askPostpone(id); break;
                case CalendarEntryCardDelegate::Action::cancel: confirmCancel(id); break;
                }
            });
    return taskList_;
}

// Shown in place of the list when the model has no rows; refreshViews() chooses between the two.
QWidget* CalendarPage::buildAllTasksEmptyState()
{
    allTasksEmpty_ = new QWidget(this);
    allTasksEmpty_->setObjectName(QStringLiteral("allTasksEmptyState"));
    const AppColors& colors = AppTheme::current().colors;
    auto* column = new QVBoxLayout(allTasksEmpty_);
    column->addStretch(1);
    auto* icon = new QLabel(allTasksEmpty_);
    icon->setFixedSize(80, 80);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(MaterialIcons::pixmap(0xe615, colors.neutral, 48, devicePixelRatioF()));  // event_busy
    QColor circle = colors.neutralLight;
    circle.setAlphaF(0.3f);
    // A radius of 40 on the 80 px label makes a circle. The colour is written with its alpha, as
    // the plain name() would drop it and paint the circle opaque.
    icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 40px;").arg(circle.name(QColor::HexArgb)));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    auto* title = new QLabel(t("No scheduled events for this day", "لا توجد أحداث مجدولة لهذا اليوم"), allTasksEmpty_);
    title->setObjectName(QStringLiteral("allTasksEmptyTitle"));
    TextLook::apply(title, 16, QFont::Medium, colors.textSecondary);
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    auto* hint = new QLabel(t("Scheduled orders and tasks will appear here", "ستظهر الطلبات المجدولة والمهام هنا"),
                            allTasksEmpty_);
    hint->setObjectName(QStringLiteral("allTasksEmptyHint"));
    // Lighter than the title, yet readable on the list's card.
    TextLook::apply(hint, 14, QFont::Normal, readableTone(colors.neutral, AppTheme::current().cardColor));
    column->addWidget(hint, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return allTasksEmpty_;
}

// Builds the top bar first, then the views and the sidebar beside them. The month view and the
// sidebar get functions that ask the controller per day, while the time-slot views and the task
// list are handed their rows by refreshViews().
QWidget* CalendarPage::buildContent()
{
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTopBar());
    auto* row = new QHBoxLayout;
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    views_ = new QStackedWidget(page);
    // The views take what is left, so the page can be as narrow as its window.
    views_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    month_ = new CalendarMonthView(views_);
    month_->setEntries([this](const QDate& day) { return controller_->eventsForDay(day); });
    // Paging to another month moves the focused day to its first; the selected day stays as it
    // was.
    connect(month_, &CalendarMonthView::monthChanged, this,
            [this](const QDate& first) { controller_->setFocusedDay(QDateTime(first, QTime(0, 0))); });
    connect(month_, &CalendarMonthView::addTaskRequested, this, [this](const QDate& day) { showAddTaskDialog(day); });
    connect(month_, &CalendarMonthView::entryActivated, this, &CalendarPage::openEntry);
    TimeSlotViewCallbacks callbacks;
    callbacks.onTasksChanged = [this] { controller_->load(); };
    callbacks.onOpenAttendanceEvent = [this](qint64 id) { openAttendanceEvent(id); };
    callbacks.onHighlightHandled = [this] { controller_->clearHighlight(); };
    // Week and day share the other callbacks but need copies, as a date change means something
    // different in each: the week moves the focused day, the day view the selected one.
    // refreshViews() feeds them from the same two values.
    TimeSlotViewCallbacks weekCallbacks = callbacks;
    weekCallbacks.onDateChanged = [this](const QDateTime& day) { controller_->setFocusedDay(day); };
    TimeSlotViewCallbacks dayCallbacks = callbacks;
    dayCallbacks.onDateChanged = [this](const QDateTime& day) { controller_->setSelectedDay(day.date()); };
    TimeSlotViewInputs inputs;
    // Just a starting date; refreshViews() gives each view its full inputs before putting it in
    // front.
    inputs.selectedDate = QDateTime::currentDateTime();
    week_ = new WeeklyTimeSlotView(db_, inputs, weekCallbacks, views_);
    day_ = new DayTimeSlotView(db_, inputs, dayCallbacks, views_);
    views_->addWidget(month_);
    views_->addWidget(week_);
    views_->addWidget(day_);
    views_->addWidget(buildTaskList());
    views_->addWidget(buildAllTasksEmptyState());
    row->addWidget(views_, 1);
    sidebar_ = new CalendarSidebar(page);
    sidebar_->setCounts([this](const QDate& day) { return controller_->countForDay(day); });
    // Sets both days, so whichever view is in front follows: month and week read the focused day,
    // the day view and the task list the selected one.
    connect(sidebar_, &CalendarSidebar::daySelected, this, [this](const QDate& day) {
        controller_->setSelectedDay(day);
        controller_->setFocusedDay(QDateTime(day, QTime(0, 0)));
    });
    connect(sidebar_, &CalendarSidebar::viewModeChosen, controller_, &CalendarPageController::setViewMode);
    row->addWidget(sidebar_);
    column->addLayout(row, 1);
    return page;
}

// The view chosen inside the content, even while the loading or the attendance page covers it.
QWidget* CalendarPage::currentView() const
{
    return views_->currentWidget();
}

// The single place that decides what the page shows; it runs on every `changed` and can be called
// again at no harm. landed_ goes from false to true once, so a reload does not bring the spinner
// back.
void CalendarPage::refresh()
{
    // The progress shows until the first load lands; later loads keep the view.
    if (!landed_ && controller_->isLoading()) {
        body_->setCurrentWidget(loading_);
        return;
    }
    landed_ = true;
    // An opened attendance page stays in front through later changes. The bar and the views are
    // not updated meanwhile, so they catch up with the first refresh() after openedEvent_ is
    // reset.
    if (openedEvent_ && attendancePage_) {
        body_->setCurrentWidget(attendancePage_);
        return;
    }
    body_->setCurrentWidget(content_);
    refreshTopBar();
    refreshViews();
}

// Brings the selector's text, the overdue badge and the due timer up to date. Each call starts the
// timer anew, which replaces the wait still running.
void CalendarPage::refreshTopBar()
{
    // A calendar's own name is shown as it is; the choices that name no calendar follow the language.
    const CalendarSelection& chosen = controller_->selection();
    // A calendar id alone is not enough: when the controller's label is still the general English
    // one, the translated text is used instead.
    const bool ownCalendar = chosen.calendarId && controller_->selectionLabel() != QLatin1String("All Calendars");
    if (chosen.ordersOnly) selector_->setText(t("Orders Only", "الطلبات فقط"));
    else if (chosen.attendanceOnly) selector_->setText(t("Attendance Events", "فعاليات الحضور"));
    else if (ownCalendar) selector_->setText(controller_->selectionLabel());
    else selector_->setText(t("All Calendars", "كل التقاويم"));
    selector_->setDown(!dropdown_.isNull());
    // Shaded while its drop-down is open: held down, it looked as at rest under the program's style sheet.
    QColor shade = AppTheme::current().scheme.primary;
    shade.setAlphaF(0.12f);
    selector_->setStyleSheet(dropdown_.isNull() ? QString()
                                                : QStringLiteral("QToolButton { background: %1; border: none; border-radius: 8px; }")
                                                      .arg(shade.name(QColor::HexArgb)));
    const std::size_t late = controller_->overdueCount(now());
    bell_->setEnabled(late > 0);
    bellBadge_->setVisible(late > 0);
    bellBadge_->setText(QString::number(late));
    bellBadge_->adjustSize();
    // Top right corner of the bell in both layout directions, as move() takes plain coordinates.
    // It needs the width adjustSize() has just set: a 34 px bell and a 16 px badge give x = 18.
    bellBadge_->move(bell_->width() - bellBadge_->width(), 0);
    // Just past the next due moment; at most an hour on, so a clock moved by
    // a sleep or by hand is caught up with.
    const QDateTime at = now();
    const auto next = controller_->nextDueAfter(at);
    constexpr qint64 kHourMs = 3600 * 1000;
    // The extra millisecond puts the timeout after the due moment, not on it. Due in two minutes
    // gives 120001 ms; due in three hours, or nothing due, gives 3600000, which fits the int
    // below. The lower bound of 1 keeps the timer from firing without pause.
    const qint64 wait = next ? std::clamp<qint64>(*next - at.toMSecsSinceEpoch() + 1, 1, kHourMs) : kHourMs;
    dueTimer_->start(int(wait));
}

// Hands the controller's state to the sidebar and to the view of the current mode only; the others
// are brought up to date when their mode is chosen.
void CalendarPage::refreshViews()
{
    const CalendarViewMode mode = controller_->viewMode();
    // A `changed` that left the rows and the month be (a load starting, say) repaints nothing:
    // the grid and the sidebar read and draw every day of the month again when told.
    const quint64 rows = controller_->rowsVersion();
    sidebar_->setState(controller_->focusedDay().date(), controller_->selectedDay(), mode);
    // The sidebar and the month each remember the row version they last drew. With one shared
    // number, a change drawn by the sidebar in another mode would count as seen, and the month
    // would come back with old rows.
    if (sidebarRows_ != rows) {
        sidebarRows_ = rows;
        sidebar_->refreshCounts();
    }
    switch (mode) {
    case CalendarViewMode::month: {
        const QDate day = controller_->focusedDay().date();
        // month() is compared with the first of the focused month: going from 17 to 20 March with
        // the same rows redraws nothing, going to April does.
        if (monthRows_ != rows || month_->month() != QDate(day.year(), day.month(), 1)) {
            monthRows_ = rows;
            month_->setMonth(day);
        }
        views_->setCurrentWidget(month_);
        break;
    }
    case CalendarViewMode::week:
    case CalendarViewMode::day: {
        // Built whole on each refresh, so no task, order or highlight from an earlier one lingers
        // in the view.
        TimeSlotViewInputs inputs;
        inputs.selectedDate = mode == CalendarViewMode::week ? controller_->focusedDay()
                                                              : QDateTime(controller_->selectedDay(), QTime(0, 0));
        inputs.tasks = controller_->visibleTasks();
        inputs.orders = controller_->orderEvents();
        // 0 tells the view that there is no calendar for new tasks.
        inputs.calendarIdForNewTasks = controller_->calendarForNewTask().value_or(0);
        inputs.highlightOrderId = controller_->highlightOrderId();
        inputs.highlightDate = controller_->highlightDate();
        TimeSlotGridView* view = mode == CalendarViewMode::week ? static_cast<TimeSlotGridView*>(week_) : day_;
        view->setInputs(std::move(inputs));
        views_->setCurrentWidget(view);
        break;
    }
    case CalendarViewMode::allTasks: {
        // The entries come from the visible tasks, while the grouping is also given all loaded
        // tasks.
        const auto entries = calendar_groups::listedEntries(controller_->orderEvents(), controller_->visibleTasks(),
                                                            controller_->selectedDay());
        taskModel_->setGroups(calendar_groups::group(entries, controller_->allTasks(), controller_->groupingType(),
                                                     controller_->sortOrder()),
                              controller_->displayedTaskCount());
        // Asked after setGroups(), since the row count before it belongs to the previous content.
        views_->setCurrentWidget(taskModel_->totalRows() == 0 ? allTasksEmpty_ : static_cast<QWidget*>(taskList_));
        break;
    }
    }
}

void CalendarPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Widths below kCompactWidth are compact; a width equal to it still gets the full bar.
    applyCompact(width() < kCompactWidth);
}

// Changes the look of the bar without rebuilding it, and may run repeatedly with the same value.
// In compact form the add button keeps its icon alone, and its tooltip still names it.
void CalendarPage::applyCompact(bool compact)
{
    compact_ = compact;
    title_->setStyleSheet(QStringLiteral("font-size: %1pt; font-weight: 600;").arg(compact ? 16 : 18));
    search_->setFixedWidth(compact ? 150 : 250);
    search_->setPlaceholderText(compact ? t("Search...", "بحث...") : t("Search tasks...", "البحث في المهام..."));
    addTask_->setText(compact ? QString() : t("Add Task", "إضافة مهمة"));
    if (auto* row = qobject_cast<QHBoxLayout*>(topBar_->layout())) {
        // The gap is the item just before the add button: the button is item 10 in the row, so the
        // spacer is item 9. If a widget were put between them, spacerItem() would give null and
        // the gap would stay as it is.
        const int gap = row->indexOf(addTask_) - 1;
        if (auto* spacer = row->itemAt(gap)->spacerItem()) spacer->changeSize(compact ? 4 : 8, 0);
        // A spacer's new size takes effect only once its layout is invalidated.
        row->invalidate();
    }
}

void CalendarPage::toggleSearch()
{
    // isHidden() tells whether the field itself was hidden, whatever the state of the page around
    // it; isVisible() would also be false while the page is off screen.
    const bool opening = search_->isHidden();
    const ThemeData& theme = AppTheme::current();
    if (opening) {
        search_->clear();
        search_->show();
        // Focus is set once the click has been dealt with. With the field as context, the call is
        // dropped if the field is deleted first.
        QTimer::singleShot(0, search_, [field = search_] { field->setFocus(); });
    } else {
        // The controller is told once, here. The field is then emptied with its signals blocked,
        // or textChanged would send it a second, empty search.
        controller_->clearSearch();
        {
            const QSignalBlocker block(search_);
            search_->clear();
        }
        search_->hide();
    }
    searchButton_->setIcon(MaterialIcons::icon(opening ? 0xe5cd : 0xe8b6, theme.scheme.onSurface, 22));
    searchButton_->setToolTip(opening ? t("Close Search", "إغلاق البحث") : t("Search Tasks", "البحث في المهام"));
}

// Worked out anew at each call from all loaded tasks, not the visible ones that the list is built
// from, and by the page's clock.
std::vector<OrderEvent> CalendarPage::overdue() const
{
    return CalendarPageActions::overdueItems(controller_->orderEvents(), controller_->allTasks(), now());
}

}  // namespace orvo
