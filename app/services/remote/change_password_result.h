// The answer of a password change: success, or failure with the text shown
// to the user (also when the server may have taken the new password but
// could not be asked). Value type.
#pragma once

#include <QString>

#include <optional>

namespace orvo {

struct ChangePasswordResult {
    bool success = false;
    std::optional<QString> error;

    [[nodiscard]] static ChangePasswordResult succeeded() { return {true, std::nullopt}; }
    [[nodiscard]] static ChangePasswordResult failure(QString error) { return {false, std::move(error)}; }
    // The commit's answer was lost and the server could not be asked since:
    // neither password is known to be the one it holds.
    [[nodiscard]] static ChangePasswordResult unconfirmed()
    {
        return failure(QStringLiteral("Could not confirm the password change: the connection was lost as it was "
                                      "saved. Sign in with your new password if the old one no longer works."));
    }
};

}  // namespace orvo
