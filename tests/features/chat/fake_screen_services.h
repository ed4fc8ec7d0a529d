// Fake chat session services for the conversation screen's tests: a real
// view state over the test's chat database, everything else recorded.
#pragma once

#include "app/features/chat/pages/chat_screen_services.h"

#include "chat/services/active_chat_manager.h"
#include "chat/state/chat_view_state.h"
#include "chat/state/messaging_service_registry.h"
#include "chat/state/screen_wake_lock.h"

#include "tests/features/chat/conversation_fixture.h"

#include <QDateTime>
#include <QFuture>

namespace orvo::test {

// Drives the conversation screen with a real view state while the calls to the server are answered
// from public fields. A test fills the answers before the screen asks, then reads the recorded
// ids, requests and counters. Changes from the server are played by calling the callbacks the
// screen registered, `membershipChanged` and `renamed`. The subscriptions returned for them raise
// a flag when destroyed, which shows that the screen let go of them.
class NoWakeLock final : public chat::ScreenWakeLock {
public:
    void enable() override {}
    void disable() override {}
};

// Writes through a pointer in its destructor, so the flag's owner must outlive the subscription.
// The flag is raised and never lowered: with two watches in turn, it is already true once the
// first one ends.
struct FakeSubscription final : ChatSubscription {
    explicit FakeSubscription(bool* ended) : ended_(ended) {}
    ~FakeSubscription() override { *ended_ = true; }
    bool* ended_;
};

class FakeScreenServices final : public ChatScreenServices {
public:
    // Members are built in the order they are declared, so the registry and wake lock must stay
    // above `state_`, which is given both. They are also destroyed after it.
    explicit FakeScreenServices(chat::ChatDatabase& db) : state_({db, registry_, wakeLock_}) {}

    chat::ChatViewState& viewState() override { return state_; }
    chat::LinkPreviewProvider* linkPreviews() override { return previews; }
    std::optional<QString> currentUserId() const override { return kAlice; }
    QFuture<std::optional<chat::Chat>> directChatWithUser(const QString&) override
    {
        return QtFuture::makeReadyFuture(directChat);
    }
    QFuture<void> markChatAsRead(const QString& chatId) override
    {
        readMarks << chatId;
        return QtFuture::makeReadyFuture();
    }
    QFuture<bool> clearNotifications(const QString& id) override
    {
        cleared << id;
        return QtFuture::makeReadyFuture(true);
    }
    QFuture<void> reconcileStatuses() override { return QtFuture::makeReadyFuture(); }
    QFuture<void> quickRefreshSubscription() override
    {
        ++quickRefreshes;
        return QtFuture::makeReadyFuture();
    }
    // The arguments are ignored: the test sets `local` for what the device has and `server` for
    // what serverStatuses() reports, and the differences between the two are what the screen has
    // to reconcile through applyStatus().
    QFuture<std::vector<ServerStatus>> recentUnfinished(const QString&, const QString&) override
    {
        return QtFuture::makeReadyFuture(local);
    }
    QFuture<std::vector<ServerStatus>> serverStatuses(const QStringList&) override
    {
        return QtFuture::makeReadyFuture(server);
    }
    QFuture<void> applyStatus(const QString& id, const QString& status) override
    {
        applied << id + QLatin1Char('=') + status;
        return QtFuture::makeReadyFuture();
    }
    QFuture<QStringList> checkPublicKeys(const std::optional<QString>& group, const std::optional<QString>& peer) override
    {
        // An absent id is written as an empty string, so a group check reads "g1|" and a direct
        // one "|bob".
        keyChecks << group.value_or(QString()) + QLatin1Char('|') + peer.value_or(QString());
        return QtFuture::makeReadyFuture(QStringList{});
    }
    void resend(const ChatResend& again) override { resends.push_back(again); }
    std::unique_ptr<ChatSubscription> watchMembership(const QString&, std::function<void(bool)> changed) override
    {
        // Only the newest callback is kept, and it stays here after its subscription ends. Calling
        // it then would reach a screen that may be gone, so check `membershipEnded` first.
        membershipChanged = std::move(changed);
        return std::make_unique<FakeSubscription>(&membershipEnded);
    }
    std::unique_ptr<ChatSubscription> watchConversation(
        const QString&, std::function<void(const QString&, const std::optional<QString>&)> changed) override
    {
        renamed = std::move(changed);
        return std::make_unique<FakeSubscription>(&conversationEnded);
    }
    QFuture<std::optional<QString>> avatarPath(const QString&, bool) override
    {
        return QtFuture::makeReadyFuture(std::optional<QString>());
    }
    void setNextVoiceLookup(const void* owner, NextVoiceLookup lookup) override
    {
        // Setting replaces whatever lookup was there, and the owner is remembered only to be
        // compared by address.
        voiceOwner = owner;
        nextVoice = std::move(lookup);
    }
    // The reference comes from ActiveChatManager::instance() and not from a member, so what a test
    // sets there does not go away with this fake.
    chat::ActiveChatManager& activeChats() override { return chat::ActiveChatManager::instance(); }
    void clearNextVoiceLookup(const void* owner) override
    {
        // Only the current owner may clear. If screen A sets a lookup, then B sets its own, A's
        // late clearing is ignored and B's lookup survives; when B clears, both fields are
        // emptied.
        if (owner != voiceOwner) return;
        voiceOwner = nullptr;
        nextVoice = {};
    }
    QString senderName(const QString&) override { return QStringLiteral("Carol"); }
    QFuture<bool> sendText(const chat::TextSendRequest& request) override
    {
        sent.push_back(request);
        // The copied future shares its state with the test's, so a test can give an unfinished one
        // and finish it later to hold a send in flight. The request is already in `sent` by then.
        if (sendReply) return *sendReply;
        return QtFuture::makeReadyFuture(sendAnswer);
    }
    QFuture<chat::Chat> getOrCreateDirectChat(const QString& userId) override
    {
        chatsMade << userId;
        // Works like `sendReply`: a future set by the test can stay pending or fail, otherwise a
        // default-made chat comes back at once.
        return chatCreation ? *chatCreation : QtFuture::makeReadyFuture(chat::Chat{});
    }
    // As the data service's: above every number handed out, near the clock's milliseconds.
    qint64 nextSequenceNumber() override { return sequence = std::max(sequence + 1, QDateTime::currentMSecsSinceEpoch()); }
    MessageActionServices* messageActions() override { return actions; }
    QFuture<bool> sendMedia(const chat::MediaSendRequest& request) override
    {
        mediaSent.push_back(request);
        return QtFuture::makeReadyFuture(mediaAnswer);
    }
    QFuture<std::vector<chat::Message>> messagesByIds(const QStringList& ids) override
    {
        idReads << ids;
        std::vector<chat::Message> rows;
        // Rows come back in the order of `storedRows`, not of `ids`, and unknown ids are left out
        // without an error. Asking for {m3, m1, m9} when m1 and m3 are stored in that order gives
        // m1, m3. An id asked for twice still gives one row.
        for (const chat::Message& m : storedRows) {
            if (ids.contains(m.id)) rows.push_back(m);
        }
        return QtFuture::makeReadyFuture(rows);
    }
    ChatInfoServices* info() override { return infoServices; }

