/*
 * Shows the attendance events as cards or in a calendar, with search, filters and a way to create
 * events. A worker loads the events into events_; each change of data or filter then passes
 * through refresh(), which filters that list, gives the result to both the calendar and the card
 * model, and picks the page to display. The header is redrawn from the same state, so widgets do
 * not keep filter choices of their own. Dialogs, the clock and the worker's database can be
 * replaced through the options.
 */
#include "app/features/nursery/pages/attendance_events_page.h"
#include "app/features/nursery/pages/spinner_page.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/nursery/pages/create_event_page.h"
#include "app/features/nursery/pages/event_attendance_page.h"
#include "app/features/nursery/pages/event_card_delegate.h"
#include "app/features/nursery/pages/event_quick_preview_dialog.h"
#include "app/features/nursery/pages/students_page_jobs.h"
#include "app/features/nursery/pages/subject_filter_dialog.h"
#include "app/features/nursery/services/attendance_event_service.h"
#include "app/features/nursery/services/attendance_subject_service.h"
#include "app/features/nursery/services/generic_attendance_service.h"
#include "app/l10n/program_language.h"
#include "app/pages/busy_spinner.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/theme_change.h"
#include "base/workers/worker_pool.h"
#include "app/widgets/cards_on_page.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <QtConcurrent/QtConcurrent>

namespace orvo {

namespace {

// What a load brings back from the worker. The error text is filled when ok stays false, and the
// events are then not used.
struct EventsLoad {
    bool ok = false;
    QString error;
    std::vector<AttendanceEvent> events;
};

// Runs `onResize` whenever the watched widget changes size.
class ResizeWatcher : public QObject {
public:
    // The watched widget is also the parent, so the watcher is deleted with it and the caller need
    // not keep the pointer.
    ResizeWatcher(QWidget* watched, std::function<void()> onResize) : QObject(watched), onResize_(std::move(onResize))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The widget already has its new size when this event arrives, so the callback can read
        // it. The event is then passed on for the widget's own handling.
        if (event->type() == QEvent::Resize) onResize_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> onResize_;
};

// Return, Enter or Space on the list's current card opens it as a tap does,
// and the first card is current once the list has the keys: the cards are
// painted, with no widget of their own to take them.
class CardKeys : public QObject {
public:
    CardKeys(QListView* list, std::function<void(int row)> onOpen) : QObject(list), list_(list), onOpen_(std::move(onOpen))
    {
        list->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Selects the first card only if none is current, so coming back to the list keeps the
        // earlier place. An empty list is left alone, and the focus event still reaches the view.
        if (event->type() == QEvent::FocusIn && !list_->currentIndex().isValid() && list_->model()->rowCount() > 0)
            list_->setCurrentIndex(list_->model()->index(0, 0));
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool opens = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space;
        // Enter on the number pad arrives with KeypadModifier, which is masked out so that it
        // works like the main key. Ctrl+Enter or Shift+Space still carry another modifier and go
        // to the list unchanged.
        if (!opens || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || !list_->currentIndex().isValid())
            return QObject::eventFilter(watched, event);
        onOpen_(list_->currentIndex().row());
        // Stops the key here, so the list does not act on it a second time.
        return true;
    }

private:
    QListView* list_;
    std::function<void(int row)> onOpen_;
};

// The default for options_.confirm. It blocks until the box closes and gives true only for the
// confirming button, so Cancel, Escape and closing the window all count as no.
bool askEventsQuestion(QWidget* page, const QString& title, const QString& text, const QString& confirm, const QColor& tone)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, page);
    box.setTextFormat(Qt::PlainText);  // the question quotes the event's typed name
    box.addButton(inProgramLanguage("Cancel", "إلغاء"), QMessageBox::RejectRole);
    QPushButton* yes = box.addButton(confirm, QMessageBox::AcceptRole);
    // In the action's colour, in a shade that reads on the dialog.
    yes->setStyleSheet(QStringLiteral("QPushButton{color:%1;font-weight:600;}")
                           .arg(readableTone(tone, box.palette().color(QPalette::Button)).name()));
    box.exec();
    return box.clickedButton() == yes;
}

QToolButton* iconButton(QWidget* parent, char16_t icon, const QString& tip, const char* name)
{
    auto* b = new QToolButton(parent);
    b->setIcon(MaterialIcons::icon(icon, AppTheme::current().scheme.onSurface, 20));
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

}  // namespace

