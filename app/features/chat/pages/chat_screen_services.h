// What the conversation screen asks of the running chat, as one small
// interface: the session's view state and user, read marking, notification
// clearing, status reconciliation and sync, a resend, a group's realtime
// subscriptions and avatar lookups. The program's implementation forwards to
// the chat session; tests give a fake. UI thread; results come back as
// futures or callbacks that the screen guards.
#pragma once

#include "chat/database/tables/chats_tables.h"
#include "chat/database/tables/messages_tables.h"
#include "chat/services/media_message_sender.h"
#include "chat/services/message_sender.h"

#include <QFuture>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>
#include <memory>
#include <optional>
#include <vector>

namespace orvo::chat {
class ActiveChatManager;
class ChatViewState;
class LinkPreviewProvider;
}

namespace orvo {

class ChatInfoServices;
class MessageActionServices;
struct VoiceNoteParts;
class MediaBubbleServices;

// A text to send again: a failed optimistic entry gets a new message id and
// keeps what it replied to.
struct ChatResend {
    QString messageId;
    QString conversationId;
    QString content;
    std::optional<QString> replyToMessageId;
    std::optional<QString> replyPreview;
    std::optional<QString> replyMediaPath;
    std::optional<QString> replyMessageType;
};

// What a video send carries besides the file: its picture size and a still
// of its first frame, each none when it could not be read.
struct VideoSendDetails {
    std::optional<QSize> dimensions;
    std::optional<QString> thumbnailPath;
};

struct ServerStatus {
    QString id;
    QString status;
};

// Ends a realtime subscription when dropped.
class ChatSubscription {
public:
    virtual ~ChatSubscription() = default;
};

class ChatScreenServices {
public:
    virtual ~ChatScreenServices() = default;

    [[nodiscard]] virtual chat::ChatViewState& viewState() = 0;
    [[nodiscard]] virtual std::optional<QString> currentUserId() const = 0;
    [[nodiscard]] virtual QFuture<std::optional<chat::Chat>> directChatWithUser(const QString& userId) = 0;
    [[nodiscard]] virtual QFuture<void> markChatAsRead(const QString& chatId) = 0;
    [[nodiscard]] virtual QFuture<bool> clearNotifications(const QString& conversationId) = 0;
    [[nodiscard]] virtual QFuture<void> reconcileStatuses() = 0;
    [[nodiscard]] virtual QFuture<void> quickRefreshSubscription() = 0;
    // The user's own messages of the last hour still on their way (at most 20).
    [[nodiscard]] virtual QFuture<std::vector<ServerStatus>> recentUnfinished(const QString& chatId,
                                                                            const QString& userId) = 0;
    // The backend's statuses of those ids (3 s time-out).
    [[nodiscard]] virtual QFuture<std::vector<ServerStatus>> serverStatuses(const QStringList& ids) = 0;
    [[nodiscard]] virtual QFuture<void> applyStatus(const QString& id, const QString& status) = 0;
    // The other members' cached public keys fetched again where their
    // published key changed (a group's members, else the direct peer);
    // answers the refreshed ids, never fails.
    [[nodiscard]] virtual QFuture<QStringList> checkPublicKeys(const std::optional<QString>& groupConversationId,
                                                               const std::optional<QString>& otherUserId) = 0;
    virtual void resend(const ChatResend& resend) = 0;
    // A group's members (is the user one of them) and its name and picture.
    [[nodiscard]] virtual std::unique_ptr<ChatSubscription> watchMembership(const QString& conversationId,
                                                                           std::function<void(bool member)> changed) = 0;
    [[nodiscard]] virtual std::unique_ptr<ChatSubscription> watchConversation(
        const QString& conversationId, std::function<void(const QString& name, const std::optional<QString>& photo)> changed) = 0;
    // The user's avatar file: the cached one, or downloaded into the cache;
    // none when there is no picture.
    [[nodiscard]] virtual QFuture<std::optional<QString>> avatarPath(const QString& userId, bool refetch) = 0;
    // Who the voice player asks for the note after the one that ended; a
    // screen clears only its own registration (two panes).
    using NextVoiceLookup = std::function<QFuture<std::optional<QString>>(const QString& messageId)>;
    virtual void setNextVoiceLookup(const void* owner, NextVoiceLookup lookup) = 0;
    virtual void clearNextVoiceLookup(const void* owner) = 0;
    // Which conversations are on top (their notifications go); the screen
    // pushes its own while it is shown.
    [[nodiscard]] virtual chat::ActiveChatManager& activeChats() = 0;
    // The group sender's display name (trimmed; empty for none).
    [[nodiscard]] virtual QString senderName(const QString& userId) = 0;

    // Sending a text. Where a session has no sending side these fail, so a
    // send shows as failed instead of vanishing.
    // The messaging service's text send: stored locally first, then true once the server has it.
    [[nodiscard]] virtual QFuture<bool> sendText(const chat::TextSendRequest&)
    {
        return QtFuture::makeExceptionalFuture<bool>(std::make_exception_ptr(std::runtime_error("Sending is not available")));
    }
    // The local direct chat with the user, made on the server and here when missing.
    [[nodiscard]] virtual QFuture<chat::Chat> getOrCreateDirectChat(const QString&)
    {
        return QtFuture::makeExceptionalFuture<chat::Chat>(
            std::make_exception_ptr(std::runtime_error("Chats cannot be created here")));
    }
    [[nodiscard]] virtual qint64 nextSequenceNumber() { return 0; }
    // The messaging service's media send (true once stored and the upload queued).
    [[nodiscard]] virtual QFuture<bool> sendMedia(const chat::MediaSendRequest&)
    {
        return QtFuture::makeExceptionalFuture<bool>(std::make_exception_ptr(std::runtime_error("Sending is not available")));
    }
    // A picked video's size and first-frame still, read off the UI thread.
    [[nodiscard]] virtual QFuture<VideoSendDetails> videoDetails(const QString& /*messageId*/, const QString& /*path*/)
    {
        return QtFuture::makeReadyFuture(VideoSendDetails{});
    }
    // The stored rows of these ids, missing ones left out (the download timer's refresh).
    [[nodiscard]] virtual QFuture<std::vector<chat::Message>> messagesByIds(const QStringList&)
    {
        return QtFuture::makeReadyFuture(std::vector<chat::Message>{});
    }
    // Reactions, stars, deleting, forwarding and search; none: not offered.
    [[nodiscard]] virtual MessageActionServices* messageActions() { return nullptr; }
    // The session's link preview cards; none: text bubbles show no card.
    [[nodiscard]] virtual chat::LinkPreviewProvider* linkPreviews() { return nullptr; }
    // Playback, speed, waveforms and transfers of voice notes; none: bubbles shown idle, notes not sent.
    [[nodiscard]] virtual const VoiceNoteParts* voiceNotes() { return nullptr; }
    // The screens around the conversation, reporting and clearing; none: not offered.
    [[nodiscard]] virtual ChatInfoServices* info() { return nullptr; }
    // Transfers, resends and view-once reports of media bubbles; none: their taps do nothing.
    [[nodiscard]] virtual MediaBubbleServices* mediaBubbles() { return nullptr; }
};

}  // namespace orvo
