/*
 * Reads and writes the groups table and the contacts' group_id, turning rows into models on the
 * way out. Reads go through readOrEmpty, which swallows a failure after logging it; writes log and
 * rethrow, so a caller must be ready for exceptions from those. The update, delete and remove
 * paths stamp updated_at and clear is_pushed in the same statement as the change, which marks the
 * row as differing from what the server has. Deleting a group only stamps its row.
 */
#include "app/features/contacts/services/group_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service/model_conversions.h"
#include "base/sqlite/connection.h"
#include "app/data/tables/contacts_tables.h"
#include "app/services/sync/auto_sync_service.h"

namespace orvo {

namespace {

// Copies column by column; a field added to Group has to be added here too, or it keeps its
// default in each group read.
Group toModel(const db::Group& r)
{
    Group g;
    g.id = r.id;
    g.remoteId = r.remoteId;
    g.name = r.name;
    g.description = r.description;
    g.groupType = groupTypeFromName(r.groupType);
    g.capacity = r.capacity;
    g.coachUserId = r.coachUserId;
    g.image = r.image;
    g.createdAt = convert::toQ(r.createdAt);
    g.updatedAt = convert::toQ(r.updatedAt);
    g.deletedAt = convert::toQ(r.deletedAt);
    g.isPushed = r.isPushed;
    return g;
}

// What `read` returns; when it fails, a log line saying `what` and the empty
// answer (no rows, no group), since a list that cannot be read shows as empty.
template <typename Read>
auto readOrEmpty(const QString& what, Read read) -> decltype(read())
{
    // The empty braces build the default of whatever the callable returns: an empty vector for
    // lists, no value for an optional.
    try {
        return read();
    } catch (const std::exception& error) {
        AppLogger::e(what, error);
        return {};
    }
}

}  // namespace

std::vector<Group> GroupService::getAllGroups() const
{
    return readOrEmpty(QStringLiteral("Error getting all groups"), [&] {
        std::vector<Group> out;
        for (const auto& row : db_.groups().select(QStringLiteral("WHERE deleted_at IS NULL ORDER BY id")))
            out.push_back(toModel(row));
        return out;
    });
}

std::optional<Group> GroupService::getGroupById(qint64 id) const
{
    // The return type is spelled out because the two returns differ, an engaged value and nullopt,
    // and a lambda can't deduce one type from them.
    return readOrEmpty(QStringLiteral("Error getting group %1").arg(id), [&]() -> std::optional<Group> {
        if (auto row = db_.groups().findByKey(id)) return toModel(*row);
        return std::nullopt;
    });
}

std::vector<Contact> GroupService::getContactsInGroup(qint64 groupId) const
{
    return readOrEmpty(QStringLiteral("Error getting contacts in group"), [&] {
        std::vector<Contact> out;
        for (const auto& row :
             db_.contacts().select(QStringLiteral("WHERE group_id = ? AND deleted_at IS NULL"), {groupId}))
            out.push_back(convert::contact(row));
        return out;
    });
}

std::vector<Contact> GroupService::getContactsOutsideGroup(qint64 groupId) const
{
    return readOrEmpty(QStringLiteral("Error getting contacts outside group"), [&] {
        std::vector<Contact> out;
        // In SQL a comparison with NULL is not true, so `group_id <> ?` alone would drop the
        // contacts that have no group.
        for (const auto& row : db_.contacts().select(
                 QStringLiteral("WHERE (group_id IS NULL OR group_id <> ?) AND deleted_at IS NULL"), {groupId})) {
            // The walk-in check works on the name in C++, so it is applied per row and not in the
            // WHERE clause.
            if (Contact::isWalkInName(row.name)) continue;
            out.push_back(convert::contact(row));
        }
        return out;
    });
}

bool GroupService::removeContactFromGroup(const QString& contactId, std::optional<qint64> fromGroup)
{
    try {
        const auto stored = db_.contacts().findByKey(contactId);
        // Checked before the update because updateByKey goes by id alone and would also change a
        // soft-deleted contact.
        if (!stored || stored->deletedAt) return false;
        // Compares two optionals: with fromGroup 3, a contact now in group 5 or in none gives
        // false and stays untouched.
        if (fromGroup && stored->groupId != fromGroup) return false;
        db::ContactsCompanion row;
        row.id = contactId;
        // Assigning an empty optional writes NULL to the column; a companion field left unassigned
        // is not written at all. The other columns of the contact thus keep their values.
        row.groupId = std::optional<qint64>();
        row.updatedAt = sql::DateTime::currentDateTime();
        row.isPushed = false;
        if (db_.contacts().updateByKey(row) == 0) return false;
        return true;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error removing contact from group"), error);
        throw;
    }
}

qint64 GroupService::createGroup(const QString& name, const std::optional<QString>& description, GroupType type,
                                 std::optional<qint64> capacity, const std::optional<QByteArray>& image)
{
    try {
        AppLogger::i(QStringLiteral("Creating group: ") + name);
        // The companion starts from the name, the one value it is created with; the fields below
        // are filled in before the insert.
        auto row = db::GroupsCompanion::insert(name);
        row.description = description;
        row.groupType = groupTypeName(type);
        row.capacity = capacity;
        row.coachUserId = std::optional<QString>();
        row.image = image;
        const qint64 id = db_.groups().insert(row);
        AppLogger::i(QStringLiteral("Successfully created group with ID: %1").arg(id));
        return id;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error creating group"), error);
        throw;
    }
}

bool GroupService::updateGroup(qint64 id, const QString& name, const std::optional<QString>& description,
                               GroupType type, std::optional<qint64> capacity, const std::optional<QByteArray>& image,
                               Absent absent)
{
    try {
        AppLogger::i(QStringLiteral("Updating group with ID: %1").arg(id));
        db::GroupsCompanion row;
        row.id = id;
        row.name = name;
        row.groupType = groupTypeName(type);
        // With no description given, keep skips the column and clear writes NULL; a given one is
        // written in both modes. Capacity follows the same rule.
        if (description || absent == Absent::clear) row.description = description;
        if (capacity || absent == Absent::clear) row.capacity = capacity;
        // Outside the reach of `absent`: even with clear, a missing image leaves the stored one in
        // place.
        if (image) row.image = image;
        row.updatedAt = sql::DateTime::currentDateTime();
        row.isPushed = false;
        // False means that no row has the id; it is not an error and nothing is thrown.
        const bool changed = db_.groups().updateByKey(row) > 0;
        if (changed) {
            AppLogger::i(QStringLiteral("Successfully updated group with ID: %1").arg(id));
        }
        return changed;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error updating group with ID: %1").arg(id), error);
        throw;
    }
}

bool GroupService::deleteGroup(qint64 id)
{
    try {
        AppLogger::i(QStringLiteral("Deleting group with ID: %1").arg(id));
        // Read once so that deleted_at and updated_at hold the same second.
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // The quotes mark groups as a table name, since GROUPS is also an SQL keyword. The WHERE
        // clause tests the id only, so deleting a group again stamps it anew and returns true.
        // Contacts that name the group keep their group_id.
        const int changed = db_.connection().execute(
            "UPDATE \"groups\" SET deleted_at = ?, updated_at = ?, is_pushed = 0 WHERE id = ?", {now, now, id});
        if (changed == 0) return false;
        AppLogger::i(QStringLiteral("Successfully deleted group with ID: %1").arg(id));
        return true;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error deleting group with ID: %1").arg(id), error);
        throw;
    }
}

}  // namespace orvo
