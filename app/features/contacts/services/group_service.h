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
    // Live contacts only (a soft-deleted contact is in no group the user
    // sees); empty on a failure (logged).
    [[nodiscard]] std::vector<Contact> getContactsInGroup(qint64 groupId) const;
    // Live contacts outside the group, the walk-in customer left out: what
    // the member picker offers. Empty on a failure (logged).
    [[nodiscard]] std::vector<Contact> getContactsOutsideGroup(qint64 groupId) const;
    // Takes a live contact out of its group like every contact change:
    // stamped, marked for sync and a contact sync asked for. False when no
    // live contact has the id, or when a group is named and the contact is
    // no longer in it (moved meanwhile); throws on failure (logged).
    bool removeContactFromGroup(const QString& contactId, std::optional<qint64> fromGroup = std::nullopt);
    // Throws on failure (a name another group has), logged.
    qint64 createGroup(const QString& name, const std::optional<QString>& description, GroupType type,
                       std::optional<qint64> capacity, const std::optional<QByteArray>& image);
    // What an update does with a description or capacity of none.
    enum class Absent { keep, clear };
    // Description, capacity and image are written only when given, unless
    // `absent` is clear: then a description or capacity of none empties it.
    bool updateGroup(qint64 id, const QString& name, const std::optional<QString>& description, GroupType type,
                     std::optional<qint64> capacity, const std::optional<QByteArray>& image,
                     Absent absent = Absent::keep);
    bool deleteGroup(qint64 id);

private:

    AppDatabase& db_;
};

}  // namespace orvo
