// Fake chat session services for the conversation screen's tests: a real
// view state over the test's chat database, everything else recorded.
#pragma once

#include "app/features/chat/pages/chat_screen_services.h"

#include "chat/state/chat_view_state.h"
#include "chat/state/messaging_service_registry.h"
#include "chat/state/screen_wake_lock.h"

#include "tests/features/chat/conversation_fixture.h"

#include <QFuture>

namespace orvo::test {

class NoWakeLock final : public chat::ScreenWakeLock {
public:
    void enable() override {}
    void disable() override {}
};

struct FakeSubscription final : ChatSubscription {
    explicit FakeSubscription(bool* ended) : ended_(ended) {}
    ~FakeSubscription() override { *ended_ = true; }
    bool* ended_;
};

class FakeScreenServices final : public ChatScreenServices {
public:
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
    void resend(const ChatResend& again) override { resends.push_back(again); }
    std::unique_ptr<ChatSubscription> watchMembership(const QString&, std::function<void(bool)> changed) override
    {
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
        voiceOwner = owner;
        nextVoice = std::move(lookup);
    }
    void clearNextVoiceLookup(const void* owner) override
    {
        if (owner != voiceOwner) return;
        voiceOwner = nullptr;
        nextVoice = {};
    }
    QString senderName(const QString&) override { return QStringLiteral("Carol"); }

    std::optional<chat::Chat> directChat;
    chat::LinkPreviewProvider* previews = nullptr;  // none: no cards
    QStringList readMarks, cleared, applied;
    int quickRefreshes = 0;
    std::vector<ServerStatus> local, server;
    std::vector<ChatResend> resends;
    std::function<void(bool)> membershipChanged;
    std::function<void(const QString&, const std::optional<QString>&)> renamed;
    const void* voiceOwner = nullptr;
    NextVoiceLookup nextVoice;
    bool membershipEnded = false;
    bool conversationEnded = false;

private:
    chat::MessagingServiceRegistry registry_;
    NoWakeLock wakeLock_;
    chat::ChatViewState state_;
};

}  // namespace orvo::test
