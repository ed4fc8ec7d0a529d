/*
 * Maps a failed sign-in's status code and error text to one fixed English message.
 */
#include "app/features/contacts/pages/contact_chat_road.h"

namespace orvo {

QString ContactChatRoad::authErrorMessage(std::optional<int> status, const QString& errorText)
{
    // Only a 400 has its text examined, and either spelling of the credentials error selects the
    // password hint.
    if (status == 400) {
        if (errorText.contains(QLatin1String("Invalid login credentials")) ||
            errorText.contains(QLatin1String("invalid_credentials")))
            return QStringLiteral("Invalid password. Your Supabase password may be different from your database "
                                  "password.");
        return QStringLiteral("Invalid credentials. Please check your username and password.");
    }
    if (status == 429) return QStringLiteral("Too many login attempts. Please try again later.");
    // An absent status lands here too, as it equals neither number.
    return QStringLiteral("Authentication failed");
}

}  // namespace orvo
