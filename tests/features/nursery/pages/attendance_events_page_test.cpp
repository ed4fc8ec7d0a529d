// The attendance events page offscreen on a real business file in Beirut:
// paging, filters, the subject filter and its dialog, archive and restore,
// the slot editor, the latest load winning, the quick preview's marks, and
// grabs of the cards, the calendar, the dialogs and the Arabic page.
#include "app/data/app_database.h"
#include "app/features/nursery/pages/attendance_events_page.h"
#include "app/features/nursery/pages/create_event_page.h"
#include "app/features/nursery/pages/event_card_delegate.h"
#include "app/features/nursery/pages/event_quick_preview_dialog.h"
#include "app/features/nursery/pages/subject_filter_dialog.h"
#include "app/features/nursery/services/generic_attendance_service.h"
#include "app/features/nursery/widgets/attendance_calendar_view.h"
#include "app/features/nursery/widgets/calendar_settings_dialog.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/locale_service.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/pages/busy_spinner.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/focus_ring.h"
#include "app/widgets/notification_card.h"
#include "base/workers/worker_pool.h"
#include "tests/features/nursery/attendance_day_fixture.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/screenshot.h"
#include "tests/support/try_wait.h"

#include <QApplication>
#include <QFrame>
#include <QRegularExpression>
#include <QLabel>
#include <QScrollArea>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>
#include <QVariantAnimation>
#include <QWidgetAction>

#include <algorithm>
#include <future>
#include <map>

#include <gtest/gtest.h>

namespace orvo {
namespace {

// Drives the attendance events page, its quick preview, its subject filter and the calendar
// settings offscreen, by clicks and keys as well as by direct calls. The fixtures stand in for the
// person: questions are recorded and answered from a member variable, and the page's previews are
// collected instead of opened. Loads run on workers that open the business file themselves, so a
// test acts, waits until the page or dialog is idle, and then reads texts, rows or pixels.
// Language and layout direction belong to the whole application, so tests that change them set
// them back.
QString snack()
{
    NotificationCard* card = EnhancedSnackBar::current();
    return card ? card->message() : QString();
}

class AttendanceEventsPageTest : public test::AttendanceDayFixture {
protected:
    // Options a test has set are kept; the empty ones get recorders and a worker database. The
    // page comes back shown and loaded, so a test starts from a settled state.
    std::unique_ptr<AttendanceEventsPage> page(AttendanceEventsPageOptions o = {}, int width = 1100)
    {
        // The path is copied into the function, and each call opens a separate AppDatabase on the
        // same file, apart from the db the page itself is given.
        if (!o.workerDatabase) o.workerDatabase = [p = path] { return AppDatabase::open(p); };
        if (!o.confirm)
            o.confirm = [this](QWidget*, const QString&, const QString&, const QString& label, const QColor& tone) {
                // Keeps the button's label and colour even when the answer is no, so a test can
                // also count the questions that were declined.
                asked.emplace_back(label, tone);
                return answer;
            };
        if (!o.preview) o.preview = [this](QWidget*, const AttendanceEvent& e, const QDateTime& d) { previewed.emplace_back(e, d); };
        auto p = std::make_unique<AttendanceEventsPage>(*db, std::move(o));
        p->resize(width, 760);
        p->show();
        waitLoaded(*p);
        return p;
    }
    static void waitLoaded(AttendanceEventsPage& p)
    {
        // The page's load and the subject query are tracked apart, and the filtered events are
        // settled only when neither is running.
        ORVO_TRY_VERIFY_WITH_TIMEOUT(!p.isLoading() && !p.subjectQueryRunning(), 10000);
    }
    std::unique_ptr<AppDatabase> worker() const { return AppDatabase::open(path); }
    qint64 named(const QString& name, bool daily = true) { return event(today, daily, std::nullopt, name); }
    // Breakfast at 07:30 and a nap at 13:00 every day, seen at 11:30 today.
    std::unique_ptr<AttendanceEventsPage> breakfastAndNapPage()
    {
        dailyAt("Breakfast", QTime(7, 30));
        dailyAt("Nap", QTime(13, 0));
        AttendanceEventsPageOptions o;
        // At 11:30 breakfast is over and the nap is still ahead, so a grid scrolled to the present
        // hour differs from one scrolled to the first event.
        o.clock = [this] { return QDateTime(today, QTime(11, 30)); };
        return page(o);
    }
    // An event every day since two weeks ago, from `start` to `end`.
    AttendanceEventValues dailyValues(const char* name, QTime start, QTime end) const
    {
        AttendanceEventValues v;
        v.name = QString::fromLatin1(name);
        v.eventType = EventType::recurring;
        v.recurrencePattern = RecurrencePattern{};
        // Two weeks back is further than the start of the current week on whatever weekday the
        // test runs, so the days of that week before today have the event too.
        v.recurrenceStartDate = today.addDays(-14).startOfDay();
        TimeConstraint c;
        c.startTime = TimeConstraint::timeOfDay(start);
        c.endTime = TimeConstraint::timeOfDay(end);
        v.timeConstraint = c;
        return v;
    }
    // The event lasts 3600 seconds, so a start at 07:30 ends at 08:30.
    void dailyAt(const char* name, QTime start) { AttendanceEventService(*db).createEvent(dailyValues(name, start, start.addSecs(3600))); }

    bool answer = true;
    std::vector<std::pair<QString, QColor>> asked;  // the confirming button and its colour
    std::vector<std::pair<AttendanceEvent, QDateTime>> previewed;
};

TEST_F(AttendanceEventsPageTest, OpensOnTheCalendarAndPagesTheCardsFortyThenTheRest)
{
    // 45 events make one full page of 40 and a rest of 5; the two padded digits give Event 00 to
    // Event 44.
    for (int i = 0; i < 45; ++i) named(QStringLiteral("Event %1").arg(i, 2, 10, QLatin1Char('0')));
    auto p = page();
    EXPECT_EQ(p->viewMode(), AttendanceViewMode::calendar);
    EXPECT_EQ(p->calendarSettings(), CalendarSettings{});
    EXPECT_EQ(p->typeFilter(), "all");
    EXPECT_EQ(p->currentView(), p->calendar());
    p->setViewMode(AttendanceViewMode::cards);
    EXPECT_EQ(p->currentView(), p->listView());
    EXPECT_EQ(p->model().rowCount(), 41);  // 40 cards and the spinner row
    QScrollBar* bar = p->listView()->verticalScrollBar();
    // The list can scroll only once its rows are laid out, so wait for a range before jumping to
    // the end.
    ORVO_TRY_VERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    // Reaching the end fetches the remaining 5, and the spinner row goes: 45 rows, not 46.
    ORVO_TRY_COMPARE_WITH_TIMEOUT(p->model().rowCount(), 45, 5000);
    EXPECT_FALSE(p->model().canFetchMore({}));
    test::grabToPng(p.get(), QStringLiteral("attendance_events_cards"));
    p->openSearch(true);
    p->setSearchText(QStringLiteral("event"));
    // The search matches all 45 names whatever their case, and paging starts over: 40 cards and
    // the spinner row again.
    EXPECT_EQ(p->model().rowCount(), 41);
}

// The header as the user works it: the filter menu's entries in their order
// and what each does, the view switch, and the spinner while a load runs.
// The week grid opens at the week's first event, not at the present hour:
// a 07:30 start shows at the top while the clock says 11:30.
TEST_F(AttendanceEventsPageTest, TheWeekOpensAtItsFirstEvent)
{
    auto p = breakfastAndNapPage();
    AttendanceCalendarView* grid = p->calendar();
    // Starts above any real position, so the first block compared replaces it.
    double first = 1e9;
    ORVO_TRY_VERIFY(!grid->layout().blocks.empty());
    for (const CalendarBlock& block : grid->layout().blocks) first = std::min(first, block.rect.top());
    // The grid leaves half a slot of room above the first event. The clamp covers an event near
    // midnight, which would ask for a negative position, and one so late that the bar cannot
    // scroll that far.
    const int expected = std::clamp(int(first - WeekCalendarLayout::kSlotHeight / 2), 0, grid->verticalScrollBar()->maximum());
    ORVO_TRY_COMPARE(grid->verticalScrollBar()->value(), expected);
    // A scroll to the present hour begun before the events came must not
    // carry the grid on past the first event once they are in.
    ORVO_TRY_VERIFY(grid->findChildren<QPropertyAnimation*>().isEmpty());
    // Checked again once the animations are gone, since the value could match for a moment while a
    // scroll was still passing through it.
    EXPECT_EQ(grid->verticalScrollBar()->value(), expected);
    EXPECT_LT(grid->verticalScrollBar()->value(), int(first)) << "the first event's top shows";
}

TEST_F(AttendanceEventsPageTest, TheFilterMenuAndTheViewSwitchDriveThePage)
{
    named(QStringLiteral("Pool"));
    auto p = page();
    auto* filter = p->findChild<QToolButton*>(QStringLiteral("filterButton"));
    QMenu* menu = filter->menu();
    ASSERT_NE(menu, nullptr);
    // Emits aboutToShow by hand, so what the page does when the menu opens happens without a
    // popup. The list notes a separator as "-", a widget row as its label in brackets, and a
    // checked entry with a star.
    const auto entries = [menu] {
        emit menu->aboutToShow();
        QStringList texts;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator())
                texts << QStringLiteral("-");
            else if (auto* w = qobject_cast<QWidgetAction*>(a))
                texts << QStringLiteral("[") + w->defaultWidget()->findChild<QLabel*>()->text() + QStringLiteral("]");
            else
                texts << a->text() + (a->isChecked() ? QStringLiteral(" *") : QString());
        }
        return texts;
    };
    EXPECT_EQ(entries(), (QStringList{"[Filter]", "-", "All *", "Recurring", "One Time", "-", "Show Archived Events", "-",
                                      "Subject Filter"}));
    menu->findChild<QAction*>(QStringLiteral("type_recurring"))->trigger();
    EXPECT_EQ(p->typeFilter(), "recurring");
    // Positions 2 to 4 are the three types, after the heading and the first separator; the star
    // has moved and no second type is left checked.
    EXPECT_EQ(entries().mid(2, 3), (QStringList{"All", "Recurring *", "One Time"}));

