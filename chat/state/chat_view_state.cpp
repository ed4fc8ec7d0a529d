/*
 * Creates the chat screens' state objects on first request and hands the same ones out again. Kept
 * objects sit in owning pointers and are returned by reference; auto-released ones sit in weak
 * slots and are returned as shared pointers. Database reads reach the screens through live lists,
 * message windows and futures. Writes to an open conversation come in through
 * `refreshOpenConversation`, which merges bursts, and a start or stop of messaging restarts the
 * conversation list.
 */
#include "chat/state/chat_view_state.h"

#include "chat/state/avatar_refresh_notifier.h"
#include "chat/state/chat_input.h"
#include "chat/state/chat_scroll.h"
#include "chat/state/chat_ui.h"
#include "chat/state/message_input.h"
#include "chat/state/messaging_service_registry.h"
#include "chat/state/paginated_messages_notifier.h"
#include "chat/state/pending_chat_selection.h"
#include "chat/state/pending_messages.h"
#include "chat/state/provider_memory_manager.h"
#include "chat/state/reply_state.h"
#include "chat/state/future_reply.h"
#include "chat/utils/logger.h"

#include <QPointer>
#include <QPromise>

namespace orvo::chat {

ChatViewState::ChatViewState(Services services, QObject* parent)
    : QObject(parent),
      services_(services),
      bookkeeping_(services.bookkeeping ? *services.bookkeeping : ProviderMemoryManager::instance()),
      messages_(services.database),
      chats_(services.database),
      pendingSelection_(std::make_unique<PendingChatSelection>())
{
    connect(&services_.messaging, &MessagingServiceRegistry::runningChanged, this,
            [this](bool running) { followMessaging(running); });
}

// Defined here, where the types held by `unique_ptr` are complete; the header only declares
// several of them.
ChatViewState::~ChatViewState() = default;

PaginatedMessagesNotifier& ChatViewState::paginatedMessages(const QString& chatId)
{
    auto& window = windows_[chatId];
    if (!window) window = std::make_unique<PaginatedMessagesNotifier>(services_.database, chatId, services_.clock);
    return *window;
}

PaginatedMessagesNotifier* ChatViewState::existingWindow(const QString& chatId) const
{
    // Looks up without inserting, so a refresh for a conversation that no screen has asked for
    // neither creates a window nor starts its first load.
    const auto it = windows_.find(chatId);
    return it == windows_.end() ? nullptr : it->second.get();
}

void ChatViewState::refreshOpenConversation(const QString& chatId)
{
    PaginatedMessagesNotifier* window = existingWindow(chatId);
    if (!window) return;
    // A live window takes the write through its live query: one re-read on the
    // database's worker and only the changed rows on this thread. Re-reading
    // the whole window here would cost a conversation of 10,000 rows a frame.
    if (window->isLive()) {
        // One re-read in flight per window: writes that come faster than a
        // re-read of the whole conversation share the next one.
        Rerun& rerun = reruns_[chatId];
        // Three writes during one re-read set `again` three times but cause a single further
        // re-read, which starts after the current delivery and so covers them all.
        if (rerun.inFlight) {
            rerun.again = true;
            return;
        }
        rerun.inFlight = true;
        // Connected once per chat id; a connection per refresh would run the handler several times
        // for each delivery.
        if (!rerun.watching) {
            rerun.watching = true;
            connect(window, &PaginatedMessagesNotifier::snapshotOffered, this, [this, chatId] {
                Rerun& state = reruns_[chatId];
                // Must be cleared before the repeat below, which would otherwise find a re-read in
                // flight and merely set `again` once more.
                state.inFlight = false;
                if (std::exchange(state.again, false)) refreshOpenConversation(chatId);
            });
        }
        services_.database.notifyTablesChanged();
    } else {
        window->refreshPreservingLoadedWindow();
    }
}

LiveList<Message>& ChatViewState::messagesStream(const QString& chatId)
{
    auto& stream = messageStreams_[chatId];
    if (!stream) {
        stream = std::make_unique<LiveList<Message>>([this, chatId](QObject* context, auto onList, auto onError) {
            return messages_.watchMessagesForChat(chatId, context, std::move(onList), std::move(onError));
        });
    }
    return *stream;
}

LiveList<Chat>& ChatViewState::chatsStream()
{
    if (!chatsStream_) {
        chatsStream_ = std::make_unique<LiveList<Chat>>([this](QObject* context, auto onList, auto onError) {
            return chats_.watchAllChats(context, std::move(onList), std::move(onError));
        });
    }
    return *chatsStream_;
}

LiveList<Chat>& ChatViewState::conversationList()
{
    if (!conversationList_) {
        conversationList_ = std::make_unique<LiveList<Chat>>([this](QObject* context, auto onList, auto onError) {
            // An empty watch stands for "no list" while messaging is stopped. The check belongs
            // inside this callback so that a restart of the list evaluates it afresh.
            if (!services_.messaging.isRunning()) return ChatWatch();
            return chats_.watchAllChats(context, std::move(onList), std::move(onError));
        });
    }
    return *conversationList_;
}

void ChatViewState::followMessaging(bool running)
{
    // The value is not needed: the list's own callback asks the service whether it runs. Before
    // the list is first requested there is nothing to restart.
    Q_UNUSED(running);
    if (conversationList_) conversationList_->restart();
}

QFuture<std::optional<User>> ChatViewState::user(const QString& userId)
{
    const auto it = users_.constFind(userId);
    if (it != users_.constEnd()) return *it;
    auto promise = std::make_shared<QPromise<std::optional<User>>>();
    promise->start();
    QFuture<std::optional<User>> future = promise->future();
    // Stored before the lookup starts, so callers that come while it is still waiting share its
    // future instead of starting another. A final "not found" stays stored too, until
    // `invalidateUser`.
    users_.insert(userId, future);
    lookUpUser(userId, 0, promise);
    return future;
}

void ChatViewState::lookUpUser(const QString& userId, int repeat,
                               std::shared_ptr<QPromise<std::optional<User>>> promise)
{
    onFutureReply(chats_.getUserById(userId), this, [this, userId, repeat, promise](QFuture<std::optional<User>> read) {
        std::optional<User> found;
        try {
            // `result()` rethrows a failed read's exception; once logged, the failure counts as a
            // missing row and is repeated like one.
            found = read.result();
        } catch (const std::exception& error) {
            Logger::error(QStringLiteral("Looking up user %1 failed").arg(userId), QString::fromUtf8(error.what()));
        }
        // `repeat` runs from 0 to 5, so a missing user is read six times, with waits of 500,
        // 1,000, 1,500, 2,000 and 2,500 ms between the reads, 7.5 seconds in all.
        if (found || repeat >= userLookupRepeats) {
            promise->addResult(found);
            promise->finish();
            return;
        }
        const int next = repeat + 1;
        const int ticket = nextLookupTimer_++;
        lookupTimers_[ticket] = services_.clock.start(next * userLookupStepMs, this, [this, userId, next, promise, ticket] {
            lookupTimers_.erase(ticket);
            lookUpUser(userId, next, promise);
        });
    });
}

// Only forgets the stored future: a lookup under way still completes for those who hold it, while
// the next `user()` call starts a new one.
void ChatViewState::invalidateUser(const QString& userId) { users_.remove(userId); }

QFuture<std::optional<Chat>> ChatViewState::chat(const QString& chatId) { return chats_.getChatById(chatId); }

template <class T, class Make>
std::shared_ptr<T> ChatViewState::shared(std::weak_ptr<T>& slot, Make make)
{
    // The slot does not keep the object alive. While someone holds it, every caller gets that same
    // object; after the last holder lets go, `lock()` yields null and a fresh one with default
    // state is made.
    if (auto alive = slot.lock()) return alive;
    std::shared_ptr<T> made(make());
    slot = made;
    return made;
}

std::shared_ptr<PendingMessages> ChatViewState::pendingMessages()
{
    return shared(pending_, [] { return new PendingMessages; });
}

std::shared_ptr<ReplyStateNotifier> ChatViewState::replyState()
{
    return shared(reply_, [] { return new ReplyStateNotifier; });
}

std::shared_ptr<ChatInput> ChatViewState::chatInput()
{
    return shared(composer_, [this] { return new ChatInput(services_.makeComposerDocument); });
}

std::shared_ptr<MessageInput> ChatViewState::messageInput()
{
    return shared(input_, [this] { return new MessageInput(services_.wakeLock); });
}

std::shared_ptr<ChatUI> ChatViewState::chatUI()
{
    return shared(chatUI_, [this] { return new ChatUI(bookkeeping_); });
}

std::shared_ptr<ChatScroll> ChatViewState::chatScroll(const QString& chatKey)
{
    // The map entry outlives its scroll as an expired slot, which the next request for the same
    // key fills again.
    return shared(scrolls_[chatKey], [this, chatKey] { return new ChatScroll(chatKey, bookkeeping_); });
}

AvatarRefreshNotifier& ChatViewState::avatarRefresh()
{
    // Made on first use, with the container's clock, so its stamps follow the same time source as
    // the lookup timers.
    if (!avatars_) avatars_ = std::make_unique<AvatarRefreshNotifier>(services_.clock);
    return *avatars_;
}

}  // namespace orvo::chat
