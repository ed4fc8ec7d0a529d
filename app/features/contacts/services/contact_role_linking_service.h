// The link between a school student and the contact that is its customer
// profile: one column, the student's `contact_id`, one student per contact.
// Checks read outside the transaction; only the write is transactional.
// Stateless over the database it is given; used on that database's thread.
#pragma once

#include "app/models/contact.h"
#include "app/models/student.h"

#include <QSet>
#include <QString>

#include <vector>

namespace orvo {

class AppDatabase;

namespace db {
struct Student;
}

class ContactRoleLinkingService {
public:
    explicit ContactRoleLinkingService(AppDatabase& db) : db_(db) {}

    // Throws BusinessRuleError (deleted student or contact, student already
    // linked, contact already linked); nothing is written then.
    void linkStudentToContact(qint64 studentId, const QString& contactId);
    // A customer contact named after the student, stored and linked; when
    // the link fails the contact stays, unlinked.
    Contact createContactFromStudent(const Student& student);
    // By first name; empty on a failure (logged).
    [[nodiscard]] std::vector<Student> getStudentsLinkedToContact(const QString& contactId) const;
    [[nodiscard]] std::vector<Student> getUnlinkedStudents() const;
    // The ids of the contacts that a live student is linked to, in one read;
    // empty on a failure (logged).
    [[nodiscard]] QSet<QString> contactIdsWithLinkedStudent() const;
    // Never fails to its caller.
    void syncStudentNameToContact(qint64 studentId);
    void unlinkStudentFromContact(qint64 studentId);

    [[nodiscard]] static Student toStudent(const db::Student& row);

private:

    AppDatabase& db_;
};

}  // namespace orvo