AttendanceEventsPage::AttendanceEventsPage(AppDatabase& db, AttendanceEventsPageOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), db_(db)
{
    setObjectName(QStringLiteral("attendanceEventsPage"));
    // Gaps in the options are filled before anything else is built. workerDatabase has to come
    // first, because the subject picker below takes a copy of it.
    if (!options_.workerDatabase) options_.workerDatabase = &AppDatabase::openForWorker;
    if (!options_.clock) options_.clock = [] { return QDateTime::currentDateTime(); };
    if (!options_.confirm) options_.confirm = &askEventsQuestion;
    if (!options_.pickSubjects) {
        options_.pickSubjects = [open = options_.workerDatabase](QWidget* page, const std::vector<qint64>& selected)
            -> std::optional<std::vector<qint64>> {
            SubjectFilterDialog dialog(selected, open, page);
            // Cancelling gives nullopt, which differs from accepting with nothing ticked: that
            // returns an empty list.
            if (dialog.exec() != QDialog::Accepted) return std::nullopt;
            return dialog.selected();
        };
    }
    if (!options_.preview) {
        // Capturing the page directly is fine for this function, since it is stored in the page's
        // own options. The callbacks given to the dialog use a QPointer instead.
        options_.preview = [this](QWidget* page, const AttendanceEvent& event, const QDateTime& day) {
            EventQuickPreviewDialog::Options o;
            o.workerDatabase = options_.workerDatabase;
            const QPointer<AttendanceEventsPage> self(this);
            // Run after the dialog has closed; the page may be gone by then.
            o.onGoToEventPage = [self, event] { if (self) QTimer::singleShot(0, self, [self, event] { self->openEventAttendance(event); }); };
            o.onEdit = [self, event] { if (self) QTimer::singleShot(0, self, [self, event] { self->editEvent(event); }); };
            auto* dialog = new EventQuickPreviewDialog(event, day, std::move(o), page);
            // open() returns at once, so the dialog lives on the heap and deletes itself when
            // closed.
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->open();
        };
    }
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    views_ = new QStackedWidget(this);
    root->addWidget(views_);
    main_ = new QWidget(views_);
    auto* column = new QVBoxLayout(main_);
    column->setContentsMargins(12, 8, 12, 8);
    column->addWidget(buildHeader());
    column->addWidget(buildBody(), 1);
    views_->addWidget(main_);
    // Comes last because loadEvents calls refresh(), which touches the header's labels, the
    // calendar, the model and the body's pages. All of them must exist by then.
    loadEvents();
}

void AttendanceEventsPage::markRecentAbsences(const std::function<std::unique_ptr<AppDatabase>()>& open)
{
    // The bounded job that fills in past absences (the history dialog only reads):
    // the last month of every event, on a worker with its own connection.
    (void)QtConcurrent::run(orvo::workerPool(), [open] {
        try {
            // The connection is opened, used and released within the worker's task, so it never
            // crosses threads.
            const std::unique_ptr<AppDatabase> db = open();
            (void)GenericAttendanceService(*db).markRecentPastAbsences(kAbsenceLookbackDays);
        } catch (const std::exception& error) {
            // The task's future is thrown away, so an exception not caught here would go
            // unreported. A failure is logged and the page carries on without the job.
            AppLogger::e(QStringLiteral("Error marking recent past absences"), error);
        }
    });
}

AttendanceEventsPage::~AttendanceEventsPage() = default;

