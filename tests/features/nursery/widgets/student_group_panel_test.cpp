// The class details panel offscreen: the order of its parts, the members
// badge that an empty class does not show, and its texts in both languages.
#include "app/features/nursery/widgets/student_group_panel.h"
#include "app/l10n/locale_service.h"
#include "app/pages/busy_spinner.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace orvo {
namespace {

// A fully filled class and a minimal member are handed to the panel through setData, and the tests
// then read back what it shows, either as the flat list from shownTexts or by looking up a child
// widget by its object name. Each test sets the shared locale before it builds its panel, because
// the panel's wording follows it. Calling setData again on the same panel replaces what was shown
// before, which the loading and Arabic tests rely on.
db::StudentGroup fullGroup()
{
    db::StudentGroup g;
    g.id = 4;
    g.name = QStringLiteral("Bees");
    g.isActive = true;
    g.teacherName = QStringLiteral("Rima");
    g.coachUserId = QStringLiteral("7");
    g.capacity = 12;
    g.ageRange = QStringLiteral("3-4");
    g.schedule = QStringLiteral("Mornings");
    g.description = QStringLiteral("Quiet room");
    return g;
}

// Every member gets id 1, so a class built from two of them holds the same id twice. The badge
// test still expects "2", which means rows are counted and not distinct ids.
db::Student member(const char* first)
{
    db::Student s;
    s.id = 1;
    s.firstName = QString::fromLatin1(first);
    s.lastName = QStringLiteral("Haddad");
    s.status = QStringLiteral("active");
    return s;
}

// The first text at or after `from` that starts with `start`.
qsizetype indexOfStart(const QStringList& shown, const QString& start, qsizetype from)
{
    // A negative start is raised to 0, and a start past the end skips the loop and gives -1.
    for (qsizetype i = std::max<qsizetype>(from, 0); i < shown.size(); ++i)
        if (shown[i].startsWith(start)) return i;
    return -1;
}

TEST(StudentGroupPanelTest, PartsComeInOrderWithTheDescriptionLast)
{
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
    StudentGroupPanel panel;
    // The enrolled figure is 3 while the list holds one member, so the order below can tell them
    // apart: "Enrolled" is followed by 3 and "Students in Group" by 1.
    panel.setData(GroupPanelData{fullGroup(), 3, QStringLiteral("rima"), true, {member("Ali")}, false});
    const QStringList shown = panel.shownTexts();
    const QStringList order{"Bees", "ACTIVE", "Group Admin", "rima", "Teacher", "Rima", "Enrolled", "3", "Capacity", "12",
                            "Age Range", "3-4", "Schedule", "Mornings", "Students in Group", "1", "Add", "Ali Haddad",
                            "Description", "Quiet room"};
    qsizetype last = -1;
    for (const QString& text : order) {
        // Searching from just after the last hit is what checks the order. A text that appears
        // only earlier in the panel counts as not found.
        const qsizetype at = indexOfStart(shown, text, last + 1);
        EXPECT_GT(at, last) << text.toStdString() << " in " << shown.join(QLatin1Char('|')).toStdString();
        // A miss gives -1; keeping the larger value lets the remaining texts still be checked from
        // the last place found.
        last = std::max(last, at);
    }
}

TEST(StudentGroupPanelTest, MembersBadgeOnlyForAClassWithMembers)
{
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
    // Both cases pass 0 as the enrolled figure, so a badge of "2" can only come from the member
    // list.
    const struct {
        std::vector<db::Student> members;
        const char* badge;  // nullptr: no badge
    } cases[] = {{{}, nullptr}, {{member("Ali"), member("Bea")}, "2"}};
    for (const auto& c : cases) {
        StudentGroupPanel panel;
        panel.setData(GroupPanelData{fullGroup(), 0, std::nullopt, false, c.members, false});
        // findChild gives null when no such label exists, so an empty class must have no badge at
        // all, not one reading "0".
        const auto* badge = panel.findChild<QLabel*>(QStringLiteral("membersBadge"));
        if (!c.badge) {
            EXPECT_EQ(badge, nullptr);
            EXPECT_TRUE(panel.shownTexts().contains(QStringLiteral("No students in this group")));
        } else {
            ASSERT_NE(badge, nullptr);
            EXPECT_EQ(badge->text(), QString::fromLatin1(c.badge));
        }
    }
}

// While the members load, a small spinner stands in their place.
TEST(StudentGroupPanelTest, MembersLoadingShowsASpinner)
{
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
    StudentGroupPanel panel;
    // The member is already in the data, yet the loading flag wins and his name must not show.
    panel.setData(GroupPanelData{fullGroup(), 0, std::nullopt, false, {member("Ali")}, true});
    EXPECT_TRUE(panel.findChild<BusySpinner*>(QStringLiteral("membersLoading")));
    EXPECT_FALSE(panel.shownTexts().contains(QStringLiteral("Ali Haddad")));
    // No events are processed between this call and the lookup below, so the spinner must have
    // left the panel's children by the time setData returns.
    panel.setData(GroupPanelData{fullGroup(), 0, std::nullopt, false, {member("Ali")}, false});
    EXPECT_FALSE(panel.findChild<BusySpinner*>(QStringLiteral("membersLoading")));
    EXPECT_TRUE(panel.shownTexts().contains(QStringLiteral("Ali Haddad"))) << panel.shownTexts().join(QLatin1Char('|')).toStdString();
}

TEST(StudentGroupPanelTest, ArabicTexts)
{
    LocaleService::instance().setLocale(QStringLiteral("ar"), false);
    StudentGroupPanel panel;
    panel.setData(GroupPanelData{fullGroup(), 3, QStringLiteral("rima"), true, {}, false});
    const QStringList shown = panel.shownTexts();
    // Here contains() compares whole texts, unlike the prefix search above. The figures are
    // expected in ASCII digits on the Arabic panel too.
    for (const char* text : {"مسجل", "3", "السعة", "12", "الطلاب في المجموعة", "إضافة", "لا يوجد طلاب في هذه المجموعة"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(text))) << text;
    db::Student gone = member("Ali");
    // The member keeps the status "active" and also gets a deletion time; the row must show both
    // the status and the word for deleted.
    gone.deletedAt = sql::DateTime::fromLocal(2024, 3, 5);
    GroupPanelData withMember{fullGroup(), 3, QStringLiteral("rima"), true, {gone}, false};
    // The wording of a status is supplied by the caller through this function. It passes on any
    // status it does not know unchanged.
    withMember.statusText = [](const QString& status) { return status == QLatin1String("active") ? QStringLiteral("نشط") : status; };
    panel.setData(withMember);
    const QStringList rowTexts = panel.shownTexts();
    EXPECT_TRUE(rowTexts.contains(QStringLiteral("نشط"))) << "the status as the page words it";
    EXPECT_TRUE(rowTexts.contains(QStringLiteral("محذوف")));
    // Put English back, since the locale is shared with whatever runs next in this process.
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
}

}  // namespace
}  // namespace orvo
