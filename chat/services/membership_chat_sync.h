// Local chats that follow the user's server memberships: placeholder direct
// chats repaired or pruned, a local group chat made for each active group
// membership (direct chats wait for their first message), names, avatars and
// members refreshed. No local chat is removed for a missing membership.
// Runs on the thread of the data service it is given (the backend client's);
// never fails, each failure is logged.
#pragma once

#include "chat/database/tables/chats_tables.h"
#include "chat/services/incoming_message_ports.h"

#include <QFuture>
#include <QObject>

#include <vector>

namespace orvo::chat {

class DatabaseService;

class MembershipChatSync : public QObject {
    Q_OBJECT
public:
    using Query = decltype(IncomingMessagePorts::query);
    MembershipChatSync(DatabaseService& store, Query query, QObject* parent = nullptr);

    [[nodiscard]] QFuture<void> run(const QString& userId);

private:
    struct Tally;
    void readLocalChats(const std::shared_ptr<Tally>& tally, QFuture<std::vector<Chat>> chats);
    void matchMemberships(const std::shared_ptr<Tally>& tally);
    void createNext(const std::shared_ptr<Tally>& tally);
    void refreshChats(const std::shared_ptr<Tally>& tally);
    void refreshKnownChats(const std::shared_ptr<Tally>& tally);
    void refreshMembers(const std::shared_ptr<Tally>& tally);
    void end(const std::shared_ptr<Tally>& tally, const QString& warning = {});

    DatabaseService& store_;
    Query query_;
};

}  // namespace orvo::chat