    // Loads are counted from here, so the checks below see what one click starts, whatever ran
    // before.
    const int loads = p->loadsStarted();
    menu->findChild<QAction*>(QStringLiteral("showArchived"))->trigger();
    EXPECT_TRUE(p->showArchived());
    EXPECT_EQ(p->loadsStarted(), loads + 1);
    // Read before waitLoaded, while the load has not yet been delivered, because the spinner is
    // there only during a load.
    EXPECT_TRUE(p->currentView()->findChild<BusySpinner*>() != nullptr);
    waitLoaded(*p);
    EXPECT_EQ(p->chipTexts(), (QStringList{"Recurring", "Archived"}));
    EXPECT_TRUE(entries().contains("Show Archived Events *"));
    menu->findChild<QToolButton*>(QStringLiteral("refreshEvents"))->click();
    EXPECT_EQ(p->loadsStarted(), loads + 2);
    waitLoaded(*p);

    auto* cards = p->findChild<QToolButton*>(QStringLiteral("cardViewButton"));
    auto* calendar = p->findChild<QToolButton*>(QStringLiteral("calendarViewButton"));
    // Exactly one of the two view buttons is checked, before and after the switch.
    EXPECT_TRUE(calendar->isChecked());
    EXPECT_FALSE(cards->isChecked());
    cards->click();
    EXPECT_EQ(p->viewMode(), AttendanceViewMode::cards);
    EXPECT_TRUE(cards->isChecked());
    EXPECT_FALSE(calendar->isChecked());
    EXPECT_EQ(p->currentView(), p->listView());
}

TEST_F(AttendanceEventsPageTest, EmptyStatesAndTheTypeAndSearchFilters)
{
    named(QStringLiteral("Pool"), false);
    AttendanceEventValues term;
    term.name = QStringLiteral("Term");
    // A scheduled interval is neither one-time nor recurring. With Pool as a one-time event, the
    // recurring filter therefore finds nothing, while "all" shows both.
    term.eventType = EventType::scheduledInterval;
    term.recurrenceStartDate = today.startOfDay();
    AttendanceEventService(*db).createEvent(term);
    auto p = page();
    p->setViewMode(AttendanceViewMode::cards);
    EXPECT_EQ(p->filteredEvents().size(), 2u);
    p->chooseType(QStringLiteral("recurring"));
    EXPECT_EQ(p->chipTexts(), QStringList{"Recurring"});
    // A type filter that leaves nothing still offers the button, while an unmatched search further
    // down gets another text and no button.
    EXPECT_EQ(p->emptyText(), "No events yet");
    EXPECT_TRUE(p->emptyButton()->isVisible());
    // The empty state leads with an empty calendar (it was a crossed-out eye).
    auto* emptyIcon = p->findChild<QLabel*>(QStringLiteral("eventsEmptyIcon"));
    ASSERT_TRUE(emptyIcon);
    EXPECT_EQ(emptyIcon->property("glyph").toInt(), 0xe615);
    EXPECT_FALSE(emptyIcon->pixmap().isNull());
    // An unknown type is ignored and the filter keeps its last valid value.
    p->chooseType(QStringLiteral("nonsense"));
    EXPECT_EQ(p->typeFilter(), "recurring");
    p->chooseType(QStringLiteral("all"));
    EXPECT_EQ(p->filteredEvents().size(), 2u);
    p->openSearch(true);
    p->setSearchText(QStringLiteral("zzz"));
    EXPECT_EQ(p->emptyText(), "No events found");
    EXPECT_FALSE(p->emptyButton()->isVisible());
}

TEST_F(AttendanceEventsPageTest, SubjectsFilterByTheirLiveLinksAndThreeMakeOneChip)
{
    const qint64 swim = named(QStringLiteral("Swim"));
    const qint64 run = named(QStringLiteral("Run"));
    const qint64 ann = linkedContact(swim, "c1", "Ann Abdallah Haddad", today);
    const qint64 gone = linkedContact(run, "c2", "Bob", today);
    // The subject itself remains and only its link to Run ends, so choosing it must find no event.
    AttendanceSubjectService(*db).unlinkSubjectFromEvent(run, gone);
    const qint64 cara = linkedContact(run, "c3", "Cara", today);
    auto p = page();
    p->setSelectedSubjects({gone});
    waitLoaded(*p);
    EXPECT_TRUE(p->filteredEvents().empty());
    p->setSelectedSubjects({ann});
    waitLoaded(*p);
    ASSERT_EQ(p->filteredEvents().size(), 1u);
    EXPECT_EQ(p->filteredEvents()[0].id, swim);
    // The chip shortens the name to its first 12 characters and three dots. The comparison is
    // retried, as the name may arrive after the events.
    ORVO_TRY_COMPARE(p->chipTexts(), QStringList{"Ann Abdallah..."});

    p->setSelectedSubjects({ann, gone, cara});
    waitLoaded(*p);
    // Ann brings Swim, Cara brings Run and the unlinked subject brings nothing, so two events
    // show. The chip counts the subjects chosen, not those that matched.
    EXPECT_EQ(p->filteredEvents().size(), 2u);
    EXPECT_EQ(p->chipTexts(), QStringList{"3 subjects"});
    const int loads = p->loadsStarted();
    p->clearSubjectFilter();
    // Clearing needs neither a query nor a load: the events already held are shown again at once,
    // which is why nothing is awaited here.
    EXPECT_FALSE(p->subjectQueryRunning());
    EXPECT_EQ(p->loadsStarted(), loads);
    EXPECT_TRUE(p->chipTexts().isEmpty());
    EXPECT_EQ(p->filteredEvents().size(), 2u);
}

// Two subjects of one member (one made on another device, come in by sync)
// are one tile in the subject filter: choosing either shows the events of both.
TEST_F(AttendanceEventsPageTest, ASubjectChosenStandsForItsTwins)
{
    const qint64 gym = named(QStringLiteral("Gym"));
    const qint64 swim = named(QStringLiteral("Swim"));
    named(QStringLiteral("Chess"));
    // The pair's second value is the subject made for the subscription; the query below reads the
    // contact it stands for.
    const qint64 bySubscription = linkedSubscriber(gym, 8, today).second;
    const QString rana = db->connection()
                             .queryValue("SELECT individual_contact_id FROM attendance_subjects WHERE id = ?", {bySubscription})
                             ->text();
    // Written straight into the table, as a row that came by sync would be: the same contact
    // again, without the subscription.
    db->connection().execute("INSERT INTO attendance_subjects (subject_type, individual_contact_id) VALUES ('individual', ?)",
                             {rana});
    // Read before the link is made, because that insert would change the last row id.
    const qint64 plain = db->connection().lastInsertRowId();
    AttendanceSubjectService(*db).linkSubjectToEvent(swim, plain, today.startOfDay());
    auto p = page();
    // Tried from both twins, so the match has to work in either direction. Chess is linked to
    // neither and must stay out.
    for (const qint64 chosen : {plain, bySubscription}) {
        p->setSelectedSubjects({chosen});
        waitLoaded(*p);
        QStringList shown;
        for (const AttendanceEvent& e : p->filteredEvents()) shown << e.name;
        EXPECT_EQ(shown, (QStringList{"Gym", "Swim"})) << chosen;
    }
}

