// The program's road from a contact's user name to an open direct
// conversation: it makes sure the hosted backend holds a session (signing in
// again with the stored login when it does not), finds the remote user in the
// hosted user directory, makes sure the chat runs, and gets or creates the
// direct conversation through the running chat session. Every failure answers
// the message the page shows. UI thread; the composition makes one over the
// program's user directory.
#pragma once

#include "app/features/contacts/services/contact_chat_road.h"
#include "app/features/shared_contacts/services/supabase_user_service.h"

#include <QObject>

namespace orvo {

class SessionChatRoad : public QObject, public ContactChatRoad {
public:
    explicit SessionChatRoad(SupabaseUserService users, QObject* parent = nullptr)
        : QObject(parent), users_(std::move(users))
    {
    }

    void start(const QString& username, std::function<void(ContactChatResult)> done) override;

private:
    using Done = std::function<void(ContactChatResult)>;
    // The backend session of the signed-in user; `next` runs once it exists.
    void ensureSession(std::function<void()> next, Done done);
    void signInWithStoredLogin(const QString& user, std::function<void()> next, Done done);
    // The chat of the signed-in backend user runs; `next` runs once it does.
    void ensureChat(std::function<void()> next, Done done);
    void openConversation(const QString& username, Done done);

    SupabaseUserService users_;
};

}  // namespace orvo