    std::optional<chat::Chat> directChat;
    // Text sends: each request, answered by `sendReply` when set, else `sendAnswer`.
    std::vector<chat::TextSendRequest> sent;
    bool sendAnswer = true;
    std::optional<QFuture<bool>> sendReply;
    QStringList chatsMade;
    std::optional<QFuture<chat::Chat>> chatCreation;
    // The last number handed out. With 5000 here and a clock at 4000 the next is 5001; with a
    // clock at 9000 it is 9000. Two sends within one millisecond therefore still get different,
    // rising numbers.
    qint64 sequence = 0;
    chat::LinkPreviewProvider* previews = nullptr;  // none: no cards
    QStringList readMarks, cleared, applied, keyChecks;
    int quickRefreshes = 0;
    std::vector<ServerStatus> local, server;
    std::vector<ChatResend> resends;
    std::function<void(bool)> membershipChanged;
    std::function<void(const QString&, const std::optional<QString>&)> renamed;
    const void* voiceOwner = nullptr;
    NextVoiceLookup nextVoice;
    bool membershipEnded = false;
    bool conversationEnded = false;
    // Not owned; the test sets it and keeps the object alive while the screen uses it.
    MessageActionServices* actions = nullptr;
    // Media sends, answered `mediaAnswer`; rows read by id come from `storedRows`.
    std::vector<chat::MediaSendRequest> mediaSent;
    bool mediaAnswer = true;
    QList<QStringList> idReads;
    std::vector<chat::Message> storedRows;
    ChatInfoServices* infoServices = nullptr;  // none: the screens around are not offered

private:
    chat::MessagingServiceRegistry registry_;
    NoWakeLock wakeLock_;
    // Declared last so that it is destroyed before the registry and wake lock it was given.
    chat::ChatViewState state_;
};

}  // namespace orvo::test
