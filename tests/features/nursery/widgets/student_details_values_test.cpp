// The student details page's working values and texts, without painting:
// the unsaved-changes test, the values written on save, and the age,
// enrolment, highlight and chip texts.
#include "app/features/nursery/widgets/student_details_values.h"
#include "app/l10n/locale_service.h"

#include <gtest/gtest.h>

namespace orvo {
namespace {

// One sample student feeds the tests that turn a Student into working values, edit copies of them
// and convert back with toStudent. Several of its values matter to those tests: the doubled plus
// in the parent's phone, the two pickup names and the class id are each checked after conversion.
// The remaining tests call the student_details text helpers directly with literal input. The age
// and enrolment texts depend on the shared locale, so the test that switches it to Arabic also
// switches it back.
Student sampleStudent()
{
    Student s;
    s.id = 7;
    s.firstName = QStringLiteral("Lina");
    s.lastName = QStringLiteral("Haddad");
    s.dateOfBirth = QDateTime(QDate(2021, 5, 20), QTime(0, 0));
    s.parentName = QStringLiteral("Rami");
    s.parentPhone = QStringLiteral("++961 3 123456");
    s.emergencyContactName = QStringLiteral("Maya");
    s.emergencyContactPhone = QStringLiteral("+961 70 111222");
    s.allergies = QStringLiteral("Peanuts");
    s.pickupAuthorizedPersons = QStringList{QStringLiteral("Ann"), QStringLiteral("Bob")};
    s.classGroupId = 3;
    return s;
}

TEST(StudentDetailsValuesTest, SnapshotHasTheTwentyFiveKeysInOrder)
{
    const auto snap = StudentWorkingValues::fromStudent(sampleStudent()).snapshot();
    // Size and positions are both fixed here, so adding, dropping or moving a snapshot key means
    // changing these numbers as well.
    ASSERT_EQ(snap.size(), 25);
    EXPECT_EQ(snap.first().first, QStringLiteral("firstName"));
    EXPECT_EQ(snap[6].first, QStringLiteral("classGroupId"));
    EXPECT_EQ(snap.last().first, QStringLiteral("notes"));
}

TEST(StudentDetailsValuesTest, UnsavedChangesCompareExactlyAsTyped)
{
    const auto start = StudentWorkingValues::fromStudent(sampleStudent());
    const auto snap = start.snapshot();
    EXPECT_FALSE(start.differsFrom(snap)) << "entering and leaving edit mode without typing";

    auto trailing = start;
    // The comparison does not trim but toStudent does. "Lina " therefore counts as an unsaved
    // change although saving it would store the same "Lina".
    trailing.firstName += QLatin1Char(' ');
    EXPECT_TRUE(trailing.differsFrom(snap));
    EXPECT_EQ(trailing.toStudent(sampleStudent()).firstName, QStringLiteral("Lina"));

    auto noClass = start;
    // The sample has class 3, so this compares a missing value with a present one.
    noClass.classGroupId.reset();
    EXPECT_TRUE(noClass.differsFrom(snap)) << "an absent value equals only an absent one";

    auto status = start;
    status.status = QStringLiteral("graduated");
    EXPECT_TRUE(status.differsFrom(snap));
    EXPECT_EQ(status.toStudent(sampleStudent()).status, QStringLiteral("graduated"));
}

TEST(StudentDetailsValuesTest, SavedValues)
{
    const Student stored = sampleStudent();
    auto v = StudentWorkingValues::fromStudent(stored);
    EXPECT_EQ(v.pickupAuthorizedPersons, QStringLiteral("Ann, Bob"));
    // The sample holds "++961 3 123456"; the doubled plus is already reduced when the working
    // values are built, before any save.
    EXPECT_EQ(v.parentPhone, QStringLiteral("+961 3 123456"));

    v.pickupAuthorizedPersons = QStringLiteral("Ann, Bob\nCarl");
    // toStudent takes the stored student as its base. That is how the id, 7 here, is still there
    // in the result at the end of this test.
    Student saved = v.toStudent(stored);
    EXPECT_EQ(saved.pickupAuthorizedPersons, (QStringList{"Ann", "Bob", "Carl"}));
    EXPECT_EQ(StudentWorkingValues::fromStudent(saved).pickupAuthorizedPersons, QStringLiteral("Ann, Bob, Carl"));

    v.allergies.clear();
    v.classGroupId.reset();
    v.pickupAuthorizedPersons = QStringLiteral(",, \n");
    v.doctorPhone.clear();
    // Cleared texts do not all end the same way: allergies and the doctor's phone become absent,
    // while the emergency contact's phone is expected to equal an empty text.
    v.emergencyContactPhone.clear();
    saved = v.toStudent(stored);
    EXPECT_FALSE(saved.allergies.has_value());
    EXPECT_FALSE(saved.classGroupId.has_value());
    EXPECT_FALSE(saved.pickupAuthorizedPersons.has_value());
    EXPECT_FALSE(saved.doctorPhone.has_value());
    EXPECT_EQ(saved.emergencyContactPhone, QString());
    EXPECT_EQ(saved.id, stored.id);
}

TEST(StudentDetailsValuesTest, TabAndPositionBadge)
{
    // Valid tab indexes run from 0 to 3, and values outside are pulled to the nearer end.
    EXPECT_EQ(student_details::clampTabIndex(7), 3);
    EXPECT_EQ(student_details::clampTabIndex(-1), 0);
    EXPECT_FALSE(student_details::positionBadge(0, 0).has_value());
    EXPECT_FALSE(student_details::positionBadge(1, 0).has_value());
    // The second argument is a zero-based index shown plus one: 4 of 5 gives "5 / 5", and -1, no
    // position, gives "0 / 5". With a total of 0 there is no badge, whatever the index.
    EXPECT_EQ(student_details::positionBadge(5, -1), QStringLiteral("0 / 5"));
    EXPECT_EQ(student_details::positionBadge(5, 4), QStringLiteral("5 / 5"));
}

TEST(StudentDetailsValuesTest, AgeAndEnrolmentTexts)
{
    struct AgeCase { QDate born, today; const char* text; };
    // Only completed calendar months count. From 20 May 2020 to 10 May 2024 the fourth year is ten
    // days short, so 3 y 11 m. From 31 January to 1 March the day 31 is not reached again, so one
    // month and not two. Under a year the years part is left out, and "1 months" has no singular
    // form.
    const AgeCase ages[] = {
        {QDate(2020, 5, 20), QDate(2024, 5, 10), "3 y 11 m"},
        {QDate(2023, 3, 14), QDate(2024, 3, 14), "1 y 0 m"},
        {QDate(2024, 1, 1), QDate(2024, 2, 15), "1 months"},
        {QDate(2024, 1, 31), QDate(2024, 3, 1), "1 months"},
    };
    for (const auto& c : ages)
        EXPECT_EQ(student_details::ageText(c.born, c.today), QString::fromLatin1(c.text)) << c.born.toString().toStdString();

    const QDateTime now(QDate(2025, 6, 1), QTime(12, 0));
    // Enrolment goes by day counts, unlike the age: the texts fit months of 30 days and years of
    // 365. 364 days is 364 / 30 = 12 months, and 400 days is one year plus 35 days, which is 1 y 1
    // m.
    const std::pair<int, const char*> enrolled[] = {
        {0, "0 days"}, {29, "29 days"}, {30, "1 months"}, {364, "12 months"}, {365, "1 y 0 m"}, {400, "1 y 1 m"},
    };
    for (const auto& [days, text] : enrolled)
        EXPECT_EQ(student_details::enrolmentText(now.addDays(-days), now), QString::fromLatin1(text)) << days;

    // In Arabic the two figures side by side use the same words.
    LocaleService::instance().setLocale(QStringLiteral("ar"), false);
    EXPECT_EQ(student_details::ageText(QDate(2020, 5, 20), QDate(2024, 5, 10)), QString::fromUtf8("3 سنة 11 شهر"));
    EXPECT_EQ(student_details::ageText(QDate(2024, 1, 1), QDate(2024, 2, 15)), QString::fromUtf8("1 أشهر"));
    EXPECT_EQ(student_details::enrolmentText(now.addDays(-400), now), QString::fromUtf8("1 سنة 1 شهر"));
    // The locale outlives this test, and the English texts expected above are read without setting
    // it first, so it has to be put back.
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
}

TEST(StudentDetailsValuesTest, HighlightRunsAndChipNames)
{
    using Runs = QList<QPair<QString, bool>>;
    // The runs joined together give the whole text again, with true marking a match. Matching
    // ignores case but keeps the text's own letters, as "BAN" marking "Ban" shows.
    EXPECT_EQ(student_details::highlightRuns("Banana", "a"),
              (Runs{{"B", false}, {"a", true}, {"n", false}, {"a", true}, {"n", false}, {"a", true}}));
    // The search goes on after the end of a match, so matches never overlap: "aaa" holds "aa"
    // once, with one "a" left over.
    EXPECT_EQ(student_details::highlightRuns("aaa", "aa"), (Runs{{"aa", true}, {"a", false}}));
    EXPECT_EQ(student_details::highlightRuns("Banana", "BAN"), (Runs{{"Ban", true}, {"ana", false}}));
    // An empty search text matches nowhere and leaves a single unmarked run.
    EXPECT_EQ(student_details::highlightRuns("Banana", ""), (Runs{{"Banana", false}}));

    // A name of 15 characters stays whole. One of 16 is cut to its first 12 plus "...", which is
    // 15 again and loses the extension.
    EXPECT_EQ(student_details::chipName(QStringLiteral("abcdefghijk.png")), QStringLiteral("abcdefghijk.png"));
    EXPECT_EQ(student_details::chipName(QStringLiteral("abcdefghijkl.png")), QStringLiteral("abcdefghijkl..."));
}

TEST(StudentDetailsValuesTest, CleanPhoneReplacesTheFirstDoublePlusOnly)
{
    EXPECT_EQ(student_details::cleanPhone(std::nullopt), QString());
    // The second "++" has to survive, so a replace-all would fail here.
    EXPECT_EQ(student_details::cleanPhone(QStringLiteral("++961 ++3")), QStringLiteral("+961 ++3"));
    EXPECT_EQ(student_details::cleanPhone(QStringLiteral("03 123")), QStringLiteral("03 123"));
}

} // namespace
} // namespace orvo
