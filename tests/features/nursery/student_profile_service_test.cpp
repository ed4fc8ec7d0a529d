// Students on a real business file: the stored pickup form, search through
// the joined name, edits that keep what is not given and clear what is given
// as none, the name copied into the linked contact, missing rows, and the
// sync each write requests.
#include "app/data/tables/contacts_tables.h"
#include "app/features/nursery/models/student_json.h"
#include "app/features/nursery/services/student_profile_service.h"
#include "app/models/business_rule_error.h"
#include "tests/features/nursery/school_fixture.h"

#include <QJsonArray>

namespace orvo {
namespace {

// The service under test is made anew for each call, and row() reads the table past it, so checks
// see what was stored and not what the service returns. The id given to row() must exist.
class StudentProfileServiceTest : public test::SchoolFixture {
protected:
    [[nodiscard]] StudentProfileService service() const { return StudentProfileService(*db); }
    [[nodiscard]] db::Student row(qint64 id) const { return *db->students().findByKey(id); }
};

TEST_F(StudentProfileServiceTest, PickupListIsStoredJoinedAndReadWithoutBlankEntries)
{
    NewStudent s = ann();
    s.pickupAuthorizedPersons = QStringList{};
    const qint64 empty = service().createStudent(s);
    // An empty list is stored as null, not as an empty text.
    EXPECT_FALSE(row(empty).pickupAuthorizedPersons);
    EXPECT_EQ(row(empty).status, "active");

    s.pickupAuthorizedPersons = QStringList{"Ann", "Bob "};
    const qint64 two = service().createStudent(s);
    // Writing joins the entries as given, so the blank after "Bob" is kept.
    EXPECT_EQ(row(two).pickupAuthorizedPersons, QStringLiteral("Ann|Bob "));

    // Puts in by hand a blank entry between two separators. Reading drops it and returns two
    // names, not three.
    db->connection().execute("UPDATE students SET pickup_authorized_persons = 'Ann|  |Bob' WHERE id = ?", {two});
    EXPECT_EQ(StudentProfileService::getPickupAuthorizedPersons(row(two)), (QStringList{"Ann", "Bob"}));
    EXPECT_TRUE(triggers.tables.contains(QStringLiteral("students")));
}

// "|" separates the stored entries: a name holding one would come back as two
// people, so it is refused on both writes and the row stays as it was.
TEST_F(StudentProfileServiceTest, PickupNameWithTheSeparatorIsRefused)
{
    NewStudent s = ann();
    s.pickupAuthorizedPersons = QStringList{"Ali | uncle", "Mona"};
    // Counted before the refused write, so that a row stored despite the exception would show.
    const auto countBefore = db->students().select().size();
    EXPECT_THROW(service().createStudent(s), BusinessRuleError);
    EXPECT_EQ(db->students().select().size(), countBefore);

    s.pickupAuthorizedPersons = QStringList{"Mona"};
    const qint64 id = service().createStudent(s);
    StudentChanges changes;
    // The outer optional says whether the field is given at all, the inner one whether it has a
    // value. This one is given with a list, and its second name holds the separator.
    changes.pickupAuthorizedPersons = std::optional<QStringList>(QStringList{"Mona", "Sami|Rami"});
    try {
        service().updateStudent(id, changes);
        // Makes the test fail if the update returns without an exception.
        ADD_FAILURE() << "the separator went through";
    } catch (const BusinessRuleError& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QLatin1Char('|'))) << error.what();
    }
    EXPECT_EQ(row(id).pickupAuthorizedPersons, QStringLiteral("Mona"));
}

TEST_F(StudentProfileServiceTest, SearchMatchesEitherNameOrTheJoinedNameIgnoringCase)
{
    service().createStudent(ann());
    NewStudent other = ann();
    other.firstName = QStringLiteral("Nora");
    other.lastName = QStringLiteral("Jones");
    service().createStudent(other);

    // Returns the full names found, so the checks can compare people and not just counts.
    const auto names = [&](const QString& q) {
        QStringList out;
        for (const auto& s : service().searchStudents(q)) out << s.firstName + ' ' + s.lastName;
        return out;
    };
    EXPECT_EQ(names("n S"), QStringList{"Ann Smith"});  // only across the blank
    EXPECT_EQ(names("SMI"), QStringList{"Ann Smith"});
    // Only "Nora" contains these letters in this order; "Jones" does not.
    EXPECT_EQ(names("no").size(), 1);
    EXPECT_TRUE(names("zz").isEmpty());
}

