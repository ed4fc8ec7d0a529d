// The task's stored lists and its derived texts: what another device wrote
// (loose weekday lists, a broken attachment column) must still read.
#include "app/features/calendar/models/task.h"
#include "app/features/calendar/services/task_conflict_words.h"
#include "app/features/calendar/services/task_date_format.h"
#include "app/features/calendar/services/task_details_format.h"
#include "app/features/calendar/services/task_service.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace orvo;

namespace {

// The smallest row the tests need, with every other column at its default. Day, month, hour and
// minute are single digits so that missing zero padding would show in the formatted text.
db::Task storedTaskRow()
{
    db::Task row;
    row.id = 7;
    row.title = QStringLiteral("Call");
    row.taskDateTime = sql::DateTime::fromLocal(2025, 3, 5, 9, 7);
    row.color = 0xFF112233;
    return row;
}

}  // namespace

TEST(TaskModelTest, StoredListsReadLeniently)
{
    // Blank and non-numeric parts are skipped one by one. Empty text and null both mean no list,
    // while text without a single number gives a list that is present but empty.
    const struct {
        std::optional<QString> text;
        std::optional<std::vector<int>> days;
    } cases[] = {
        {QStringLiteral("1, ,3,x,5"), std::vector<int>{1, 3, 5}},
        {QStringLiteral(""), std::nullopt},
        {std::nullopt, std::nullopt},
        {QStringLiteral("x,y"), std::vector<int>{}},
    };
    for (const auto& c : cases) EXPECT_EQ(Task::parseRecurringDays(c.text), c.days) << c.text.value_or("<null>").toStdString();
    // Writing turns an empty list into null, so the empty list read from "x,y" would come back as
    // no list after being saved.
    EXPECT_EQ(Task::recurringDaysText(std::vector<int>{}), std::nullopt);
    EXPECT_EQ(Task::recurringDaysText(std::vector<int>{1, 3, 5}), QStringLiteral("1,3,5"));

    db::Task row = storedTaskRow();
    // The escaped quotes check both directions: reading must remove the escapes, and writing must
    // put them back to give the same stored text.
    row.attachmentNames = QStringLiteral(R"(["a \"b\".pdf","c.png"])");
    // A column that isn't JSON is dropped by itself; the names and types beside it must still be
    // read.
    row.attachmentData = QStringLiteral("not json");
    row.attachmentTypes = QStringLiteral(R"(["application/pdf","image/png"])");
    const Task t = TaskService::convertDbTaskToTask(row, {});
    EXPECT_EQ(t.attachmentNames, QStringList({QStringLiteral("a \"b\".pdf"), QStringLiteral("c.png")}));
    EXPECT_FALSE(t.attachmentData);
    EXPECT_EQ(t.attachmentTypes->size(), 2);
    EXPECT_EQ(TaskService::convertTaskToDbTask(t).attachmentNames.value(), row.attachmentNames);

    row.attachmentNames = QStringLiteral("");
    // One entry that isn't a string discards the whole list; "ok" is not kept alone, which would
    // shift types against names.
    row.attachmentTypes = QStringLiteral(R"(["ok", 3])");
    const Task empty = TaskService::convertDbTaskToTask(row, {});
    EXPECT_FALSE(empty.attachmentNames);
    EXPECT_FALSE(empty.hasAttachments());
    EXPECT_FALSE(empty.attachmentTypes);
    Task cleared = empty;
    // Lists that are present but empty must be stored as null, the same as lists that were never
    // set.
    cleared.attachmentNames = QStringList();
    cleared.recurringDays = std::vector<int>{};
    const auto companion = TaskService::convertTaskToDbTask(cleared);
    EXPECT_EQ(companion.attachmentNames.value(), std::nullopt);
    EXPECT_EQ(companion.recurringDays.value(), std::nullopt);
    // The value is above the largest signed 32-bit integer, so a narrowing on the way from row to
    // task and back would show here.
    EXPECT_EQ(companion.color.value(), 0xFF112233);
}