// Creates the header's widgets once and connects them. Text, widths and visibility that depend on
// the page's size or state are left to refreshHeader, which has to run before the header reads
// properly; the title, for one, is still empty here.
QWidget* AttendanceEventsPage::buildHeader()
{
    auto* header = new QWidget(main_);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    title_ = new QLabel(header);
    title_->setObjectName(QStringLiteral("eventsTitle"));
    row->addWidget(title_);
    count_ = new QLabel(header);
    count_->setObjectName(QStringLiteral("eventsCount"));
    count_->setStyleSheet(QStringLiteral("background:%1;color:%2;border-radius:9px;padding:1px 8px;font-weight:600;")
                              .arg(AppTheme::current().scheme.primary.name(), AppTheme::current().scheme.onPrimary.name()));
    row->addWidget(count_);
    row->addStretch(1);
    search_ = new QLineEdit(header);
    search_->setObjectName(QStringLiteral("eventsSearch"));
    search_->setVisible(false);
    connect(search_, &QLineEdit::textChanged, this, &AttendanceEventsPage::setSearchText);
    row->addWidget(search_);
    searchButton_ = iconButton(header, 0xe8b6, inProgramLanguage("Search", "بحث"), "searchToggle");
    connect(searchButton_, &QToolButton::clicked, this, [this] { openSearch(!searchOpen_); });
    row->addWidget(searchButton_);
    chips_ = new QWidget(header);
    chipsRow_ = new QHBoxLayout(chips_);
    chipsRow_->setContentsMargins(0, 0, 0, 0);
    // Stays empty until refreshChips fills it with a chip for each active filter.
    row->addWidget(chips_);
    filterButton_ = iconButton(header, 0xe429, inProgramLanguage("Filter", "تصفية"), "filterButton");
    filterButton_->setPopupMode(QToolButton::InstantPopup);
    buildFilterMenu(filterButton_);
    row->addWidget(filterButton_);
    cardsButton_ = iconButton(header, 0xe8f0, inProgramLanguage("Card View", "عرض البطاقات"), "cardViewButton");
    calendarButton_ = iconButton(header, 0xe935, inProgramLanguage("Calendar View", "عرض التقويم"), "calendarViewButton");
    auto* modes = new QWidget(header);
    auto* modesRow = new QHBoxLayout(modes);
    modesRow->setContentsMargins(0, 0, 0, 0);
    // Room for the focus ring between the two: a ring reaching into the
    // filled button beside it found no colour that stood out from both.
    modesRow->setSpacing(8);
    const auto& scheme = AppTheme::current().scheme;
    for (auto [b, glyph] : {std::pair{cardsButton_, char16_t(0xe8f0)}, std::pair{calendarButton_, char16_t(0xe935)}}) {
        // The current mode's button is filled with the primary colour, its icon on it.
        QIcon icon;
        // The Off picture shows while the button is unchecked and the On picture while it is
        // checked. The glyph thus changes colour with the check mark, and refreshHeader need not
        // swap icons when the mode changes.
        icon.addPixmap(MaterialIcons::icon(glyph, scheme.onSurface, 20).pixmap(20, 20), QIcon::Normal, QIcon::Off);
        icon.addPixmap(MaterialIcons::icon(glyph, scheme.onPrimary, 20).pixmap(20, 20), QIcon::Normal, QIcon::On);
        b->setIcon(icon);
        b->setCheckable(true);
        b->setParent(modes);
        b->setStyleSheet(QStringLiteral("QToolButton{border:none;border-radius:6px;padding:4px;}"
                                        "QToolButton:checked{background:%1;}")
                             .arg(scheme.primary.name()));
        modesRow->addWidget(b);
    }
    row->addWidget(modes);
    connect(cardsButton_, &QToolButton::clicked, this, [this] { setViewMode(AttendanceViewMode::cards); });
    connect(calendarButton_, &QToolButton::clicked, this, [this] { setViewMode(AttendanceViewMode::calendar); });
    newButton_ = new QToolButton(header);
    newButton_->setObjectName(QStringLiteral("newEventButton"));
    newButton_->setIcon(MaterialIcons::icon(0xe145, AppTheme::current().scheme.onPrimary, 18));
    newButton_->setToolTip(inProgramLanguage("New Event", "فعالية جديدة"));
    newButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    newButton_->setStyleSheet(QStringLiteral("QToolButton{background:%1;color:%2;border-radius:8px;padding:6px 10px;}")
                                  .arg(AppTheme::current().scheme.primary.name(), AppTheme::current().scheme.onPrimary.name()));
    connect(newButton_, &QToolButton::clicked, this, &AttendanceEventsPage::createNewEvent);
    row->addWidget(newButton_);
    return header;
}