TEST_F(AttendanceEventsPageTest, ArchiveAsksFirstAndRestoresFromTheArchivedList)
{
    const qint64 swim = named(QStringLiteral("Swim"));
    auto p = page();
    // The declined question comes first: the event must stay live, although the question itself is
    // recorded.
    answer = false;
    p->archiveEvent(stored(swim));
    EXPECT_FALSE(stored(swim).deletedAt);
    answer = true;
    // The event is read from the file again, so the page gets its present state.
    p->archiveEvent(stored(swim));
    EXPECT_EQ(snack(), "Event archived successfully");
    waitLoaded(*p);
    EXPECT_TRUE(p->filteredEvents().empty());
    p->setShowArchived(true);
    waitLoaded(*p);
    ASSERT_EQ(p->filteredEvents().size(), 1u);
    EXPECT_TRUE(p->filteredEvents()[0].deletedAt);
    EXPECT_EQ(p->chipTexts(), QStringList{"Archived"});
    p->setViewMode(AttendanceViewMode::cards);
    test::grabToPng(p.get(), QStringLiteral("attendance_events_archived"));
    // The same call restores an event that is already archived, as its deletedAt is set.
    p->archiveEvent(p->filteredEvents()[0]);
    EXPECT_EQ(snack(), "Event restored successfully");
    EXPECT_FALSE(stored(swim).deletedAt);
    // Three questions in order: the declined archive, the accepted one and the restore, which
    // wears the success colour instead of the warning.
    const std::vector<std::pair<QString, QColor>> buttons{
        {"Archive", appColors().warning}, {"Archive", appColors().warning}, {"Restore", appColors().success}};
    EXPECT_EQ(asked, buttons);
}

TEST_F(AttendanceEventsPageTest, AnEmptySlotOpensTheEditorOnAOneHourEvent)
{
    auto p = page();
    const QDateTime day = tomorrow.startOfDay();
    p->createEventFromSlot(day, QTime(9, 30));
    // The cast gives null for a missing editor as well as for one of another type, and the
    // assertion stops the test before the pointer is used.
    auto* editor = dynamic_cast<CreateEventPage*>(p->editor());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->objectName(), "embeddedEditor_new");
    editor->nameField()->setText(QStringLiteral("Slot event"));
    editor->saveEvent();
    EXPECT_EQ(snack(), "Event created successfully");
    // The editor may close a little after the save has returned, so its absence is waited for.
    ORVO_TRY_VERIFY(!p->editor());
    waitLoaded(*p);
    ASSERT_EQ(p->events().size(), 1u);
    const AttendanceEvent saved = p->events()[0];
    // The slot gave only a day and a start. The saved event is one-time, on that day, and ends an
    // hour after its start: 09:30 to 10:30.
    EXPECT_EQ(saved.eventType, EventType::oneTime);
    EXPECT_EQ(saved.eventDate->date(), tomorrow);
    EXPECT_EQ(saved.timeConstraint->startTime->time(), QTime(9, 30));
    EXPECT_EQ(saved.timeConstraint->endTime->time(), QTime(10, 30));
}

TEST_F(AttendanceEventsPageTest, TheEditorsEditsAreThePagesToAskAboutAndSave)
{
    auto p = page();
    EXPECT_FALSE(p->hasUnsavedChanges());
    p->createEventFromSlot(tomorrow.startOfDay(), QTime(9, 30));
    auto* editor = dynamic_cast<CreateEventPage*>(p->editor());
    ASSERT_TRUE(editor);
    // The day and time filled in from the slot are not edits; only the typed name below makes the
    // page ask.
    EXPECT_FALSE(p->hasUnsavedChanges());
    editor->nameField()->setText(QStringLiteral("Slot event"));
    EXPECT_TRUE(p->hasUnsavedChanges());
    // This local hides the fixture's answer. An empty value means the callback has not run, which
    // differs from a failed save.
    std::optional<bool> answer;
    p->saveChanges([&answer](bool saved) { answer = saved; });
    // Compared right after the call, so the callback has to run before saveChanges returns.
    EXPECT_EQ(answer, true);
    ORVO_TRY_VERIFY(!p->editor());
    EXPECT_FALSE(p->hasUnsavedChanges());
    waitLoaded(*p);
    ASSERT_EQ(p->events().size(), 1u);
    EXPECT_EQ(p->events()[0].name, QStringLiteral("Slot event"));
}

TEST_F(AttendanceEventsPageTest, TheLatestLoadStartedWinsOverALaterAnswer)
{
    const qint64 swim = named(QStringLiteral("Swim"));
    std::promise<void> release;
    // A shared future can be copied, which the worker function holding it must be.
    std::shared_future<void> released = release.get_future().share();
    // Raised on worker threads and read by the test, hence atomic.
    std::atomic<int> calls = 0;
    AttendanceEventsPageOptions o;
    o.workerDatabase = [p = path, released, &calls] {
        // The second load's worker waits until the third has landed.
        if (++calls == 2) released.wait();
        return AppDatabase::open(p);
    };
    auto p = page(std::move(o));
    // The first call came from page(), so this load is the second and waits inside its worker.
    p->loadEvents();  // held back
    const qint64 run = named(QStringLiteral("Run"));
    p->loadEvents();
    // The third load lands while the second still occupies its worker, so the pool needs at least
    // two threads. Swim and Run are now shown.
    ORVO_TRY_COMPARE_WITH_TIMEOUT(p->events().size(), 2u, 10000);
    // Run is deleted before the held load opens the file, so that load can find only Swim. If its
    // answer were used, the count would drop to 1.
    AttendanceEventService(*db).deleteEvent(run);
    release.set_value();
    QTest::qWait(0);
    ORVO_TRY_VERIFY_WITH_TIMEOUT(calls == 3, 5000);
    // First the workers finish, then the answers they posted are processed; checking earlier could
    // pass just because the late answer had not arrived.
    orvo::workerPool()->waitForDone(5000);
    QCoreApplication::processEvents();
    EXPECT_EQ(p->events().size(), 2u);
    (void)swim;
}

TEST_F(AttendanceEventsPageTest, ACardPreviewsTheNextOccurrence)
{
    const qint64 later = event(today.addDays(5), false, std::nullopt, "Trip");
    auto p = page();
    p->handleCardTap(stored(later));
    ASSERT_EQ(previewed.size(), 1u);
    // A future event opens on its own day.
    EXPECT_EQ(previewed[0].second.date(), today.addDays(5));
    const qint64 past = event(today.addDays(-3), false, std::nullopt, "Gone");
    p->handleCardTap(stored(past));
    // An event with no occurrence left opens on today.
    EXPECT_EQ(previewed[1].second.date(), today);
}

// The cards are painted, so the keys open them through the list: the first
// card is current once the list has the focus, Down moves on, and Return,
// Enter or Space open what is current as a tap does.
TEST_F(AttendanceEventsPageTest, KeysOpenTheCurrentCardAsATapDoes)
{
    named(QStringLiteral("Breakfast"));
    named(QStringLiteral("Circle"));
    auto p = page();
    p->setViewMode(AttendanceViewMode::cards);
    QListView* list = p->listView();
    list->setFocus(Qt::TabFocusReason);
    // The focus itself makes the first card current; the test sets no index.
    ORVO_TRY_VERIFY(list->currentIndex().isValid());
    const QString first = p->model().eventAt(list->currentIndex().row())->name;
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(previewed.size(), 1u);
    EXPECT_EQ(previewed[0].first.name, first);
    QTest::keyClick(list, Qt::Key_Down);
    // Both keys follow a single Down, so they open the same card, and that card is not the first.
    for (const Qt::Key k : {Qt::Key_Enter, Qt::Key_Space}) QTest::keyClick(list, k);
    ASSERT_EQ(previewed.size(), 3u);
    EXPECT_NE(previewed[1].first.name, first);
    EXPECT_EQ(previewed[2].first.name, previewed[1].first.name);
    // A modified key is the list's own.
    QTest::keyClick(list, Qt::Key_Return, Qt::ControlModifier);
    // The count stays at 3: Return with Control opens nothing.
    EXPECT_EQ(previewed.size(), 3u);
}

