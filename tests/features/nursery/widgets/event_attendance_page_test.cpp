// The event attendance page, its subject cards, the session limit dialog,
// the group threshold dialog and the add-subject dialog, offscreen on a real
// business file in Beirut.
#include "app/data/app_database.h"
#include "app/features/nursery/pages/create_event_page.h"
#include "app/features/nursery/pages/event_attendance_page.h"
#include "app/features/nursery/services/attendance_event_service.h"
#include "app/features/nursery/services/attendance_subject_service.h"
#include "app/services/sync/table_change_relay.h"
#include "app/features/nursery/services/event_group_settings_service.h"
#include "app/features/nursery/services/group_attendance_stats_service.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "base/sqlite/wal_flusher.h"
#include "app/widgets/notification_card.h"
#include "app/widgets/focus_ring.h"
#include "app/widgets/material_icons.h"
#include "app/core/user_session.h"
#include "app/features/nursery/widgets/add_subject_dialog.h"
#include "app/features/nursery/widgets/attendance_times_dialog.h"
#include "app/features/nursery/widgets/dialog_parts.h"
#include "app/features/nursery/widgets/event_attendance_panel.h"
#include "app/features/nursery/widgets/group_threshold_config_dialog.h"
#include "app/features/nursery/widgets/session_limit_dialog.h"
#include "app/features/recurring/services/subscription_service.h"
#include "app/features/nursery/widgets/subject_attendance_card.h"
#include "app/features/nursery/widgets/subject_card_list.h"
#include "app/l10n/app_localizations.h"
#include "app/theme/app_theme.h"
#include "tests/pages/page_test_theme.h"
#include "tests/features/nursery/attendance_day_fixture.h"
#include "tests/support/readability.h"
#include "tests/support/screenshot.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <QTest>
#include <QScrollArea>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace orvo {
namespace {

// Drives the attendance page, its cards and its dialogs as real widgets over the day fixture's
// business file, and compares what the widgets show, what the controller holds and what the tables
// store. A page test writes its rows first, opens a page that loads through a second connection to
// the same file, and waits for the day before touching a card. A mark reloads the day and can
// replace the whole list, so cards and buttons are looked up again after each wait. Card, times
// and threshold tests feed hand-made data straight to the widget and need no page.
class EventAttendancePageTest : public test::AttendanceDayFixture {
protected:
    // The list holds one event, so index 0 is its single valid position, and the day passed in
    // becomes the page's today, which may differ from the fixture's own today. The helper returns
    // after the load has finished, so callers can read cards at once. The default width of 1100
    // lies on the wide side of the 700-pixel limit.
    std::unique_ptr<EventAttendancePage> page(qint64 eventId, QDate day, int width = 1100)
    {
        EventAttendancePage::Options o;
        o.events = {stored(eventId)};
        o.currentIndex = 0;
        o.today = day;
        // The path is copied into the lambda because it is called after this function has moved
        // the options away. Every call opens a separate database object, so the page's background
        // reads do not go through the connection the test itself writes with.
        o.workerDatabase = [p = path] { return AppDatabase::open(p); };
        auto p = std::make_unique<EventAttendancePage>(*db, stored(eventId), std::move(o));
        // Sized before it is shown, so the first layout already happens at the width under test.
        p->resize(width, 760);
        p->show();
        waitLoaded(*p);
        return p;
    }
    // Three conditions must hold together: nothing in flight, the controller not loading, and no
    // cards still to be built. Waiting for the data alone could return while the list is half
    // made. A time-out after ten seconds is recorded as a failure but does not stop the caller, so
    // later checks still run.
    static void waitLoaded(EventAttendancePage& p)
    {
        // A QTRY_ macro would only return from here on a time-out; this one fails the test.
        EXPECT_TRUE(QTest::qWaitFor(
            [&p] { return p.controller().inFlight() == 0 && !p.controller().loading() && !p.cardsPending(); }, 10000))
            << "the day never finished loading";
        // One more turn of the event loop handles what the last step posted, such as layout
        // requests, before a test measures positions or visibility.
        QCoreApplication::processEvents();
    }
    // Searches all depths below the root and gives null when nothing has that name, which many
    // tests use to show that a widget is absent. Names such as checkIn repeat on each card, so a
    // test that needs one particular card's button must pass that card as the root.
    template <typename T>
    static T* named(QWidget* root, const char* name)
    {
        return root->findChild<T*>(QString::fromLatin1(name));
    }
};

// An event without subjects, and a search that hides them all, show their
// words under a large people symbol, centred where the list would be.
TEST_F(EventAttendancePageTest, TheEmptyListShowsItsWordsUnderAPeopleSymbol)
{
    // The icon font has to be there first, since the page's symbol and the reference symbol below
    // are both drawn from its glyphs.
    MaterialIcons::ensureLoaded();
    const qint64 swim = event(today);
    auto p = page(swim, today);
    auto* words = named<QLabel>(p.get(), "emptyState");
    ASSERT_TRUE(words);
    EXPECT_EQ(words->text(), "No subjects linked to this event");
    auto* icon = named<QLabel>(p.get(), "emptyStateIcon");
    ASSERT_TRUE(icon);
    // The reference uses the same glyph and the same 64-pixel size, but in black. Converting both
    // pictures to alpha keeps the coverage and drops the ink, so the page may use any colour for
    // its symbol while shape and size still have to match exactly.
    std::unique_ptr<QLabel> people(glyphLabel(nullptr, 0xe7fb, Qt::black, 64));
    EXPECT_EQ(icon->pixmap().toImage().convertToFormat(QImage::Format_Alpha8),
              people->pixmap().toImage().convertToFormat(QImage::Format_Alpha8));
    EXPECT_TRUE(icon->isVisible());
    // Both corners are mapped to the page first, because a y value is relative to the label's own
    // parent and cannot be compared otherwise.
    EXPECT_LT(icon->mapTo(p.get(), QPoint(0, 0)).y(), words->mapTo(p.get(), QPoint(0, 0)).y()) << "the symbol above the words";
}

// The editor is a child of the page, so its edits count as the page's own. The unsaved flag is
// followed through one round: false when the editor opens, true after the name changes, false
// again once saveChanges has stored it, with the stored row read back at the end.
TEST_F(EventAttendancePageTest, TheEventEditorOverThePageHoldsItsEditsUntilSaved)
{
    const qint64 swim = event(today, false);
    auto p = page(swim, today);
    EXPECT_FALSE(p->hasUnsavedChanges());
    p->runAction(QStringLiteral("edit"));
    // The editor's object name carries the event's id, for example edit-5 for event 5, so finding
    // it also shows that it was opened for the right event.
    auto* editor = p->findChild<CreateEventPage*>(QStringLiteral("edit-") + QString::number(swim));
    ASSERT_TRUE(editor);
    // The user's first act is typing the name: the keys are there, not on the back button.
    EXPECT_EQ(p->focusWidget(), editor->nameField());
    // Opening the editor and moving the focus into it must not count as an edit.
    EXPECT_FALSE(p->hasUnsavedChanges());
    editor->nameField()->setText(QStringLiteral("Swim club"));
    EXPECT_TRUE(p->hasUnsavedChanges());
    // The optional tells a callback that never ran from one that reported failure. There is no
    // wait before the check, so the save must have called back by the time saveChanges returns.
    std::optional<bool> answer;
    p->saveChanges([&answer](bool saved) { answer = saved; });
    EXPECT_EQ(answer, true);
    EXPECT_FALSE(p->hasUnsavedChanges());
    EXPECT_EQ(stored(swim).name, QStringLiteral("Swim club"));
}

// The limit is tested on both sides with one live page: 700 pixels is still wide, 699 is compact.
// Twenty contacts are enrolled by the shown day and twelve of them are marked present, which gives
// 12/20 in both forms of the badge.
TEST_F(EventAttendancePageTest, TheBadgeShortensBelowSevenHundredPixels)
{
    const qint64 swim = event(today);
    for (int i = 0; i < 20; ++i) {
        const qint64 s = linkedContact(swim, QStringLiteral("c%1").arg(i), QStringLiteral("Member %1").arg(i, 2, 10, QLatin1Char('0')), today);
        if (i < 12) record(swim, s, tomorrow, "present");
    }
    // This contact starts two days after the day the page shows. It is therefore missing from the
    // 20 in the badge and appears as the 1 in the banner about subjects not yet enrolled.
    linkedContact(swim, "late", "Later Starter", tomorrow.addDays(2));
    auto wide = page(swim, tomorrow, 700);
    EXPECT_FALSE(wide->compact());
    EXPECT_EQ(named<QLabel>(wide.get(), "attendanceBadge")->text(), "Attendance: 12/20");
    EXPECT_EQ(named<QLabel>(wide.get(), "futureBanner")->text(), "Subjects not yet enrolled (before starting date): 1");
    EXPECT_EQ(named<QLabel>(wide.get(), "presentSection")->text(), "Present (12)");
    wide->resize(1100, 760);
    test::grabToPng(wide.get(), QStringLiteral("event_attendance_page_wide"));
    // One pixel less switches the page that is already open: the badge loses its word and the add
    // button its text.
    wide->resize(699, 760);
    EXPECT_TRUE(wide->compact());
    EXPECT_EQ(named<QLabel>(wide.get(), "attendanceBadge")->text(), "12/20");
    EXPECT_TRUE(named<QToolButton>(wide.get(), "addSubjectButton")->text().isEmpty());
    test::grabToPng(wide.get(), QStringLiteral("event_attendance_page_compact"));

    // Language and layout direction are global to the program. The checks from here to the reset
    // at the end are non-fatal, so the reset is reached even when one fails; a fatal assertion
    // placed in between would leave Arabic switched on for the tests that follow.
    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    QApplication::setLayoutDirection(Qt::RightToLeft);
    auto arabic = page(swim, tomorrow, 1100);
    // Back and previous point to the start edge, the right on this page.
    EXPECT_EQ(named<QToolButton>(arabic.get(), "backButton")->property("glyph").toInt(), 0xe5c8);
    EXPECT_EQ(named<QToolButton>(arabic.get(), "previousEvent")->property("glyph").toInt(), 0xe5cc);
    // The direction goes back while the language stays Arabic. The arrow turns from 0xe5c8 to
    // 0xe5c4 and the badge keeps its Arabic words, so the arrows follow the layout direction and
    // the texts follow the language.
    QApplication::setLayoutDirection(Qt::LeftToRight);
    EXPECT_EQ(named<QToolButton>(arabic.get(), "backButton")->property("glyph").toInt(), 0xe5c4) << "follows the direction";
    EXPECT_EQ(named<QLabel>(arabic.get(), "attendanceBadge")->text(), QStringLiteral("الحضور: 12/20"));
    EXPECT_EQ(named<QLabel>(arabic.get(), "futureBanner")->text(), QStringLiteral("مشتركون لم يبدأ تسجيلهم بعد (قبل تاريخ البدء): 1"));
    // The first page stayed open through both direction changes, so its arrows must have come back
    // to their left-to-right glyphs.
    EXPECT_EQ(named<QToolButton>(wide.get(), "backButton")->property("glyph").toInt(), 0xe5c4);
    EXPECT_EQ(named<QToolButton>(wide.get(), "previousEvent")->property("glyph").toInt(), 0xe5cb);
    test::grabToPng(arabic.get(), QStringLiteral("event_attendance_page_ar"));
    AppLocalizations::setActiveLocale(QStringLiteral("en"));
}

// Two independent cases share one page. The event falls four days after the day shown, which makes
// that day no occurrence, and a stored group row gives a share that needs rounding for display.
TEST_F(EventAttendancePageTest, ADayOffGreysTheCardButtonsAndAGroupShowsItsRoundedShare)
{
    const qint64 once = event(tomorrow.addDays(4), false);
    linkedContact(once, "c1", "Ann", tomorrow);
    const qint64 club = contactGroup("Club");
    // The row is written directly, so the share can be exactly 74.6 without a thousand real
    // members. The date column holds the start of the day in epoch seconds, and a row stored under
    // another moment would not belong to the day the page reads.
    db->connection().execute("INSERT INTO group_attendance_stats (event_id, attendance_date, group_id, total_members, "
                             "present_count, absent_count, present_percentage, group_status, meets_threshold) "
                             "VALUES (?, ?, ?, 1000, 746, 254, 74.6, 'partial', 0)",
                             {once, tomorrow.startOfDay().toSecsSinceEpoch(), club});
    auto p = page(once, tomorrow);
    EXPECT_EQ(named<QLabel>(p.get(), "invalidDateBanner")->text(), "This date is not a scheduled occurrence for this event");
    QToolButton* checkIn = named<QToolButton>(p.get(), "checkIn");
    ASSERT_TRUE(checkIn);
    EXPECT_FALSE(checkIn->isEnabled());
    EXPECT_EQ(checkIn->toolTip(), "This date is not a scheduled occurrence for this event");
    // Changing a starting date does not depend on the shown day being an occurrence, so this
    // button stays enabled beside the greyed check-in.
    EXPECT_TRUE(named<QToolButton>(p.get(), "editStartingDate")->isEnabled());

    // 746 of 1000 is 74.6 percent, shown as 75%. Rounding is for display: the stored row says the
    // threshold is not met, so the bar keeps the warning colour and the line below still reads as
    // below the threshold.
    EXPECT_EQ(named<QLabel>(p.get(), "groupPercentage")->text(), "75%");
    EXPECT_EQ(named<QProgressBar>(p.get(), "groupBar")->property("barColor").value<QColor>(), appColors().warning);
    EXPECT_EQ(named<QLabel>(p.get(), "thresholdLine")->text(), "Below threshold");
}

// A pupil of the class "Sunflowers" whose parent is a contact: the card names
// the pupil and the parent, check-out is offered though it is optional, the
// messages name the pupil, and the class's summary shows the class's name and
// "No Threshold" (it said "Student Group 1" and "PARTIAL" beside "Threshold met").
TEST_F(EventAttendancePageTest, APupilIsTakenByNameAndTheClassShowsByItsName)
{
    const qint64 swim = event(today);
    const qint64 sunflowers = studentClass(QStringLiteral("Sunflowers"));
    contact(QStringLiteral("rita"), QStringLiteral("Rita Haddad"));
    const qint64 maya = student(QStringLiteral("Maya"), QStringLiteral("Haddad"), QStringLiteral("rita"), sunflowers);
    student(QStringLiteral("Omar"), QStringLiteral("Haddad"), std::nullopt, sunflowers);
    // The return value is the number of subjects linked. Both pupils of the class are expected,
    // the one with a parent and the one without.
    EXPECT_EQ(AttendanceSubjectService(*db).autoLinkStudentGroupMembersToEvent(swim, sunflowers), 2);
    // The last braces are a group reference with its first id left empty and its second set to the
    // class, which marks the group as a school class and not a contact group. The type "none" is
    // what later yields the chip without a threshold.
    EventGroupSettingsService(*db).createGroupSettings(swim, QStringLiteral("none"), {}, {}, false, {{}, sunflowers});
    (void)GroupAttendanceStatsService(*db).calculateGroupStats(today.startOfDay(), swim, GroupRef{{}, sunflowers});
    auto p = page(swim, today);

    // Each card becomes one string, name and second line joined by a bar, with an empty part when
    // the card has no second line. Sorting makes the comparison independent of the order in which
    // the cards are found.
    QStringList names;
    for (auto* card : p->findChildren<SubjectAttendanceCard*>())
        names << named<QLabel>(card, "subjectName")->text() + QLatin1Char('|') +
                     (named<QLabel>(card, "subjectLine") ? named<QLabel>(card, "subjectLine")->text() : QString());
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Maya Haddad|Parent: Rita Haddad"),
                                  QStringLiteral("Omar Haddad|No parent linked")}));
    EXPECT_EQ(named<QLabel>(p.get(), "groupName")->text(), QStringLiteral("Sunflowers"));
    EXPECT_EQ(named<QLabel>(p.get(), "groupStatusChip")->text(), QStringLiteral("No Threshold"));
    // Without a threshold the label does not exist at all; an empty or hidden one would fail here.
    EXPECT_FALSE(named<QLabel>(p.get(), "thresholdLine"));

    // Searches afresh on each call and accepts visible cards only, because a check-in reloads the
    // day and a card pointer taken before that may no longer be the one on screen.
    const auto cardOf = [&p](const QString& name) -> SubjectAttendanceCard* {
        for (auto* card : p->findChildren<SubjectAttendanceCard*>())
            if (card->isVisible() && named<QLabel>(card, "subjectName")->text() == name) return card;
        return nullptr;
    };
    ASSERT_TRUE(cardOf(QStringLiteral("Maya Haddad")));
    named<QToolButton>(cardOf(QStringLiteral("Maya Haddad")), "checkIn")->click();
    // The message is read straight after the click, before waiting for the reload, so it must be
    // shown without waiting for the list to be rebuilt.
    EXPECT_EQ(EnhancedSnackBar::current()->message(), QStringLiteral("Maya Haddad checked in"));
    waitLoaded(*p);
    // The card is fetched again after the wait, since the one that was clicked belongs to the list
    // from before the check-in.
    SubjectAttendanceCard* checkedIn = cardOf(QStringLiteral("Maya Haddad"));
    ASSERT_TRUE(checkedIn);
    QToolButton* out = named<QToolButton>(checkedIn, "checkOut");
    ASSERT_TRUE(out) << "check-out is offered when it is optional";
    out->click();
    EXPECT_EQ(EnhancedSnackBar::current()->message(), QStringLiteral("Maya Haddad checked out"));
    // The message alone could be right with nothing saved. Joining records to subjects finds the
    // pupil's id and requires exactly one stored record that has a check-out time.
    EXPECT_EQ(count("SELECT COUNT(*) FROM attendance_records r JOIN attendance_subjects s ON s.id = r.subject_id "
                    "WHERE s.student_id = ? AND r.check_out_time IS NOT NULL",
                    {maya}),
              1);
}

