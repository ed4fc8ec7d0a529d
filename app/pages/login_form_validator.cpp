/*
 * Checks the name and the password separately, and tests for an empty value before a short one so
 * that each gets its own message.
 */
#include "app/pages/login_form_validator.h"

#include "app/l10n/app_localizations.h"

namespace orvo {

std::optional<QString> LoginFormValidator::validateUsername(const QString& value, const AppLocalizations& t)
{
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty()) return t.pleaseEnterYourUsername();
    // "  ab " trims to two characters and fails the minimum of three.
    if (trimmed.size() < kMinUsernameLength) return t.usernameMinLength();
    return std::nullopt;
}

std::optional<QString> LoginFormValidator::validatePassword(const QString& value, const AppLocalizations& t)
{
    if (value.isEmpty()) return t.pleaseEnterYourPassword();
    if (value.size() < kMinPasswordLength) return t.newPasswordMinLength();
    return std::nullopt;
}

}  // namespace orvo
