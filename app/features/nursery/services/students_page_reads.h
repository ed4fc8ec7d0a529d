// The students page's reads and rules that hold no widgets: the parent
// contacts of the listed students in one query, the class member counts in
// one grouped query, the classes filter and search, the capacity text and
// field, the guard on deleting a class, and moving students between
// classes. Stateless over the database it is given; its thread.
#pragma once

#include "app/data/tables/school_tables.h"
#include "app/models/contact.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace orvo {

class AppDatabase;

class StudentsPageReads {
public:
    explicit StudentsPageReads(AppDatabase& db) : db_(db) {}

    // Student id -> contacts row of its `parentContactId` (none when that row
    // is missing); students without one are absent. Throws on a failure.
    [[nodiscard]] QHash<qint64, std::optional<Contact>> linkedContacts(const std::vector<db::Student>& students) const;
    // Class id -> live students in it; 0 on a failure (logged).
    [[nodiscard]] QHash<qint64, qint64> classCounts() const;

    // Writes through the student service, so the change is stamped, marked
    // for sync and synced; the rest of each row stays. Throws on a failure.
    void moveToClass(const std::vector<qint64>& studentIds, qint64 classId) const;
    void removeFromClass(qint64 studentId) const;

    // "active": active and live; "inactive": every other; else all.
    [[nodiscard]] static std::vector<db::StudentGroup> filterGroups(std::vector<db::StudentGroup> groups,
                                                                    const QString& filter);
    // Lower-case, untrimmed `query` within the name, description or teacher.
    [[nodiscard]] static bool groupMatches(const db::StudentGroup& group, const QString& query);
    // "12/20 students", "0/∞ students".
    [[nodiscard]] static QString capacityText(qint64 count, std::optional<qint64> capacity, bool arabic = false);
    // The capacity field: empty or not a whole number gives none.
    [[nodiscard]] static std::optional<qint64> parseCapacity(const QString& text);
    // The refusal for a class that still has students; none when it may go.
    [[nodiscard]] static std::optional<QString> deleteRefusal(qint64 count, bool arabic);

private:
    AppDatabase& db_;
};

}  // namespace orvo