// The class summary that the first check-in brings sits under the cards:
// the list of cards keeps its place, so nothing moves under the pointer.
// A page left open while the program's language changes reads in the new
// language at once: header tips, the badge, the toolbar, the sections and
// the panel, without leaving and coming back.
TEST_F(EventAttendancePageTest, AnOpenPageFollowsTheLanguageAtOnce)
{
    // The guard puts English back on every way out, including the early return of a failed fatal
    // assertion, because the active locale is shared by the whole program.
    const auto restore = qScopeGuard([] { AppLocalizations::setActiveLocale(QStringLiteral("en")); });
    const qint64 swim = event(today);
    const qint64 s = linkedContact(swim, "c1", "Member One", today);
    record(swim, s, today, "present");
    auto p = page(swim, today);
    EXPECT_EQ(named<QLabel>(p.get(), "attendanceBadge")->text(), "Attendance: 1/1");
    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    // The event is sent, not posted, so the page has handled it when the call returns. The header,
    // toolbar and panel texts are then read with no wait in between.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(p.get(), &change);
    EXPECT_EQ(named<QLabel>(p.get(), "attendanceBadge")->text(), QStringLiteral("الحضور: 1/1"));
    EXPECT_EQ(named<QToolButton>(p.get(), "actionsButton")->text(), QStringLiteral("الإجراءات ▾"));
    EXPECT_EQ(named<QToolButton>(p.get(), "addSubjectButton")->text(), QStringLiteral("إضافة مشترك"));
    EXPECT_EQ(named<QToolButton>(p.get(), "backButton")->toolTip(), QStringLiteral("رجوع"));
    EXPECT_EQ(named<QLabel>(p.get(), "filterHeading")->text(), QStringLiteral("تصفية حسب الحالة"));
    // The tab before the check mark puts it in the column a menu normally uses for shortcuts, so
    // the mark stands at the end of the entry. The translated text has to keep that suffix.
    EXPECT_EQ(named<QAction>(p.get(), "filter_all")->text(), QStringLiteral("الكل\t\u2713"));
    // The section headings are read after this wait, unlike the header texts above, because they
    // are part of the list of cards.
    waitLoaded(*p);
    EXPECT_EQ(named<QLabel>(p.get(), "presentSection")->text(), QStringLiteral("حاضر (1)"));
    EXPECT_EQ(p->calendar()->locale().language(), QLocale::Arabic);
}

// The header's title stands beside the back arrow, at the reading start, in
// both directions: a Latin name on the Arabic page stood at the bar's far end.
TEST_F(EventAttendancePageTest, TheTitleStandsBesideTheBackArrowInBothDirections)
{
    // Both the language and the layout direction are global and are restored together, whichever
    // pass of the loop ends the test.
    const auto restore = qScopeGuard([] {
        AppLocalizations::setActiveLocale(QStringLiteral("en"));
        QApplication::setLayoutDirection(Qt::LeftToRight);
    });
    const qint64 swim = event(today);
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic);
        AppLocalizations::setActiveLocale(arabic ? QStringLiteral("ar") : QStringLiteral("en"));
        QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        auto p = page(swim, today);
        auto* title = named<QLabel>(p.get(), "eventTitle");
        auto* back = named<QToolButton>(p.get(), "backButton");
        ASSERT_TRUE(title && back);
        // The title is examined as drawn, because a label can start beside the arrow and still
        // align its text to the far end. Converting to RGB32 gives plain pixels that compare
        // directly with the ground colour.
        const QImage image = title->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The ground colour is taken from the top row in the middle, above the letters. Every
        // pixel that differs from it counts as ink.
        const QRgb ground = image.pixel(image.width() / 2, 0);
        // The bounds start outside the picture on both sides, so a blank title leaves last at -1
        // and fails the check below. For a picture 300 pixels wide, the Arabic pass then needs ink
        // at column 292 or later, and the English pass ink at column 8 or earlier.
        int first = image.width(), last = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != ground) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        ASSERT_GE(last, 0) << "the title is drawn";
        // The name's end nearest the arrow lies within a few pixels of the title's edge on the arrow's side.
        const bool arrowOnTheRight = back->mapTo(p.get(), QPoint(0, 0)).x() > title->mapTo(p.get(), QPoint(0, 0)).x();
        // The arrow's side is measured from positions on the page and then compared with the
        // language, so the later checks rest on where the arrow really is.
        EXPECT_EQ(arrowOnTheRight, arabic);
        if (arrowOnTheRight) EXPECT_GE(last, image.width() - 8);
        else EXPECT_LE(first, 8);
    }
}

// The class gets settings but no calculated statistics before the page opens, so there is no
// summary yet. The test then checks in, calculates the statistics itself, reloads, and compares
// the top of the list before and after the summary has appeared.
TEST_F(EventAttendancePageTest, TheFirstCheckInMovesNoCard)
{
    const qint64 swim = event(today);
    const qint64 sunflowers = studentClass(QStringLiteral("Sunflowers"));
    student(QStringLiteral("Maya"), QStringLiteral("Haddad"), std::nullopt, sunflowers);
    student(QStringLiteral("Omar"), QStringLiteral("Haddad"), std::nullopt, sunflowers);
    ASSERT_EQ(AttendanceSubjectService(*db).autoLinkStudentGroupMembersToEvent(swim, sunflowers), 2);
    EventGroupSettingsService(*db).createGroupSettings(swim, QStringLiteral("none"), {}, {}, false, {{}, sunflowers});
    auto p = page(swim, today);
    EXPECT_FALSE(named<QWidget>(p.get(), "groupSummary")) << "no summary before the first check-in";
    // Looks the list up on each call, since a reload may have replaced it. A missing list gives
    // -1, which the assertion below turns into a clear failure in place of a crash.
    const auto listTop = [&p] {
        QWidget* list = named<QWidget>(p.get(), "subjectList");
        return list ? list->mapTo(p.get(), QPoint(0, 0)).y() : -1;
    };
    const int before = listTop();
    ASSERT_GE(before, 0);
    SubjectAttendanceCard* first = nullptr;
    // The nested choice keeps the first visible card it meets and ignores the later ones.
    for (auto* card : p->findChildren<SubjectAttendanceCard*>())
        if (card->isVisible()) first = first ? first : card;
    ASSERT_TRUE(first);
    named<QToolButton>(first, "checkIn")->click();
    waitLoaded(*p);
    // What the program's queue does after a check-in, then the day read anew.
    (void)GroupAttendanceStatsService(*db).calculateGroupStats(today.startOfDay(), swim, GroupRef{{}, sunflowers});
    // The statistics were written behind the page's back, so the page has to read the day again
    // before it can show the summary.
    p->controller().load();
    waitLoaded(*p);
    QWidget* summary = named<QWidget>(p.get(), "groupSummary");
    ASSERT_TRUE(summary) << "the summary comes with the first record";
    EXPECT_EQ(listTop(), before) << "the cards moved down";
    EXPECT_GT(summary->mapTo(p.get(), QPoint(0, 0)).y(), before) << "the summary is under the cards";
}

// A check-in far down a long list reads the day anew and leaves the list
// scrolled where it was, not back at its top under the pointer.
TEST_F(EventAttendancePageTest, ACheckInDownTheListKeepsItsPlace)
{
    const qint64 swim = event(today);
    // Forty cards make the list tall enough to scroll 900 pixels down. The number is padded to two
    // digits, so the names keep their order when compared as text: Member 03 comes before Member
    // 10.
    for (int i = 0; i < 40; ++i)
        linkedContact(swim, QStringLiteral("c%1").arg(i), QStringLiteral("Member %1").arg(i, 2, 10, QLatin1Char('0')), today);
    auto p = page(swim, today);
    // A function and not a stored pointer, because the check-in replaces the list and each later
    // use must reach the current one.
    const auto list = [&p] { return named<SubjectCardList>(p.get(), "subjectList"); };
    // This bar belongs to the first list and is used up to the check-in. After that the bar is
    // always fetched through the current list.
    QScrollBar* bar = list()->verticalScrollBar();
    // The offset need not be reached at once, so the bar is polled until it stands at 900. Going
    // on earlier would record a place the list had not yet taken.
    list()->keepOffset(900);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() == 900; }));
    waitLoaded(*p);
    SubjectAttendanceCard* shown = nullptr;
    // A card counts as shown when its visible height equals its full height. One that is cut off
    // at the edge of the viewport would fail this, and clicking it could scroll the list.
    for (auto* card : list()->findChildren<SubjectAttendanceCard*>())
        if (!shown && card->visibleRegion().boundingRect().height() == card->height()) shown = card;
    ASSERT_TRUE(shown);
    // Kept for comparing addresses alone; once the reload has run, this pointer must not be
    // followed.
    SubjectCardList* before = list();
    named<QToolButton>(shown, "checkIn")->click();
    waitLoaded(*p);
    EXPECT_NE(list(), before) << "the day was read anew";
    EXPECT_EQ(p->controller().stats().present, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return list()->verticalScrollBar()->value() == 900; }))
        << "scrolled to " << list()->verticalScrollBar()->value();
    // Another day is a list of its own, from its top.
    p->controller().selectDay(today.addDays(1));
    waitLoaded(*p);
    EXPECT_EQ(list()->verticalScrollBar()->value(), 0);
}

// The sidebar calendar: today in bold primary digits (with a ring), the
// chosen day in the theme's primary colour, and the day under the pointer
// tinted until the pointer leaves.
TEST_F(EventAttendancePageTest, TheSidebarCalendarMarksTodayAndTheDayUnderThePointer)
{
    // The page is opened on tomorrow while the calendar's own today stays the real date. The mark
    // for today and the mark for the chosen day therefore fall on different cells and can be
    // checked apart.
    auto p = page(event(today), tomorrow);
    auto* calendar = dynamic_cast<EventMonthCalendar*>(p->calendar());
    ASSERT_TRUE(calendar);
    const QColor primary = AppTheme::current().scheme.primary;
    EXPECT_EQ(calendar->today(), QDate::currentDate());
    EXPECT_EQ(calendar->dateTextFormat(calendar->today()).fontWeight(), QFont::Bold);
    EXPECT_EQ(calendar->dateTextFormat(calendar->today()).foreground().color(), primary);
    EXPECT_EQ(calendar->palette().color(QPalette::Highlight), primary);
    EXPECT_EQ(calendar->selectedDate(), tomorrow);

    auto* view = calendar->findChild<QAbstractItemView*>();
    ASSERT_TRUE(view);
    QWidget* viewport = view->viewport();
    const QPointF middle = QRectF(viewport->rect()).center();
    // A move with no button pressed is a hover. It goes to the viewport and not to the view, since
    // that is the widget that receives mouse events in an item view.
    QMouseEvent move(QEvent::MouseMove, middle, viewport->mapToGlobal(middle), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    (void)viewport->grab();
    EXPECT_TRUE(calendar->hoveredDate().isValid());
    // Leaving must clear the remembered day, otherwise its tint would stay behind when the pointer
    // has gone.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(viewport, &leave);
    EXPECT_FALSE(calendar->hoveredDate().isValid());
    test::grabToPng(calendar, QStringLiteral("event_attendance_calendar"));
}

// By keys on the sidebar's days: the arrows move to a day and Return shows
// that day's attendance, as a click on it does, over a month's end too.
TEST_F(EventAttendancePageTest, ReturnOnTheSidebarDaysShowsTheDayTheArrowsReached)
{
    // From the 3rd, a week back always lands in the month before: 3 March minus seven days is 24
    // February in a common year. The second case therefore crosses the month's edge whatever day
    // the test runs on.
    const QDate firstWeek(today.year(), today.month(), 3);
    const struct {
        const char* what;
        QDate from;
        Qt::Key key;
        QDate reached;
    } cases[] = {
        {"the next day", today, Qt::Key_Right, today.addDays(1)},
        {"a week up into the month before", firstWeek, Qt::Key_Up, firstWeek.addDays(-7)},
    };
    const qint64 id = event(today);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto p = page(id, c.from);
        QWidget* days = p->calendar()->findChild<QAbstractItemView*>();
        ASSERT_TRUE(days);
        // Key events depend on the focus, and a widget only really has it in the active window, so
        // the window is activated and waited for first.
        p->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(p.get()));
        days->setFocus(Qt::TabFocusReason);
        QTest::keyClick(days, c.key);
        waitLoaded(*p);
        // The calendar's selection is read after the wait, so a load that pulled it back to the
        // day shown before would be caught here.
        EXPECT_EQ(p->calendar()->selectedDate(), c.reached) << "the arrows left the day they reached";
        // The arrows and Return are checked separately: the arrows have to move the calendar's
        // selection, and after Return the controller must hold that same day.
        QTest::keyClick(days, Qt::Key_Return);
        waitLoaded(*p);
        EXPECT_EQ(p->controller().selectedDate(), c.reached) << "Return on the days showed no other day";
    }
}