// The menu's content is rebuilt each time it is about to open. Ticks, colours and the subject
// count therefore match the current filters, with no need to update the actions whenever a filter
// changes.
void AttendanceEventsPage::buildFilterMenu(QToolButton* button)
{
    auto* menu = new QMenu(button);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        // Deletes the actions of the last opening, which belong to the menu. The title row goes
        // with its action, since setDefaultWidget hands it over.
        menu->clear();
        const auto& scheme = AppTheme::current().scheme;
        // The title row, not a choice, with its small refresh button.
        auto* title = new QWidgetAction(menu);
        auto* titleRow = new QWidget(menu);
        auto* titleLayout = new QHBoxLayout(titleRow);
        titleLayout->setContentsMargins(12, 4, 6, 4);
        auto* titleText = new QLabel(inProgramLanguage("Filter", "تصفية"), titleRow);
        QFont bold = titleText->font();
        bold.setWeight(QFont::DemiBold);
        titleText->setFont(bold);
        titleLayout->addWidget(titleText, 1);
        auto* refresh = new QToolButton(titleRow);
        refresh->setObjectName(QStringLiteral("refreshEvents"));
        refresh->setIcon(MaterialIcons::icon(0xe5d5, scheme.primary, 16));
        refresh->setToolTip(inProgramLanguage("Refresh", "تحديث"));
        refresh->setAutoRaise(true);
        connect(refresh, &QToolButton::clicked, this, [this, menu] {
            // A button inside a widget action does not close the menu as a normal entry would, so
            // it is closed by hand before loading.
            menu->close();
            loadEvents();
        });
        titleLayout->addWidget(refresh);
        title->setDefaultWidget(titleRow);
        menu->addAction(title);
        menu->addSeparator();
        // The first text is the value kept in typeFilter_ and compared by eventPassesFilter, so it
        // must not be translated. The second is what the user sees.
        const std::pair<const char*, QString> types[] = {{"all", inProgramLanguage("All", "الكل")},
                                                         {"recurring", inProgramLanguage("Recurring", "متكرر")},
                                                         {"one_time", inProgramLanguage("One Time", "مرة واحدة")}};
        for (const auto& [value, label] : types) {
            const bool current = typeFilter_ == QLatin1String(value);
            QAction* a = menu->addAction(current ? MaterialIcons::icon(0xe5ca, scheme.primary, 18) : QIcon(), label, this,
                                         [this, v = QString::fromLatin1(value)] { chooseType(v); });
            a->setObjectName(QStringLiteral("type_") + QString::fromLatin1(value));
            a->setCheckable(true);
            a->setChecked(current);
        }
        menu->addSeparator();
        // Filled and in the warning colour while archived events show.
        QAction* archived = menu->addAction(MaterialIcons::icon(0xe149,
                                                                showArchived_ ? appColors().warning : appColors().textSecondary, 18),
                                            inProgramLanguage("Show Archived Events", "عرض الفعاليات المؤرشفة"), this,
                                            [this] { setShowArchived(!showArchived_); });
        archived->setObjectName(QStringLiteral("showArchived"));
        archived->setCheckable(true);
        archived->setChecked(showArchived_);
        menu->addSeparator();
        QString subjects = inProgramLanguage("Subject Filter", "تصفية الموضوع");
        // With three subjects chosen the entry reads "Subject Filter  (3)"; with none it has no
        // number.
        if (!selectedSubjects_.empty()) subjects += QStringLiteral("  (%1)").arg(selectedSubjects_.size());
        const bool anySubject = !selectedSubjects_.empty();
        // Opened once the menu has closed.
        QAction* subject = menu->addAction(MaterialIcons::icon(0xe152, anySubject ? scheme.primary : appColors().textSecondary, 18),
                                           subjects, this, [this] { QTimer::singleShot(0, this, &AttendanceEventsPage::showSubjectFilterDialog); });
        subject->setObjectName(QStringLiteral("subjectFilter"));
    });
    button->setMenu(menu);
}

