// The contact groups of the business in the local table `groups`: list, read
// one, a group's contacts, create, update and soft-delete. Every write asks
// for an attendance sync. Stateless over the database it is given; used on
// that database's thread.
#pragma once

#include "app/models/contact.h"
#include "app/models/group.h"

#include <optional>
#include <vector>

namespace orvo {

class AppDatabase;

class GroupService {
public:
    explicit GroupService(AppDatabase& db) : db_(db) {}

    // Live groups in table order; empty on a failure (logged).
    [[nodiscard]] std::vector<Group> getAllGroups() const;
    // Deleted or not; none when missing or on a failure (logged).
    [[nodiscard]] std::optional<Group> getGroupById(qint64 id) const;
    // Deleted contacts included; empty on a failure (logged).
    [[nodiscard]] std::vector<Contact> getContactsInGroup(qint64 groupId) const;
    // Throws on failure (a name another group has), logged.
    qint64 createGroup(const QString& name, const std::optional<QString>& description, GroupType type,
                       std::optional<qint64> capacity, const std::optional<QByteArray>& image);
    // Description, capacity and image are written only when given.
    bool updateGroup(qint64 id, const QString& name, const std::optional<QString>& description, GroupType type,
                     std::optional<qint64> capacity, const std::optional<QByteArray>& image);
    bool deleteGroup(qint64 id);

private:
    static void requestAttendanceSync();

    AppDatabase& db_;
};

}  // namespace orvo