TEST_F(StudentProfileServiceTest, UpdateWritesGivenValuesNoneIncludedAndKeepsTheRest)
{
    NewStudent s = ann();
    s.allergies = QStringLiteral("nuts");
    s.medications = QStringLiteral("none");
    s.parentContactId = QStringLiteral("c-parent");
    s.pickupAuthorizedPersons = QStringList{"Bob"};
    // The contact goes in before the student that refers to it by id.
    db->connection().execute("INSERT INTO contacts (id, name, type) VALUES ('c-parent', 'Mary', 'customer')");
    const qint64 id = service().createStudent(s);
    markPushed("students", id);
    // Taken after markPushed, so it holds the time 1000 and the pushed mark, and serves as the
    // reference for the comparison at the end.
    const db::Student before = row(id);
    triggers.tables.clear();

    StudentChanges cleared;
    // Given, but without a value, so the column is cleared. A field left untouched in
    // StudentChanges keeps what is stored.
    cleared.allergies = std::optional<QString>();  // given as none
    ASSERT_TRUE(service().updateStudent(id, cleared));
    EXPECT_FALSE(row(id).allergies);
    EXPECT_EQ(row(id).medications, QStringLiteral("none"));  // not given

    StudentChanges moved;
    db->connection().execute("INSERT INTO student_groups (name) VALUES ('Blue')");
    // Must be read right after the insert, since a later insert on this connection would replace
    // the id.
    moved.classGroupId = std::optional<qint64>(db->connection().lastInsertRowId());
    // The first update has already moved the time and the pushed mark, so they are set back to
    // show that this update moves them too.
    markPushed("students", id);
    ASSERT_TRUE(service().updateStudent(id, moved));
    db::Student after = row(id);
    EXPECT_EQ(after.classGroupId, moved.classGroupId->value());
    EXPECT_EQ(after.parentContactId, QStringLiteral("c-parent"));
    EXPECT_EQ(after.pickupAuthorizedPersons, QStringLiteral("Bob"));
    EXPECT_FALSE(after.isPushed);
    EXPECT_GT(after.updatedAt.toSecsSinceEpoch(), 1000);
    // Nothing else moved.
    after.classGroupId = before.classGroupId;
    // Allergies, class, time and pushed mark were meant to change. With their old values copied
    // back, the comparison below tells whether any other compared field moved.
    after.allergies = before.allergies;
    after.updatedAt = before.updatedAt;
    after.isPushed = before.isPushed;
    EXPECT_EQ(after, before);
    EXPECT_TRUE(triggers.tables.contains(QStringLiteral("students")));
}

TEST_F(StudentProfileServiceTest, FirstNameGivenRenamesTheLinkedContact)
{
    const qint64 id = service().createStudent(ann());
    db->connection().execute("INSERT INTO contacts (id, name, type) VALUES ('c1', 'Old', 'customer')");
    db->connection().execute("UPDATE students SET contact_id = 'c1' WHERE id = ?", {id});

    StudentChanges lastOnly;
    lastOnly.lastName = QStringLiteral("Brown");
    ASSERT_TRUE(service().updateStudent(id, lastOnly));
    // A new last name alone leaves the contact as it was, since only a given first name triggers
    // the renaming.
    EXPECT_EQ(db->contacts().findByKey(QStringLiteral("c1"))->name, "Old");

    StudentChanges first;
    first.firstName = QStringLiteral("Anna");
    ASSERT_TRUE(service().updateStudent(id, first));
    // The change holds only the first name; "Brown" comes from the row stored by the update
    // before. The contact gets the student's current full name.
    EXPECT_EQ(db->contacts().findByKey(QStringLiteral("c1"))->name, "Anna Brown");
}

TEST_F(StudentProfileServiceTest, MissingRowsAnswerFalseAndRequestNoSync)
{
    // A real change, so the false below comes from the missing row and not from an empty edit.
    StudentChanges change;
    change.notes = std::optional<QString>(QStringLiteral("x"));
    EXPECT_FALSE(service().updateStudent(404, change));
    EXPECT_FALSE(service().deleteStudent(404));
    EXPECT_FALSE(service().restoreStudent(404));
    EXPECT_FALSE(triggers.tables.contains(QStringLiteral("students"))) << "nothing written, nothing asked";

    const qint64 id = service().createStudent(ann());
    EXPECT_TRUE(service().deleteStudent(id));
    // Deleting stamps the row and restoring clears the stamp again, so the student's data survives
    // both.
    EXPECT_TRUE(row(id).deletedAt);
    EXPECT_EQ(service().getAllStudents().size(), 1u);  // lists keep deleted rows
    EXPECT_TRUE(service().restoreStudent(id));
    EXPECT_FALSE(row(id).deletedAt);
    EXPECT_TRUE(triggers.tables.contains(QStringLiteral("students")));  // create only
}

TEST_F(StudentProfileServiceTest, JsonFormCarriesEveryKeyWithNullsForMissingValues)
{
    const Student s = StudentProfileService::toStudent(row(service().createStudent(ann())));
    const QJsonObject json = StudentJson::toJson(s);
    // A missing value still has its key, so the number of keys does not depend on which fields are
    // filled.
    EXPECT_EQ(json.size(), StudentJson::kKeyCount);
    for (const char* key : {"photo", "pickupAuthorizedPersons", "deletedAt"}) EXPECT_TRUE(json.value(key).isNull()) << key;
    // The date is written as local time with milliseconds and without a zone suffix, matching the
    // local date set in ann().
    EXPECT_EQ(json.value("dateOfBirth").toString(), "2020-05-01T00:00:00.000");
    EXPECT_EQ(json.value("firstName").toString(), "Ann");

    Student withPhoto = s;
    // The length is given because the first byte is zero: read as a C string, this would end at
    // once and give an empty photo.
    withPhoto.photo = QByteArray("\x00\xff", 2);
    // Bytes are written as unsigned numbers, so 0xff becomes 255 and not -1.
    EXPECT_EQ(StudentJson::toJson(withPhoto).value("photo").toArray(), (QJsonArray{0, 255}));
    Student renamed = s;
    renamed.firstName = QStringLiteral("Other");
    EXPECT_EQ(renamed, s);  // equal by id and student code
    EXPECT_TRUE(StudentJson::isActive(s));
}

}  // namespace
}  // namespace orvo