// Builds the four pages of the body: spinner, calendar, empty notice and card list. Calendar and
// list both exist all the time and get the same events, so changing the view needs no new load.
// refresh() decides which page is in front.
QWidget* AttendanceEventsPage::buildBody()
{
    body_ = new QStackedWidget(main_);
    bodyLoading_ = addSpinnerPage(body_, 32)->parentWidget();

    AttendanceCalendarView::Options c;
    c.onEventTap = [this](const AttendanceEvent& e, const QDateTime& day) { showEventQuickPreview(e, day); };
    c.onSlotTap = [this](const QDateTime& day, QTime slot) { createEventFromSlot(day, slot); };
    // The page holds the settings and gives them back to the calendar, so a change made inside the
    // view takes effect through the same call that sets them at the start.
    c.onSettingsChanged = [this](const CalendarSettings& s) {
        settings_ = s;
        calendar_->setSettings(s);
    };
    c.pickDate = options_.pickDate;
    c.editSettings = options_.editSettings;
    c.clock = options_.clock;
    calendar_ = new AttendanceCalendarView(std::move(c), body_);
    calendar_->setSettings(settings_);
    body_->addWidget(calendar_);

    bodyEmpty_ = new QWidget(body_);
    auto* emptyColumn = new QVBoxLayout(bodyEmpty_);
    emptyColumn->addStretch(1);
    auto* icon = new QLabel(bodyEmpty_);
    icon->setObjectName(QStringLiteral("eventsEmptyIcon"));
    // The empty calendar, in the muted tone of the theme shown.
    icon->setProperty("glyph", int(0xe615));  // event busy
    ThemeChange::follow(icon, [icon] { icon->setPixmap(MaterialIcons::icon(0xe615, appColors().textHint, 56).pixmap(56, 56)); });
    icon->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(icon);
    empty_ = new QLabel(bodyEmpty_);
    empty_->setObjectName(QStringLiteral("eventsEmpty"));
    empty_->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(empty_);
    emptyButton_ = new QPushButton(MaterialIcons::icon(0xe145, AppTheme::current().scheme.primary, 18),
                                   inProgramLanguage("Create First Event", "إنشاء أول فعالية"), bodyEmpty_);
    emptyButton_->setFlat(true);
    connect(emptyButton_, &QPushButton::clicked, this, &AttendanceEventsPage::createNewEvent);
    emptyColumn->addWidget(emptyButton_, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    body_->addWidget(bodyEmpty_);

    model_ = new AttendanceEventListModel(this);
    delegate_ = new EventCardDelegate(this);
    list_ = new QListView(body_);
    list_->setObjectName(QStringLiteral("eventCards"));
    list_->setModel(model_);
    list_->setItemDelegate(delegate_);
    showCardsOnPage(*list_);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Cards differ in height because their chips may wrap. Uniform sizes would let the view
    // measure one card and use its height for the rest.
    list_->setUniformItemSizes(false);
    list_->setMouseTracking(true);
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, &AttendanceEventsPage::onScroll);
    // A card's chips wrap to its width, so its height follows the list's.
    new ResizeWatcher(list_->viewport(), [this] {
        const int width = list_->viewport()->width();
        // Laying out again may show or hide the scroll bar and so resize the viewport once more.
        // Skipping an unchanged width avoids needless layouts when just the height changes.
        if (width == cardsWidth_) return;
        cardsWidth_ = width;
        delegate_->setAvailableWidth(width);
        list_->doItemsLayout();
    });
    // A key press takes the same path as a tap on the card, so both open an event in the same way.
    new CardKeys(list_, [this](int row) { onCardAction(row, int(EventCardDelegate::Action::tap)); });
    connect(delegate_, &EventCardDelegate::actionPressed, this,
            [this](int row, EventCardDelegate::Action a) { onCardAction(row, int(a)); });
    body_->addWidget(list_);
    return body_;
}

// Reloads the events in the background. The spinner shows from the first refresh() until the
// newest load answers, and the second refresh() then shows the result. The present filters are
// kept.
void AttendanceEventsPage::loadEvents()
{
    loading_ = true;
    refresh();
    // Only the newest load lands, whatever order the answers come back in.
    const quint64 generation = ++loadGeneration_;
    // The first function works on copies of the opener and the archive choice and does not touch
    // the page. The second, which receives its result, is the one that changes members and
    // widgets.
    runStudentsJob(this, [open = options_.workerDatabase, archived = showArchived_] {
        EventsLoad load;
        try {
            const std::unique_ptr<AppDatabase> db = open();
            const AttendanceEventService service(*db);
            load.events = archived ? service.getAllEventsIncludingArchived() : service.getAllEvents();
            load.ok = true;
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Error loading events"), error);
            // The message travels back in the result, because the snack bar has to be shown by the
            // page and not by the worker.
            load.error = QString::fromUtf8(error.what());
        }
        return load;
    }, [this, generation](EventsLoad load) {
        // If load 1 is still running when the archive switch starts load 2, loadGeneration_ is 2.
        // Should load 1 answer later, 1 != 2 and its list is dropped; should it answer sooner, the
        // spinner also stays until load 2 lands.
        if (generation != loadGeneration_) return;
        loading_ = false;
        if (!load.ok) {
            // A failed load leaves events_ as it was, so the refresh() below brings back the
            // events shown before.
            EnhancedSnackBar::showError(this, inProgramLanguage("Error loading events: ", "خطأ في تحميل الفعاليات: ") + load.error);
        } else {
            events_ = std::move(load.events);
        }
        refresh();
        // The chosen subjects' event ids are worked out again after a load, since the events they
        // point to may have changed.
        if (!selectedSubjects_.empty()) updateEventIdsForSelectedSubjects();
    });
}

