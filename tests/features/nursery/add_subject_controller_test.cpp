// Adding subjects to an event without widgets, on a real business file:
// the candidate lists and their search, what is already in the event, the
// starting date of every new link (group members too), backdating notes,
// group thresholds, and one live link per subject however it was ticked.
#include "app/features/contacts/services/contact_notes_service.h"
#include "app/features/nursery/services/add_subject_controller.h"
#include "app/features/nursery/services/event_group_settings_service.h"
#include "app/features/nursery/services/student_notes_service.h"
#include "tests/features/nursery/attendance_day_fixture.h"

#include <gtest/gtest.h>

namespace orvo {
namespace {

// Drives the controller as the dialog would: build it for an event, tick contacts, students or
// groups, optionally pick a starting date, then call addSelected. Results are checked both in the
// returned value and in the link, note and settings rows of the file. For each ticked group
// addSelected asks a callback for the attendance threshold, and the callback may decline. A
// controller is given the event's subjects when it is built, so tests create links that should
// count as existing before calling adder.
class AddSubjectControllerTest : public test::AttendanceDayFixture {
protected:
    AddSubjectController adder(qint64 eventId, bool nursery = true, bool recurring = true)
    {
        AddSubjectController::Options o;
        o.nursery = nursery;
        o.recurring = recurring;
        o.today = today;
        AddSubjectController c(*db, eventId, AttendanceSubjectService(*db).getSubjectsForEvent(eventId), o);
        // load() returns something that tests false when it succeeds, so a failed load is reported
        // here and not as a puzzling result later.
        EXPECT_FALSE(c.load());
        c.calculateDefaultStartingDate();
        return c;
    }
    [[nodiscard]] qint64 liveLinks(qint64 eventId) const
    {
        return count("SELECT COUNT(*) FROM event_subject_links WHERE event_id = ? AND deleted_at IS NULL", {eventId});
    }
    // Starting days of the event's live links, by the contact or student they stand for.
    [[nodiscard]] QMap<QString, QDate> startingDays(qint64 eventId) const
    {
        // Keyed by student id when there is one, otherwise by contact id. A second link for the
        // same subject would overwrite the first here, so duplicates only show in liveLinks.
        QMap<QString, QDate> days;
        for (const auto& row : db->connection().query(
                 "SELECT COALESCE(CAST(s.student_id AS TEXT), s.individual_contact_id) AS who, l.starting_date AS d "
                 "FROM event_subject_links l JOIN attendance_subjects s ON s.id = l.subject_id "
                 "WHERE l.event_id = ? AND l.deleted_at IS NULL",
                 {eventId}))
            days.insert(row.value("who").text(), QDateTime::fromSecsSinceEpoch(row.value("d").integer()).date());
        return days;
    }
};

TEST_F(AddSubjectControllerTest, TabsFollowTheModules)
{
    const qint64 swim = event(today);
    // Two tabs are there without either option; nursery adds a third and recurring a fourth.
    EXPECT_EQ(adder(swim, false, false).tabCount(), 2);
    EXPECT_EQ(adder(swim, true, false).tabCount(), 3);
    EXPECT_EQ(adder(swim, true, true).tabCount(), 4);
}

TEST_F(AddSubjectControllerTest, SearchFindsByNamePartsAndSubscriptionIdsAsStored)
{
    const qint64 swim = event(today);
    student("Joanne", "Smith");
    student("Ann", "Lee");
    student("Omar", "Saleh");
    contact("xABCx", "Upper");
    contact("xabcx", "Lower");
    const qint64 upper = subscriptions().createSubscription(request(now));
    // The customer id is written directly so that the two subscriptions differ only in the letter
    // case of "xABCx" and "xabcx".
    db->connection().execute("UPDATE subscriptions SET customer_id = 'xABCx' WHERE id = ?", {upper});
    const qint64 lower = subscriptions().createSubscription(request(now));
    db->connection().execute("UPDATE subscriptions SET customer_id = 'xabcx' WHERE id = ?", {lower});
    AddSubjectController c = adder(swim);

    const auto students = [&](const char* query) {
        c.setSearchQuery(QString::fromLatin1(query));
        QStringList names;
        for (const auto& s : c.filteredStudents()) names << s.fullName();
        return names;
    };
    // Names match anywhere and without regard to case, so "ann" also finds "Joanne". Ann Lee comes
    // first although Joanne was inserted earlier, so the order is not that of insertion.
    EXPECT_EQ(students("ann"), (QStringList{"Ann Lee", "Joanne Smith"}));
    // The match runs over the full name: "e s" spans the end of "Joanne" and the start of "Smith".
    EXPECT_EQ(students("e s"), (QStringList{"Joanne Smith"}));
    // The query is matched in lower case while the stored id is left as it is, so "ABC" finds
    // "xabcx" and not "xABCx".
    c.setSearchQuery("ABC");
    ASSERT_EQ(c.filteredSubscriptions().size(), 1u);
    EXPECT_EQ(c.filteredSubscriptions()[0].id, lower);
}

TEST_F(AddSubjectControllerTest, DeletedContactsAreNeitherListedNorLinkedAsGroupMembers)
{
    const qint64 swim = event(today);
    const qint64 club = contactGroup("Club");
    contact("c1", "Ann", club);
    // The deleted contact stays a member of the group, so adding the group has to filter it out by
    // itself.
    contact("c2", "Gone", club, true);
    AddSubjectController c = adder(swim);
    QStringList names;
    for (const Contact& k : c.filteredContacts()) names << k.name;
    EXPECT_TRUE(names.contains("Ann"));
    EXPECT_FALSE(names.contains("Gone"));

    c.toggleGroup(club);
    // A ticked group triggers the threshold question; a default choice accepts it and lets the
    // adding go on.
    const auto result = c.addSelected([](const QString&) { return ThresholdChoice{}; });
    ASSERT_TRUE(result);
    EXPECT_EQ(result->added, 1);
    EXPECT_EQ(startingDays(swim).keys(), QStringList{"c1"});
}

TEST_F(AddSubjectControllerTest, AContactAlreadyInTheEventIsCountedApart)
{
    const qint64 swim = event(today);
    // Linked before the controller is built, so it is among the subjects handed to it as already
    // in the event.
    linkedContact(swim, "c1", "Ann", today);
    contact("c2", "Bob");
    AddSubjectController c = adder(swim);
    c.toggleContact("c1");
    c.toggleContact("c2");
    // No group is ticked, so no threshold is asked for and an empty callback is enough.
    const auto result = c.addSelected({});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->message, "Successfully added 1 subject(s) (1 already in event)");
    // One link from before and one new: the contact already there did not get a second.
    EXPECT_EQ(liveLinks(swim), 2);