TEST(TaskModelTest, DerivedTexts)
{
    Task t = TaskService::convertDbTaskToTask(storedTaskRow(), {});
    EXPECT_EQ(t.formattedDateTime(), QStringLiteral("05/03/2025 at 09:07"));
    EXPECT_EQ(t.assignedContactNames(), QStringLiteral("No contacts assigned"));
    Contact ann, bob;
    ann.name = QStringLiteral("Ann");
    bob.name = QStringLiteral("Bob");
    t.assignedContacts = {ann, bob};
    EXPECT_EQ(t.assignedContactNames(), QStringLiteral("Ann, Bob"));

    // Priorities match in any letter case. An unknown word and no priority at all share the same
    // fallback colour.
    const struct {
        std::optional<QString> priority;
        QRgb color;
    } priorities[] = {{QStringLiteral("HIGH"), 0xFFD32F2F}, {QStringLiteral("medium"), 0xFFFF9800},
                      {QStringLiteral("Low"), 0xFF4CAF50}, {QStringLiteral("urgent"), 0xFF9E9E9E},
                      {std::nullopt, 0xFF9E9E9E}};
    for (const auto& p : priorities) {
        t.priority = p.priority;
        EXPECT_EQ(t.priorityColor(), p.color) << p.priority.value_or("<none>").toStdString();
    }

    t.assignedStudentId = 4;
    // An empty value passed to copyWith means "keep the old one", so the student id stays 4 and
    // isn't cleared.
    EXPECT_EQ(t.copyWith({.assignedStudentId = std::nullopt, .durationMinutes = 45}).assignedStudentId, 4);
    EXPECT_EQ(t.copyWith({.durationMinutes = 45}).durationMinutes, 45);

    const auto json = t.toJson();
    // The size is asserted fatally because front() and back() on an empty list would be undefined
    // behaviour.
    ASSERT_EQ(json.size(), 21u);
    // The result is a sequence of pairs whose order matters here: the first and last keys are
    // fixed, and isPostponed must not appear among them. Attachment keys are present even for a
    // task without files, with null values.
    EXPECT_EQ(json.front().first, QStringLiteral("id"));
    EXPECT_EQ(json.back().first, QStringLiteral("calendarId"));
    for (const auto& [key, value] : json) {
        EXPECT_NE(key, QStringLiteral("isPostponed"));
        if (key.startsWith(QLatin1String("attachment"))) { EXPECT_TRUE(value.isNull()) << key.toStdString(); }
    }
}

TEST(TaskModelTest, HistoryStampsWrittenInEnglishAndReadLoosely)
{
    const QDateTime at(QDate(2025, 3, 5), QTime(21, 12));
    EXPECT_EQ(TaskDateFormat::format(at, QStringLiteral("MMM d, h:mm a")), QStringLiteral("Mar 5, 9:12 PM"));
    // The quotes keep "at" as plain text; unquoted, its first letter is the pattern's AM/PM
    // marker.
    EXPECT_EQ(TaskDateFormat::format(at, QStringLiteral("'at' h:mm a")), QStringLiteral("at 9:12 PM"));
    // A stamp without a year is read as a date in 1970, so a caller that compares stamps has to
    // work out the real year itself.
    const auto in1970 = [](int month, int day, int h, int m) { return QDateTime(QDate(1970, month, day), QTime(h, m)); };
    // Spacing, letter case, full month names and leading zeros may vary, but the brackets, a real
    // date and the AM/PM marker are required. Twelve is the edge case: 12:05 AM is 00:05 and 12:05
    // PM stays 12:05.
    const struct {
        const char* line;
        std::optional<QDateTime> when;
    } lines[] = {
        {"[Mar 5, 9:12 PM] Rescheduled from 10:00 AM to 3:30 PM", in1970(3, 5, 21, 12)},
        {" [ march 05 , 09:12 pm ] Completed", in1970(3, 5, 21, 12)},
        {"[Dec 31, 12:05 AM] Cancelled", in1970(12, 31, 0, 5)},
        {"[Dec 31, 2024, 12:05 PM]", QDateTime(QDate(2024, 12, 31), QTime(12, 5))},
        {"[Mar 5, 9:12] no marker", std::nullopt},
        {"[Foo 5, 9:12 PM] x", std::nullopt},
        {"Mar 5, 9:12 PM without brackets", std::nullopt},
        {"[Feb 30, 9:12 PM] x", std::nullopt},
    };
    for (const auto& l : lines)
        EXPECT_EQ(TaskDateFormat::readHistoryStamp(QString::fromUtf8(l.line)), l.when) << l.line;
}

// A conflict's time reads in the task dialog's language with Western digits
// only: the Arabic locale wrote Arabic-Indic ones beside the page's Western.
TEST(TaskModelTest, ConflictTimesKeepOneDigitSystem)
{
    // The value arrives as text holding seconds since the epoch, and the column name tells
    // valueText to show it as a date. It is built from local time, so it must be shown in local
    // time to give 9:05 again.
    const QString at = QString::number(QDateTime(QDate(2027, 1, 8), QTime(9, 5)).toSecsSinceEpoch());
    EXPECT_EQ(TaskConflictWords::valueText(QStringLiteral("task_date_time"), at, false), QStringLiteral("Jan 8, 9:05 AM"));
    const QString arabic = TaskConflictWords::valueText(QStringLiteral("task_date_time"), at, true);
    EXPECT_EQ(arabic, QString::fromUtf8("8 يناير، 2027 09:05"));
}