std::vector<AttendanceEvent> AttendanceEventsPage::filteredEvents() const
{
    AttendanceEventFilter filter;
    filter.type = typeFilter_;
    filter.search = searchText_;
    // Passed on only while subjects are chosen. Without that test an empty id set would reach the
    // filter and hide all events.
    if (!selectedSubjects_.empty()) filter.subjectEventIds = subjectEventIds_;
    return filterAttendanceEvents(events_, filter);
}

// Brings the whole page in line with the current events, filters and mode. It reads nothing from
// the database, so it can run after any change of filter.
void AttendanceEventsPage::refresh()
{
    std::vector<AttendanceEvent> shown = filteredEvents();
    // Counted now, because the list is moved into the model two lines further on. The calendar
    // takes its events before that move for the same reason.
    const int count = int(shown.size());
    calendar_->setEvents(shown);
    model_->setEvents(std::move(shown));
    revealPending_ = false;
    // Must follow the model's update: the header's count is read from the model.
    refreshHeader();
    // The order of the tests sets the priority. Loading hides everything else, the calendar is
    // shown even with no events, and the empty notice belongs to the card view alone.
    if (loading_) {
        body_->setCurrentWidget(bodyLoading_);
    } else if (viewMode_ == AttendanceViewMode::calendar) {
        body_->setCurrentWidget(calendar_);
    } else if (count == 0) {
        const bool searched = !searchText_.isEmpty();
        empty_->setText(searched ? inProgramLanguage("No events found", "لم يتم العثور على فعاليات")
                                 : inProgramLanguage("No events yet", "لا توجد فعاليات بعد"));
        // Creating a first event is not offered as the answer to a search that found nothing.
        emptyButton_->setVisible(!searched);
        body_->setCurrentWidget(bodyEmpty_);
    } else {
        body_->setCurrentWidget(list_);
    }
}

QString AttendanceEventsPage::emptyText() const
{
    // The label keeps its last text while another page is in front, so the current page is checked
    // first.
    return body_->currentWidget() == bodyEmpty_ ? empty_->text() : QString();
}

QWidget* AttendanceEventsPage::currentView() const { return body_->currentWidget(); }