    AddSubjectController none = adder(swim);
    // With nothing ticked there is still a result, carrying the message, and not an empty
    // optional.
    EXPECT_EQ(none.addSelected({})->message, "Please select at least one subject");
}

TEST_F(AddSubjectControllerTest, AClassAddedFirstGetsTheChosenDateAndItsThreshold)
{
    const qint64 swim = event(today);
    const qint64 blue = studentClass("Blue");
    const qint64 sam = student("Sam", "Hadi", std::nullopt, blue);
    const qint64 lea = student("Lea", "Hadi", std::nullopt, blue);
    // A date ahead of today needs no reason, so pickStartingDate accepts it below.
    const QDate chosen = tomorrow.addDays(3);

    AddSubjectController cancelled = adder(swim);
    cancelled.toggleStudentGroup(blue);
    QString askedFor;
    ASSERT_TRUE(cancelled.addSelected([&](const QString& name) -> std::optional<ThresholdChoice> {
        askedFor = name;
        // Returning nothing declines the group: its members are not linked and no settings are
        // stored, yet addSelected still returns a result.
        return std::nullopt;
    }));
    EXPECT_EQ(askedFor, "Blue");
    EXPECT_EQ(liveLinks(swim), 0);
    EXPECT_TRUE(EventGroupSettingsService(*db).getSettingsForEvent(swim).empty());

    AddSubjectController c = adder(swim);
    ASSERT_TRUE(c.pickStartingDate(chosen));
    c.toggleStudentGroup(blue);
    ThresholdChoice threshold;
    threshold.thresholdType = "percentage";
    threshold.percentageThreshold = 75;
    const auto result = c.addSelected([&](const QString&) { return threshold; });
    ASSERT_TRUE(result);
    EXPECT_EQ(result->added, 2);
    // Sam and Lea were never ticked themselves; they come in through the class and must still get
    // the chosen date, not the default.
    const QMap<QString, QDate> days = startingDays(swim);
    EXPECT_EQ(days.value(QString::number(sam)), chosen);
    EXPECT_EQ(days.value(QString::number(lea)), chosen);
    // The class id goes in the second field of GroupRef, with the first left empty.
    const auto settings = EventGroupSettingsService(*db).getSettingsForGroup(swim, GroupRef{std::nullopt, blue});
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->thresholdType, "percentage");
    EXPECT_EQ(settings->percentageThreshold, 75.0);
}

