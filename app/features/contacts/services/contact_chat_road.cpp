/*
 * Turns a failed sign-in into a result the chat page can show. signInFailure picks the failure
 * kind and the message from what the sign-in left behind, and asks authErrorMessage for the
 * wording when the backend answered with a status. Neither keeps state.
 */
#include "app/features/contacts/services/contact_chat_road.h"

#include "app/core/app_logger.h"

namespace orvo {

// An absent status equals neither 400 nor 429, so it gets the general message.
QString ContactChatRoad::authErrorMessage(std::optional<int> status, const QString& errorText)
{
    if (status == 400) {
        // The match is case-sensitive; a 400 with some other text falls through to the broader
        // credentials message.
        if (errorText.contains(QLatin1String("Invalid login credentials")) ||
            errorText.contains(QLatin1String("invalid_credentials")))
            return QStringLiteral("Invalid password. Your Supabase password may be different from your database "
                                  "password.");
        return QStringLiteral("Invalid credentials. Please check your username and password.");
    }
    if (status == 429) return QStringLiteral("Too many login attempts. Please try again later.");
    return QStringLiteral("Authentication failed");
}

ContactChatResult ContactChatRoad::signInFailure(const std::optional<SignInRefusal>& refusal, const QString& skipped)
{
    ContactChatResult r;
    r.plainMessage = false;
    r.failure = ContactChatResult::Failure::signInRefused;
    // Status 0 means no answer came, so it must not reach authErrorMessage: the branch below shows
    // the raw text and changes the failure to signInFailed.
    if (refusal && refusal->status != 0) {
        // Worded by its status: too many attempts is no wrong password.
        AppLogger::e(QStringLiteral("Supabase auth error"), QStringLiteral("%1 %2").arg(refusal->status).arg(refusal->text));
        r.message = authErrorMessage(refusal->status, refusal->text);
    } else if (refusal) {
        AppLogger::e(QStringLiteral("Error ensuring Supabase authentication"), refusal->text);
        r.failure = ContactChatResult::Failure::signInFailed;
        r.message = QStringLiteral("Failed to authenticate for messaging: ") + refusal->text;
    } else if (!skipped.isEmpty()) {
        AppLogger::e(QStringLiteral("Unexpected error in Supabase authentication"), skipped);
        r.failure = ContactChatResult::Failure::signInFailed;
        r.plainMessage = true;
        r.message = QStringLiteral("Unexpected error: ") + skipped;
    } else {
        // Neither a refusal nor a reason: the failure stays signInRefused, as set at the top.
        r.message = QStringLiteral("Authentication failed - invalid credentials");
    }
    return r;
}

}  // namespace orvo
