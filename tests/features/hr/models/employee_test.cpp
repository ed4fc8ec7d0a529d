// The employee model's shown names, its active rule (stored case counts) and
// the stored form of a model that was never saved.
#include "app/features/hr/models/employee.h"

#include <gtest/gtest.h>

using namespace orvo;

namespace {

// The two optional names default to absent, which is not the same as present but empty; the name
// cases below need both forms. Texts are read as UTF-8 because some cases are in Arabic.
Employee named(const char* first, const char* last, std::optional<QString> middle = {},
               std::optional<QString> preferred = {})
{
    Employee e;
    e.id = QStringLiteral("e1");
    e.firstName = QString::fromUtf8(first);
    e.lastName = QString::fromUtf8(last);
    e.middleName = std::move(middle);
    e.preferredName = std::move(preferred);
    return e;
}

TEST(EmployeeModel, FullNameAndInitials)
{
    struct Case {
        Employee employee;
        const char* fullName;
        const char* initials;
    };
    // A preferred name replaces the first name and drops the middle one: Samuel J Lee with "Sam"
    // becomes "Sam Lee". Empty middle and preferred names count as absent. An empty first name
    // still leaves its blank in front of the last name, and a name without letters adds no
    // initial.
    const Case cases[] = {
        {named("Samuel", "Lee", QStringLiteral("J"), QStringLiteral("Sam")), "Sam Lee", "SL"},
        {named("Samuel", "Lee", QStringLiteral("J")), "Samuel J Lee", "SL"},
        {named("Samuel", "Lee", QString(), QString()), "Samuel Lee", "SL"},
        {named("ana", "lopez"), "ana lopez", "AL"},
        {named("", "Lopez"), " Lopez", "L"},
        // Initials come from letters, not from signs typed before them.
        {named("<b>Omar</b>", "Khalil"), "<b>Omar</b> Khalil", "BK"},
        {named("(Sam)", "'Lee"), "(Sam) 'Lee", "SL"},
        {named("عمر", "«خليل»"), "عمر «خليل»", "عخ"},
        {named("123", "--"), "123 --", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fullName);
        EXPECT_EQ(c.employee.fullName(), QString::fromUtf8(c.fullName));
        EXPECT_EQ(c.employee.initials(), QString::fromUtf8(c.initials));
    }
}

TEST(EmployeeModel, OnlyLowerCaseActiveIsActive)
{
    Employee e = named("a", "b");
    // The match is exact, so "Active" with a capital is not active.
    for (const auto& [status, active] : {std::pair{"active", true}, {"Active", false}, {"on_leave", false}}) {
        e.employmentStatus = QString::fromLatin1(status);
        EXPECT_EQ(e.isActive(), active) << status;
    }
}

TEST(EmployeeModel, AnUnsavedModelIsStampedAStoredOneKeepsItsTime)
{
    Employee fresh = named("a", "b");
    // Taken before the conversion to give a lower bound. Comparing whole seconds lets a stamp made
    // within the same second pass.
    const auto before = sql::DateTime::currentDateTime();
    const auto stamped = fresh.toCompanion();
    ASSERT_TRUE(stamped.updatedAt.present());
    EXPECT_GE(stamped.updatedAt.value().toSecsSinceEpoch(), before.toSecsSinceEpoch());

    // Goes through the row type and back, the way a stored employee is loaded. The set time of 4
    // March 2024 must come out unchanged; a fresh stamp here would make an untouched row look
    // newly edited.
    db::Employee row = fresh;
    row.updatedAt = sql::DateTime::fromLocal(2024, 3, 4);
    const auto stored = Employee::fromData(row).toCompanion();
    EXPECT_EQ(stored.updatedAt.value(), row.updatedAt);
    // The helper sets no remote id, yet the column is present: a stored model writes its empty
    // values too instead of leaving them out.
    EXPECT_TRUE(stored.remoteId.present()) << "every column present";
}

}  // namespace
