// Who a task can be assigned to, as the task dialogs offer them: every
// contact (deleted ones too, in the file's order, neither customer nor
// vendor), the students, the searches of the pickers, the nursery switch
// that shows the student choice, and clearing a task's student. Reads are
// short local statements; used on the database's thread.
#pragma once

#include "app/models/contact.h"
#include "app/data/tables/contacts_tables.h"
#include "app/data/tables/school_tables.h"

#include <QString>

#include <optional>
#include <vector>

namespace orvo {

class AppDatabase;

class TaskAssignees {
public:
    explicit TaskAssignees(AppDatabase& db) : db_(db) {}

    // Throw on a database failure; the dialogs show it.
    [[nodiscard]] std::vector<Contact> allContacts() const;
    // Every student, inactive and deleted ones included.
    [[nodiscard]] std::vector<db::Student> allStudents() const;
    // Students whose status is "active" and who are not deleted.
    [[nodiscard]] std::vector<db::Student> activeStudents() const;
    [[nodiscard]] std::optional<db::Student> student(qint64 id) const;
    // Unlinks the task's student, marking the task for both syncs.
    void clearStudent(qint64 taskId);
    // The nursery module's switch; off when it cannot be read.
    [[nodiscard]] bool nurseryEnabled() const;

    // A contact as a task shows it: none of the customer, vendor, group or sync fields.
    [[nodiscard]] static Contact taskContact(const db::Contact& row);
    // "First Last".
    [[nodiscard]] static QString displayName(const db::Student& student);
    // The avatar letter: the first character in upper case, "?" for an empty text.
    [[nodiscard]] static QString initial(const QString& text);
    // Searches on a text already lowered; an empty one keeps all. The
    // creation picker looks at name and e-mail; the details dialog's
    // management list at position and company as well.
    [[nodiscard]] static bool pickerMatches(const Contact& contact, const QString& lowered);
    [[nodiscard]] static bool managerMatches(const Contact& contact, const QString& lowered);
    [[nodiscard]] static bool studentMatches(const db::Student& student, const QString& lowered);

private:
    AppDatabase& db_;
};

}  // namespace orvo
