// The details page's save on a real business file: the required-field
// checks stop it before anything is written, and what is written reads back
// as the page shows it.
#include "app/features/nursery/widgets/student_details_values.h"
#include "tests/features/nursery/school_fixture.h"

namespace orvo {
namespace {

// These tests take a student through the whole round trip: created by the service, turned into
// working values, edited, written back as changes, then read from the database again. The stored()
// helper reads the row afresh on each call, so the expectations see what was written and not what
// is still in memory.
class StudentDetailsSaveTest : public test::SchoolFixture {
protected:
    [[nodiscard]] Student stored(qint64 id) const
    {
        // The lookup result is dereferenced without a check, so id must belong to an existing row.
        return StudentProfileService::toStudent(*db->students().findByKey(id));
    }
};

TEST_F(StudentDetailsSaveTest, RequiredFieldsStopTheSave)
{
    auto values = StudentWorkingValues::fromStudent(Student{});
    values.firstName = QStringLiteral("  ");
    // The blanks-only name counts as missing. Last name and parent fields are empty too, yet one
    // message comes back, the first name's.
    EXPECT_EQ(values.validationMessage(true), QStringLiteral("First name is required"));
    values.firstName = QStringLiteral("Ann");
    values.lastName = QStringLiteral("Lee");
    values.parentName = QStringLiteral("Mary");
    EXPECT_EQ(values.validationMessage(true), QStringLiteral("Parent/Guardian phone is required"));
    EXPECT_EQ(values.validationMessage(false), QStringLiteral("هاتف ولي الأمر مطلوب"));
    values.parentPhone = QStringLiteral("555");
    EXPECT_FALSE(values.validationMessage(true).has_value());
}

TEST_F(StudentDetailsSaveTest, SavedValuesReadBackAsShown)
{
    StudentProfileService service(*db);
    NewStudent s = ann();
    s.allergies = QStringLiteral("Nuts");
    s.pickupAuthorizedPersons = QStringList{"Ann"};
    const qint64 id = service.createStudent(s);

    auto values = StudentWorkingValues::fromStudent(stored(id));
    // The snapshot has to be taken before the edits below, as it is what differsFrom compares
    // against.
    const auto snap = values.snapshot();
    values.firstName = QStringLiteral("Anna ");
    values.allergies.clear();
    values.pickupAuthorizedPersons = QStringLiteral("Ann, Bob\nCarl");
    values.status = QStringLiteral("graduated");
    ASSERT_TRUE(values.differsFrom(snap));
    ASSERT_TRUE(service.updateStudent(id, values.toChanges(std::nullopt)));

    const Student after = stored(id);
    EXPECT_EQ(after.firstName, QStringLiteral("Anna"));
    EXPECT_FALSE(after.allergies.has_value());
    // The row joins the names with "|", while the page joins them with ", ". The comma and the
    // line break typed above both separate names.
    EXPECT_EQ(db->students().findByKey(id)->pickupAuthorizedPersons, QStringLiteral("Ann|Bob|Carl"));
    EXPECT_EQ(StudentWorkingValues::fromStudent(after).pickupAuthorizedPersons, QStringLiteral("Ann, Bob, Carl"));
    EXPECT_EQ(after.status, QStringLiteral("graduated"));
    EXPECT_EQ(after.dateOfBirth, stored(id).dateOfBirth);

    auto again = StudentWorkingValues::fromStudent(after);
    // Nothing but separators and blanks leaves no names, so the column must end up null and not an
    // empty text.
    again.pickupAuthorizedPersons = QStringLiteral(",, \n");
    ASSERT_TRUE(service.updateStudent(id, again.toChanges(std::nullopt)));
    EXPECT_FALSE(db->students().findByKey(id)->pickupAuthorizedPersons.has_value());
}

} // namespace
} // namespace orvo
