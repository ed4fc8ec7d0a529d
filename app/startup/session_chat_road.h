// The program's road from a contact's user name to an open direct
// conversation: it makes sure the hosted backend holds a session (signing in
// again with the stored login when it does not), finds the remote user in the
// hosted user directory, makes sure the chat runs, and gets or creates the
// direct conversation through the running chat session. Every failure answers
// the message the page shows. UI thread; the composition makes one.
#pragma once

#include "app/features/contacts/services/contact_chat_road.h"

#include <QObject>

namespace orvo {

class SessionChatRoad : public QObject, public ContactChatRoad {
public:
    explicit SessionChatRoad(QObject* parent = nullptr) : QObject(parent) {}

    void start(const QString& username, std::function<void(ContactChatResult)> done) override;

private:
    using Done = std::function<void(ContactChatResult)>;
    // The backend session of the signed-in user; `next` runs once it exists.
    void ensureSession(std::function<void()> next, Done done);
    void signInWithStoredLogin(const QString& user, std::function<void()> next, Done done);
    // The chat of the signed-in backend user runs; `next` runs once it does.
    void ensureChat(std::function<void()> next, Done done);
    void openConversation(const QString& username, Done done);
};

}  // namespace orvo