// The calendar's days: rows of 40 pixels, each number in a circle (the chosen
// day filled, not its whole square), today tinted, a hovered day lightly.
TEST_F(EventAttendancePageTest, TheSidebarCalendarDrawsEachDayInACircle)
{
    auto p = page(event(today), tomorrow);
    auto* calendar = dynamic_cast<EventMonthCalendar*>(p->calendar());
    ASSERT_TRUE(calendar);
    auto* view = calendar->findChild<QTableView*>();
    ASSERT_TRUE(view);
    // Row 0 of the calendar's table holds the weekday names, so the height rule for days starts at
    // row 1.
    for (int row = 1; row < view->model()->rowCount(); ++row) EXPECT_GE(view->rowHeight(row), 40) << row;

    const QColor primary = AppTheme::current().scheme.primary;
    struct Case {
        const char* what;
        QDate day;
        bool hovered;
        QColor fill;
    };
    // Each tint is the primary colour at another opacity: 0.15 for today, 0.25 for today under the
    // pointer, 0.12 for another day under the pointer. The comparison uses all four channels, so a
    // wrong opacity fails even when the colour is right.
    QColor todayTint = primary, todayHover = primary, hoverTint = primary;
    todayTint.setAlphaF(0.15);
    todayHover.setAlphaF(0.25);
    hoverTint.setAlphaF(0.12);
    // Two days after tomorrow is neither today nor the chosen day, so this cell gets no fill until
    // it is hovered.
    const QDate plain = tomorrow.addDays(2);
    const std::vector<Case> cases{
        {"chosen", tomorrow, false, primary},
        {"today", today, false, todayTint},
        {"today hovered", today, true, todayHover},
        {"plain", plain, false, QColor(Qt::transparent)},
        {"plain hovered", plain, true, hoverTint},
    };
    for (const Case& c : cases) EXPECT_EQ(calendar->dayFill(c.day, c.hovered).rgba(), c.fill.rgba()) << c.what;
    // rgb() leaves the opacity out, so the colour itself has to change when the chosen day is
    // hovered; a change in opacity alone would not be enough.
    EXPECT_NE(calendar->dayFill(tomorrow, true).rgb(), primary.rgb()) << "white over the chosen day while hovered";

    // On screen the chosen day's fill stays inside its circle.
    const QRect cell = view->visualRect(view->currentIndex());
    // The grabbed picture is in device pixels while the cell is in widget coordinates. Each point
    // is multiplied by the ratio before it is read, or the samples would be misplaced on a scaled
    // screen.
    const QImage shot = view->viewport()->grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    // With a 40-pixel cell the radius is 20. The first sample then lies 14 pixels left of the
    // centre, inside the circle, and the second one pixel in from the corner, about 27 pixels from
    // the centre and so outside it. A filled square would colour both.
    const int r = std::min(cell.width(), cell.height()) / 2;
    auto at = [&](QPoint point) { return shot.pixelColor(QPointF(point * ratio).toPoint()).rgb(); };
    EXPECT_EQ(at(cell.center() - QPoint(r * 7 / 10, 0)), primary.rgb());
    EXPECT_NE(at(cell.topLeft() + QPoint(1, 1)), primary.rgb());
}

// Each detail row shows its icon in a small tinted square; the checkout row's
// icon says which way.
// The details panel scrolls up and down only: its calendar and rows fit its
// 320 pixels beside the vertical bar, with no sideways bar under them (one
// showed at the panel's foot, the rows a few pixels too wide).
TEST_F(EventAttendancePageTest, TheDetailsPanelFitsItsWidthWithoutASidewaysBar)
{
    // Under the program's theme: its fonts and scroll bars decide the widths.
    const test::KeptTheme kept;
    test::applyTheme(AppTheme::lightTheme());
    const qint64 id = event(today);
    // The lower height gives the panel less room, which makes a vertical bar more likely, and such
    // a bar takes its width from the content. Both heights must manage without a sideways bar.
    for (const int height : {760, 500}) {
        SCOPED_TRACE(height);
        auto p = page(id, today);
        p->resize(1100, height);
        QCoreApplication::processEvents();
        auto* panel = named<QScrollArea>(p.get(), "eventPanel");
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->width(), 320);
        EXPECT_FALSE(panel->horizontalScrollBar()->isVisible());
        EXPECT_LE(panel->widget()->width(), panel->viewport()->width()) << "nothing cut at the panel's edge";
        // The content must also get at least its own minimum width. Without this line, rows
        // squeezed below what they need would pass the check above.
        EXPECT_GE(panel->widget()->width(), panel->widget()->minimumSizeHint().width());
    }
}

// The details are filled into a bare widget, without page or controller. The event is a copy
// changed in memory: it gets a description and a capacity so their rows have something to show,
// and only the check-out flag differs between the two cases.
TEST_F(EventAttendancePageTest, EachDetailRowCarriesItsIcon)
{
    AttendanceEvent e = stored(event(today));
    e.description = QStringLiteral("Morning laps");
    e.capacity = 12;
    struct Case {
        bool checkout;
        char16_t checkoutIcon;
        const char* checkoutText;
    };
    for (const Case& c : {Case{true, EventPanelIcons::logOut, "Yes"}, Case{false, EventPanelIcons::logIn, "No"}}) {
        e.requiresCheckout = c.checkout;
        QWidget owner;
        auto* column = new QVBoxLayout(&owner);
        fillEventDetails(column, &owner, e, true);
        // Object names paired with the glyph each icon should carry. The glyph is compared through
        // the label's property, and the pixmap is checked as well, since a label could hold the
        // right number and still draw nothing.
        const std::vector<std::pair<const char*, char16_t>> rows{
            {"panelEventIcon", EventPanelIcons::event},     {"rowDescriptionIcon", EventPanelIcons::description},
            {"rowRecurringIcon", EventPanelIcons::repeat},   {"rowPeriodIcon", EventPanelIcons::dateRange},
            {"rowCapacityIcon", EventPanelIcons::people},    {"rowCreatedIcon", EventPanelIcons::history},
            {"rowCheckoutIcon", c.checkoutIcon},
        };
        for (const auto& [name, glyph] : rows) {
            auto* icon = owner.findChild<QLabel*>(QLatin1String(name));
            ASSERT_TRUE(icon) << name;
            EXPECT_EQ(icon->property("glyph").toInt(), int(glyph)) << name;
            EXPECT_FALSE(icon->pixmap().isNull()) << name;
        }
        EXPECT_EQ(owner.findChild<QLabel*>(QStringLiteral("rowCheckout"))->text(), QLatin1String(c.checkoutText));
    }
}

// Names and texts are shown as they were typed: one that looks like markup
// ("<b>Maya</b>") reads with its brackets on the page, in its panel, in the
// class summary and in the question before a removal, never as a bold Maya
// (and "Art<br>Craft" never loses its middle to a line break).
TEST_F(EventAttendancePageTest, TypedNamesReadAsTypedNeverAsMarkup)
{
    // What a label draws: markup only when it takes its text for rich text.
    const auto readsAsTyped = [](const QLabel* label) {
        // Plain text is always drawn as typed. With automatic format Qt decides through
        // mightBeRichText, so the same function tells whether the brackets survive: a label left
        // on automatic with <b>Maya</b> fails.
        return label->textFormat() == Qt::PlainText ||
               (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text()));
    };
    const auto marked = [](const QString& text) { return text.contains(QLatin1Char('<')); };
    const qint64 swim = event(today, true, {}, QStringLiteral("<b>Swim</b> club"));
    // Description and place are set by a direct update, so that the panel's rows also carry text
    // that looks like markup.
    db->connection().execute("UPDATE attendance_events SET description = ?, location_type = 'physical', "
                             "location_name = ? WHERE id = ?",
                             {QStringLiteral("<i>Laps</i> first"), QStringLiteral("Pool <u>B</u>"), swim});
    const qint64 sunflowers = studentClass(QStringLiteral("<u>Sunflowers</u>"));
    contact(QStringLiteral("rita"), QStringLiteral("<i>Rita</i> Haddad"));
    student(QStringLiteral("<b>Maya</b>"), QStringLiteral("Haddad"), QStringLiteral("rita"), sunflowers);
    linkedContact(swim, QStringLiteral("sam"), QStringLiteral("Art<br>Craft"), today);
    ASSERT_EQ(AttendanceSubjectService(*db).autoLinkStudentGroupMembersToEvent(swim, sunflowers), 1);
    EventGroupSettingsService(*db).createGroupSettings(swim, QStringLiteral("none"), {}, {}, false, {{}, sunflowers});
    (void)GroupAttendanceStatsService(*db).calculateGroupStats(today.startOfDay(), swim, GroupRef{{}, sunflowers});
    auto p = page(swim, today);

    QStringList seen;
    // Covers every label on the page whose text contains an opening bracket, so a newly added
    // label that shows a typed name is checked without being listed here.
    for (const QLabel* label : p->findChildren<QLabel*>()) {
        if (!marked(label->text())) continue;
        seen << label->objectName();
        EXPECT_TRUE(readsAsTyped(label)) << label->objectName().toStdString() << ": " << label->text().toStdString();
    }
    seen.sort();
    seen.removeDuplicates();
    // The loop above would pass if a label were missing or dropped the brackets. This list demands
    // that each of the named places was really seen with marked text.
    for (const char* name :
         {"eventTitle", "panelEventName", "rowDescription", "rowLocation", "groupName", "subjectName", "subjectLine"})
        EXPECT_TRUE(seen.contains(QLatin1String(name))) << name << " shows no typed text";

    // The question before a removal quotes the name as typed.
    SubjectAttendanceCard* sam = nullptr;
    for (auto* card : p->findChildren<SubjectAttendanceCard*>())
        if (named<QLabel>(card, "subjectName")->text() == QLatin1String("Art<br>Craft")) sam = card;
    ASSERT_TRUE(sam);
    bool asked = false;
    // The question is modal and holds up the click until it is answered, so the check is queued
    // beforehand and runs inside the box's own event loop. Rejecting the box lets the click
    // return. If no box opens, asked stays false and the test fails at the end.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        // This is the name Qt itself gives to the label that holds a message box's text.
        auto* text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        asked = text && text->text().contains(QLatin1String("Art<br>Craft"));
        EXPECT_TRUE(text && readsAsTyped(text)) << (text ? text->text().toStdString() : std::string());
        box->reject();
    });
    named<QToolButton>(sam, "remove")->click();
    EXPECT_TRUE(asked);
}

// Down the list by keys: Up and Down on a card's button go to the same
// button of the card above or below, over the section chips, building the
// cards further down as they are reached; Left and Right stay within the
// card; at either end the keys stay where they are.
TEST_F(EventAttendancePageTest, UpAndDownMoveTheKeysFromCardToCard)
{
    const qint64 swim = event(today);
    std::vector<qint64> ids;
    for (int i = 0; i < 40; ++i)
        ids.push_back(linkedContact(swim, QStringLiteral("c%1").arg(i), QStringLiteral("Pupil %1").arg(i, 2, 10, QLatin1Char('0')), today));
    // One record puts the first contact in another section than the remaining 39, so the first
    // Down has to cross a section heading.
    record(swim, ids[0], today, "present");
    auto p = page(swim, today);
    auto* list = named<SubjectCardList>(p.get(), "subjectList");
    ASSERT_TRUE(list);
    // Gives null when the list has no card for the subject, so a comparison with the focused
    // widget fails cleanly instead of crashing.
    const auto buttonOf = [&](qint64 subject, const char* name) {
        SubjectAttendanceCard* card = list->cardOf(subject);
        return card ? card->button(QLatin1String(name)) : nullptr;
    };
    // The key goes to whatever holds the focus at that moment, as on a real keyboard, so a step
    // that loses the focus shows up in the next check.
    const auto press = [](int key) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(key)); };
    p->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(p.get()));
    // From the one present (its card offers Check Out) down into the waiting ones.
    buttonOf(ids[0], "editTimes")->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), buttonOf(ids[1], "editTimes"));
    press(Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), buttonOf(ids[0], "editTimes"));
    press(Qt::Key_Up);  // the first card: nowhere further
    EXPECT_EQ(QApplication::focusWidget(), buttonOf(ids[0], "editTimes"));
    // Check Out has no like on a waiting card: its first action takes the keys.
    buttonOf(ids[0], "checkOut")->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), buttonOf(ids[1], "checkIn"));
    // The focus is on the second card here, and 38 presses, for i from 2 to 39, take it to the
    // fortieth. Any press that skips a card or stalls while cards are still being built changes
    // where the focus ends.
    for (int i = 2; i < 40; ++i) press(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), buttonOf(ids[39], "checkIn")) << "the keys reach the last card";
    press(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), buttonOf(ids[39], "checkIn"));
    // The button's top left corner is mapped into the viewport and wrapped in a one-pixel
    // rectangle, which is enough to tell whether the list scrolled along with the keys.
    const QRect shown(buttonOf(ids[39], "checkIn")->mapTo(list->viewport(), QPoint(0, 0)), QSize(1, 1));
    EXPECT_TRUE(list->viewport()->rect().contains(shown)) << "the card the keys reach is scrolled into view";
}

// A long name goes on to a second line on its card rather than being cut
// at the buttons.
TEST_F(EventAttendancePageTest, ALongNameWrapsOnItsCard)
{
    const qint64 swim = event(today);
    const QString name = QStringLiteral("Alexandrina-Maximiliana Konstantinopoulou-Vanderbilt Featherstonehaugh "
                                        "Montgomery-Worthington of Lower Saxony");
    const qint64 subject = linkedContact(swim, QStringLiteral("c1"), name, today);
    // At 900 pixels the page is narrower than usual, which leaves less room for the name beside
    // the buttons.
    auto p = page(swim, today, 900);
    auto* label = named<QLabel>(named<SubjectCardList>(p.get(), "subjectList")->cardOf(subject), "subjectName");
    ASSERT_TRUE(label);
    QCoreApplication::processEvents();
    // Computes how tall the name is when wrapped to the width the label really has. The 10000 is
    // just a height that cannot limit the result. If the label is lower than this, the last line
    // is cut off.
    const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, label->contentsRect().width(), 10000),
                                                           Qt::TextWordWrap, name);
    EXPECT_LE(needed.height(), label->contentsRect().height()) << "the name is cut";
}

