// The task filters, the search, the list order and the stored list choices.
#include "app/features/calendar/services/calendar_page_filters.h"
#include "app/features/calendar/services/task_assignees.h"

#include "app/core/preferences.h"
#include "tests/support/print_test_tools.h"
#include "tests/support/temp_preferences.h"

#include <gtest/gtest.h>

namespace orvo {
namespace {

// Checks the calendar_filters functions on tasks and contacts built in memory, then the loading
// and saving of list choices through temporary preferences. The helpers give each task the same
// time, 09:00 on 7 March 2025, so a test states just the fields it is about. Results are compared
// as id lists through idsOf(), which checks order as well as membership.
Contact person(const char* id, const char* name)
{
    Contact c;
    c.id = QString::fromLatin1(id);
    c.name = QString::fromLatin1(name);
    return c;
}

Task filterTask(qint64 id, const char* title)
{
    Task t;
    t.id = id;
    t.title = QString::fromLatin1(title);
    t.dateTime = QDateTime(QDate(2025, 3, 7), QTime(9, 0));
    return t;
}

QList<qint64> idsOf(const std::vector<Task>& tasks)
{
    QList<qint64> ids;
    for (const Task& t : tasks) ids << t.id;
    return ids;
}

// Three tasks that overlap on purpose: Bob is on the first two, their priorities differ only in
// case, and the third is both completed and cancelled. A filter that ignores one of its fields
// therefore keeps the wrong ids.
std::vector<Task> sampleTasks()
{
    Task high = filterTask(1, "Buy milk");
    high.priority = QStringLiteral("high");
    high.category = QStringLiteral("personal");
    high.assignedContacts = {person("a", "Ann"), person("b", "Bob")};
    Task upper = filterTask(2, "Report");
    upper.priority = QStringLiteral("High");
    upper.description = QStringLiteral("Quarter figures");
    upper.assignedContacts = {person("b", "Bob")};
    upper.assignedStudentId = 8;
    Task done = filterTask(3, "Filed");
    done.isCompleted = true;
    done.isCancelled = true;
    done.category = QStringLiteral("work");
    return {high, upper, done};
}

// Filters combine as "and", and an unset field lets everything through. In the last case both
// tasks 1 and 2 have Bob, but task 1 has "high" rather than "High", so task 2 alone remains.
TEST(CalendarTaskFilters, EachFilterKeepsOnlyWhatPassesIt)
{
    const auto tasks = sampleTasks();
    struct Case {
        const char* name;
        TaskFilters filters;
        QList<qint64> kept;
    };
    const Case cases[] = {
        {"none", {}, {1, 2, 3}},
        {"priority exact", {.priority = QStringLiteral("high")}, {1}},
        {"either contact", {.contactId = QStringLiteral("b")}, {1, 2}},
        {"contact of one", {.contactId = QStringLiteral("a")}, {1}},
        {"student", {.studentId = 8}, {2}},
        {"category", {.category = QStringLiteral("work")}, {3}},
        {"completed, cancelled too", {.completed = true}, {3}},
        {"incomplete", {.completed = false}, {1, 2}},
        {"all together", {.contactId = QStringLiteral("b"), .priority = QStringLiteral("High")}, {2}},
    };
    for (const Case& c : cases) EXPECT_EQ(idsOf(calendar_filters::apply(tasks, c.filters)), c.kept) << c.name;
    EXPECT_FALSE(TaskFilters{}.any());
    // completed has three states: unset, true and false. False asks for incomplete tasks, so it
    // counts as an active filter and must not be taken for unset.
    EXPECT_TRUE(TaskFilters{.completed = false}.any());
}

// The text is trimmed, then matched without regard to case as one phrase. Contact names are
// searched joined by spaces in their assigned order, so "Ann Bob" finds task 1 and "Bob Ann" finds
// nothing. Blank text finds no task rather than all of them.
TEST(CalendarTaskFilters, SearchLooksThroughTitleDescriptionCategoryAndContactNames)
{
    const auto tasks = sampleTasks();
    struct Case {
        const char* text;
        QList<qint64> found;
    };
    for (const Case& c : {Case{" Milk ", {1}}, Case{"Ann Bob", {1}}, Case{"bob", {1, 2}}, Case{"FIGURES", {2}},
                          Case{"work", {3}}, Case{"Bob Ann", {}}, Case{"   ", {}}})
        EXPECT_EQ(idsOf(calendar_filters::search(tasks, QString::fromLatin1(c.text))), c.found) << c.text;
}

// Arabic is typed with or without hamza, vowel marks and the tatweel, and
// with heh for teh marbuta: the search finds the name as the contacts list
// does; "%" and "_" are letters like any other, never wildcards.
TEST(CalendarTaskFilters, SearchFindsArabicAsTypedAndTakesWildcardsLiterally)
{
    Task call = filterTask(1, "x");
    // Set directly because filterTask() reads its title as Latin-1, which cannot hold Arabic
    // letters. The contact below bypasses person() for the same reason.
    call.title = QStringLiteral("اتصل بأحمد");
    Task school = filterTask(2, "Visit");
    school.description = QStringLiteral("مدرسة النور");
    // Holds the literal "%" in its title and "_" in its contact's name. As wildcards, those
    // searches would return the other tasks too.
    Task share = filterTask(3, "Discount 10%");
    share.assignedContacts = {person("m", "mona_s")};
    Contact ahmad;
    ahmad.name = QStringLiteral("أحمد سالم");
    call.assignedContacts = {ahmad};
    const std::vector<Task> tasks{call, school, share};
    struct Case {
        QString text;
        QList<qint64> found;
    };
    // The spellings cover a bare alef, vowel marks, a final heh and a tatweel. "a%" finds nothing
    // because no text contains those two characters in a row; as a wildcard pattern it would match
    // "mona_s".
    const Case cases[] = {
        {QStringLiteral("احمد"), {1}},        {QStringLiteral("أحمد"), {1}},  {QStringLiteral("أَحْمَد"), {1}},
        {QStringLiteral("مدرسه"), {2}},        {QStringLiteral("بـأحمد"), {1}}, {QStringLiteral("%"), {3}},
        {QStringLiteral("_"), {3}},           {QStringLiteral("'"), {}},      {QStringLiteral("a%"), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(idsOf(calendar_filters::search(tasks, c.text)), c.found) << c.text.toStdString();

    // The filter dialog's contact search and the task form's pickers read the same way.
    EXPECT_EQ(calendar_filters::matchingContacts({ahmad}, QStringLiteral("احمد")).size(), 1u);
    EXPECT_TRUE(TaskAssignees::pickerMatches(ahmad, QStringLiteral("احمد")));
    EXPECT_TRUE(TaskAssignees::managerMatches(ahmad, QStringLiteral("سالم")));
    // The name has no percent sign, so a match here would mean the picker treats it as a wildcard.
    EXPECT_FALSE(TaskAssignees::pickerMatches(ahmad, QStringLiteral("%")));
}

// Each contact matches through a different field, ignoring case. Empty text returns everyone in
// the given order, unlike the task search, where blank text returns nothing.
TEST(CalendarTaskFilters, ContactChoiceNarrowsByNamePositionOrCompany)
{
    Contact ann;
    ann.name = QStringLiteral("Ann");
    ann.company = QStringLiteral("ACME Foods");
    Contact bob;
    bob.name = QStringLiteral("Bob");
    bob.position = QStringLiteral("Chef");
    const std::vector<Contact> all = {ann, bob};
    const auto names = [&](const QString& text) {
        QStringList list;
        for (const Contact& c : calendar_filters::matchingContacts(all, text)) list << c.name;
        return list;
    };
    EXPECT_EQ(names("acme"), QStringList{"Ann"});
    EXPECT_EQ(names("chef"), QStringList{"Bob"});
    EXPECT_EQ(names("BO"), QStringList{"Bob"});
    EXPECT_EQ(names(""), (QStringList{"Ann", "Bob"}));
    EXPECT_TRUE(names("zed").isEmpty());
}

TEST(CalendarTaskFilters, SortsByTimeThenTitleEitherWay)
{
    std::vector<Task> tasks{filterTask(1, "Alpha"), filterTask(2, "Beta"), filterTask(3, "Early")};
    // Moves "Early" to 08:00 while the other two stay tied at 09:00, so the title has to decide
    // between them.
    tasks[2].dateTime = tasks[2].dateTime.addSecs(-3600);
    calendar_filters::sort(tasks, TaskSortOrder::descending);
    // Descending reverses the title order too: Beta comes before Alpha at 09:00, and 08:00 comes
    // last. The result is the exact reverse of the ascending one.
    EXPECT_EQ(idsOf(tasks), (QList<qint64>{2, 1, 3}));
    calendar_filters::sort(tasks, TaskSortOrder::ascending);
    EXPECT_EQ(idsOf(tasks), (QList<qint64>{3, 1, 2}));
}

TEST(CalendarListChoices, StoredIndicesAndTheirLogLines)
{
    // Keeps the stored values in a temporary place and starts with none, which the first two loads
    // rely on.
    test::TempPreferences prefs;
    test::LogCapture log;
    // The argument is the fallback returned when nothing is stored. A missing value is normal, so
    // no error line may appear for it.
    EXPECT_EQ(calendar_filters::loadGrouping(TaskGroupingType::none), TaskGroupingType::none);
    EXPECT_EQ(calendar_filters::loadSortOrder(TaskSortOrder::ascending), TaskSortOrder::ascending);
    calendar_filters::saveGrouping(TaskGroupingType::contact);
    calendar_filters::saveSortOrder(TaskSortOrder::descending);
    EXPECT_EQ(calendar_filters::loadGrouping(TaskGroupingType::none), TaskGroupingType::contact);
    EXPECT_EQ(calendar_filters::loadSortOrder(TaskSortOrder::ascending), TaskSortOrder::descending);
    EXPECT_FALSE(log.text().contains("Error"));

    // Written past the save functions, which accept only enum values. An index of 9 and text in
    // place of a number both have to give the fallback and log an error instead of producing an
    // invalid enum value.
    Preferences::open()->setValue(QLatin1String(calendar_filters::kGroupingKey), 9);
    Preferences::open()->setValue(QLatin1String(calendar_filters::kSortOrderKey), QStringLiteral("up"));
    EXPECT_EQ(calendar_filters::loadGrouping(TaskGroupingType::none), TaskGroupingType::none);
    EXPECT_EQ(calendar_filters::loadSortOrder(TaskSortOrder::ascending), TaskSortOrder::ascending);
    EXPECT_TRUE(log.text().contains("Error loading grouping preference")) << log.text().toStdString();
    EXPECT_TRUE(log.text().contains("Error loading sort preference"));
}

}  // namespace
}  // namespace orvo