TEST(TaskModelTest, DetailsTexts)
{
    // Hours and minutes are split by 60, and a zero part is left out: 125 is 2 hours 5 minutes,
    // while 120 has no minutes at all.
    const struct {
        int minutes;
        const char* text;
    } durations[] = {{1, "1 minutes"}, {45, "45 minutes"}, {60, "1 hour"}, {90, "1 hour 30 minutes"},
                     {120, "2 hours"}, {125, "2 hours 5 minutes"}};
    for (const auto& d : durations) EXPECT_EQ(TaskDetailsFormat::duration(d.minutes), QString::fromLatin1(d.text));
    EXPECT_EQ(TaskDetailsFormat::category(QStringLiteral("work")), QStringLiteral("Work"));

    Task t;
    t.recurringDays = std::vector<int>{1, 5};
    t.recurringOccurrences = 10;
    // Both a count and an end date are set, and the count is the one shown. The end date appears
    // further down, once the count is reset. Weekday 1 is Monday and 5 is Friday.
    t.recurringEndDate = QDateTime(QDate(2025, 6, 30), QTime(0, 0));
    EXPECT_EQ(TaskDetailsFormat::recurringInfo(t), QStringLiteral("Every Mon, Fri (10 occurrences)"));
    t.recurringDays.reset();
    t.recurringOccurrences.reset();
    EXPECT_EQ(TaskDetailsFormat::recurringInfo(t), QStringLiteral("Part of a series (until Jun 30, 2025)"));

    const QDateTime now(QDate(2025, 3, 5), QTime(14, 30));
    // One minute past is enough to be overdue.
    t.dateTime = now.addSecs(-60);
    EXPECT_EQ(TaskDetailsFormat::status(t, now), TaskDetailsFormat::Status::overdue);
    // With both flags set on a task already past its time, cancelled wins over completed and
    // overdue.
    t.isCompleted = t.isCancelled = true;
    EXPECT_EQ(TaskDetailsFormat::status(t, now), TaskDetailsFormat::Status::cancelled);
    EXPECT_EQ(TaskDetailsFormat::dateTime(now), QStringLiteral("Mar 05, 2025 - 02:30 PM"));

    const QString sep = QString::fromUtf16(TaskDetailsFormat::kSeparator);
    // Free text goes first, then the separator, then the records with the newest on top. The
    // separator appears only when both kinds are there. A dash line with an ISO date counts as a
    // record too: 1 March sorts above 2 January, and a record with an unreadable stamp goes last.
    // Blank lines within the text are dropped.
    const struct {
        QString description, arranged;
    } descriptions[] = {
        {QStringLiteral("[Mar 5, 2:30 PM] Cancelled\n[Mar 7, 9:00 AM] Completed\n\nCall the supplier"),
         QStringLiteral("Call the supplier\n\n") + sep + QStringLiteral("\n\n[Mar 7, 9:00 AM] Completed\n[Mar 5, 2:30 PM] Cancelled")},
        {QStringLiteral("a\n\n  \nb"), QStringLiteral("a\nb")},
        {QStringLiteral("- moved on 2025-03-01\n[x] unreadable\n[Jan 2, 1:00 AM] one"),
         QStringLiteral("- moved on 2025-03-01\n[Jan 2, 1:00 AM] one\n[x] unreadable")},
        // Across the new year the January record is the newer one.
        {QStringLiteral("[Dec 30, 5:00 PM] Rescheduled\n[Jan 2, 9:00 AM] Cancelled"),
         QStringLiteral("[Jan 2, 9:00 AM] Cancelled\n[Dec 30, 5:00 PM] Rescheduled")},
    };
    // Stamps carry no year, so the order depends on when they are read. Seen from 10 March 2025,
    // 30 December belongs to 2024 and 2 January to 2025, which puts January on top.
    const QDateTime reading(QDate(2025, 3, 10), QTime(12, 0));
    for (const auto& d : descriptions)
        EXPECT_EQ(TaskDetailsFormat::sortDescriptionRecords(d.description, reading), d.arranged)
            << d.description.toStdString();
}
