/*
 * Reads and writes class rows through SchoolQueries on the calling thread and adds admin user
 * names from an account list that a pool worker fetches. The plain reads go through readOrEmpty,
 * which turns a failure into an empty value, while create, edit and delete go through logFailure,
 * which lets the exception out. Methods that need accounts return a future: lookUpUsers turns a
 * failed fetch into data, whileAlive ties the continuation to the caller's context, and usernameOf
 * picks the name. The continuations capture values or the database pointer, not the service, so
 * they do not depend on its lifetime.
 */
#include "app/features/nursery/services/student_group_service.h"

#include "app/features/nursery/services/logged_calls.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service/model_conversions.h"
#include "app/data/queries/school_queries.h"
#include "app/utils/while_alive.h"
#include "base/workers/worker_pool.h"

#include <QObject>
#include <QtConcurrent/QtConcurrentRun>

namespace orvo {

namespace {

// The account list or the error text of a failed look-up; made on a worker.
struct UsersLookup {
    // Stays empty when the source throws, so code that ignores `error` simply finds no account.
    QList<QVariantMap> users;
    // Set when the source threw; an empty list without an error is an ordinary answer and is
    // handled differently in the log.
    std::optional<QString> error;
};

// Catches the source's exception on the worker and hands its text over in the result, so the
// continuations get a value on failure too and can still return the class or store the assignment.
// The source is captured by copy, because the task may run after the caller has returned.
QFuture<UsersLookup> lookUpUsers(const BusinessUsersSource& source)
{
    return QtConcurrent::run(orvo::workerPool(), [source] {
        UsersLookup out;
        try {
            out.users = source();
        } catch (const std::exception& error) {
            out.error = QString::fromUtf8(error.what());
        }
        return out;
    });
}

// For optionals that an edit must carry: a missing value becomes std::invalid_argument with `what`
// as its text.
template <typename T>
T orThrow(const std::optional<T>& value, const char* what)
{
    if (!value) throw std::invalid_argument(what);
    return *value;
}

}  // namespace

StudentGroupService::StudentGroupService(AppDatabase& db, BusinessUsersSource users)
    : db_(db), users_(std::move(users))
{
    // Calling an empty std::function throws std::bad_function_call, so a missing source is
    // replaced by one that reports no accounts. The look-ups can then call it without a check.
    if (!users_) users_ = [] { return QList<QVariantMap>{}; };
}

// Copies the stored row field by field and converts the two times to Qt's type. The admin's user
// name is not part of the row; getGroupWithAdmin and resolveAdmins add it afterwards.
StudentGroup StudentGroupService::toDomain(const db::StudentGroup& r)
{
    StudentGroup g;
    g.id = r.id;
    g.remoteId = r.remoteId;
    g.name = r.name;
    g.description = r.description;
    g.teacherName = r.teacherName;
    g.coachUserId = r.coachUserId;
    g.capacity = r.capacity;
    g.ageRange = r.ageRange;
    g.schedule = r.schedule;
    g.isActive = r.isActive;
    g.image = r.image;
    g.updatedAt = convert::toQ(r.updatedAt);
    g.deletedAt = convert::toQ(r.deletedAt);
    g.isPushed = r.isPushed;
    return g;
}

// Compares ids as text, so an account whose id is the number 42 matches the userId "42". The first
// match wins. No match gives nullopt, while a matching account without a "username" entry gives an
// empty string, which still counts as found.
std::optional<QString> StudentGroupService::usernameOf(const QList<QVariantMap>& users, const QString& userId)
{
    for (const QVariantMap& user : users)
        if (user.value(QStringLiteral("id")).toString() == userId) return user.value(QStringLiteral("username")).toString();
    return std::nullopt;
}

// nullopt stands for both "no such row" and "the read failed"; only the log tells them apart.
std::optional<db::StudentGroup> StudentGroupService::getGroup(qint64 id) const
{
    return readOrEmpty(QStringLiteral("Error getting group %1").arg(id),
                       [&] { return SchoolQueries(db_).getGroup(id); });
}

std::optional<db::StudentGroup> StudentGroupService::getGroupByName(const QString& name) const
{
    return readOrEmpty(QStringLiteral("Error getting group by name ") + name,
                       [&] { return SchoolQueries(db_).getGroupByName(name); });
}

std::vector<db::StudentGroup> StudentGroupService::getAllGroups() const
{
    return readOrEmpty(QStringLiteral("Error getting all groups"), [&] { return SchoolQueries(db_).getAllGroups(); });
}

std::vector<db::StudentGroup> StudentGroupService::getActiveGroups() const
{
    return readOrEmpty(QStringLiteral("Error getting active groups"),
                       [&] { return SchoolQueries(db_).getActiveGroups(); });
}

std::vector<db::StudentGroup> StudentGroupService::getGroupsWhereUserIsAdmin(const QString& userId) const
{
    return readOrEmpty(QStringLiteral("Error getting groups where user is admin"),
                       [&] { return SchoolQueries(db_).getGroupsWhereUserIsAdmin(userId); });
}

// A result of 0 can also mean that the read failed, so it does not prove that the class is empty.
qint64 StudentGroupService::getStudentCount(const QString& groupName) const
{
    return readOrEmpty(QStringLiteral("Error getting student count for group ") + groupName,
                       [&] { return SchoolQueries(db_).getStudentCount(groupName); });
}

qint64 StudentGroupService::getStudentCountById(qint64 groupId) const
{
    return readOrEmpty(QStringLiteral("Error getting student count for group %1").arg(groupId),
                       [&] { return SchoolQueries(db_).getStudentCountById(groupId); });
}

// Reads the row at once on the calling thread, then fetches the accounts only when the class has
// an admin. A failed read and an unknown id both give a finished future holding nullopt. Once the
// row is read, trouble with the accounts costs just the user name: the class itself is still
// returned.
QFuture<std::optional<StudentGroup>> StudentGroupService::getGroupWithAdmin(qint64 id, QObject* context) const
{
    std::optional<StudentGroup> group;
    try {
        if (const auto row = SchoolQueries(db_).getGroup(id)) group = toDomain(*row);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting group with admin"), error);
    }
    // Nothing to look up, so the worker and the network are left out and the future is already
    // finished.
    if (!group || !group->coachUserId) return QtFuture::makeReadyFuture(group);
    // The class is captured by value, since the local `group` is gone by the time the accounts
    // arrive.
    return whileAlive(context, lookUpUsers(users_)).then([group = *group](const UsersLookup& found) -> std::optional<StudentGroup> {
        if (found.error) {
            AppLogger::e(QStringLiteral("Error fetching coach username for group \"%1\"").arg(group.id), *found.error);
            return group;
        }
        if (auto name = usernameOf(found.users, *group.coachUserId)) return group.copyWith(name);
        // The account list was read but lacks this id; the stored reference is left as it is and
        // only reported.
        AppLogger::w(QStringLiteral("Invalid coach user reference: User ID %1 not found in users table for group "
                                    "\"%2\" (ID: %3). The user may have been deleted. Admin can be reassigned.")
                         .arg(*group.coachUserId, group.name)
                         .arg(group.id));
        return group;
    });
}

// Takes the vector by value so that it can be moved into the continuation and filled in there.
// With admins "7", none and "9" and an account list holding only 7, the first class gets its name,
// the second is untouched and the third has its username set to none. The order and number of
// classes stay the same.
QFuture<std::vector<StudentGroup>> StudentGroupService::resolveAdmins(std::vector<StudentGroup> groups,
                                                                      QObject* context) const
{
    const bool anyAdmin = std::any_of(groups.begin(), groups.end(), [](const auto& g) { return g.coachUserId.has_value(); });
    if (!anyAdmin) return QtFuture::makeReadyFuture(std::move(groups));
    return whileAlive(context, lookUpUsers(users_)).then([groups = std::move(groups)](const UsersLookup& found) mutable {
        // There is no early return: the user list is empty after an error, so the loop below sets
        // the username of each class with an admin to none.
        if (found.error) AppLogger::e(QStringLiteral("Error fetching coach usernames"), *found.error);
        for (auto& g : groups)
            if (g.coachUserId) g.username = usernameOf(found.users, *g.coachUserId);
        return groups;
    });
}

// Only the fields of GroupValues are set here; the admin is assigned separately through
// assignGroupAdmin. An exception from the insert leaves through logFailure, so a returned id means
// that the row was created.
qint64 StudentGroupService::createGroup(const GroupValues& v)
{
    return logFailure(QStringLiteral("Error creating student group"), [&] {
        AppLogger::i(QStringLiteral("Creating student group: ") + v.name);
        auto row = db::StudentGroupsCompanion::insert(v.name);
        row.description = v.description;
        row.teacherName = v.teacherName;
        row.capacity = v.capacity;
        row.ageRange = v.ageRange;
        row.schedule = v.schedule;
        row.image = v.image;
        const qint64 id = SchoolQueries(db_).createGroup(row);
        AppLogger::i(QStringLiteral("Successfully created student group with ID: %1").arg(id));
        return id;
    });
}

// Sets every editable column of the class, so the caller must pass the current value of a field it
// wants to keep. The admin is not among them and has its own methods.
bool StudentGroupService::updateGroup(qint64 id, const GroupChanges& c)
{
    return logFailure(QStringLiteral("Error updating student group with ID: %1").arg(id), [&] {
        AppLogger::i(QStringLiteral("Updating student group with ID: %1").arg(id));
        db::StudentGroupsCompanion row;
        row.id = id;
        // Runs before the query, so an edit without a name throws and writes nothing.
        row.name = orThrow(c.name, "The group name is missing");
        // Given as none clears: the class form empties a field this way.
        row.description = c.description;
        row.teacherName = c.teacherName;
        row.capacity = c.capacity;
        row.ageRange = c.ageRange;
        row.schedule = c.schedule;
        row.image = c.image;
        // An edit of an inactive class must pass false explicitly, or saving it switches the class
        // back on.
        row.isActive = c.isActive.value_or(true);
        row.updatedAt = sql::DateTime::currentDateTime();
        // Marks the stored row as differing from what was last pushed.
        row.isPushed = false;
        const bool written = SchoolQueries(db_).updateGroup(row);
        if (written) {
            AppLogger::i(QStringLiteral("Successfully updated student group with ID: %1").arg(id));
        }
        return written;
    });
}

// False means that the query changed no row; a database failure is thrown instead.
bool StudentGroupService::deleteGroup(qint64 id)
{
    return logFailure(QStringLiteral("Error deleting student group with ID: %1").arg(id), [&] {
        AppLogger::i(QStringLiteral("Deleting student group with ID: %1").arg(id));
        if (!SchoolQueries(db_).deleteGroup(id)) return false;
        AppLogger::i(QStringLiteral("Successfully deleted student group with ID: %1").arg(id));
        return true;
    });
}

// The account check only chooses the log text and does not decide whether the assignment is
// stored. False comes back for an unknown group and for a failed write alike, as the continuation
// catches database exceptions itself.
QFuture<bool> StudentGroupService::assignGroupAdmin(qint64 groupId, const QString& userId, QObject* context)
{
    AppLogger::i(QStringLiteral("Assigning user %1 as admin for group %2").arg(userId).arg(groupId));
    // The continuation keeps this pointer, so the database must live until it has run or until
    // `context` is destroyed.
    AppDatabase* db = &db_;
    return whileAlive(context, lookUpUsers(users_)).then([db, groupId, userId](const UsersLookup& found) {
        // True only when the list was read and holds the user. An empty list without an error
        // leaves it false, and the write below still happens.
        const bool confirmed = !found.error && usernameOf(found.users, userId).has_value();
        if (found.error) {
            AppLogger::w(QStringLiteral("Could not validate user ID %1 (possibly offline): %2. Assignment will be "
                                        "stored locally and synced when online.")
                             .arg(userId, *found.error));
        } else if (!confirmed) {
            AppLogger::w(QStringLiteral("User ID %1 does not exist in main users table. Assignment will be stored "
                                        "locally and validated during sync.")
                             .arg(userId));
        }
        try {
            if (!SchoolQueries(*db).setGroupAdmin(groupId, userId, true)) {
                AppLogger::w(QStringLiteral("No group found with ID: %1").arg(groupId));
                return false;
            }
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Error assigning group admin"), error);
            return false;
        }
        AppLogger::i(confirmed ? QStringLiteral("Successfully assigned user %1 as admin for group %2").arg(userId).arg(groupId)
                               : QStringLiteral("Assigned user %1 as admin for group %2 (offline mode - will sync when online)")
                                     .arg(userId)
                                     .arg(groupId));
        return true;
    });
}

// Uses readOrEmpty although it writes, so a database failure is logged and returned as false, the
// same answer as for an unknown group.
bool StudentGroupService::removeGroupAdmin(qint64 groupId)
{
    return readOrEmpty(QStringLiteral("Error removing group admin"), [&] {
        AppLogger::i(QStringLiteral("Removing admin assignment for group %1").arg(groupId));
        if (!SchoolQueries(db_).setGroupAdmin(groupId, std::nullopt, false)) {
            AppLogger::w(QStringLiteral("No group found with ID: %1").arg(groupId));
            return false;
        }
        AppLogger::i(QStringLiteral("Successfully removed admin assignment for group %1").arg(groupId));
        return true;
    });
}

}  // namespace orvo
