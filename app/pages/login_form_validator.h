// The sign-in form's two checks, run only when the user signs in. Each gives
// the message to show under its field, or nothing when the value passes.
// Stateless.
#pragma once

#include <QString>

#include <optional>

namespace orvo {

class AppLocalizations;

class LoginFormValidator {
public:
    static constexpr int kMinUsernameLength = 3;
    static constexpr int kMinPasswordLength = 6;

    // Judged after trimming surrounding white space.
    [[nodiscard]] static std::optional<QString> validateUsername(const QString& value, const AppLocalizations& t);
    // Judged as typed: a password is never trimmed.
    [[nodiscard]] static std::optional<QString> validatePassword(const QString& value, const AppLocalizations& t);
};

}  // namespace orvo
