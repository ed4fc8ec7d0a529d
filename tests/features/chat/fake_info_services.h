// Fake chat session services for the screens around a conversation: the
// local records, the block flag, the starred list and clearing on the test's
// real chat file; the backend's members, removal and leaving scripted; the
// report through the real submission over scripted ports.
#pragma once

#include "app/features/chat/pages/chat_info_services.h"

#include "chat/database/chat_queries.h"
#include "chat/database/message_queries.h"
#include "chat/services/database_service.h"

#include "tests/features/chat/conversation_fixture.h"

#include <stdexcept>

namespace orvo::test {

// Backs the screens around a conversation with a real chat database plus answers a test sets in
// public fields. Reads of users, chats and messages, the starred list, blocking and clearing run
// against the database given to the constructor. Membership and leaving are played from fields,
// and a non-empty error or refusal string turns the matching call into a future that failedInfo()
// fails with that text. Calls that change something are also logged as strings or requests, for
// the test to compare afterwards.
template <class T>
QFuture<T> failedInfo(const QString& why)
{
    return QtFuture::makeExceptionalFuture<T>(std::make_exception_ptr(std::runtime_error(why.toStdString())));
}

class FakeInfoServices final : public ChatInfoServices {
public:
    // The database is held by reference and must outlive this object. The callback handed to the
    // data service yields no value, whatever `me` is set to.
    explicit FakeInfoServices(chat::ChatDatabase& db)
        : db_(db), data_(db, [] { return std::optional<QString>(); })
    {
    }