// The week calendar's events by keys, as the cards': the grid takes the
// keys at its first event, Down and Up walk a day's events, Right and Left
// (turned on a right-to-left page) go to the next and previous day, Return
// or Space opens the one the keys stand on, which wears a ring. None of
// them answered before: an event opened only by mouse.
TEST_F(AttendanceEventsPageTest, KeysOpenTheCalendarsEventsAsATapDoes)
{
    auto p = breakfastAndNapPage();
    p->activateWindow();
    // The window has to be active before the grid can take the keyboard focus and draw its mark.
    ASSERT_TRUE(QTest::qWaitForWindowActive(p.get()));
    AttendanceCalendarView* grid = p->calendar();
    ORVO_TRY_VERIFY(!grid->layout().blocks.empty());
    // Taken before the focus arrives, as the picture without a ring to compare with at the end.
    const QImage unfocused = grid->viewport()->grab().toImage();
    grid->setFocus(Qt::TabFocusReason);
    const QDate monday = grid->weekStart();
    struct Step {
        Qt::Key key;
        const char* name;
        int day;
    };
    // From Monday's breakfast, Down reaches the nap and Right the first event of Tuesday, not its
    // nap. Up from there goes back to Monday's last event, the nap. Left then stays put, as the
    // shown week has no earlier day.
    for (const auto& step : {Step{Qt::Key_Return, "Breakfast", 0}, Step{Qt::Key_Down, "Nap", 0},
                             Step{Qt::Key_Right, "Breakfast", 1}, Step{Qt::Key_Up, "Nap", 0},
                             Step{Qt::Key_Left, "Nap", 0}}) {
        SCOPED_TRACE(step.name);
        // Emptied for each step, so a size of 1 means this step's key opened exactly one event.
        previewed.clear();
        if (step.key != Qt::Key_Return) QTest::keyClick(grid, step.key);
        // The Down step opens with Space and the others with Return, so both keys are covered.
        QTest::keyClick(grid, step.key == Qt::Key_Down ? Qt::Key_Space : Qt::Key_Return);
        ASSERT_EQ(previewed.size(), 1u) << "the key opened nothing";
        EXPECT_EQ(previewed[0].first.name, QString::fromLatin1(step.name));
        EXPECT_EQ(previewed[0].second.date(), monday.addDays(step.day));
    }
    // The first event wore the ring while the keys stood on it.
    QTest::keyClick(grid, Qt::Key_Up);
    const QImage focused = grid->viewport()->grab().toImage();
    EXPECT_NE(focused, unfocused) << "no mark on the event the keys stand on";
}

// Opens previews on stored events. The confirm function keeps the question's text and gives the
// fixture's answer, so a test can tell "not asked" from "asked and declined".
class EventQuickPreviewTest : public test::AttendanceDayFixture {
protected:
    std::unique_ptr<EventQuickPreviewDialog> dialog(qint64 eventId, QDate day)
    {
        EventQuickPreviewDialog::Options o;
        o.workerDatabase = [p = path] { return AppDatabase::open(p); };
        o.confirm = [this](const QString&, const QString& body, const QString&) {
            asked << body;
            return answer;
        };
        auto d = std::make_unique<EventQuickPreviewDialog>(stored(eventId), day.startOfDay(), std::move(o));
        d->show();
        settle(*d);
        return d;
    }
    static void settle(EventQuickPreviewDialog& d)
    {
        // A preview is idle when it is neither reading its rows nor writing a mark; the rows are
        // read after both have ended.
        ORVO_TRY_VERIFY_WITH_TIMEOUT(!d.isLoading() && !d.isBusy(), 10000);
    }
    // The questions the preview asked, and what the user answers.
    QStringList asked;
    bool answer = true;
};

// One very long name in a class wraps on its own row: the rows keep the
// preview's width, every row's Present and Absent stay in view, and no
// sideways bar shows (the long row widened them all and pushed every row's
// buttons out of sight).
TEST_F(EventQuickPreviewTest, ALongNameWrapsAndEveryRowKeepsItsButtonsInView)
{
    const qint64 swim = event(tomorrow);
    const qint64 ann = linkedContact(swim, "c1", "Ann", tomorrow);
    const qint64 longest = linkedContact(
        swim, "c2", "Alexandrina-Maximiliana Konstantinopoulou-Vanderbilt-Featherstonehaugh Montgomery-Worthington",
        tomorrow);
    auto d = dialog(swim, tomorrow);
    // Lets pending layout work run first, since the widths and heights are measured below.
    QCoreApplication::processEvents();
    auto* scroll = d->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    for (const qint64 subject : {ann, longest})
        for (QToolButton* button : {d->presentButton(subject), d->absentButton(subject)}) {
            ASSERT_TRUE(button);
            // The button's rectangle is carried over into the viewport's coordinates, because the
            // two have different parents.
            const QRect shown(button->mapTo(scroll->viewport(), QPoint(0, 0)), button->size());
            // Only the sideways extent is tested: a strip one pixel high at the top stands for the
            // button, so a row lower down in the list does not fail.
            EXPECT_TRUE(scroll->viewport()->rect().contains(QRect(shown.left(), 0, shown.width(), 1)))
                << button->objectName().toStdString() << " lies outside the list's width";
        }
    auto* title = d->findChild<QLabel*>(QStringLiteral("title_%1").arg(longest));
    ASSERT_TRUE(title);
    // More than one and a half line heights can only come from a second line, whatever the font.
    EXPECT_GT(title->height(), title->fontMetrics().height() * 3 / 2) << "the long name wraps";
}

TEST_F(EventQuickPreviewTest, PresentWritesTheDaysRecordAndACapacityStopsIt)
{
    // The third argument is the capacity. Ann, Bob and the student Lina are linked, so the header
    // reads 3/10 before anyone is marked.
    const qint64 swim = event(tomorrow, true, 10);
    const qint64 ann = linkedContact(swim, "c1", "Ann", tomorrow);
    linkedContact(swim, "c2", "Bob", tomorrow);
    const qint64 club = studentClass("Sunflowers");
    contact("p1", "Maya Parent");
    const qint64 kid = student("Lina", "Khoury", QStringLiteral("p1"), club);
    AttendanceSubjectService subjects(*db);
    // The subject names the parent contact and the child together; the row then takes the child's
    // name as its title and the parent for the line below.
    const qint64 child = subjects.createIndividualSubject(QStringLiteral("p1"), kid);
    subjects.linkSubjectToEvent(swim, child, tomorrow.startOfDay());
    auto d = dialog(swim, tomorrow);
    EXPECT_TRUE(d->infoText().contains("3/10"));
    EXPECT_TRUE(d->infoText().contains("All day"));
    EXPECT_EQ(d->rowTitle(child), "Lina Khoury");
    EXPECT_EQ(d->rowSubtitle(child), "Parent: Maya Parent");
    EXPECT_EQ(d->status(ann), "pending");
    EXPECT_TRUE(d->presentButton(ann)->isEnabled());
    d->presentButton(ann)->click();
    // The mark is written away from the click, so the row and the table are read only once the
    // preview is idle again.
    ORVO_TRY_VERIFY_WITH_TIMEOUT(!d->isBusy(), 10000);
    EXPECT_EQ(d->status(ann), "present");
    EXPECT_TRUE(d->rowSubtitle(ann).startsWith("Checked in at "));
    EXPECT_FALSE(d->presentButton(ann)->isEnabled());
    EXPECT_EQ(count("SELECT COUNT(*) FROM attendance_records WHERE subject_id = ? AND status = 'present'", {ann}), 1);
    test::grabToPng(d.get(), QStringLiteral("attendance_event_preview"));
    // A check-out taken elsewhere leaves its time on the row too.
    EXPECT_FALSE(d->rowSubtitle(ann).contains("Checked out at "));
    GenericAttendanceService(*db).checkOut(swim, ann, tomorrow.startOfDay());
    // The check-out was written past the first preview, so a new one is opened to read it.
    auto again = dialog(swim, tomorrow);
    EXPECT_TRUE(again->rowSubtitle(ann).contains(QStringLiteral(" \u00B7 Checked out at "))) << again->rowSubtitle(ann).toStdString();
    // Both times show whole beside the parent's line, in a window of the preview's width.
    auto* shown = again->findChild<QLabel*>(QStringLiteral("subtitle_%1").arg(ann));
    ASSERT_TRUE(shown);
    QCoreApplication::processEvents();
    // Each line is measured on its own, as the label breaks them itself; a line wider than the
    // label would be cut off.
    for (const QString& line : shown->text().split(QLatin1Char('\n')))
        EXPECT_LE(shown->fontMetrics().horizontalAdvance(line), shown->contentsRect().width()) << line.toStdString();

    // Room for one, and Cara's record takes it, so Dan's mark below goes over the limit.
    const qint64 small = event(tomorrow, true, 1, "Small");
    const qint64 first = linkedContact(small, "c3", "Cara", tomorrow);
    const qint64 second = linkedContact(small, "c4", "Dan", tomorrow);
    record(small, first, tomorrow, "present");
    auto full = dialog(small, tomorrow);
    full->setAttendance(second, QStringLiteral("present"));
    ORVO_TRY_VERIFY_WITH_TIMEOUT(!full->isBusy(), 10000);
    EXPECT_TRUE(snack().startsWith("Error updating attendance: ")) << snack().toStdString();
    // The failed write leaves the row as it was, and the button works again so that the user can
    // retry.
    EXPECT_EQ(full->status(second), "pending");
    EXPECT_TRUE(full->presentButton(second)->isEnabled());
}

