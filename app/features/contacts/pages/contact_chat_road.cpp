#include "app/features/contacts/pages/contact_chat_road.h"

#include "app/core/app_logger.h"

namespace orvo {

QString ContactChatRoad::authErrorMessage(std::optional<int> status, const QString& errorText)
{
    if (status == 400) {
        if (errorText.contains(QLatin1String("Invalid login credentials")) ||
            errorText.contains(QLatin1String("invalid_credentials")))
            return QStringLiteral("Invalid password. Your Supabase password may be different from your database "
                                  "password.");
        return QStringLiteral("Invalid credentials. Please check your username and password.");
    }
    if (status == 429) return QStringLiteral("Too many login attempts. Please try again later.");
    return QStringLiteral("Authentication failed");
}

void UnavailableChatRoad::start(const QString&, std::function<void(ContactChatResult)> done)
{
    const QString error = QStringLiteral("the messaging backend client is not available");
    AppLogger::e(QStringLiteral("Unexpected error in Supabase authentication"), error);
    ContactChatResult result;
    result.message = QStringLiteral("Unexpected error: ") + error;
    done(std::move(result));
}

}  // namespace orvo