// Sets everything in the header that depends on the width, the search, the view mode or the
// filters. It runs from refresh() and on each resize, so it must stay cheap and must not start a
// load.
void AttendanceEventsPage::refreshHeader()
{
    const bool narrow = width() < kNarrowBelow;
    title_->setText(width() >= kLongTitleFrom ? inProgramLanguage("Attendance Events", "فعاليات الحضور")
                                              : inProgramLanguage("Events", "الفعاليات"));
    QFont f = title_->font();
    f.setPixelSize(narrow ? 16 : 18);
    f.setWeight(QFont::DemiBold);
    title_->setFont(f);
    count_->setVisible(!narrow);
    // Counts all events that passed the filters, including those the card list has not paged in
    // yet.
    count_->setText(QString::number(model_->events().size()));
    search_->setVisible(searchOpen_);
    search_->setFixedWidth(narrow ? 150 : 250);
    search_->setPlaceholderText(narrow ? inProgramLanguage("Search", "بحث") : inProgramLanguage("Search events...", "البحث في الفعاليات..."));
    searchButton_->setIcon(MaterialIcons::icon(searchOpen_ ? 0xe5cd : 0xe8b6, AppTheme::current().scheme.onSurface, 20));
    searchButton_->setToolTip(searchOpen_ ? inProgramLanguage("Close Search", "إغلاق البحث") : inProgramLanguage("Search", "بحث"));
    // Both buttons are set from viewMode_, because a click toggles a checkable button by itself:
    // pressing the current mode again would otherwise leave it unchecked.
    cardsButton_->setChecked(viewMode_ == AttendanceViewMode::cards);
    calendarButton_->setChecked(viewMode_ == AttendanceViewMode::calendar);
    newButton_->setText(narrow ? QString() : inProgramLanguage("New Event", "فعالية جديدة"));
    newButton_->setToolButtonStyle(narrow ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    refreshChips();
}

QString AttendanceEventsPage::pillLabel(const QString& name)
{
    // Up to 15 characters stay whole; longer names become 12 plus three dots, so a pill never
    // exceeds 15. "Swimming Beginners", with 18, becomes "Swimming Beg...".
    return name.size() > 15 ? name.left(12) + QStringLiteral("...") : name;
}

void AttendanceEventsPage::refreshChips()
{
    // Empties the row before it is filled again. takeAt gives up the layout item, so it is deleted
    // here, while the chip is detached at once and deleted later, when no event of its own can
    // still be running.
    while (QLayoutItem* item = chipsRow_->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            old->setParent(nullptr);
            old->deleteLater();
        }
        delete item;
    }
    if (typeFilter_ != QLatin1String("all"))
        addChip(typeFilter_ == QLatin1String("recurring") ? inProgramLanguage("Recurring", "متكرر") : inProgramLanguage("One Time", "مرة واحدة"),
                [this] { chooseType(QStringLiteral("all")); });
    if (showArchived_) addChip(inProgramLanguage("Archived", "مؤرشف"), [this] { setShowArchived(false); });
    // From kCombinedPillFrom subjects on, one pill with their number stands for all of them, and
    // closing it clears the whole subject filter. Below that, each subject has its own pill, which
    // removes just that subject.
    if (int(selectedSubjects_.size()) >= kCombinedPillFrom) {
        addChip(inProgramLanguage("%1 subjects", "%1 موضوع").arg(selectedSubjects_.size()), [this] { clearSubjectFilter(); });
    } else {
        for (qint64 id : selectedSubjects_) {
            const auto it = subjectCache_.constFind(id);
            // A subject whose name is not in the cache is still shown and can be removed: id 7
            // reads "Subject #7".
            addChip(pillLabel(it != subjectCache_.cend() ? it->displayName() : inProgramLanguage("Subject #%1", "مشترك #%1").arg(id)),
                    [this, id] { removeSubjectFromFilter(id); });
        }
    }
    // An empty strip is hidden, so that it takes up no room between search and filter button.
    chips_->setVisible(chipsRow_->count() > 0);
}

void AttendanceEventsPage::addChip(const QString& text, std::function<void()> onClose)
{
    auto* chip = new QToolButton(chips_);
    chip->setObjectName(QStringLiteral("filterChip"));
    chip->setText(text);
    chip->setIcon(MaterialIcons::icon(0xe5cd, AppTheme::current().scheme.onPrimary, 14));
    chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // A tool button puts its icon ahead of the text. Turning the direction round for the chip
    // alone places the closing cross after the text, on the right in a left-to-right page and on
    // the left in Arabic.
    chip->setLayoutDirection(layoutDirection() == Qt::RightToLeft ? Qt::LeftToRight : Qt::RightToLeft);
    chip->setStyleSheet(QStringLiteral("QToolButton{background:%1;color:%2;border-radius:12px;padding:2px 8px;}")
                            .arg(AppTheme::current().scheme.primary.name(), AppTheme::current().scheme.onPrimary.name()));
    connect(chip, &QToolButton::clicked, this, [this, close = std::move(onClose)] {
        // Later: the chip itself goes when the header is rebuilt.
        QTimer::singleShot(0, this, close);
    });
    chipsRow_->addWidget(chip);
    // A child added to a parent that is already visible starts hidden, so it is shown explicitly.
    chip->show();
}

// Reads the texts from the chips themselves, in the order refreshChips adds them: type, archived,
// then subjects.
QStringList AttendanceEventsPage::chipTexts() const
{
    QStringList texts;
    for (int i = 0; i < chipsRow_->count(); ++i) {
        if (auto* chip = qobject_cast<QToolButton*>(chipsRow_->itemAt(i)->widget())) texts << chip->text();
    }
    return texts;
}

void AttendanceEventsPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The title's length, the count, the search field's width and the new-event button's text
    // depend on the page's width, so they are set again after a resize. This rebuilds the chips
    // too.
    refreshHeader();
}

}  // namespace orvo
