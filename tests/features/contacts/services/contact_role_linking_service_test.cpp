// Linking students to contacts on a real business file: each refusal with its
// message and nothing written, unlinking, creating a customer profile, the
// name copy, and rows turned into records.
#include "app/features/contacts/services/contact_role_linking_service.h"
#include "tests/data/data_service/data_service_fixture.h"

#include "base/sqlite/connection.h"
#include "app/models/business_rule_error.h"

#include <gtest/gtest.h>

namespace orvo::test {
namespace {

// Links students to contacts through ContactRoleLinkingService and reads the outcome mostly from
// the students table, where contact_id holds the link. Students are inserted by plain SQL, while
// contacts come from the fixture's customer() or from the service itself. The first test sets up
// one link and tries refused links against it. The second is a single chain of linking, unlinking,
// creating a profile and copying a name, so its steps depend on their order.
class ContactRoleLinkingServiceTest : public DataServiceFixture {
protected:
    ContactRoleLinkingService linking() { return ContactRoleLinkingService(*db); }

    // The columns the tests do not look at get placeholder values. Names in pickup are joined by
    // "|", and without pickup the column is NULL. updated_at starts at 0, so a later write that
    // stamps the time shows.
    qint64 addStudent(const QString& first, const QString& last, const char* pickup = nullptr)
    {
        db->connection().execute(
            "INSERT INTO students (first_name, last_name, date_of_birth, parent_name, parent_phone, "
            "emergency_contact_name, emergency_contact_phone, pickup_authorized_persons, updated_at) "
            "VALUES (?, ?, 0, 'p', '1', 'e', '2', ?, 0)",
            {first, last, pickup ? sql::SqlValue(QString::fromUtf8(pickup)) : sql::SqlValue()});
        return db->connection().lastInsertRowId();
    }
    // An empty string means not linked, but a student id that does not exist gives the same
    // result.
    QString studentContact(qint64 id)
    {
        const auto v = db->connection().queryValue("SELECT contact_id FROM students WHERE id = ?", {id});
        return v && !v->isNull() ? v->text() : QString();
    }
    qint64 studentUpdatedAt(qint64 id) { return scalar("SELECT updated_at FROM students WHERE id = ?", {id}); }
};

TEST_F(ContactRoleLinkingServiceTest, RefusalsCarryThePartsMessagesAndWriteNothing)
{
    const QString rana = *customer(QStringLiteral("Rana")).id;
    const QString sami = *customer(QStringLiteral("Sami")).id;
    const QString gone = *customer(QStringLiteral("Gone")).id;
    // The contact's row stays in the table after a soft delete, so linking has to look at its
    // deletion mark and not just find the id.
    ds().contacts().softDeleteContact(gone);
    const qint64 first = addStudent(QStringLiteral("Lina"), QStringLiteral("Haddad"));
    const qint64 second = addStudent(QStringLiteral("Omar"), QStringLiteral("Haddad"));
    const qint64 deleted = addStudent(QStringLiteral("Del"), QStringLiteral("X"));
    db->connection().execute("UPDATE students SET deleted_at = 5 WHERE id = ?", {deleted});

    linking().linkStudentToContact(first, rana);
    ASSERT_EQ(studentContact(first), rana);

    struct Case {
        qint64 student;
        QString contact;
        QString message;
    };
    // The third case clashes on both sides, and the message shows that the student's own link is
    // reported before the contact's. The fourth asks for sami but has to name rana, the contact
    // the student already holds. Only the last, with a free student, reaches the message about the
    // contact.
    const std::vector<Case> cases{
        {deleted, sami, QStringLiteral("Student with ID %1 not found or has been deleted").arg(deleted)},
        {second, gone, QStringLiteral("Contact with ID %1 not found or has been deleted").arg(gone)},
        {first, rana, QStringLiteral("Student %1 is already linked to contact %2").arg(first).arg(rana)},
        {first, sami, QStringLiteral("Student %1 is already linked to contact %2").arg(first).arg(rana)},
        {second, rana, QStringLiteral("Contact %1 is already linked to student %2").arg(rana).arg(first)},
    };
    for (const Case& c : cases) {
        const qint64 before = studentUpdatedAt(c.student);
        try {
            linking().linkStudentToContact(c.student, c.contact);
            ADD_FAILURE() << "linked: " << c.message.toStdString();
        } catch (const BusinessRuleError& error) {
            EXPECT_EQ(error.message(), c.message);
        }
        EXPECT_EQ(studentUpdatedAt(c.student), before) << c.message.toStdString();
    }
    // The second student was tried against a deleted contact and a taken one, and neither attempt
    // may leave a link.
    EXPECT_TRUE(studentContact(second).isEmpty());
}

TEST_F(ContactRoleLinkingServiceTest, UnlinkListsAndCreatesProfiles)
{
    const QString rana = *customer().id;
    const qint64 lina = addStudent(QStringLiteral("Lina"), QStringLiteral("Haddad"), "Mona|Karim");
    const qint64 adam = addStudent(QStringLiteral("Adam"), QStringLiteral("Saad"));
    linking().linkStudentToContact(lina, rana);
    ASSERT_EQ(linking().getStudentsLinkedToContact(rana).size(), 1u);
    EXPECT_EQ(linking().getStudentsLinkedToContact(rana)[0].pickupAuthorizedPersons, (QStringList{"Mona", "Karim"}));

    linking().unlinkStudentFromContact(lina);
    EXPECT_TRUE(linking().getStudentsLinkedToContact(rana).empty());
    const auto unlinked = linking().getUnlinkedStudents();
    ASSERT_EQ(unlinked.size(), 2u);
    // Adam was inserted after Lina yet comes first, so the list is not in insertion order. The
    // later steps rely on index 0 being Adam.
    EXPECT_EQ(unlinked[0].firstName, QStringLiteral("Adam"));
    // A NULL column becomes an unset value, not an empty list.
    EXPECT_FALSE(unlinked[0].pickupAuthorizedPersons.has_value());
    EXPECT_EQ(unlinked[0].studentId, QString());
    EXPECT_EQ(scalar("SELECT is_pushed FROM students WHERE id = ?", {lina}), 0);
    linking().unlinkStudentFromContact(lina);  // not linked: a warning, nothing else
    // An unknown student is an error, unlike a known one that merely has no link.
    EXPECT_THROW(linking().unlinkStudentFromContact(999), BusinessRuleError);

    const Contact made = linking().createContactFromStudent(unlinked[0]);
    EXPECT_EQ(made.name, QStringLiteral("Adam Saad"));
    EXPECT_TRUE(made.isCustomer);
    EXPECT_EQ(studentContact(adam), *made.id);
    // The record in unlinked was read before the link was made and still describes a free student,
    // so the stored link has to stop the second call. The count shows that the refusal leaves no
    // extra contact behind.
    const qint64 contactsBefore = scalar("SELECT COUNT(*) FROM contacts");
    EXPECT_THROW((void)linking().createContactFromStudent(unlinked[0]), BusinessRuleError);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM contacts"), contactsBefore);

    // The rename goes straight into the students table, so the contact keeps "Adam Saad" until the
    // sync call rebuilds its name from both parts.
    db->connection().execute("UPDATE students SET first_name = 'Adem' WHERE id = ?", {adam});
    linking().syncStudentNameToContact(adam);
    EXPECT_EQ(ds().contacts().loadContact(*made.id)->name, QStringLiteral("Adem Saad"));
    linking().syncStudentNameToContact(lina);  // unlinked: nothing, no throw
}

}  // namespace
}  // namespace orvo::test