// The panel's dates read as the other people and school pages write them:
// Arabic month and day names with Western digits ("5 مارس، 2026"), no Latin
// word and no Arabic-Indic digit on the Arabic panel.
TEST_F(EventAttendancePageTest, TheDetailDatesReadAsTheOtherSchoolPagesWriteThem)
{
    // All dates are set by hand on a copy of the event, so the expected texts do not depend on the
    // day the test runs. Event and recurrence both start on the 5th, which is where the monthly
    // row gets its day from.
    AttendanceEvent e = stored(event(today));
    e.eventDate = QDateTime(QDate(2026, 3, 5), QTime(9, 0));
    e.recurrenceStartDate = QDateTime(QDate(2026, 3, 5), QTime(0, 0));
    e.recurrenceEndDate = QDateTime(QDate(2026, 6, 15), QTime(0, 0));
    e.createdAt = QDateTime(QDate(2026, 3, 1), QTime(14, 30));
    RecurrencePattern monthly;
    monthly.frequency = RecurrenceFrequency::monthly;
    e.recurrencePattern = monthly;
    struct Case {
        bool english;
        // Maps the object name of a row's label to the text that label must show.
        std::map<std::string, QString> rows;
    };
    const Case cases[] = {
        {true,
         {{"rowEventDate", "Thursday, March 5, 2026"}, {"rowPeriod", "Mar 5, 2026 - Jun 15, 2026"},
          {"rowCreated", "Mar 1, 2026 14:30"}, {"rowRecurring", "Monthly (5th)"}}},
        {false,
         {{"rowEventDate", QStringLiteral("الخميس، 5 مارس، 2026")},
          {"rowPeriod", QStringLiteral("5 مارس، 2026 - 15 يونيو، 2026")},
          {"rowCreated", QStringLiteral("1 مارس، 2026 14:30")}, {"rowRecurring", QStringLiteral("شهرياً (يوم 5)")}}},
    };
    // Matches two or more Latin letters in a row, or a single Arabic-Indic digit. It is applied to
    // the Arabic rows alone, where a month name left in English or a digit in the other script
    // would match.
    static const QRegularExpression foreign(QStringLiteral("[A-Za-z]{2,}|[\\x{0660}-\\x{0669}]"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.english ? "en" : "ar");
        QWidget owner;
        auto* column = new QVBoxLayout(&owner);
        fillEventDetails(column, &owner, e, c.english);
        for (const auto& [name, text] : c.rows) {
            auto* row = owner.findChild<QLabel*>(QString::fromStdString(name));
            ASSERT_TRUE(row) << name;
            EXPECT_EQ(row->text(), text) << name;
            if (!c.english) EXPECT_FALSE(row->text().contains(foreign)) << name << ": " << row->text().toStdString();
        }
    }
}

// The toolbar's menus: the status filter marks the current entry with its
// icon in its own colour and a check at the end; its heading is no choice and
// its refresh button closes the menu and reloads; the actions carry icons, and
// an archived event offers "Restore" under the same value.
TEST_F(EventAttendancePageTest, TheToolbarMenusMarkTheFilterAndCarryTheirIcons)
{
    const qint64 swim = event(today);
    auto p = page(swim, tomorrow);
    auto* filter = named<QToolButton>(p.get(), "filterButton");
    QMenu* filters = filter->menu();
    ASSERT_TRUE(filters);
    auto* badgeIcon = named<QLabel>(p.get(), "attendanceBadgeIcon");
    ASSERT_TRUE(badgeIcon);
    EXPECT_FALSE(badgeIcon->pixmap().isNull());

    // Each pass triggers another entry and then looks at all four. The new entry must gain the
    // mark and the one chosen in the pass before must lose it, so a mark that is set but never
    // cleared fails on the second pass.
    for (const char* chosen : {"all", "absent", "not_checked_in"}) {
        filters->findChild<QAction*>(QStringLiteral("filter_") + QLatin1String(chosen))->trigger();
        for (const char* value : {"all", "present", "absent", "not_checked_in"}) {
            auto* a = filters->findChild<QAction*>(QStringLiteral("filter_") + QLatin1String(value));
            ASSERT_TRUE(a) << value;
            const bool current = qstrcmp(chosen, value) == 0;
            EXPECT_EQ(a->property("current").toBool(), current) << chosen << " " << value;
            EXPECT_EQ(a->text().endsWith(QStringLiteral("\t\u2713")), current) << chosen << " " << value;
        }
        EXPECT_EQ(p->controller().statusFilter(), QLatin1String(chosen));
    }

    // The heading's refresh closes the menu and reloads.
    bool reloading = false, closed = false;
    // Showing the menu blocks until it closes, so the click on the refresh button is queued and
    // runs while the menu is open. If the button is missing, the menu is closed by hand, which
    // keeps the test from hanging and leaves both flags false.
    QTimer::singleShot(0, filter, [&] {
        auto* refresh = filters->findChild<QToolButton*>(QStringLiteral("filterRefresh"));
        if (!refresh) {
            filters->close();
            return;
        }
        refresh->click();
        closed = !filters->isVisible();
        // Read right after the click. Either sign will do, as the reload may still be marked as
        // loading or already have a request in flight.
        reloading = p->controller().loading() || p->controller().inFlight() > 0;
        if (filters->isVisible()) filters->close();
    });
    filter->showMenu();
    EXPECT_TRUE(closed);
    EXPECT_TRUE(reloading);
    waitLoaded(*p);

    struct Case {
        bool archived;
        const char* archiveText;
    };
    auto* actionsButton = named<QToolButton>(p.get(), "actionsButton");
    for (const Case& c : {Case{false, "Archive"}, Case{true, "Restore"}}) {
        // The archived event is a copy with its deletion time set in memory; nothing is written to
        // the file. The page is built from that copy and replaces the earlier one.
        if (c.archived) {
            AttendanceEvent archived = stored(swim);
            archived.deletedAt = QDateTime::currentDateTime();
            EventAttendancePage::Options o;
            o.events = {archived};
            o.today = tomorrow;
            o.workerDatabase = [path = path] { return AppDatabase::open(path); };
            p = std::make_unique<EventAttendancePage>(*db, archived, std::move(o));
            p->show();
            waitLoaded(*p);
            // The old button went away with the old page, so the pointer has to be fetched again
            // before its menu is used.
            actionsButton = named<QToolButton>(p.get(), "actionsButton");
        }
        QMenu* actions = actionsButton->menu();
        // Emitted by hand so the menu prepares its entries as it would for a click, without
        // opening a popup that would block the test.
        emit actions->aboutToShow();
        auto* archive = actions->findChild<QAction*>(QStringLiteral("action_archive"));
        ASSERT_TRUE(archive);
        EXPECT_EQ(archive->text(), QLatin1String(c.archiveText));
        for (QAction* a : actions->actions())
            if (!a->isSeparator()) EXPECT_FALSE(a->icon().isNull()) << a->text().toStdString();
    }
}

// Archiving asks in the warning colour and closes the page, its notice shown
// on the window that stays (it belonged to the page that closed in the same
// step); restoring asks in the success colour and keeps the page.
TEST_F(EventAttendancePageTest, ArchiveAndRestoreAskInTheirColoursAndTheirNoticeShows)
{
    const qint64 swim = event(today);
    const AppColors& colors = AppTheme::current().colors;
    const struct {
        bool archived;
        QColor tone;
        const char* notice;
        bool closes;
    } cases[] = {
        {false, colors.warning, "Event archived successfully", true},
        {true, colors.success, "Event restored successfully", false},
    };
    // The program's file: commits flushed to the disk on a thread of their
    // own, the notice waiting for it; here the flush is held until the page
    // has gone.
    const std::unique_ptr<AppDatabase> flushing = AppDatabase::open(path, true);
    static_cast<void>(flushing->connection().userVersion());
    ASSERT_TRUE(flushing->connection().walFlusher());
    // Starts without permits, so a flush stops in the hook until the test lets it through. It
    // gives up after ten seconds and reports a failure, which keeps a mistake from hanging the
    // run.
    QSemaphore gate;
    flushing->connection().walFlusher()->setBeforeFlushForTesting([&gate] {
        if (!gate.tryAcquire(1, 10000)) ADD_FAILURE() << "the flush was never let through";
    });
    // The order of the cases matters: the first archives the event in the file and the second
    // restores that same event.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notice);
        // This window stands for the one that stays open. It holds the page in its layout and
        // outlives it, so it can carry the notice after the page has closed.
        QWidget window;
        window.resize(1100, 760);
        auto* column = new QVBoxLayout(&window);
        AttendanceEvent shown = stored(swim);
        shown.deletedAt = c.archived ? std::optional<QDateTime>(QDateTime::currentDateTime()) : std::nullopt;
        EventAttendancePage::Options o;
        o.events = {shown};
        o.currentIndex = 0;
        o.today = today;
        o.workerDatabase = [p = path] { return AppDatabase::open(p); };
        QColor asked;
        // Takes the place of the question box: it records the colour it was asked with and answers
        // yes.
        o.prompts.confirm = [&asked](const QString&, const QString&, const QString&, const QColor& tone) {
            asked = tone;
            return true;
        };
        // As the event list does: the page goes once it asks to close.
        auto made = std::make_shared<QPointer<EventAttendancePage>>();
        // The options are built before the page exists, so the callback shares a pointer that is
        // filled in once the page has been created. The deletion is deferred, because the callback
        // can run while the page is still inside its own handler.
        o.onClose = [made] {
            if (*made) (*made)->deleteLater();
        };
        QPointer<EventAttendancePage> p(new EventAttendancePage(*flushing, shown, std::move(o)));
        *made = p;
        column->addWidget(p);
        window.show();
        waitLoaded(*p);
        QMenu* actions = named<QToolButton>(p.data(), "actionsButton")->menu();
        emit actions->aboutToShow();
        actions->findChild<QAction*>(QStringLiteral("action_archive"))->trigger();
        EXPECT_EQ(asked, c.tone);
        // When archiving, this waits until the page has been deleted. When restoring, the
        // condition is true from the start and the wait returns at once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return p.isNull() == c.closes; }, 5000));
        // The flush is let through after the wait for the page, so in the archiving case the
        // notice has to appear without the page that asked for it. A hundred permits are enough
        // for any further flushes in this pass.
        gate.release(100);
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return EnhancedSnackBar::current() && EnhancedSnackBar::current()->message() == QLatin1String(c.notice);
        }, 5000));
        // The notice must belong to the window that stays. One attached to the closed page would
        // not satisfy this.
        EXPECT_EQ(EnhancedSnackBar::current() ? EnhancedSnackBar::current()->window() : nullptr, &window);
        // Counts the event as live in the file: 0 after archiving and 1 after restoring, so the
        // notice is checked against what was really stored.
        EXPECT_EQ(count("SELECT COUNT(*) FROM attendance_events WHERE id = ? AND deleted_at IS NULL", {sql::SqlValue(swim)}),
                  c.archived ? 1 : 0);
        // In the restoring case this removes the page that stayed open. In the archiving case the
        // guarded pointer is already null, and deleting null does nothing.
        delete p.data();
        // Takes back the permits that were not used, so the flush of the next case has to wait
        // again.
        static_cast<void>(gate.tryAcquire(gate.available()));
    }
    // The hook refers to the semaphore, which is declared after the database and so destroyed
    // before it. Taking the hook out here keeps a last flush on closing from using a semaphore
    // that is gone.
    flushing->connection().walFlusher()->setBeforeFlushForTesting({});
}

// The event archived while its page is open, by a sync run's own connection
// (its commits relayed to the page's connection, as the program does) or by
// another connection that announces nothing: the page says so, greys the
// marks and refuses a check-in, keeps what was recorded, and takes marks
// again once the event is restored.
TEST_F(EventAttendancePageTest, AnEventArchivedElsewhereTakesNoMarksUntilItIsRestored)
{
    const char* archivedText = "This event has been archived. Restore it to take attendance; the records kept are shown.";
    for (const bool relayed : {true, false}) {
        SCOPED_TRACE(relayed ? "relayed" : "unannounced");
        const qint64 swim = event(today);
        // Each pass links contacts of its own, with ids that differ by pass, because both passes
        // write to the same file.
        linkedContact(swim, relayed ? "r1" : "u1", "Ann", today);
        linkedContact(swim, relayed ? "r2" : "u2", "Bob", today);
        auto p = page(swim, today);
        EventAttendanceController& c = p->controller();
        QSignalSpy notices(&c, &EventAttendanceController::notify);
        ASSERT_EQ(c.subjects().size(), 2u);
        // Subjects are copied by value, since the controller's list can be refilled by the reloads
        // that follow.
        const AttendanceSubject ann = c.subjects()[0];
        const AttendanceSubject bob = c.subjects()[1];
        c.checkIn(ann);
        waitLoaded(*p);
        const auto present = [&] {
            return count("SELECT COUNT(*) FROM attendance_records WHERE event_id = ? AND status = 'present' "
                         "AND deleted_at IS NULL", {sql::SqlValue(swim)});
        };
        ASSERT_EQ(present(), 1);

        const std::unique_ptr<AppDatabase> other = AppDatabase::open(path);
        // Runs a change through the second connection. In the relayed case the relay lives exactly
        // as long as the change and is destroyed on return, so the announcement is on its way when
        // the caller goes on. In the other case the page is told nothing.
        const auto write = [&](const std::function<bool(AttendanceEventService&)>& change) {
            AttendanceEventService events(*other);
            if (!relayed) return change(events);
            TableChangeRelay relay(p.get(), other->connection(), [this](const QString&) { return &db->connection(); });
            return change(events);  // the run ends with the relay: what it wrote is announced
        };
        ASSERT_TRUE(write([swim](AttendanceEventService& e) { return e.deleteEvent(swim); }));
        // These checks apply to the relayed case alone, because there the page learns of the
        // archiving without anybody touching it. The banner is waited for, and the notice, the
        // tooltip and the greyed actions follow from the same state.
        if (relayed) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return named<QLabel>(p.get(), "eventGoneBanner") != nullptr; }, 5000));
            EXPECT_EQ(c.eventState(), EventState::archived);
            ASSERT_FALSE(notices.isEmpty());
            EXPECT_EQ(notices.last().at(1).toString(), archivedText);
            QToolButton* checkIn = named<QToolButton>(p.get(), "checkIn");
            ASSERT_TRUE(checkIn);
            EXPECT_FALSE(checkIn->isEnabled());
            EXPECT_EQ(checkIn->toolTip(), archivedText);
            QMenu* actions = named<QToolButton>(p.get(), "actionsButton")->menu();
            emit actions->aboutToShow();
            EXPECT_FALSE(actions->findChild<QAction*>(QStringLiteral("action_bulk_check_in"))->isEnabled());
            // The archive entry has to stay available, since it is the way to restore the event
            // from this page.
            EXPECT_TRUE(actions->findChild<QAction*>(QStringLiteral("action_archive"))->isEnabled());
        }
        // With nothing announced, the page still takes the event for live at this point. This
        // check-in is where it finds out, so the refusal has to come from a look at the stored
        // event and not from the state the page loaded.
        c.checkIn(bob);
        c.bulkCheckIn();
        c.markAbsent(bob);
        waitLoaded(*p);
        EXPECT_EQ(present(), 1) << "a mark taken for an archived event";
        // Status and deletion are left out of this count on purpose of coverage: an absence mark
        // or a record written and then removed would show up here, though not in the count of
        // present ones.
        EXPECT_EQ(count("SELECT COUNT(*) FROM attendance_records WHERE event_id = ? AND subject_id = ?",
                        {sql::SqlValue(swim), sql::SqlValue(bob.id)}), 0);
        ASSERT_TRUE(c.recordFor(ann.id));
        EXPECT_EQ(c.recordFor(ann.id)->status, "present") << "what was recorded is still shown";
        EXPECT_EQ(notices.last().at(1).toString(), archivedText);
        EXPECT_TRUE(named<QLabel>(p.get(), "eventGoneBanner"));

        ASSERT_TRUE(write([swim](AttendanceEventService& e) { return e.restoreEvent(swim); }));
        if (relayed)
            EXPECT_TRUE(QTest::qWaitFor([&] { return named<QLabel>(p.get(), "eventGoneBanner") == nullptr; }, 5000));
        // In the unannounced case nothing has told the page about the restoring, so this check-in
        // must be judged by the event as it is stored now, not by the refusal before it.
        c.checkIn(bob);
        waitLoaded(*p);
        EXPECT_EQ(c.eventState(), EventState::live);
        EXPECT_EQ(present(), 2) << "the restored event takes marks again";
        EXPECT_FALSE(named<QLabel>(p.get(), "eventGoneBanner"));
    }
}