TEST_F(AddSubjectControllerTest, BackdatingNeedsAReasonAndNotesTheContactAndTheStudent)
{
    const qint64 swim = event(today);
    contact("c1", "Ann");
    const qint64 sam = student("Sam", "Hadi", QStringLiteral("c1"));
    AddSubjectController c = adder(swim);
    ASSERT_EQ(c.defaultStartingDate(), today);
    const QDate march3(2026, 3, 3);
    // A past date is refused without a reason, and a reason of blanks counts as none. Both
    // refusals leave the starting date at today.
    EXPECT_FALSE(c.pickStartingDate(march3));
    EXPECT_FALSE(c.pickBackdatedDate(march3, "   "));
    EXPECT_EQ(c.startingDate(), today);
    ASSERT_TRUE(c.pickBackdatedDate(march3, "  late  "));
    EXPECT_TRUE(c.isBackdated());
    c.toggleContact("c1");
    c.toggleStudent(sam);
    ASSERT_TRUE(c.addSelected({}));

    // The reason was given as "  late  " and is stored trimmed.
    const QString text = "[Backdated to Mar 3, 2026] Added to \"Swim\" event. Reason: late";
    const auto contactNotes = ContactNotesService(*db).getNotesByContactId("c1");
    // Sam is tied to contact c1, yet the contact gets one note and not a second one through the
    // student.
    ASSERT_EQ(contactNotes.size(), 1u);
    EXPECT_EQ(contactNotes[0].note, text);
    EXPECT_EQ(contactNotes[0].createdBy, "System");
    const auto studentNotes = StudentNotesService(*db).getNotesByStudentId(sam);
    ASSERT_EQ(studentNotes.size(), 1u);
    EXPECT_EQ(studentNotes[0].note, text);
    EXPECT_EQ(studentNotes[0].createdBy, "System");

    // The default again clears the reason.
    EXPECT_TRUE(c.pickStartingDate(today));
    EXPECT_FALSE(c.backdatingReason());
}

TEST_F(AddSubjectControllerTest, OneLiveLinkPerSubjectHoweverOftenItIsTickedOrPressed)
{
    const qint64 swim = event(today);
    const qint64 club = contactGroup("Club");
    contact("c1", "Ann", club);
    contact("c2", "Bob", club);
    AddSubjectController c = adder(swim);
    c.toggleContact("c1");
    c.toggleGroup(club);
    // The outer optional tells whether the callback ran at all, the inner one is what the second
    // press returned.
    std::optional<std::optional<AddSubjectsResult>> pressedAgain;
    const auto result = c.addSelected([&](const QString&) {
        // "Add Selected" pressed again while the first run waits for the threshold.
        pressedAgain = c.addSelected({});
        return ThresholdChoice{};
    });
    ASSERT_TRUE(result);
    ASSERT_TRUE(pressedAgain);
    EXPECT_FALSE(*pressedAgain);
    // The busy mark is cleared once the run ends, so the controller can be used again.
    EXPECT_FALSE(c.adding());
    // c1 is ticked directly and also comes in through the club, but counts once: c1 and c2 make 2,
    // not 3.
    EXPECT_EQ(result->added, 2);
    EXPECT_EQ(liveLinks(swim), 2);
}

}  // namespace
}  // namespace orvo