TEST_F(EventQuickPreviewTest, ADayThatIsNoOccurrenceDisablesTheMarks)
{
    // The event falls three days after tomorrow while Ann's link begins tomorrow: she has a row in
    // tomorrow's preview, but the day is no occurrence.
    const qint64 once = event(tomorrow.addDays(3), false);
    const qint64 ann = linkedContact(once, "c1", "Ann", tomorrow);
    auto d = dialog(once, tomorrow);
    EXPECT_FALSE(d->occursOnDay());
    EXPECT_FALSE(d->presentButton(ann)->isEnabled());
    // Goes past the disabled button, so the refusal has to come from the preview itself.
    d->setAttendance(ann, QStringLiteral("present"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM attendance_records"), 0);
}

// A tap on a row asks first: declined, nothing changes; accepted, present
// goes absent (its arrival kept in the notes) and anything else present.
TEST_F(EventQuickPreviewTest, TappingARowAsksThenFlipsPresentToAbsentAndAnythingElseToPresent)
{
    struct Case {
        const char* before;  // nullptr: no record of the day
        const char* after;
    };
    // The order matters: the second case, present to absent, is looked up again after the loop as
    // ids[1].
    const Case cases[] = {{nullptr, "present"}, {"present", "absent"}, {"absent", "present"}, {"late", "present"}};
    const qint64 swim = event(tomorrow, true);
    std::vector<qint64> ids;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        ids.push_back(linkedContact(swim, QStringLiteral("c%1").arg(i), QStringLiteral("Member %1").arg(i), tomorrow));
        // A null case writes nothing, so its row starts as pending.
        if (cases[i].before) record(swim, ids.back(), tomorrow, cases[i].before);
    }
    auto d = dialog(swim, tomorrow);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].before ? cases[i].before : "pending");
        auto* row = d->findChild<QWidget*>(QStringLiteral("row_%1").arg(ids[i]));
        ASSERT_NE(row, nullptr);
        const QString before = d->status(ids[i]);
        answer = false;
        // The click lands 8 pixels from the left edge at half height, so that the row takes it and
        // not one of its buttons.
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(8, row->height() / 2));
        EXPECT_EQ(asked.size(), 1);
        // Checked without waiting: after a refusal no write may even have begun.
        EXPECT_FALSE(d->isBusy()) << "declined: nothing written";
        EXPECT_EQ(d->status(ids[i]), before);
        answer = true;
        // The row is looked up again instead of reusing the earlier pointer, as the rows may have
        // been rebuilt.
        row = d->findChild<QWidget*>(QStringLiteral("row_%1").arg(ids[i]));
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(8, row->height() / 2));
        ORVO_TRY_VERIFY_WITH_TIMEOUT(!d->isBusy(), 10000);
        EXPECT_EQ(d->status(ids[i]), cases[i].after);
        // A flip changes the day's record in place: one live record per subject, including the one
        // that started with none.
        EXPECT_EQ(count("SELECT COUNT(*) FROM attendance_records WHERE subject_id = ? AND deleted_at IS NULL", {ids[i]}), 1);
        // Each case has asked twice by now; emptying the list lets the next one, and the check
        // after the loop, count from zero.
        asked.clear();
    }
    // The present member's arrival went into the notes, not away.
    const auto absent = GenericAttendanceService(*db).getAttendanceForSubjectOnDate(swim, ids[1], tomorrow.startOfDay());
    ASSERT_TRUE(absent);
    // An absent record holds no arrival, so its time is found in the notes alone.
    EXPECT_FALSE(absent->checkInTime);
    EXPECT_TRUE(absent->notes && absent->notes->contains(QStringLiteral("had checked in at 00:00"))) << absent->notes.value_or("").toStdString();
    // Its Absent button over an arrival asks too; a new arrival pressed twice keeps its first time.
    const qint64 extra = linkedContact(swim, QStringLiteral("c9"), QStringLiteral("Nine"), tomorrow);
    auto again = dialog(swim, tomorrow);
    again->setAttendance(extra, QStringLiteral("present"));
    ORVO_TRY_VERIFY_WITH_TIMEOUT(!again->isBusy(), 10000);
    // The first arrival is kept to compare with the record after the second press.
    const auto first = GenericAttendanceService(*db).getAttendanceForSubjectOnDate(swim, extra, tomorrow.startOfDay());
    again->setAttendance(extra, QStringLiteral("present"));
    ORVO_TRY_VERIFY_WITH_TIMEOUT(!again->isBusy(), 10000);
    EXPECT_EQ(GenericAttendanceService(*db).getAttendanceForSubjectOnDate(swim, extra, tomorrow.startOfDay())->checkInTime,
              first->checkInTime);
    answer = false;
    again->absentButton(extra)->click();
    // The list was emptied in the loop and two Present presses added nothing, so this one question
    // belongs to the Absent button. It was declined, and the status stays.
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(again->status(extra), "present");
}

TEST_F(EventQuickPreviewTest, AnArabicPreviewSpeaksArabic)
{
    const qint64 swim = event(tomorrow, true);
    contact("p1", "Maya Parent");
    const qint64 kid = student("Lina", "Khoury", QStringLiteral("p1"), studentClass("Sunflowers"));
    AttendanceSubjectService subjects(*db);
    const qint64 child = subjects.createIndividualSubject(QStringLiteral("p1"), kid);
    subjects.linkSubjectToEvent(swim, child, tomorrow.startOfDay());
    // Language and direction are set before the preview is built, as its texts are made in the
    // language active at that time.
    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    QApplication::setLayoutDirection(Qt::RightToLeft);
    auto d = dialog(swim, tomorrow);
    test::grabToPng(d.get(), QStringLiteral("attendance_event_preview_ar"));
    // Set back ahead of the checks: the preview already holds its texts, and a failed check cannot
    // leave the next test in Arabic.
    QApplication::setLayoutDirection(Qt::LeftToRight);
    AppLocalizations::setActiveLocale(QStringLiteral("en"));
    // This event has no capacity, so the line is just the time range, without a count as in 3/10.
    EXPECT_EQ(d->infoText(), QStringLiteral("طوال اليوم"));
    EXPECT_EQ(d->rowSubtitle(child), QStringLiteral("ولي الأمر: Maya Parent"));
    // A Latin name still starts at the right of an Arabic row.
    EXPECT_TRUE(d->findChild<QLabel*>(QStringLiteral("title_%1").arg(child))->alignment().testFlag(Qt::AlignRight));
    EXPECT_EQ(d->presentButton(child)->toolTip(), QStringLiteral("حاضر"));
    EXPECT_EQ(d->absentButton(child)->toolTip(), QStringLiteral("غائب"));
    EXPECT_NE(d->findChild<QPushButton*>(QStringLiteral("goToEventPage")), nullptr);
    EXPECT_EQ(d->findChild<QPushButton*>(QStringLiteral("goToEventPage"))->text(), QStringLiteral("الذهاب إلى صفحة الفعالية"));
}