// The header's previous/next between the page's events: the counter, which
// buttons answer (pointing hand) and which are greyed (plain cursor), the
// chevron in the primary colour under the pointer, and none with one event.
TEST_F(EventAttendancePageTest, EventNavigationCountsAndGreysItsEnds)
{
    const std::vector<AttendanceEvent> events{stored(event(today, true, {}, QStringLiteral("Swim"))),
                                              stored(event(today, true, {}, QStringLiteral("Judo"))),
                                              stored(event(today, true, {}, QStringLiteral("Chess")))};
    struct Case {
        int index;
        const char* counter;
        bool previous, next;
    };
    // The three positions cover both ends and the middle: at 1 / 3 there is nothing before, at 3 /
    // 3 nothing after, and at 2 / 3 both buttons work.
    for (const Case& c : {Case{0, "1 / 3", false, true}, Case{1, "2 / 3", true, true}, Case{2, "3 / 3", true, false}}) {
        EventAttendancePage::Options o;
        o.events = events;
        o.currentIndex = c.index;
        o.today = tomorrow;
        o.workerDatabase = [path = path] { return AppDatabase::open(path); };
        auto p = std::make_unique<EventAttendancePage>(*db, events[size_t(c.index)], std::move(o));
        p->resize(1100, 760);
        p->show();
        waitLoaded(*p);
        EXPECT_EQ(named<QLabel>(p.get(), "eventCounter")->text(), QLatin1String(c.counter));
        auto* previous = named<QToolButton>(p.get(), "previousEvent");
        auto* next = named<QToolButton>(p.get(), "nextEvent");
        for (const auto& [button, enabled] : {std::pair{previous, c.previous}, std::pair{next, c.next}}) {
            EXPECT_EQ(button->isEnabled(), enabled) << c.index;
            EXPECT_EQ(button->cursor().shape(), enabled ? Qt::PointingHandCursor : Qt::ArrowCursor) << c.index;
            // The active mode of an icon is the picture used under the pointer, so it can be
            // examined without moving one. The loop looks for a single fully opaque pixel in the
            // primary colour, as the softened edges of the glyph are partly transparent.
            const QImage hovered = button->icon().pixmap(22, QIcon::Active).toImage();
            bool primaryInk = false;
            for (int y = 0; y < hovered.height() && !primaryInk; ++y)
                for (int x = 0; x < hovered.width() && !primaryInk; ++x)
                    primaryInk = hovered.pixelColor(x, y).alpha() == 255 &&
                                 hovered.pixelColor(x, y).rgb() == AppTheme::current().scheme.primary.rgb();
            EXPECT_TRUE(primaryInk) << c.index;
        }
    }
    auto single = page(*events[0].id, tomorrow);
    // isVisibleTo asks whether the counter itself is hidden within the page, apart from the state
    // of the window around it.
    EXPECT_FALSE(named<QWidget>(single.get(), "eventCounter")->isVisibleTo(single.get()));
}

// The cards are built straight from data, with the usage computed by the service and the limit
// flag set by hand. Three of four sessions give the warning colour and one remaining; four of four
// give the error colour, the banner and no remaining text.
TEST_F(EventAttendancePageTest, TheCardShowsUsageAndTheLimitBanner)
{
    struct Case {
        qint64 used;
        const char* usage;
        const char* remaining;
        bool banner;
    };
    for (const Case& c : {Case{3, "3 of 4 sessions used", "1 remaining", false}, Case{4, "4 of 4 sessions used", nullptr, true}}) {
        SubjectAttendanceCard::Data data;
        data.info.usage = SessionUsageService::usageOf(c.used, 4);
        data.info.limitReached = c.banner;
        SubjectAttendanceCard card(data);
        EXPECT_EQ(card.findChild<QLabel*>("usageText")->text(), c.usage);
        QLabel* remaining = card.findChild<QLabel*>("remainingText");
        // A missing label and a missing expectation both turn into an empty string, so one
        // comparison covers presence, absence and wording.
        EXPECT_EQ(remaining ? remaining->text() : QString(), c.remaining ? QString::fromLatin1(c.remaining) : QString());
        EXPECT_EQ(card.findChild<QLabel*>("limitBanner") != nullptr, c.banner);
        if (c.banner) {
            // The banner opens with the warning symbol in the error colour.
            auto* icon = card.findChild<QLabel*>("limitBannerIcon");
            ASSERT_TRUE(icon);
            const QImage glyph = icon->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
            // Starts fully transparent and keeps the most opaque pixel found. Edge pixels are
            // blended and would give a misleading result, so the ink is required to have an alpha
            // of at least 200 before its colour is compared.
            QColor ink(Qt::transparent);
            for (int y = 0; y < glyph.height(); ++y)
                for (int x = 0; x < glyph.width(); ++x)
                    if (glyph.pixelColor(x, y).alpha() > ink.alpha()) ink = glyph.pixelColor(x, y);
            EXPECT_GE(ink.alpha(), 200);
            EXPECT_EQ(ink.rgb(), appColors().error.rgb());
            EXPECT_EQ(icon->parentWidget(), card.findChild<QLabel*>("limitBanner")->parentWidget());
        }
        EXPECT_EQ(SessionUsageIndicator::statusColor(data.info.usage->status),
                  c.banner ? appColors().error : appColors().warning);
    }
    SubjectAttendanceCard::Data late;
    late.record = AttendanceRecord{};
    late.record->status = "late";
    SubjectAttendanceCard card(late);
    EXPECT_EQ(card.findChild<QLabel*>("statusLetter")->text(), "L");
    EXPECT_EQ(card.findChild<QLabel*>("statusChip")->text(), "LATE");
    // The badge's letter is the first of the status word on an Arabic card too.
    for (const auto& [status, letter] : {std::pair{"present", "ح"}, {"absent", "غ"}, {"late", "م"}}) {
        // A copy of the late card, switched to Arabic. Only the status changes per pass, so the
        // letter can come from nothing but the status word.
        SubjectAttendanceCard::Data arabic = late;
        arabic.english = false;
        arabic.record->status = QString::fromLatin1(status);
        EXPECT_EQ(SubjectAttendanceCard(arabic).findChild<QLabel*>("statusLetter")->text(), QString::fromUtf8(letter)) << status;
    }
    EXPECT_EQ(SubjectAttendanceCard::statusColor(late.record), appColors().warning);
}

// A card's status says when the child came and went: a check-out leaves its
// time beside the check-in's, in either language, times left to right.
TEST(SubjectAttendanceCardText, TheStatusCarriesTheCheckInAndCheckOutTimes)
{
    const QDate day(2026, 3, 9);
    struct Case {
        bool english;
        std::optional<QTime> in, out;
        const char* status;
        const char* shown;
    };
    // The table adds one time after another: no record times, check-in alone, then both. In the
    // Arabic row the characters U+2066 and U+2069 wrap each time in a left-to-right isolate, which
    // keeps 08:02 in its order inside a right-to-left line.
    const std::vector<Case> cases{
        {true, std::nullopt, std::nullopt, "present", "PRESENT"},
        {true, QTime(8, 2), std::nullopt, "present", "PRESENT · in 08:02"},
        {true, QTime(8, 2), QTime(15, 30), "present", "PRESENT · in 08:02 · out 15:30"},
        {true, QTime(9, 40), QTime(12, 5), "late", "LATE · in 09:40 · out 12:05"},
        {false, QTime(8, 2), QTime(15, 30), "present", "حاضر · دخول \u206608:02\u2069 · خروج \u206615:30\u2069"},
    };
    for (const auto& c : cases) {
        SubjectAttendanceCard::Data data;
        data.english = c.english;
        // The record is optional, so an empty one has to be put in place before its status and
        // times can be set.
        data.record = AttendanceRecord{};
        data.record->status = QString::fromLatin1(c.status);
        if (c.in) data.record->checkInTime = QDateTime(day, *c.in);
        if (c.out) data.record->checkOutTime = QDateTime(day, *c.out);
        SubjectAttendanceCard card(data);
        EXPECT_EQ(card.findChild<QLabel*>("statusChip")->text(), QString::fromUtf8(c.shown)) << c.shown;
    }
}

// The chips show what they say: the kind's icon (a person or a group) and,
// once there is a record, the status's icon before its word.
TEST(SubjectAttendanceCardText, ChipsCarryTheIconOfTheirKindAndStatus)
{
    MaterialIcons::ensureLoaded();
    struct Case {
        SubjectType type;
        const char* status;  // none: no record yet
    };
    const Case cases[] = {{SubjectType::individual, nullptr},
                          {SubjectType::individual, "present"},
                          {SubjectType::group, "present"},
                          {SubjectType::group, "absent"}};
    // The pictures are collected over the cases: by subject kind in the first map, by status in
    // the second. Differences between them are checked after the loop.
    std::map<int, QImage> kindIcons;
    std::map<std::string, QImage> statusIcons;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status ? c.status : "no record");
        SubjectAttendanceCard::Data data;
        data.subject.type = c.type;
        if (c.status) {
            data.record = AttendanceRecord{};
            data.record->status = QString::fromLatin1(c.status);
        }
        SubjectAttendanceCard card(data);
        auto* kind = card.findChild<QLabel*>("kindChipIcon");
        ASSERT_TRUE(kind);
        ASSERT_FALSE(kind->pixmap().isNull());
        const QImage kindImage = kind->pixmap().toImage();
        // emplace stores the first picture of a kind and leaves it alone later. When the kind was
        // already there, the new picture must equal the stored one, so the icon may not change
        // with the status.
        const auto [k, fresh] = kindIcons.emplace(static_cast<int>(c.type), kindImage);
        if (!fresh) EXPECT_EQ(k->second, kindImage);
        auto* status = card.findChild<QLabel*>("statusChipIcon");
        // The status icon must exist exactly when there is a record. Comparing the two null checks
        // covers both directions in one line.
        ASSERT_EQ(status != nullptr, c.status != nullptr);
        if (status) {
            ASSERT_FALSE(status->pixmap().isNull());
            statusIcons.emplace(c.status, status->pixmap().toImage());
        }
    }
    EXPECT_NE(kindIcons.at(static_cast<int>(SubjectType::individual)), kindIcons.at(static_cast<int>(SubjectType::group)));
    // Present and absent differ in shape, not only in colour.
    const auto alpha = [](QImage image) { return image.convertToFormat(QImage::Format_Alpha8); };
    EXPECT_NE(alpha(statusIcons.at("present")), alpha(statusIcons.at("absent")));
}

// The badge of a subject not marked yet is an empty circle (the question
// mark in a circle is for a status the card does not know), and the line
// under the name carries the symbol of whom it names.
TEST(SubjectAttendanceCardText, TheBadgeAndTheNameLineCarryTheirSymbols)
{
    MaterialIcons::ensureLoaded();
    // Reduces a picture to its coverage, so symbols are compared by shape and size and not by
    // colour.
    const auto shape = [](const QLabel* label) { return label->pixmap().toImage().convertToFormat(QImage::Format_Alpha8); };
    const auto glyph = [&](char16_t icon, int size) {
        std::unique_ptr<QLabel> label(glyphLabel(nullptr, icon, Qt::black, size));
        return shape(label.get());
    };
    // Two badges without a known status: no record at all gives the empty circle, while "excused",
    // which the card does not know, gives the question mark.
    const struct {
        const char* status;
        char16_t icon;
    } badges[] = {{nullptr, 0xe836}, {"excused", MaterialIcons::helpOutline}};
    for (const auto& b : badges) {
        SCOPED_TRACE(b.status ? b.status : "no record");
        SubjectAttendanceCard::Data data;
        if (b.status) {
            data.record = AttendanceRecord{};
            data.record->status = QString::fromLatin1(b.status);
        }
        SubjectAttendanceCard card(data);
        auto* icon = card.findChild<QLabel*>("statusBadgeIcon");
        ASSERT_TRUE(icon);
        EXPECT_EQ(shape(icon), glyph(b.icon, 22));
    }
    Contact parent;
    parent.id = QStringLiteral("c1");
    parent.name = QStringLiteral("Rita Haddad");
    const struct {
        const char* name;
        bool student, contact;
        const char* line;
        char16_t icon;
    } lines[] = {{"parent", true, true, "Parent: Rita Haddad", MaterialIcons::person},
                 {"no parent", true, false, "No parent linked", 0xe510},
                 {"the contact's student", false, true, "Student: Maya Haddad", 0xe80c}};
    // Walks through the three kinds of second line. A student's card names the parent or says that
    // none is linked, while a contact's card names the student. The expected symbol is drawn at 14
    // pixels here, against 22 for the badge, so the size is checked along with the shape.
    for (const auto& l : lines) {
        SCOPED_TRACE(l.name);
        SubjectAttendanceCard::Data data;
        data.subject.type = SubjectType::individual;
        if (l.student) {
            data.subject.studentId = 7;
            data.info.studentName = QStringLiteral("Maya Haddad");
        } else {
            data.info.studentOfContact = QStringLiteral("Maya Haddad");
        }
        if (l.contact) data.subject.individualContact = parent;
        SubjectAttendanceCard card(data);
        auto* text = card.findChild<QLabel*>("subjectLine");
        auto* icon = card.findChild<QLabel*>("subjectLineIcon");
        ASSERT_TRUE(text && icon);
        EXPECT_EQ(text->text(), QString::fromLatin1(l.line));
        EXPECT_EQ(shape(icon), glyph(l.icon, 14));
    }
}

// Adds nothing to the day fixture; it gives the dialog's tests a suite name of their own.
class SessionLimitDialogTest : public test::AttendanceDayFixture {};

// Three dialogs are opened one after another on the same used-up subscription: renewing,
// cancelling and granting a bonus. The counts after each one show what it stored, and the ones in
// between show that the earlier dialogs left no further records.
TEST_F(SessionLimitDialogTest, RenewTappedTwiceMakesOneInvoiceAndBonusChecksInUncounted)
{
    const qint64 swim = event(today);
    const UsedUp rana = usedUpSubscriber(swim);
    const qint64 subscription = rana.subscription, subject = rana.subject;
    const auto usage = &rana.usage;
    const auto invoices = [&] { return count("SELECT COUNT(*) FROM invoices"); };
    // Setting up the subscriber may already have created invoices, so the test compares with this
    // starting number and not with zero.
    const qint64 before = invoices();

    SessionLimitDialog renew(*db, {subscription, swim, subject, tomorrow.startOfDay(), *usage});
    renew.show();
    test::grabToPng(&renew, QStringLiteral("session_limit_dialog"));
    renew.renewButton()->click();
    // The second click arrives when the renewal has already been handled. One more invoice than
    // before is allowed, not two.
    renew.renewButton()->click();
    EXPECT_EQ(renew.result(), QDialog::Accepted);
    EXPECT_EQ(invoices(), before + 1);
    // The single record is the one that used up the subscription. Renewing bills but does not
    // check anybody in.
    EXPECT_EQ(count("SELECT COUNT(*) FROM attendance_records WHERE subject_id = ?", {subject}), 1);

    SessionLimitDialog cancel(*db, {subscription, swim, subject, tomorrow.startOfDay(), *usage});
    cancel.show();
    cancel.cancelButton()->click();
    EXPECT_EQ(cancel.result(), QDialog::Rejected);
    EXPECT_EQ(count("SELECT COUNT(*) FROM attendance_records WHERE subject_id = ?", {subject}), 1);

    SessionLimitDialog bonus(*db, {subscription, swim, subject, tomorrow.startOfDay(), *usage});
    bonus.show();
    bonus.bonusButton()->click();
    EXPECT_EQ(bonus.result(), QDialog::Accepted);
    // The bonus has to be stored for the day given to the dialog, as present and with the bonus
    // flag set. Without the flag it would look like an ordinary session.
    EXPECT_EQ(count("SELECT COUNT(*) FROM attendance_records WHERE subject_id = ? AND attendance_date = ? AND "
                    "status = 'present' AND is_bonus_session = 1",
                    {subject, tomorrow.startOfDay().toSecsSinceEpoch()}),
              1);
}

