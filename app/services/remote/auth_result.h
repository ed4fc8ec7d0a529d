// The answer of a sign-in: success with the user map ("id", "username",
// "db_name", "created_at"), or failure with the text shown to the user.
// Value type.
#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

namespace orvo {

struct AuthResult {
    bool success = false;
    std::optional<QString> error;
    std::optional<QVariantMap> user;

    [[nodiscard]] static AuthResult succeeded(QVariantMap user) { return {true, std::nullopt, std::move(user)}; }
    [[nodiscard]] static AuthResult failure(QString error) { return {false, std::move(error), std::nullopt}; }
};

}  // namespace orvo