TEST(EventQuickPreviewTimes, AllDayAndOpenEnds)
{
    AttendanceEvent e;
    EXPECT_EQ(EventQuickPreviewDialog::timeRange(e, QDate(2025, 1, 6)), "All day");
    TimeConstraint c;
    e.timeConstraint = c;
    // A constraint with both ends empty reads the same as none.
    EXPECT_EQ(EventQuickPreviewDialog::timeRange(e, QDate(2025, 1, 6)), "All day");
    c.startTime = TimeConstraint::timeOfDay(QTime(9, 0));
    // The event holds its own copy, so the changed constraint has to be assigned again.
    e.timeConstraint = c;
    // A start without an end shows a question mark in place of the missing time.
    EXPECT_EQ(EventQuickPreviewDialog::timeRange(e, QDate(2025, 1, 6)), "09:00 - ?");
}

class SubjectFilterDialogTest : public test::AttendanceDayFixture {};

TEST_F(SubjectFilterDialogTest, OneTilePerStudentAndTheSearchReadsSubtitles)
{
    contact("p1", "Maya Parent");
    const qint64 kid = student("Lina", "Khoury", QStringLiteral("p1"));
    // Two subjects of one student are inserted directly, so the dialog has duplicates to fold into
    // one tile.
    db->connection().execute("INSERT INTO attendance_subjects (subject_type, individual_contact_id, student_id) "
                             "VALUES ('individual', 'p1', ?), ('individual', 'p1', ?)", {kid, kid});
    const qint64 club = studentClass("Sunflowers");
    db->connection().execute("INSERT INTO attendance_subjects (subject_type, student_group_id) VALUES ('group', ?)", {club});
    SubjectFilterDialog d({}, [p = path] { return AppDatabase::open(p); });
    d.show();
    ORVO_TRY_VERIFY_WITH_TIMEOUT(!d.isLoading(), 10000);
    // A heading starts with "#" and carries its number of tiles, 1 here despite the two subjects.
    // Other rows are title and subtitle joined by a bar.
    EXPECT_EQ(d.rowTexts(), (QStringList{"# Individuals (1)", "Lina Khoury|Parent: Maya Parent", "# Groups (1)",
                                         "Sunflowers|Student Class"}));
    test::grabToPng(&d, QStringLiteral("attendance_subject_filter"));
    // The word occurs only in the subtitle "Student Class", so a match on titles alone would find
    // nothing. The heading of the emptied section goes as well.
    d.searchField()->setText(QStringLiteral("class"));
    EXPECT_EQ(d.rowTexts(), (QStringList{"# Groups (1)", "Sunflowers|Student Class"}));
    d.searchField()->setText(QStringLiteral("nothing"));
    EXPECT_TRUE(d.rowTexts().isEmpty());
}

// The footer, "Clear All", the tick of a tile, the two empty texts and what
// each way of closing hands back.
// The dialog's corners of 16 are cut out of its window, the middle of each
// edge kept.
TEST_F(SubjectFilterDialogTest, TheDialogHasRoundedCorners)
{
    SubjectFilterDialog d({}, [p = path] { return AppDatabase::open(p); });
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    const QRegion mask = d.mask();
    ASSERT_FALSE(mask.isEmpty());
    // The points lie one pixel inside the window on both axes; width minus 2 mirrors 1, because
    // the last column is width minus 1.
    for (const QPoint& corner : {QPoint(1, 1), QPoint(d.width() - 2, 1), QPoint(1, d.height() - 2), QPoint(d.width() - 2, d.height() - 2)})
        EXPECT_FALSE(mask.contains(corner)) << corner.x() << "," << corner.y();
    EXPECT_TRUE(mask.contains(QPoint(d.width() / 2, 1)));
    EXPECT_TRUE(mask.contains(QPoint(1, d.height() / 2)));
}

TEST_F(SubjectFilterDialogTest, TheChoiceIsTheDialogsOwnUntilApply)
{
    const auto open = [p = path] { return AppDatabase::open(p); };
    const auto visible = [](QDialog& d, const char* name) { return d.findChild<QWidget*>(QLatin1String(name))->isVisible(); };
    const auto emptyText = [](QDialog& d) { return d.findChild<QLabel*>(QStringLiteral("subjectsEmpty"))->text(); };
    {
        SubjectFilterDialog none({}, open);
        none.show();
        // Read right after show(), before the wait: the spinner is seen only until the subjects
        // arrive.
        EXPECT_TRUE(none.findChild<BusySpinner*>()->isVisible());
        ORVO_TRY_VERIFY_WITH_TIMEOUT(!none.isLoading(), 10000);
        // With no subjects in the file this text appears; a search that matches none of the
        // existing ones gets another, checked further down.
        EXPECT_EQ(emptyText(none), "No subjects found");
        EXPECT_FALSE(visible(none, "selectedCount"));
    }

    contact("p1", "Maya Parent");
    const qint64 kid = student("Lina", "Khoury", QStringLiteral("p1"));
    const qint64 gone = student("Omar", "Haddad", QStringLiteral("p1"));
    db->connection().execute("INSERT INTO attendance_subjects (subject_type, individual_contact_id, student_id) "
                             "VALUES ('individual', 'p1', ?), ('individual', 'p1', ?)", {kid, gone});
    // Deleted after its subject was made, so the subject remains and points to a student that is
    // gone.
    db->connection().execute("UPDATE students SET deleted_at = '2025-01-01T00:00:00Z' WHERE id = ?", {gone});
    const qint64 club = studentClass("Sunflowers");
    db->connection().execute("INSERT INTO attendance_subjects (subject_type, student_group_id) VALUES ('group', ?)", {club});
    const qint64 clubSubject = db->connection().query("SELECT id FROM attendance_subjects WHERE student_group_id = ?", {club})
                                   .front().value(QStringLiteral("id")).integer();

    // 999 stands for a chosen subject that the file does not have: it has no tile, but the dialog
    // keeps it in the choice.
    SubjectFilterDialog d({clubSubject, 999}, open);
    d.show();
    EXPECT_EQ(d.focusWidget(), d.searchField());
    ORVO_TRY_VERIFY_WITH_TIMEOUT(!d.isLoading(), 10000);
    // A deleted student's subject keeps its own name (its contact's) and no parent line.
    EXPECT_EQ(d.rowTexts(), (QStringList{"# Individuals (2)", "Lina Khoury|Parent: Maya Parent", "Maya Parent|",
                                         "# Groups (1)", "Sunflowers|Student Class"}));
    QListWidget* list = d.list();
    QListWidgetItem* clubTile = list->findItems(QStringLiteral("Sunflowers"), Qt::MatchExactly).front();
    EXPECT_EQ(clubTile->data(Qt::CheckStateRole).toInt(), Qt::Checked);
    // The club and 999 are both counted, although only one tile is ticked.
    EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("selectedCount"))->text(), "2 selected");
    EXPECT_TRUE(visible(d, "clearAll"));

    // A click anywhere on a tile ticks it.
    QListWidgetItem* lina = list->findItems(QStringLiteral("Lina Khoury"), Qt::MatchExactly).front();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(lina).center());
    // The club, 999 and now Lina make three.
    EXPECT_EQ(d.selected().size(), 3U);
    EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("selectedCount"))->text(), "3 selected");
    test::grabToPng(&d, QStringLiteral("attendance_subject_filter_ticked"));
    // Space on the keyboard's tile ticks it off and on again.
    list->setCurrentItem(lina);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(d.selected().size(), 2U);
    EXPECT_EQ(lina->data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(d.selected().size(), 3U);

    d.searchField()->setText(QStringLiteral("nothing"));
    EXPECT_EQ(emptyText(d), "No subjects match your search");
    d.searchField()->clear();

    // Empties the choice, 999 included, and leaves the dialog open; nothing is handed back until
    // Apply is pressed.
    d.clearAll();
    EXPECT_FALSE(visible(d, "selectedCount"));
    EXPECT_FALSE(visible(d, "clearAll"));
    EXPECT_TRUE(d.isVisible());
    d.findChild<QPushButton*>(QStringLiteral("apply"))->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // An empty choice that was accepted differs from a rejected dialog: it clears the filter
    // instead of leaving it.
    EXPECT_TRUE(d.selected().empty());

    // Cancel and the close button hand nothing back.
    for (const char* way : {"cancel", "close"}) {
        SubjectFilterDialog other({clubSubject}, open);
        other.show();
        ORVO_TRY_VERIFY_WITH_TIMEOUT(!other.isLoading(), 10000);
        if (QLatin1String(way) == QLatin1String("cancel"))
            other.findChild<QPushButton*>(QStringLiteral("cancel"))->click();
        else
            other.findChild<QToolButton*>(QStringLiteral("closeDialog"))->click();
        EXPECT_EQ(other.result(), QDialog::Rejected) << way;
    }

    LocaleService::instance().setLocale(QStringLiteral("ar"), false);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    // Built after the switch, so its texts and its mirrored layout are made in Arabic.
    SubjectFilterDialog arabic({clubSubject}, open);
    arabic.show();
    ORVO_TRY_VERIFY_WITH_TIMEOUT(!arabic.isLoading(), 10000);
    EXPECT_EQ(arabic.rowTexts().front(), "# أفراد (2)");
    EXPECT_EQ(arabic.findChild<QLabel*>(QStringLiteral("selectedCount"))->text(), "1 محدد");
    test::grabToPng(&arabic, QStringLiteral("attendance_subject_filter_ar"));
    QApplication::setLayoutDirection(Qt::LeftToRight);
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
}