// Each option's words read on its tinted ground in both looks (the renewal's
// success green on its own tint was 2.4:1).
TEST_F(SessionLimitDialogTest, TheOptionsReadOnTheirTintInBothLooks)
{
    test::KeptTheme kept;
    const qint64 swim = event(today);
    const UsedUp rana = usedUpSubscriber(swim);
    for (const test::NamedLook& look : test::kLightAndDark) {
        SCOPED_TRACE(look.name);
        test::applyTheme(look.theme());
        // Built after the look has been applied, so each pass examines a dialog that was made
        // under its own theme.
        SessionLimitDialog dialog(*db, {rana.subscription, swim, rana.subject, tomorrow.startOfDay(), rana.usage});
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        const QImage drawn = dialog.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const qreal scale = drawn.devicePixelRatio();
        for (QPushButton* option : {dialog.bonusButton(), dialog.renewButton()}) {
            // Inside the border; the words, not the icon, are the darkest ink.
            const QRect inside(option->mapTo(&dialog, QPoint(4, 4)), option->size() - QSize(8, 8));
            // The area is scaled to device pixels, since the grabbed picture may be larger than
            // the widget. A ratio of 4.5 to 1 is the usual WCAG minimum for normal text.
            EXPECT_GE(test::textContrast(drawn, QRect(inside.topLeft() * scale, inside.size() * scale)), 4.5)
                << option->objectName().toStdString();
        }
    }
}

// The dialog was opened on a live event, then the event was archived or
// deleted elsewhere (another window, a sync run): the bonus check-in is
// refused with the reason, nothing is stored, and renewing still works.
TEST_F(SessionLimitDialogTest, AnEventArchivedElsewhereTakesNoBonusCheckIn)
{
    const qint64 swim = event(today);
    const UsedUp rana = usedUpSubscriber(swim);
    struct Case {
        const char* name;
        std::function<void(qint64)> goAway;
        const char* refusal;
    };
    // The two ways of losing the event differ in the file: archiving goes through the service and
    // keeps the row, while deleting removes the row itself. The dialog has to tell them apart, as
    // each has its own refusal text.
    const std::vector<Case> cases{
        {"archived", [&](qint64 id) { ASSERT_TRUE(AttendanceEventService(*db).deleteEvent(id)); },
         "This event has been archived. Restore it to take attendance."},
        {"deleted", [&](qint64 id) { db->connection().execute("DELETE FROM attendance_events WHERE id = ?", {id}); },
         "This event has been deleted. Attendance can no longer be taken for it."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets an event of its own, because the case destroys or archives it.
        const qint64 gym = event(today, true, {}, QStringLiteral("Gym %1").arg(QLatin1String(c.name)));
        const auto records = [&] { return count("SELECT COUNT(*) FROM attendance_records WHERE event_id = ?", {gym}); };
        SessionLimitDialog dialog(*db, {rana.subscription, gym, rana.subject, tomorrow.startOfDay(), rana.usage});
        dialog.show();
        ASSERT_TRUE(dialog.bonusButton()->isEnabled());
        c.goAway(gym);
        // The handler is called directly, as a click would do on a button that was enabled when
        // the dialog opened. The check of the event must therefore happen when the bonus is taken,
        // not just when the dialog is built.
        dialog.handleBonusSession();
        EXPECT_TRUE(dialog.isVisible());
        // A dialog that was never finished has the result 0, which equals Rejected. That it is
        // still open is shown by the visibility check; this line shows that it was not accepted.
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_EQ(records(), 0);
        ASSERT_TRUE(EnhancedSnackBar::current());
        EXPECT_EQ(EnhancedSnackBar::current()->message(), QLatin1String(c.refusal));
        EXPECT_FALSE(dialog.bonusButton()->isEnabled());
        EXPECT_EQ(dialog.bonusButton()->toolTip(), QLatin1String(c.refusal));
        EXPECT_TRUE(dialog.renewButton()->isEnabled());

        // Opened again on the gone event, the option is greyed from the start.
        SessionLimitDialog again(*db, {rana.subscription, gym, rana.subject, tomorrow.startOfDay(), rana.usage});
        EXPECT_FALSE(again.bonusButton()->isEnabled());
        // Clicking a disabled button does nothing, so the handler is also called directly. It must
        // refuse by itself and not rely on the greyed button.
        again.bonusButton()->click();
        again.handleBonusSession();
        EXPECT_EQ(records(), 0);
    }
    // A live event still takes the bonus check-in (the refusal is the event's, not the dialog's).
    SessionLimitDialog live(*db, {rana.subscription, swim, rana.subject, tomorrow.startOfDay(), rana.usage});
    live.show();
    live.bonusButton()->click();
    EXPECT_EQ(live.result(), QDialog::Accepted);
    EXPECT_EQ(count("SELECT COUNT(*) FROM attendance_records WHERE event_id = ? AND is_bonus_session = 1", {swim}), 1);
}

// Cancelled or paused elsewhere (another device's sync) while the dialog was
// open: the renewal is refused with the reason and bills nothing.
TEST_F(SessionLimitDialogTest, ASubscriptionEndedElsewhereTakesNoRenewal)
{
    const qint64 swim = event(today);
    const char* refusal = "This subscription is no longer active: it was cancelled, paused or ended elsewhere.";
    struct Case {
        const char* name;
        std::function<void(qint64)> end;
    };
    // Cancelling goes through the service. Pausing just sets paused_at to a value that is not
    // null, which is enough to make the subscription inactive for the dialog.
    const std::vector<Case> cases{
        {"cancelled", [&](qint64 id) { SubscriptionService(*db).cancelSubscription(id); }},
        {"paused", [&](qint64 id) { db->connection().execute("UPDATE subscriptions SET paused_at = 1 WHERE id = ?", {id}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh subscriber for each case, because the case ends the subscription for good and
        // the next one needs an active one to start from.
        const UsedUp who = usedUpSubscriber(swim, QString::fromLatin1(c.name));
        const auto invoices = [&] { return count("SELECT COUNT(*) FROM invoices"); };
        const qint64 before = invoices();
        SessionLimitDialog dialog(*db, {who.subscription, swim, who.subject, tomorrow.startOfDay(), who.usage});
        dialog.show();
        ASSERT_TRUE(dialog.renewButton()->isEnabled());
        c.end(who.subscription);
        // Called while the dialog was opened on an active subscription, so the refusal depends on
        // the state being read again at the moment of renewing.
        dialog.handleRenewSubscription();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(invoices(), before);
        ASSERT_TRUE(EnhancedSnackBar::current());
        EXPECT_EQ(EnhancedSnackBar::current()->message(), QLatin1String(refusal));
        EXPECT_FALSE(dialog.renewButton()->isEnabled());
        EXPECT_EQ(dialog.renewButton()->toolTip(), QLatin1String(refusal));
        SessionLimitDialog again(*db, {who.subscription, swim, who.subject, tomorrow.startOfDay(), who.usage});
        // A dialog opened after the end greys the option from the start, and calling its handler
        // directly still must not create an invoice.
        EXPECT_FALSE(again.renewButton()->isEnabled());
        again.handleRenewSubscription();
        EXPECT_EQ(invoices(), before);
    }
}

TEST_F(SessionLimitDialogTest, AReturnSpendsNothingAndTheKeysReachEveryOption)
{
    // A Return meant for the list behind, or pressed by habit, must not grant a
    // bonus session nor make an invoice: the keys open on Cancel.
    const qint64 swim = event(today);
    const UsedUp rana = usedUpSubscriber(swim);
    const qint64 subscription = rana.subscription, subject = rana.subject;
    const auto usage = &rana.usage;
    // Adds invoices and attendance records into one number. Neither option removes rows, so a
    // bonus or a renewal set off by a key would make the sum grow.
    const auto spent = [&] {
        return count("SELECT COUNT(*) FROM invoices") + count("SELECT COUNT(*) FROM attendance_records WHERE subject_id = ?", {subject});
    };
    const qint64 before = spent();
    for (const int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        SCOPED_TRACE(key);
        SessionLimitDialog dialog(*db, {subscription, swim, subject, tomorrow.startOfDay(), *usage});
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        // The focus starts on Cancel, which is what makes Return and Enter harmless: they press
        // the focused button.
        EXPECT_EQ(QApplication::focusWidget(), dialog.cancelButton());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(spent(), before);
    }
    // Tab walks the options top to bottom, then Cancel.
    SessionLimitDialog walked(*db, {subscription, swim, subject, tomorrow.startOfDay(), *usage});
    walked.show();
    walked.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&walked));
    // The walk starts on Cancel, so the first Tab wraps round to the bonus option, the second goes
    // on to renewing and the third comes back to Cancel.
    const std::vector<QPushButton*> order{walked.bonusButton(), walked.renewButton(), walked.cancelButton()};
    for (QPushButton* expected : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected) << expected->objectName().toStdString();
    }
}

// The times box by keys on either page: it opens in the check-in field, Tab
// walks the fields and then the buttons, Return saves what was typed (or keeps
// the box open on a refusal, in the wrong field), Escape keeps nothing.
TEST(AttendanceTimesDialogKeys, TabWalksTheFieldsReturnSavesAndEscapeKeepsNothing)
{
    // The record has a check-in at 08:10 and no check-out, so the second field starts empty and
    // each dialog below can type straight into it.
    AttendanceRecord present;
    present.status = QStringLiteral("present");
    present.checkInTime = QDateTime(QDate(2027, 1, 5), QTime(8, 10));
    for (const bool english : {true, false}) {
        SCOPED_TRACE(english ? "English" : "Arabic");
        // Shows and activates the dialog and reports whether it became active. Without that there
        // is no focused widget to send the keys to.
        const auto open = [&](AttendanceTimesDialog& dialog) {
            dialog.show();
            dialog.activateWindow();
            return QTest::qWaitForWindowActive(&dialog);
        };
        AttendanceTimesDialog walked(QStringLiteral("Cara"), present, english);
        ASSERT_TRUE(open(walked));
        EXPECT_EQ(QApplication::focusWidget(), walked.checkInField());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), walked.checkOutField());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        auto* save = walked.findChild<QPushButton*>(QStringLiteral("timesSave"));
        ASSERT_TRUE(save);
        EXPECT_EQ(QApplication::focusWidget(), save) << "Save comes first after the fields";

        AttendanceTimesDialog saved(QStringLiteral("Cara"), present, english);
        ASSERT_TRUE(open(saved));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Typed after one Tab, so the digits go into the empty check-out field. Without a colon
        // they are still read as 15:00, the value checked after Return has closed the dialog.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1500"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(saved.result(), QDialog::Accepted);
        EXPECT_EQ(saved.times().checkOut, QTime(15, 0));

        AttendanceTimesDialog refused(QStringLiteral("Cara"), present, english);
        ASSERT_TRUE(open(refused));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // 07:00 lies before the check-in at 08:10, so Enter is refused. The dialog stays open with
        // an error text and the focus returns to the check-out field, where the mistake is.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("0700"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
        EXPECT_TRUE(refused.isVisible());
        EXPECT_FALSE(refused.errorText().isEmpty());
        EXPECT_EQ(QApplication::focusWidget(), refused.checkOutField());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // Escape after a refusal closes the dialog as rejected, so the time that was typed is not
        // taken over.
        EXPECT_EQ(refused.result(), QDialog::Rejected);
        EXPECT_FALSE(refused.isVisible());
    }
}

// Works on the dialog alone, so it derives from the plain test class and opens no database.
class GroupThresholdDialogTest : public ::testing::Test {};