    std::optional<QString> currentUserId() const override { return me; }
    QFuture<std::optional<chat::User>> user(const QString& userId) override
    {
        ++userReads;
        return chat::ChatQueries(db_).getUserById(userId);
    }
    QFuture<void> setUserBlocked(const QString& userId, bool blocked) override
    {
        // The flag is written as a number, so blocking bob logs "bob=1" and unblocking him
        // "bob=0". The log entry is made before the database write and says nothing about its
        // success.
        blocks << QStringLiteral("%1=%2").arg(userId).arg(blocked);
        return data_.setUserBlocked(userId, blocked);
    }
    QFuture<std::optional<chat::Chat>> chat(const QString& chatId) override
    {
        return chat::ChatQueries(db_).getChatById(chatId);
    }
    QFuture<QStringList> activeMembers(const QString&) override
    {
        // Counted before the error is looked at, so a failed read counts too.
        ++memberReads;
        return membersError.isEmpty() ? QtFuture::makeReadyFuture(members) : failedInfo<QStringList>(membersError);
    }
    QFuture<void> removeMember(const QString&, const QString& memberId) override
    {
        // The refusal comes first, so a refused removal leaves both `removed` and `members`
        // untouched.
        if (!removeRefusal.isEmpty()) return failedInfo<void>(removeRefusal);
        removed << memberId;
        // The member also leaves the scripted list, so the next activeMembers() answers without
        // them, as a reload after a real removal would.
        members.removeAll(memberId);
        return QtFuture::makeReadyFuture();
    }
    QFuture<void> leaveGroup(const QString& chatId) override
    {
        if (!leaveError.isEmpty()) return failedInfo<void>(leaveError);
        left << chatId;
        return QtFuture::makeReadyFuture();
    }
    // As the data service: the local chat takes the name the server took.
    QFuture<void> renameGroup(const QString& chatId, const QString& name) override
    {
        if (!renameRefusal.isEmpty()) return failedInfo<void>(renameRefusal);
        // The log keeps the name exactly as the caller passed it, while the database gets it
        // trimmed: " Team " for c1 is logged as "c1= Team " and stored as "Team".
        renames << chatId + QLatin1Char('=') + name;
        return chat::ChatQueries(db_).updateChatName(chatId, name.trimmed());
    }
    QFuture<std::optional<chat::Message>> message(const QString& messageId) override
    {
        // With `holdMessageReads` set the database is not read at all. Each call adds a started
        // promise to `heldMessageReads`, in call order, and the test must add a result and finish
        // it before the caller goes on.
        if (!holdMessageReads) return chat::MessageQueries(db_).getMessageById(messageId);
        heldMessageReads.push_back(std::make_shared<QPromise<std::optional<chat::Message>>>());
        heldMessageReads.back()->start();
        return heldMessageReads.back()->future();
    }
    chat::ChatWatch watchMessage(const QString& messageId, QObject* context,
                                 std::function<void(const std::optional<chat::Message>&)> onRow) override
    {
        // Watches the messages table and looks the row up by its key, so `onRow` gets an empty
        // optional when there is no such message.
        return db_.watch(
            {QStringLiteral("messages")}, [messageId](chat::ChatDatabaseBase& db) { return db.messages().findByKey(messageId); },
            context, std::move(onRow));
    }
    // The last callback is dropped, so a test cannot see a failure of the starred list through it.
    chat::ChatWatch watchStarred(const QString& chatId, QObject* context,
                                 std::function<void(const std::vector<chat::Message>&)> onList,
                                 std::function<void(const QString&)>) override
    {
        return data_.watchStarredMessages(chatId, context, std::move(onList));
    }
    QFuture<std::optional<QString>> avatarPath(const QString&, bool) override
    {
        return QtFuture::makeReadyFuture(std::optional<QString>());
    }
    QFuture<std::optional<QString>> groupPicture(const QString& chatId, const QString& url, bool) override
    {
        pictures << chatId + QLatin1Char(' ') + url;
        return QtFuture::makeReadyFuture(std::optional<QString>());
    }
    QFuture<void> submitReport(const chat::ReportRequest& request) override
    {
        reports.push_back(request);
        // The real submission runs over these ports, so its own order of steps and its checks are
        // what the test exercises. Several ports capture `this` and read the fields when they are
        // called, not when the report is submitted, so the fake must live until the returned
        // future is done.
        chat::ReportPorts ports;
        ports.supportUserId = [this] { return QtFuture::makeReadyFuture(support); };
        // The support user's profile is never found here, while the direct chat below always
        // opens, as "chat-with-" plus the user's id.
        ports.profile = [](const QString&) { return QtFuture::makeReadyFuture(std::optional<chat::ReportProfile>()); };
        ports.keepUser = [](const chat::ReportProfile&) { return QtFuture::makeReadyFuture(); };
        ports.directChat = [](const QString& id) { return QtFuture::makeReadyFuture(QStringLiteral("chat-with-") + id); };
        ports.sendText = [this](const QString&, const QString& text) {
            // The text is kept even when `sendsAnswer` is false, so a test can read what a failed
            // report tried to send.
            reportTexts << text;
            return QtFuture::makeReadyFuture(sendsAnswer);
        };
        ports.forward = [this](const chat::Message&, const QString&) { return QtFuture::makeReadyFuture(forwardAnswer); };
        ports.reporterId = me;
        return chat::ReportSubmission::submit(std::move(ports), request);
    }
    QFuture<chat::ChatClearResult> clearChat(const QString& chatId) override
    {
        // Logged before the error check, unlike leaveGroup(), where a refused call leaves no
        // entry. A failed clearing therefore still shows in `clears`, though nothing in the
        // database changed.
        clears << chatId;
        if (!clearError.isEmpty()) return failedInfo<chat::ChatClearResult>(clearError);
        return chat::ChatClearing(db_, preferences).clearChat(chatId);
    }

    std::optional<QString> me = kAlice;
    QStringList members;
    QString membersError, removeRefusal, leaveError, clearError, renameRefusal;
    QStringList blocks, removed, left, clears, reportTexts, pictures, renames;
    std::vector<chat::ReportRequest> reports;
    std::optional<QString> support = QStringLiteral("support-id");
    bool sendsAnswer = true;
    bool forwardAnswer = true;
    // Handed to the clearing as it stands, null unless the test sets it; the fake does not own it.
    QSettings* preferences = nullptr;
    int userReads = 0;
    int memberReads = 0;
    // Message reads left unanswered until the test answers them.
    bool holdMessageReads = false;
    std::vector<std::shared_ptr<QPromise<std::optional<chat::Message>>>> heldMessageReads;

private:
    chat::ChatDatabase& db_;
    chat::DatabaseService data_;
};

}  // namespace orvo::test