TEST_F(AttendanceEventsPageTest, GrabsOfTheCalendarAndSettingsInBothLanguages)
{
    for (const char* n : {"Swim", "Art", "Music", "Chess", "Drama"}) {
        // The five events share 09:00 to 10:30, so on days when Swim also falls they crowd into
        // the same hours of the grid.
        AttendanceEventValues v = dailyValues(n, QTime(9, 0), QTime(10, 30));
        if (v.name == QLatin1String("Swim")) {
            // A card with every chip, to see them wrap on a narrow page.
            v.recurrencePattern->frequency = RecurrenceFrequency::weekly;
            // The pattern was already set by dailyValues, so it can be changed in place here.
            v.recurrencePattern->daysOfWeek = std::vector<int>{1, 3, 5};
            Location pool;
            pool.name = QStringLiteral("Municipal pool, lane 4");
            v.location = pool;
            v.capacity = 25;
            v.requiresCheckout = true;
            v.description = QStringLiteral("Bring a towel and a cap");
        }
        AttendanceEventService(*db).createEvent(v);
    }
    AttendanceEventsPageOptions o;
    // 09:45 lies inside the events, so the grab shows the present moment running through them.
    o.clock = [this] { return QDateTime(today, QTime(9, 45)); };
    auto p = page(o);
    // Starts the grab at the top of the day, whatever position the grid chose for itself.
    p->calendar()->verticalScrollBar()->setValue(0);
    test::grabToPng(p.get(), QStringLiteral("attendance_events_calendar"));
    CalendarSettingsDialog settings({45, QTime(7, 0), QTime(18, 0)});
    settings.show();
    test::grabToPng(&settings, QStringLiteral("attendance_calendar_settings"));

    LocaleService::instance().setLocale(QStringLiteral("ar"), false);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    auto arabic = page(o);
    test::grabToPng(arabic.get(), QStringLiteral("attendance_events_calendar_ar"));
    {
        // The working hours read with the calendar rows' digits, not the page's.
        CalendarSettingsDialog arabicSettings({30, QTime(7, 0), QTime(18, 0)});
        const auto hours = arabicSettings.findChildren<QTimeEdit*>();
        ASSERT_EQ(hours.size(), 2);
        EXPECT_EQ(hours[0]->text(), "07:00");
        EXPECT_EQ(hours[1]->text(), "18:00");
        // A custom length typed in Arabic-Indic or Persian digits is those minutes.
        EXPECT_EQ(CalendarSettingsDialog::customInterval(QStringLiteral("٤٥")), 45);
        EXPECT_EQ(CalendarSettingsDialog::customInterval(QStringLiteral("۲۰")), 20);
    }
    arabic->setViewMode(AttendanceViewMode::cards);
    test::grabToPng(arabic.get(), QStringLiteral("attendance_events_cards_ar"));
    arabic->resize(640, 760);
    // At 640 pixels the chips wrap and the card grows beyond its usual height plus the gap. The
    // height is waited for because the list lays out again after the resize.
    ORVO_TRY_VERIFY(arabic->listView()->visualRect(arabic->model().index(0, 0)).height() > EventCardDelegate::kCardHeight + EventCardDelegate::kGap);
    // Narrow: the New Event button keeps only its icon and its tooltip.
    auto* newEvent = arabic->findChild<QToolButton*>(QStringLiteral("newEventButton"));
    EXPECT_TRUE(newEvent->text().isEmpty());
    EXPECT_EQ(newEvent->toolTip(), QStringLiteral("فعالية جديدة"));
    // With its text gone the button must also shrink, not just leave a blank space.
    ORVO_TRY_VERIFY(newEvent->width() < 60);
    test::grabToPng(arabic.get(), QStringLiteral("attendance_events_cards_narrow_ar"));
    EXPECT_EQ(arabic->calendar()->todayButton()->text(), QStringLiteral("اليوم"));
    QApplication::setLayoutDirection(Qt::LeftToRight);
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
}

// The settings' words are English in both languages. On an Arabic desktop
// they read as in English ("min 30" before), and each title stands beside
// its symbol instead of at the far side of its row.
TEST_F(AttendanceEventsPageTest, CalendarSettingsReadInOrderBesideTheirSymbolsOnAnArabicDesktop)
{
    // The guard restores the direction even when a failed assertion leaves the test early.
    const auto restore = qScopeGuard([] { QApplication::setLayoutDirection(Qt::LeftToRight); });
    const auto chipShots = [](Qt::LayoutDirection desktop) {
        QApplication::setLayoutDirection(desktop);
        CalendarSettingsDialog d({30, QTime(7, 0), QTime(18, 0)});
        // A fixed width makes both runs the same size, so the grabs can be compared pixel by
        // pixel.
        d.resize(400, d.sizeHint().height());
        d.show();
        std::vector<QImage> shots;
        for (int i = 0; i < 4; ++i) {
            auto* chip = d.findChild<QPushButton*>(QStringLiteral("intervalChip%1").arg(i));
            // A missing chip becomes a null picture, which the assertion in the comparing loop
            // reports with its number.
            shots.push_back(chip ? chip->grab().toImage() : QImage());
        }
        return shots;
    };
    const auto english = chipShots(Qt::LeftToRight);
    const auto arabic = chipShots(Qt::RightToLeft);
    for (int i = 0; i < 4; ++i) {
        ASSERT_FALSE(english[i].isNull()) << i;
        EXPECT_TRUE(arabic[i] == english[i]) << "chip " << i << " reads as in English";
    }

    for (const Qt::LayoutDirection desktop : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(int(desktop));
        QApplication::setLayoutDirection(desktop);
        CalendarSettingsDialog d({45, QTime(7, 0), QTime(18, 0)});
        d.resize(400, d.sizeHint().height());
        d.show();
        // Without an alpha channel, pixels of the same colour compare as equal numbers, which the
        // search for ink below relies on.
        const QImage shot = d.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const bool rtl = desktop == Qt::RightToLeft;
        // Measures from the drawn text and not from the label's frame: a wide label can touch its
        // symbol while its text sits at the far side.
        const auto near = [&](const char* name, const char* symbolName) {
            auto* label = d.findChild<QLabel*>(QLatin1String(name));
            auto* symbol = d.findChild<QLabel*>(QLatin1String(symbolName));
            // A failed assertion leaves only this function, so the remaining pairs are still
            // checked.
            ASSERT_TRUE(label && symbol) << name;
            const QRect area(label->mapTo(&d, QPoint(0, 0)), label->size());
            const QRect mark(symbol->mapTo(&d, QPoint(0, 0)), symbol->size());
            // The ink's edge on the symbol's side.
            const QRgb ground = shot.pixel(rtl ? area.left() : area.right(), area.top());
            int edge = -1;
            // Walks column by column from the symbol's side and stops at the first column with a
            // pixel unlike the background.
            for (int step = 0; step < area.width() && edge < 0; ++step) {
                const int x = rtl ? area.right() - step : area.left() + step;
                for (int y = area.top(); y <= area.bottom(); ++y)
                    if (shot.pixel(x, y) != ground) {
                        edge = x;
                        break;
                    }
            }
            ASSERT_GE(edge, 0) << name << " is drawn";
            // Left to right, a symbol ending at x 40 and ink starting at 52 give a gap of 12,
            // which passes; mirrored, the subtraction turns round so that the gap stays positive.
            const int gap = rtl ? mark.left() - edge : edge - mark.right();
            EXPECT_LE(gap, 24) << name << " stands beside its symbol";
        };
        near("settingsTitle", "settingsSymbol");
        // Title and subtitle are both measured against the same symbol.
        near("settingsSubtitle", "settingsSymbol");
        near("intervalTitle", "intervalTitleSymbol");
        near("hoursTitle", "hoursTitleSymbol");
        near("startLabel", "startLabelSymbol");
        near("endLabel", "endLabelSymbol");
    }
}