// One dialog is taken through all its types in turn. Values set under one type are remembered by
// the dialog but left out of the choice while another type is active, and they come back when the
// type that uses them is chosen.
TEST_F(GroupThresholdDialogTest, OnlyTheChosenTypesValuesAreReturned)
{
    GroupThresholdConfigDialog dialog(QStringLiteral("Blue class"));
    ThresholdChoice none = dialog.choice();
    EXPECT_EQ(none.thresholdType, "none");
    EXPECT_FALSE(none.percentageThreshold);
    EXPECT_FALSE(none.minimumCountThreshold);

    dialog.setThresholdType("percentage");
    EXPECT_EQ(dialog.previewText(), "Group is marked present if 75% or more members attend");
    // The slider counts in steps of five percent, so 16 stands for 80. The default of 75% in the
    // preview above corresponds to 15.
    dialog.slider()->setValue(16);  // 80 %
    dialog.setThresholdType("minimum_count");
    dialog.countField()->clear();
    // An empty count falls back to 5, and so does a 0 below. The percentage stays out of the
    // result although the slider has just been moved.
    EXPECT_EQ(dialog.choice().minimumCountThreshold, 5);
    EXPECT_FALSE(dialog.choice().percentageThreshold);
    dialog.countField()->setText("0");
    EXPECT_EQ(dialog.choice().minimumCountThreshold, 5);
    // The field holds "0" at this point. The letter and the minus sign are refused and the 7 is
    // accepted, which leaves "07", read as 7.
    QTest::keyClicks(dialog.countField(), "x-7");
    EXPECT_EQ(dialog.countField()->text(), "07");
    EXPECT_EQ(dialog.choice().minimumCountThreshold, 7);
    // Twelve typed on an Arabic keyboard is twelve (its digits were refused).
    dialog.countField()->clear();
    for (const QChar c : QStringLiteral("١٢")) {
        // The key event is built by hand because the digit travels as the event's text; there is
        // no key code for it here. The field has to turn that text into the number 12.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(dialog.countField(), &press);
    }
    EXPECT_EQ(dialog.choice().minimumCountThreshold, 12);
    dialog.countField()->setText("7");
    dialog.setThresholdType("both");
    // The 80% was set while the percentage type was active and has survived the change to the
    // count and back.
    EXPECT_EQ(dialog.previewText(), "Group is marked present if 80% AND 7 members attend");
    EXPECT_EQ(dialog.slider()->toolTip(), "80%");
    // The count field leads with a people icon.
    ASSERT_EQ(dialog.countField()->actions().size(), 1);
    EXPECT_FALSE(dialog.countField()->actions().front()->icon().isNull());
    dialog.recurringBox()->setChecked(true);
    dialog.show();
    test::grabToPng(&dialog, QStringLiteral("group_threshold_dialog"));
    const ThresholdChoice both = dialog.choice();
    EXPECT_EQ(both.percentageThreshold, 80.0);
    EXPECT_EQ(both.minimumCountThreshold, 7);
    EXPECT_TRUE(both.applyToRecurring);

    dialog.findChild<QPushButton*>("cancelButton")->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// Adds nothing to the day fixture; it names the suite for the dialog that links subjects to an
// event.
class AddSubjectDialogTest : public test::AttendanceDayFixture {};

// The dialog keeps within the screen: 600 by 700 where there is room, and on
// a screen 600 pixels high it gives way in height, its footer with the Add
// button on the screen (it stood below the screen's edge).
TEST_F(AddSubjectDialogTest, TheDialogAndItsAddButtonStayOnTheScreen)
{
    const qint64 swim = event(today);
    AddSubjectController::Options o;
    o.today = today;
    AddSubjectDialog dialog(*db, swim, {}, o, {});
    dialog.show();
    // The size actually shown must be the one the sizing function gives for the free area of the
    // screen the test runs on, whatever that is.
    EXPECT_EQ(dialog.size(), AddSubjectDialog::sizeWithin(QGuiApplication::primaryScreen()->availableGeometry().size()));
    // Screens' free areas: a full-size dialog, then one that gives way in height.
    const std::pair<QSize, QSize> cases[] = {
        {{1920, 1040}, {600, 700}}, {{1280, 720}, {600, 680}}, {{1024, 600}, {600, 560}}, {{1024, 552}, {600, 512}}};
    // The expected heights follow the smaller of 700 and the free height minus 40: 720 gives 680,
    // 600 gives 560 and 552 gives 512, while 1040 stays at 700. The width is 600 in each row.
    for (const auto& [screen, expected] : cases) EXPECT_EQ(AddSubjectDialog::sizeWithin(screen), expected) << screen.height();
    // Smaller, its footer with the Add button still shows whole.
    dialog.setFixedSize(AddSubjectDialog::sizeWithin({1024, 552}));
    QCoreApplication::processEvents();
    // The button's rectangle is mapped to the dialog and must lie completely inside it. The
    // visible region is checked as well, since a button can be within the bounds and still be
    // covered or clipped by its parent.
    const QRect add(dialog.addButton()->mapTo(&dialog, QPoint(0, 0)), dialog.addButton()->size());
    EXPECT_TRUE(dialog.rect().contains(add)) << "the Add button lies outside the dialog";
    EXPECT_FALSE(dialog.addButton()->visibleRegion().isEmpty());
}

TEST_F(AddSubjectDialogTest, TicksAddAndTheButtonWaitsForTheRun)
{
    const qint64 swim = event(today);
    contact("c1", "Ann");
    contact("c2", "Bob");
    student("Joanne", "Smith", QStringLiteral("c1"));
    AddSubjectController::Options o;
    o.nursery = true;
    o.recurring = false;
    o.today = today;
    // Starts as true, so the check at the end also fails when the threshold question is never
    // asked.
    bool enabledWhileAsked = true;
    // The prompts have to exist before the dialog is built, but one of them needs the dialog. The
    // pointer is filled in right after construction, before anything can ask the question.
    AddSubjectDialog* self = nullptr;
    AddSubjectDialog::Prompts prompts;
    prompts.askThreshold = [&](const QString&) {
        enabledWhileAsked = self->addButton()->isEnabled();
        return std::optional<ThresholdChoice>(ThresholdChoice{});
    };
    AddSubjectDialog dialog(*db, swim, {}, o, prompts);
    self = &dialog;
    dialog.show();
    EXPECT_EQ(dialog.tabs()->count(), 3);
    for (int t = 0; t < dialog.tabs()->count(); ++t) EXPECT_FALSE(dialog.tabs()->tabIcon(t).isNull()) << "tab " << t;
    EXPECT_EQ(dialog.startingDateText(),
              QLocale(QLocale::English, QLocale::UnitedStates).toString(today, QStringLiteral("dddd, MMMM d, yyyy")));
    QListWidget* contacts = dialog.list("contactsList");
    ASSERT_TRUE(contacts);
    ASSERT_EQ(contacts->count(), 3);  // with the fixture's customer
    contacts->item(0)->setCheckState(Qt::Checked);
    EXPECT_EQ(dialog.selectedText(), "Selected: 1");
    // A search without a match replaces the rows with a line saying so, yet the tick made before
    // it still counts.
    dialog.searchField()->setText("zzz");
    EXPECT_EQ(contacts->item(0)->text(), "No contacts found");
    EXPECT_EQ(dialog.selectedText(), "Selected: 1");
    dialog.searchField()->clear();
    test::grabToPng(&dialog, QStringLiteral("add_subject_dialog"));

    const qint64 club = contactGroup("Club");
    db->connection().execute("UPDATE contacts SET group_id = ? WHERE id = 'c2'", {club});
    // The group and its member were written after the dialog had loaded, so the controller has to
    // load again before the group can be chosen.
    dialog.controller().load();
    dialog.controller().toggleGroup(club);
    dialog.addButton()->click();
    // The second click must add nothing. One ticked contact and one group give exactly the two
    // links counted at the end.
    dialog.addButton()->click();
    EXPECT_FALSE(enabledWhileAsked);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(count("SELECT COUNT(*) FROM event_subject_links WHERE event_id = ? AND deleted_at IS NULL", {swim}), 2);
}

TEST_F(AddSubjectDialogTest, EveryRowCarriesAnAvatarAndHeadingsAndEmptyLinesNone)
{
    const qint64 swim = event(today);
    contact("c1", "Ann");
    student("Joanne", "Smith", QStringLiteral("c1"));
    const qint64 club = contactGroup("Club");
    db->connection().execute("UPDATE contacts SET group_id = ? WHERE id = 'c1'", {club});
    AddSubjectController::Options o;
    o.nursery = true;
    o.recurring = false;
    o.today = today;
    AddSubjectDialog dialog(*db, swim, {}, o, {});
    for (const char* name : {"contactsList", "groupsList", "studentsList"}) {
        SCOPED_TRACE(name);
        QListWidget* list = dialog.list(QString::fromLatin1(name));
        ASSERT_TRUE(list);
        int rows = 0;
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem* item = list->item(i);
            // A row that can be ticked is a subject; headings and lines for empty lists cannot be
            // ticked. The icon must be missing exactly for the latter, so both directions are
            // covered by one comparison.
            const bool row = item->flags() & Qt::ItemIsUserCheckable;
            rows += row;
            EXPECT_EQ(item->icon().isNull(), !row) << item->text().toStdString();
        }
        // Without this, a list that held nothing but headings would pass the loop unnoticed.
        EXPECT_GT(rows, 0);
    }
    // The student's avatar is its initial, not the contact's person symbol.
    const QImage contactAvatar = dialog.list("contactsList")->item(0)->icon().pixmap(32).toImage();
    const QImage studentAvatar = dialog.list("studentsList")->item(0)->icon().pixmap(32).toImage();
    // The whole pictures are compared, which is enough to show that the initial and the person
    // symbol differ.
    EXPECT_NE(contactAvatar, studentAvatar);
    dialog.searchField()->setText("zzz");
    EXPECT_TRUE(dialog.list("contactsList")->item(0)->icon().isNull());
    // The search field leads with its symbol, the title with a person-add one.
    ASSERT_EQ(dialog.searchField()->actions().size(), 1);
    EXPECT_FALSE(dialog.searchField()->actions().front()->icon().isNull());
    auto* headerIcon = dialog.findChild<QLabel*>(QStringLiteral("headerIcon"));
    ASSERT_TRUE(headerIcon);
    EXPECT_FALSE(headerIcon->pixmap().isNull());
}

// Each row's avatar circle stands apart from the list behind it in both
// themes (on the dark one the list's own fill hid it, the letter afloat).
TEST_F(AddSubjectDialogTest, RowAvatarsStandApartFromTheListInBothThemes)
{
    test::KeptTheme kept;
    const qint64 swim = event(today);
    contact("c1", "Ann");
    student("Joanne", "Smith", QStringLiteral("c1"));
    AddSubjectController::Options o;
    o.nursery = true;
    o.recurring = false;
    o.today = today;
    for (const test::NamedLook& look : test::kLightAndDark) {
        SCOPED_TRACE(look.name);
        test::applyTheme(look.theme());
        // The avatars are drawn into the rows' icons, so the dialog is built again for each look
        // after the theme has been applied.
        AddSubjectDialog dialog(*db, swim, {}, o, {});
        for (const char* name : {"contactsList", "studentsList"}) {
            SCOPED_TRACE(name);
            const QImage avatar = dialog.list(QString::fromLatin1(name))->item(0)->icon().pixmap(32).toImage();
            // Inside the circle, beside the symbol or letter.
            const QColor ring = avatar.pixelColor(QPoint(5, avatar.height() / 2));
            // The distance is the difference in lightness plus a quarter of the difference in hue,
            // and it must reach 12. A circle 8 steps lighter and 20 degrees away in hue gives 8 +
            // 5 = 13 and passes. Both possible grounds behind the rows are tried.
            for (const QColor& behind : {appColors().surfaceContainer, AppTheme::current().scheme.surface})
                EXPECT_GE(std::abs(ring.lightness() - behind.lightness()) + std::abs(ring.hue() - behind.hue()) / 4, 12)
                    << ring.name().toStdString() << " on " << behind.name().toStdString();
        }
    }
}

// A student's row shows its name over "Parent: …" in two styles: the line
// under the name in the secondary colour, not a second title.
TEST_F(AddSubjectDialogTest, AStudentsParentLineReadsUnderTheNameInTheSecondaryColour)
{
    test::KeptTheme kept;
    test::applyTheme();
    const qint64 swim = event(today);
    contact("c1", "Ann");
    student("Joanne", "Smith", QStringLiteral("c1"));
    AddSubjectController::Options o;
    o.nursery = true;
    o.recurring = false;
    o.today = today;
    AddSubjectDialog dialog(*db, swim, {}, o, {});
    dialog.resize(600, 600);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QListWidget* list = dialog.list("studentsList");
    // The students' tab has to be in front before its list is measured and grabbed, as a hidden
    // tab need not be laid out.
    dialog.tabs()->setCurrentWidget(list);
    QCoreApplication::processEvents();
    ASSERT_GT(list->count(), 0);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Joanne Smith\nParent: Ann"));
    const QRect row = list->visualItemRect(list->item(0));
    const QImage shot = list->viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const qreal dpr = shot.devicePixelRatio();
    // The darkest ink of each half of the row, past the check box and avatar.
    const auto darkest = [&](int top, int bottom) {
        // Starts with white and keeps the darkest pixel, which is the full ink of the letters
        // without their softened edges. The first 70 pixels of the row are skipped, since the
        // check box and the avatar could be darker than the text.
        QColor ink(Qt::white);
        for (int y = top; y < bottom; ++y)
            for (int x = row.left() + 70; x < row.right(); ++x) {
                const QColor px = shot.pixelColor(QPoint(x, y) * dpr);
                if (px.lightness() < ink.lightness()) ink = px;
            }
        return ink;
    };
    // The title is looked for in the upper half and the parent line in the last third. In a row 48
    // pixels high that means 0 to 24 and 32 onward, so the strip between them, where the two lines
    // come close, belongs to neither.
    const QColor title = darkest(row.top(), row.top() + row.height() / 2);
    const QColor line = darkest(row.top() + row.height() * 2 / 3, row.bottom());
    EXPECT_EQ(title.rgb(), appColors().textStrong.rgb()) << title.name().toStdString();
    EXPECT_EQ(line.rgb(), appColors().textSecondary.rgb()) << line.name().toStdString();
}

TEST_F(AddSubjectDialogTest, StartingDateReadsInThePagesLanguage)
{
    const qint64 swim = event(today);
    struct Case {
        bool english;
        QString day;
        const char* label;
    };
    // Arabic as the other school pages write a day: "الخميس، 5 مارس، 2026".
    const QLocale arabic(QLocale::Arabic);
    // The Arabic text is put together from the locale's day and month names and plain numbers, so
    // the digits stay Western. The English one comes from a fixed United States locale and does
    // not depend on the machine's settings.
    const Case cases[] = {{true, QLocale(QLocale::English, QLocale::UnitedStates).toString(today, QStringLiteral("dddd, MMMM d, yyyy")),
                           "Starting date for attendance tracking"},
                          {false, QStringLiteral("%1، %2 %3، %4").arg(arabic.dayName(today.dayOfWeek())).arg(today.day())
                                      .arg(arabic.monthName(today.month())).arg(today.year()),
                           "تاريخ بدء تتبع الحضور"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.english ? "en" : "ar");
        AddSubjectController::Options o;
        o.english = c.english;
        o.today = today;
        AddSubjectDialog dialog(*db, swim, {}, o, {});
        const QString shown = dialog.startingDateText();
        EXPECT_EQ(shown, c.day);
        // An Arabic page shows no Latin month or day name.
        const QString englishMonth = QLocale(QLocale::English).monthName(today.month());
        // One comparison serves both languages: the English month name has to appear on the
        // English page and must not appear on the Arabic one.
        EXPECT_EQ(shown.contains(englishMonth), c.english);
        bool labelled = false;
        // The label has no object name to rely on here, so any label with exactly this text is
        // accepted.
        for (auto* label : dialog.findChildren<QLabel*>()) labelled |= label->text() == QString::fromUtf8(c.label);
        EXPECT_TRUE(labelled);
        if (!c.english) {
            dialog.setLayoutDirection(Qt::RightToLeft);
            dialog.show();
            test::grabToPng(&dialog, QStringLiteral("add_subject_dialog_arabic"));
        }
    }
}

}  // namespace
TEST_F(AddSubjectDialogTest, ABackdatedStartingDateIsMarkedBeforeTheDate)
{
    const qint64 swim = event(today);
    struct Case {
        const char* name;
        int daysFromDefault;
        std::optional<QString> reason;
        bool marked;
    };
    // A date before the default is taken only together with a reason. When the reason is cancelled
    // the mark stays away, and a later date needs no mark in the first place.
    const Case cases[] = {{"earlier, with a reason", -3, QStringLiteral("late"), true},
                          {"earlier, reason cancelled", -3, std::nullopt, false},
                          {"later", 2, std::nullopt, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddSubjectController::Options o;
        o.today = today;
        AddSubjectDialog::Prompts prompts;
        // Stands in for the calendar and answers at once with the default day moved by the case's
        // number of days.
        prompts.pickDate = [&](QDate) { return std::optional<QDate>(today.addDays(c.daysFromDefault)); };
        prompts.askReason = [&] { return c.reason; };
        AddSubjectDialog dialog(*db, swim, {}, o, prompts);
        dialog.show();
        auto* mark = dialog.findChild<QLabel*>(QStringLiteral("backdatedMark"));
        ASSERT_TRUE(mark);
        EXPECT_FALSE(mark->isVisible());
        dialog.chooseStartingDate();
        // The mark was hidden before the choice, so its state here is the result of the chosen
        // date and the answer about the reason.
        EXPECT_EQ(mark->isVisible(), c.marked);
        EXPECT_EQ(mark->toolTip(), QStringLiteral("This date is before the auto-calculated starting date"));
    }
}

TEST_F(AddSubjectDialogTest, ATapOnTheStartingDateLineAsksForTheDayAndAReasonUnderAHistoryIcon)
{
    const qint64 swim = event(today);
    AddSubjectController::Options o;
    o.today = today;
    AddSubjectDialog::Prompts prompts;
    // Counts how often the date is asked for: one click on the line must open the picker once.
    int pickerOpened = 0;
    prompts.pickDate = [&](QDate) {
        ++pickerOpened;
        return std::optional<QDate>(today.addDays(-3));
    };
    // No reason prompt: the dialog's own reason dialog, answered below.
    AddSubjectDialog dialog(*db, swim, {}, o, prompts);
    dialog.show();
    QColor iconInk;
    QString titleText;
    // The reason dialog is modal and opens inside the mouse click, so it has to be answered from
    // within its own event loop. The timer looks every ten milliseconds until a modal dialog other
    // than the one under test is active, then stops itself and fills it in.
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* reason = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!reason || reason == &dialog) return;
        answer.stop();
        if (auto* icon = reason->findChild<QLabel*>(QStringLiteral("backdatingTitleIcon"))) {
            const QImage look = icon->pixmap().toImage();
            // Fully opaque pixels carry the pure ink, so the last one found gives the icon's
            // colour without blended edges.
            for (int y = 0; y < look.height(); ++y)
                for (int x = 0; x < look.width(); ++x)
                    if (look.pixelColor(x, y).alpha() == 255) iconInk = look.pixelColor(x, y);
        }
        if (auto* title = reason->findChild<QLabel*>(QStringLiteral("backdatingTitle"))) titleText = title->text();
        // The blanks around the word are typed on purpose of coverage: the controller must hold
        // the reason trimmed, as the last check shows.
        reason->findChild<QPlainTextEdit*>()->setPlainText(QStringLiteral("  late  "));
        for (auto* b : reason->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Confirm")) b->click();
    });
    answer.start();
    // A click on the day itself reaches the line around it.
    auto* day = dialog.findChild<QLabel*>(QStringLiteral("startingDate"));
    ASSERT_TRUE(day);
    QTest::mouseClick(day, Qt::LeftButton);
    // Stops the timer in case the reason dialog never appeared, so that it cannot answer some
    // later dialog.
    answer.stop();
    EXPECT_EQ(pickerOpened, 1);
    EXPECT_EQ(titleText, QStringLiteral("Backdating Reason"));
    EXPECT_EQ(iconInk.name(), appColors().warningDark.name());
    EXPECT_EQ(dialog.controller().startingDate(), today.addDays(-3));
    EXPECT_EQ(dialog.controller().backdatingReason(), QStringLiteral("late"));
}

