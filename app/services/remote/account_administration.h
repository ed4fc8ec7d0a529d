// Account services beside the sign-in: password change, the users who share
// an account database, and who owns it. Owner names come from the account
// database name ("real_user_" or "test_user_" + owner + "_db"). Static;
// the calls that reach the server block, so run them off the UI thread.
#pragma once

#include "app/services/remote/change_password_result.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace orvo {

class PostgresService;

class AccountAdministration {
public:
    [[nodiscard]] static ChangePasswordResult changePassword(const PostgresService& service, const QString& username,
                                                             const QString& currentPassword,
                                                             const QString& newPassword);
    // Users whose `db_name` is `dbName`, oldest first, names without prefix.
    [[nodiscard]] static QList<QVariantMap> usersOfDatabase(const PostgresService& service, const QString& dbName);

    // The name without a leading "test_" or else "real_".
    [[nodiscard]] static QString withoutUserPrefix(const QString& name);
    // The owner named by an account database name, nullopt when it has no owner form.
    [[nodiscard]] static std::optional<QString> ownerName(const QString& dbName);
    [[nodiscard]] static bool isOwner(const std::optional<QString>& dbName, const QString& username);

private:
    static constexpr int kLostSessionWaitMs = 15000;
    static constexpr int kLostSessionPollMs = 100;
    // After a commit whose answer was lost: whether the server now holds
    // `newPassword`, asked on a new connection once the cut `session` ended.
    [[nodiscard]] static ChangePasswordResult confirmLostChange(const PostgresService& service, const QString& storedName,
                                                                int session, const QString& newPassword);
};

}  // namespace orvo
