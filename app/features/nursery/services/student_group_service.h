// Classes of the school module (`student_groups`): reads, create, edit, soft
// delete, member counts, and the class admin (a user account of the same
// business, kept in coach_user_id). Every write requests the student sync.
// Local reads and writes run on the database's (UI) thread; the account
// look-ups block on the network, so they run on a worker and answer through
// a future whose continuation is back on the calling thread.
#pragma once

#include "app/data/tables/school_tables.h"
#include "app/features/nursery/models/student_group.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <vector>

class QObject;

namespace orvo {

class AppDatabase;

// The accounts of the signed-in business, each with "id", "username" and
// "created_at"; empty when nobody is signed in or the server is unreachable.
// Blocking; called on a worker.
using BusinessUsersSource = std::function<QList<QVariantMap>()>;

struct GroupValues {
    QString name;
    std::optional<QString> description, teacherName;
    std::optional<qint64> capacity;
    std::optional<QString> ageRange, schedule;
    std::optional<QByteArray> image;
};

// An edit of a class: every value is written as given, none clearing the
// column; `isActive` not given makes the class active.
struct GroupChanges {
    std::optional<QString> name;
    std::optional<QString> description, teacherName;
    std::optional<qint64> capacity;
    std::optional<QString> ageRange, schedule;
    std::optional<bool> isActive;
    std::optional<QByteArray> image;
};

class StudentGroupService {
public:
    // `users`: the business's accounts, for the group admins; none unless given.
    explicit StudentGroupService(AppDatabase& db, BusinessUsersSource users = {});

    // Reads never throw (null, empty or 0 on a failure, logged).
    [[nodiscard]] std::optional<db::StudentGroup> getGroup(qint64 id) const;
    [[nodiscard]] std::optional<db::StudentGroup> getGroupByName(const QString& name) const;
    [[nodiscard]] std::vector<db::StudentGroup> getAllGroups() const;
    [[nodiscard]] std::vector<db::StudentGroup> getActiveGroups() const;
    [[nodiscard]] std::vector<db::StudentGroup> getGroupsWhereUserIsAdmin(const QString& userId) const;
    [[nodiscard]] qint64 getStudentCount(const QString& groupName) const;
    [[nodiscard]] qint64 getStudentCountById(qint64 groupId) const;

    // The class with its admin's user name when found. The continuation runs
    // on `context`'s thread and is dropped with `context`.
    [[nodiscard]] QFuture<std::optional<StudentGroup>> getGroupWithAdmin(qint64 id, QObject* context) const;
    // The given classes with their admins' names from one read of the account list.
    [[nodiscard]] QFuture<std::vector<StudentGroup>> resolveAdmins(std::vector<StudentGroup> groups,
                                                                   QObject* context) const;

    // Writes throw on a failure (logged), a name used by any row included.
    qint64 createGroup(const GroupValues& values);
    bool updateGroup(qint64 id, const GroupChanges& changes);
    bool deleteGroup(qint64 id);
    // Stored even when the account cannot be confirmed (offline); true when
    // the row was written. The write runs on `context`'s thread.
    [[nodiscard]] QFuture<bool> assignGroupAdmin(qint64 groupId, const QString& userId, QObject* context);
    bool removeGroupAdmin(qint64 groupId);

    [[nodiscard]] static StudentGroup toDomain(const db::StudentGroup& row);
    // The name of the account whose id, as text, is `userId`.
    [[nodiscard]] static std::optional<QString> usernameOf(const QList<QVariantMap>& users, const QString& userId);

private:
    AppDatabase& db_;
    BusinessUsersSource users_;
};

}  // namespace orvo
