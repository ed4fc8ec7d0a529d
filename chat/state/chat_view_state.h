// A view-state container: what the chat screens of one window read. Kept
// entries (message windows, live lists, avatar stamps) live with the
// container; auto-released ones (pending sends, composer, reply, header,
// scroll) are handed out shared and go with their last user. The messaging
// service refreshes the open conversation's window through
// OpenConversationRefresher instead of keeping a second window of its own.
// Lives on the UI thread; owned by the window (or the session) that shows
// the chat.
#pragma once

#include "chat/database/chat_database.h"
#include "chat/database/chat_queries.h"
#include "chat/database/message_queries.h"
#include "chat/database/tables/chats_tables.h"
#include "chat/database/tables/users_tables.h"
#include "chat/services/status_clock.h"
#include "chat/state/live_list.h"
#include "chat/state/open_conversation_refresher.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

#include <map>
#include <memory>
#include <optional>

class QTextDocument;

namespace orvo::chat {

class AvatarRefreshNotifier;
class ChatInput;
class ChatScroll;
class ChatUI;
class MessageInput;
class MessagingServiceRegistry;
class PaginatedMessagesNotifier;
class PendingChatSelection;
class PendingMessages;
class ProviderMemoryManager;
class ReplyStateNotifier;
class ScreenWakeLock;

class ChatViewState : public QObject, public OpenConversationRefresher {
    Q_OBJECT
public:
    // Waits before the repeats of a user lookup: k × 500 ms before the k-th.
    static constexpr int userLookupRepeats = 5;
    static constexpr qint64 userLookupStepMs = 500;

    struct Services {
        ChatDatabase& database;
        MessagingServiceRegistry& messaging;
        ScreenWakeLock& wakeLock;
        StatusClock& clock = StatusClock::system();
        ProviderMemoryManager* bookkeeping = nullptr;  // null: the process-wide one
        // Makes the composer's text document; empty: a plain new one.
        std::function<std::unique_ptr<QTextDocument>()> makeComposerDocument = {};
    };

    explicit ChatViewState(Services services, QObject* parent = nullptr);
    ~ChatViewState() override;

    // Kept, one per chat id; its first load starts when first asked for.
    [[nodiscard]] PaginatedMessagesNotifier& paginatedMessages(const QString& chatId);
    [[nodiscard]] PaginatedMessagesNotifier* existingWindow(const QString& chatId) const;
    void refreshOpenConversation(const QString& chatId) override;

    // Kept per chat id: every reader shares one live query.
    [[nodiscard]] LiveList<Message>& messagesStream(const QString& chatId);
    [[nodiscard]] LiveList<Chat>& chatsStream();
    // The chat list while messaging runs, no list while it does not; follows
    // the service starting and stopping.
    [[nodiscard]] LiveList<Chat>& conversationList();

    // The user row, read again after 500, 1,000 ... 2,500 ms while missing;
    // none after the fifth repeat. Shared until invalidated.
    [[nodiscard]] QFuture<std::optional<User>> user(const QString& userId);
    void invalidateUser(const QString& userId);
    // Read once per call.
    [[nodiscard]] QFuture<std::optional<Chat>> chat(const QString& chatId);

    // Auto-released: shared while someone holds them.
    [[nodiscard]] std::shared_ptr<PendingMessages> pendingMessages();
    [[nodiscard]] std::shared_ptr<ReplyStateNotifier> replyState();
    [[nodiscard]] std::shared_ptr<MessageInput> messageInput();
    [[nodiscard]] std::shared_ptr<ChatInput> chatInput();
    [[nodiscard]] std::shared_ptr<ChatUI> chatUI();
    [[nodiscard]] std::shared_ptr<ChatScroll> chatScroll(const QString& chatKey);

    [[nodiscard]] AvatarRefreshNotifier& avatarRefresh();
    // Kept: the chat the new-chat screen handed to the two-pane layout.
    [[nodiscard]] PendingChatSelection& pendingChatSelection() { return *pendingSelection_; }

private:
    template <class T, class Make>
    std::shared_ptr<T> shared(std::weak_ptr<T>& slot, Make make);
    void lookUpUser(const QString& userId, int repeat, std::shared_ptr<QPromise<std::optional<User>>> promise);
    void followMessaging(bool running);

    Services services_;
    ProviderMemoryManager& bookkeeping_;
    MessageQueries messages_;
    ChatQueries chats_;
    std::map<QString, std::unique_ptr<PaginatedMessagesNotifier>> windows_;
    struct Rerun {
        bool watching = false;  // connected to the window's deliveries
        bool inFlight = false;  // asked, and no delivery since
        bool again = false;     // asked again meanwhile
    };
    std::map<QString, Rerun> reruns_;
    std::map<QString, std::unique_ptr<LiveList<Message>>> messageStreams_;
    std::unique_ptr<LiveList<Chat>> chatsStream_;
    std::unique_ptr<LiveList<Chat>> conversationList_;
    QHash<QString, QFuture<std::optional<User>>> users_;
    std::map<int, std::unique_ptr<StatusTimer>> lookupTimers_;
    int nextLookupTimer_ = 0;
    std::unique_ptr<AvatarRefreshNotifier> avatars_;
    std::weak_ptr<PendingMessages> pending_;
    std::weak_ptr<ReplyStateNotifier> reply_;
    std::weak_ptr<MessageInput> input_;
    std::weak_ptr<ChatInput> composer_;
    std::unique_ptr<PendingChatSelection> pendingSelection_;
    std::weak_ptr<ChatUI> chatUI_;
    std::map<QString, std::weak_ptr<ChatScroll>> scrolls_;
};

}  // namespace orvo::chat