// The panel has two forms that exclude each other: unfolded with the full date, or folded into one
// line with the short date. The test folds it with the small button and unfolds it with a click on
// the line, checking both widgets each time.
TEST_F(AddSubjectDialogTest, StartingDatePanelFoldsIntoALineNamingTheDay)
{
    const qint64 swim = event(today);
    struct Case {
        bool english;
        QString day;
        const char* lineLabel;
        const char* hideTip;
    };
    const Case cases[] = {{true, QLocale(QLocale::English, QLocale::UnitedStates).toString(today, QStringLiteral("MMM d, yyyy")),
                           "Starting date for attendance tracking: ", "Hide starting date picker"},
                          {false, QStringLiteral("%1 %2، %3").arg(today.day()).arg(QLocale(QLocale::Arabic).monthName(today.month())).arg(today.year()),
                           "تاريخ بدء تتبع الحضور: ", "إخفاء اختيار تاريخ البدء"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.english ? "en" : "ar");
        AddSubjectController::Options o;
        o.english = c.english;
        o.today = today;
        AddSubjectDialog dialog(*db, swim, {}, o, {});
        dialog.show();
        // Opens unfolded, with the day in full.
        EXPECT_TRUE(dialog.startingDatePickerShown());
        auto* hide = dialog.findChild<QToolButton*>(QStringLiteral("hideStartingDateButton"));
        auto* line = dialog.findChild<QPushButton*>(QStringLiteral("startingDateLine"));
        ASSERT_TRUE(hide && line);
        EXPECT_EQ(hide->toolTip(), QString::fromUtf8(c.hideTip));
        EXPECT_FALSE(line->isVisible());
        hide->click();
        EXPECT_FALSE(dialog.startingDatePickerShown());
        EXPECT_TRUE(line->isVisible());
        // The folded line must name the day by itself, since the picker with the full date is
        // hidden. Label and date are compared as one string, including the space between them.
        EXPECT_EQ(dialog.startingDateLineText(),
                  QString::fromUtf8(c.lineLabel) + c.day);
        line->click();
        EXPECT_TRUE(dialog.startingDatePickerShown());
        EXPECT_FALSE(line->isVisible());
    }
}

}  // namespace orvo

namespace orvo {
namespace {

// At the desk by keyboard: a mark leaves the keys on the next child of the
// list, not on the window's first control; the times box sets a typed
// arrival and corrects it, keeping who marked, the first time and who
// corrected; an unreadable time is refused with a word and writes nothing.
// A check-in by keys that changes nothing (the limit's box cancelled, the
// write refused) must not hand the keys to a card at the next reload: the
// person's search keeps them in its field.
TEST_F(EventAttendancePageTest, ACheckInThatChangesNothingLeavesTheKeysWhereThePersonPutsThem)
{
    // The two passes fail in different places: with the limit, the question is cancelled before
    // anything is written; with the refused write, the database rejects the insert. Neither may
    // leave a pending move of the focus behind.
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "write refused" : "limit cancelled");
        const qint64 swim = event(today);
        const qint64 rana = usedUpSubscriber(swim, refused ? "Rania" : "Rana").subject;
        const qint64 ben = linkedContact(swim, refused ? "c3" : "c2", "Ben", today);
        // The trigger makes each insert into the records fail. It is created after the used-up
        // subscriber, whose own record has to be stored first.
        if (refused)
            db->connection().execute("CREATE TRIGGER refuse BEFORE INSERT ON attendance_records "
                                     "BEGIN SELECT RAISE(ABORT, 'disk refused'); END");
        int asked = 0;
        EventAttendancePage::Options o;
        o.events = {stored(swim)};
        o.currentIndex = 0;
        o.today = tomorrow;
        o.workerDatabase = [p = path] { return AppDatabase::open(p); };
        // Counts the questions and answers each with a cancel. In the pass with the refused write
        // it must not be asked at all, because the other contact has no limit to reach.
        o.prompts.sessionLimit = [&asked](const AttendanceSubject&, qint64, const SessionUsageInfo&) {
            ++asked;
            return false;  // Cancel
        };
        auto p = std::make_unique<EventAttendancePage>(*db, stored(swim), std::move(o));
        p->resize(1100, 760);
        p->show();
        p->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(p.get()));
        waitLoaded(*p);
        SubjectAttendanceCard* card = nullptr;
        // Takes the card of the subject the pass is about: the used-up subscriber for the
        // cancelled limit, the plain contact for the refused write.
        for (auto* c : p->findChildren<SubjectAttendanceCard*>())
            if (c->isVisible() && c->subject().id == (refused ? ben : rana)) card = c;
        ASSERT_TRUE(card);
        QToolButton* checkIn = named<QToolButton>(card, "checkIn");
        checkIn->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return checkIn->hasFocus(); }, 5000));
        // Space presses the focused button, so the check-in counts as made by keyboard, the case
        // in which the page hands the focus on.
        QTest::keyClick(checkIn, Qt::Key_Space);
        EXPECT_EQ(asked, refused ? 0 : 1);

        named<QToolButton>(p.get(), "searchToggle")->click();
        auto* search = named<QLineEdit>(p.get(), "searchField");
        search->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return search->hasFocus(); }, 5000));
        QTest::keyClicks(search, QStringLiteral("n"));  // both names stay listed
        waitLoaded(*p);
        // Typing in the search reloads the list. A focus move left over from the failed check-in
        // would be carried out now and take the keys out of the field.
        EXPECT_EQ(QApplication::focusWidget(), search);
        // The second letter goes to whatever has the focus, so the complete text in the field
        // proves that no key press was lost to a card.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("e"));
        EXPECT_EQ(search->text(), QStringLiteral("ne"));
        if (refused) db->connection().execute("DROP TRIGGER refuse");
    }
}

TEST_F(EventAttendancePageTest, TypedTimesAreCorrectedWithWhoDidItAndTheKeysStayInTheList)
{
    // Marks are stored with the name of the signed-in user, so a session has to be open before the
    // first one. The guard ends it on every way out, including a failed assertion.
    const auto session = UserSession::begin(QStringLiteral("maya"));
    const auto signOut = qScopeGuard([] { UserSession::end(); });
    const qint64 swim = event(today);
    const qint64 ann = linkedContact(swim, "c1", "Ann", today);
    const qint64 ben = linkedContact(swim, "c2", "Ben", today);
    const qint64 cara = linkedContact(swim, "c3", "Cara", today);
    // The outer optional is the whole answer and empty when the times question is cancelled. Each
    // inner one is a single field and empty when no time is handed back for it.
    std::optional<std::pair<std::optional<QTime>, std::optional<QTime>>> typed;
    EventAttendancePage::Options o;
    o.events = {stored(swim)};
    o.currentIndex = 0;
    o.today = tomorrow;
    o.workerDatabase = [p = path] { return AppDatabase::open(p); };
    // The answer is read through the reference at each call, so the test sets it just before each
    // click on the button for the times.
    o.prompts.times = [&typed](const AttendanceSubject&, const AttendanceRecord*) { return typed; };
    auto p = std::make_unique<EventAttendancePage>(*db, stored(swim), std::move(o));
    p->resize(1100, 760);
    p->show();
    p->activateWindow();
    waitLoaded(*p);
    // Finds the current visible card of a subject. It is called anew after each wait, because the
    // marks in between replace the cards.
    const auto cardOf = [&p](qint64 subject) -> SubjectAttendanceCard* {
        for (auto* card : p->findChildren<SubjectAttendanceCard*>())
            if (card->isVisible() && card->subject().id == subject) return card;
        return nullptr;
    };
    ASSERT_TRUE(cardOf(ann));
    QToolButton* first = named<QToolButton>(cardOf(ann), "checkIn");
    first->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->hasFocus(); }, 5000));
    // The keyboard's ring, as the program has it, goes with the keys.
    FocusRing::install(*qApp);
    // Checking in the first contact moves that card out of the waiting ones, so the button that
    // had the focus is gone. The page has to hand the keys to the next contact's button, which is
    // checked after the reload.
    QTest::keyClick(first, Qt::Key_Space);
    waitLoaded(*p);
    ASSERT_TRUE(cardOf(ben));
    QToolButton* benIn = named<QToolButton>(cardOf(ben), "checkIn");
    EXPECT_EQ(QApplication::focusWidget(), benIn) << "the keys on Ben";
    EXPECT_TRUE(QTest::qWaitFor([&] { return FocusRing::shown() && FocusRing::shown()->isVisible(); }, 5000))
        << "no ring where the keys went";
    // The ring is a widget of its own, so both rectangles are compared in screen coordinates. It
    // must enclose the button completely, which shows that it moved along with the focus.
    if (QFrame* ring = FocusRing::shown())
        EXPECT_TRUE(QRect(ring->mapToGlobal(QPoint(0, 0)), ring->size())
                        .contains(QRect(benIn->mapToGlobal(QPoint(0, 0)), benIn->size())))
            << "the ring is not around Ben's Check In";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    waitLoaded(*p);
    EXPECT_EQ(QApplication::focusWidget(), named<QToolButton>(cardOf(cara), "checkIn")) << "then on Cara";

    // From here on this name hides the fixture's helper and reads the attendance record of one
    // subject for the day shown. The record must exist, since the result is dereferenced without a
    // check.
    const auto stored = [&](qint64 subject) {
        return *GenericAttendanceService(*db).getAttendanceForSubjectOnDate(swim, subject, tomorrow.startOfDay());
    };
    EXPECT_EQ(stored(ann).checkedInBy, QStringLiteral("maya"));
    // An arrival alone, for a contact without a record: it creates the mark with the typed time
    // and not the time of the click.
    typed = std::pair{std::optional(QTime(8, 5)), std::optional<QTime>()};
    named<QToolButton>(cardOf(cara), "editTimes")->click();
    waitLoaded(*p);
    EXPECT_EQ(stored(cara).checkInTime, QDateTime(tomorrow, QTime(8, 5)));
    // Another user takes over before the correction, so the record can show who did what.
    UserSession::begin(QStringLiteral("omar"));
    typed = std::pair{std::optional(QTime(8, 10)), std::optional(QTime(15, 0))};
    named<QToolButton>(cardOf(cara), "editTimes")->click();
    waitLoaded(*p);
    const auto cara2 = stored(cara);
    EXPECT_EQ(cara2.checkInTime, QDateTime(tomorrow, QTime(8, 10)));
    EXPECT_EQ(cara2.checkOutTime, QDateTime(tomorrow, QTime(15, 0)));
    // The correction must leave the first marker in place. The second user appears as the one who
    // entered the check-out and in the note, which keeps the old time 08:05 beside the new 08:10.
    EXPECT_EQ(cara2.checkedInBy, QStringLiteral("maya"));
    EXPECT_EQ(cara2.checkedOutBy, QStringLiteral("omar"));
    EXPECT_EQ(cara2.notes, QStringLiteral("Check-in corrected from 08:05 to 08:10 by omar"));
    EXPECT_TRUE(named<QLabel>(cardOf(cara), "statusChip")->text().contains(QStringLiteral("in 08:10")));

    // The box itself, over Cara's record: each form staff type, and a refusal.
    struct Typed {
        const char* in;
        const char* out;
        std::optional<QTime> checkIn, checkOut;  // handed back
        const char* error;                       // nullptr: accepted
    };
    // The stored record has 08:10 and 15:00. A time equal to the stored one is handed back as
    // empty, meaning no change, so "8:10" with "15:00" returns nothing. "0800" is read as 08:00,
    // "8" as 08:00 and "1630" as 16:30. An unreadable field is named in the error text, and 13:00
    // after 14:00 is refused as out of order.
    const std::vector<Typed> forms{
        {"8:10", "15:00", {}, {}, nullptr},  // as stored: nothing changes
        {"8", "", QTime(8, 0), {}, nullptr},
        {"0800", "13:00", QTime(8, 0), QTime(13, 0), nullptr},
        {"08:00", "1630", QTime(8, 0), QTime(16, 30), nullptr},
        {"8:0x", "", {}, {}, "Check-in: Type the time as 8:00, 08:00, 0800 or 13:00"},
        {"8:10", "25:00", {}, {}, "Check-out: Type the time as 8:00, 08:00, 0800 or 13:00"},
        {"14:00", "13:00", {}, {}, "The check-out time is before the check-in time"},
    };
    for (const auto& f : forms) {
        SCOPED_TRACE(std::string(f.in) + " / " + f.out);
        AttendanceTimesDialog dialog(QStringLiteral("Cara"), cara2, true);
        dialog.checkInField()->setText(QString::fromLatin1(f.in));
        dialog.checkOutField()->setText(QString::fromLatin1(f.out));
        // accept is called directly, as the save button or Return would end up doing. On an error
        // it must not close the dialog, so the result stays different from Accepted.
        dialog.accept();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, f.error == nullptr);
        EXPECT_EQ(dialog.errorText(), f.error ? QString::fromLatin1(f.error) : QString());
        if (!f.error) {
            EXPECT_EQ(dialog.times().checkIn, f.checkIn);
            EXPECT_EQ(dialog.times().checkOut, f.checkOut);
        }
    }
    // Opened without typing, the box shows the stored time in the full two-digit form and names
    // who took the check-in.
    AttendanceTimesDialog shown(QStringLiteral("Cara"), cara2, true);
    EXPECT_EQ(shown.checkInField()->text(), QStringLiteral("08:10"));
    EXPECT_TRUE(named<QLabel>(&shown, "timesHistory")->text().contains(QStringLiteral("Checked in by maya")));
}

}  // namespace
}  // namespace orvo