// A new choice of interval fills its chip over 150 ms, and the old one
// empties alike; the first look is not animated (the chips changed at once).
TEST_F(AttendanceEventsPageTest, CalendarSettingsChipsChangeOverAHundredAndFiftyMilliseconds)
{
    CalendarSettingsDialog d({30, QTime(7, 0), QTime(18, 0)});
    d.show();
    // Looks the animations up afresh on each call, so the result shrinks as finished ones are
    // removed.
    const auto changes = [&] { return d.findChildren<QVariantAnimation*>(QStringLiteral("intervalChipChange")); };
    EXPECT_TRUE(changes().isEmpty()) << "the first look is not animated";
    // A filled chip's style begins with the primary colour as its background, so the start of the
    // style tells whether it is filled.
    const QString filled = QStringLiteral("background:") + AppTheme::current().scheme.primary.name();
    auto* fifteen = d.findChild<QPushButton*>(QStringLiteral("intervalChip0"));
    auto* thirty = d.findChild<QPushButton*>(QStringLiteral("intervalChip1"));
    ASSERT_TRUE(fifteen && thirty);
    // The dialog opens with 30 minutes, which is the second chip, already filled without an
    // animation.
    EXPECT_TRUE(thirty->styleSheet().startsWith(filled));
    fifteen->click();
    const auto running = changes();
    ASSERT_EQ(running.size(), 2) << "the old choice and the new one";
    for (const QVariantAnimation* change : running) {
        EXPECT_EQ(change->state(), QAbstractAnimation::Running);
        // Zero would mean an instant change.
        EXPECT_GT(change->duration(), 0);
        EXPECT_LE(change->duration(), 150);
    }
    EXPECT_FALSE(fifteen->styleSheet().startsWith(filled)) << "not filled at once";
    // An empty list means both changes have ended and their objects are gone; only then do the
    // chips carry their final style.
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes().isEmpty(); }, 5000));
    EXPECT_TRUE(fifteen->styleSheet().startsWith(filled));
    EXPECT_FALSE(thirty->styleSheet().startsWith(filled)) << "the old choice is emptied";
    EXPECT_EQ(d.result().intervalMinutes, 15);
}

// The slot count's information box reads in every theme (about 2:1 on the dark one before).
TEST_F(AttendanceEventsPageTest, CalendarSettingsPreviewReadsOnItsBoxInEveryTheme)
{
    const test::KeptTheme kept;
    // The themes are held as functions and called in the loop, once to apply and once to name the
    // theme in a failure.
    for (const auto theme : {&AppTheme::lightTheme, &AppTheme::darkTheme}) {
        test::applyTheme(theme());
        CalendarSettingsDialog d({30, QTime(7, 0), QTime(18, 0)});
        d.resize(400, d.sizeHint().height());
        d.show();
        auto* preview = d.findChild<QLabel*>(QStringLiteral("slotPreview"));
        ASSERT_TRUE(preview);
        // Grabs the label's own area out of the dialog, so the box behind the text is in the
        // picture too.
        const QImage shot = d.grab(QRect(preview->mapTo(&d, QPoint(0, 0)), preview->size()))
                                .toImage()
                                .convertToFormat(QImage::Format_RGB32);
        // The box's ground is its commonest colour; its text the one farthest from it.
        std::map<QRgb, int> counts;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) ++counts[shot.pixel(x, y)];
        // The text covers less area than its background, so the most frequent colour is the
        // background.
        const QColor ground(std::max_element(counts.begin(), counts.end(), [](auto a, auto b) {
                                return a.second < b.second;
                            })->first);
        // 1 is the lowest possible contrast ratio. The highest one found is taken, because
        // smoothed letter edges give many colours between the text and its background.
        double best = 1;
        for (const auto& [rgb, n] : counts) best = std::max(best, toneContrast(QColor(rgb), ground));
        EXPECT_GE(best, 4.5) << (theme().isDark() ? "dark" : "light");
    }
}

// The header's view buttons take the program's focus ring at 3:1 or more
// against what lies on each side of it, in either view and theme (on the
// dark header, the ring of the card view's button beside the filled
// calendar button was a dark grey of about 2.5:1).
TEST_F(AttendanceEventsPageTest, TheViewButtonsFocusRingStandsOutInEveryTheme)
{
    const test::KeptTheme kept;
    // The ring is drawn by a helper on the application, which the test has to install itself.
    FocusRing::install(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    for (const auto theme : {&AppTheme::lightTheme, &AppTheme::oceanBlueTheme, &AppTheme::darkTheme}) {
        test::applyTheme(theme());
        // A new page for each theme, built after the theme is applied.
        auto p = page();
        p->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(p.get()));
        for (const char* shown : {"calendarViewButton", "cardViewButton"}) {
            auto* showing = p->findChild<QToolButton*>(QString::fromLatin1(shown));
            ASSERT_TRUE(showing);
            // The click makes this view the shown one, so its button is the filled one beside or
            // under the ring.
            showing->click();
            // Tab onto each view button, as a person walks the header.
            for (const char* name : {"cardViewButton", "calendarViewButton"}) {
                const std::string trace = std::string(theme().isDark() ? "dark " : "light ") + shown + " shown, ring on " + name;
                SCOPED_TRACE(trace);
                auto* button = p->findChild<QToolButton*>(QString::fromLatin1(name));
                // The walk starts at the filter button, so one Tab reaches the card button and a
                // second one the calendar button.
                auto* before = p->findChild<QToolButton*>(QStringLiteral("filterButton"));
                before->setFocus(Qt::OtherFocusReason);
                QTest::keyClick(before, Qt::Key_Tab);
                if (QByteArray(name) == "calendarViewButton") QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                // Makes sure the ring measured below belongs to the button named in the trace.
                ASSERT_EQ(QApplication::focusWidget(), button);
                QFrame* ring = FocusRing::shown();
                ASSERT_TRUE(ring);
                const QRegularExpressionMatch color =
                    QRegularExpression(QStringLiteral("solid (#[0-9a-fA-F]{6})")).match(ring->styleSheet());
                ASSERT_TRUE(color.hasMatch()) << ring->styleSheet().toStdString();
                const QColor stroke(color.captured(1));
                // What lies just outside the ring and in its gap, at the middle of each side.
                ring->hide();
                const QImage shot = p->grab().toImage();
                ring->show();
                // The ring's place is relative to its parent, so it is carried over to the page's
                // coordinates, in which the picture was taken.
                const QRect r(ring->parentWidget()->mapTo(p.get(), ring->geometry().topLeft()), ring->size());
                const qreal scale = shot.devicePixelRatio();
                // The picture is in device pixels: at a scale of 2, point 10 of the page is pixel
                // 20.
                const auto at = [&](int x, int y) { return QColor(shot.pixel(int(x * scale), int(y * scale))); };
                const int midX = r.center().x(), midY = r.center().y();
                // Eight samples, two on each side: one pixel outside the ring and two pixels
                // inside its edge, past the stroke.
                const std::vector<QColor> around = {at(r.left() - 1, midY), at(r.left() + 2, midY),
                                                    at(r.right() + 1, midY), at(r.right() - 2, midY),
                                                    at(midX, r.top() - 1), at(midX, r.top() + 2),
                                                    at(midX, r.bottom() + 1), at(midX, r.bottom() - 2)};
                // The ring must stand out against each sample, as a button can have the header on
                // one side and a filled neighbour on the other.
                for (const QColor& c : around)
                    EXPECT_GE(toneContrast(stroke, c), 3.0) << stroke.name().toStdString() << " on " << c.name().toStdString();
            }
        }
    }
}

}  // namespace
}  // namespace orvo
