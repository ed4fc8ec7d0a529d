/*
 * Serves the receive path's requests for keys, opened texts, backend rows and local chats from
 * whatever thread asks. A request enters through a port closure, is posted to the bridge's thread
 * by onBridge, runs there against the services in parts_, and its answer travels back through
 * backTo to the thread of the asking context. Work on the local store is counted in running_ by
 * hold, and close completes only when that count is zero. Once closed_ is set, a request that was
 * still queued is answered with its ended value or dropped instead of being started.
 */
#include "chat/services/incoming_message_bridge.h"

#include "backend/client/backend_session.h"
#include "backend/client/rest_client.h"
#include "base/workers/worker_pool.h"
#include "chat/services/active_chat_manager.h"
#include "chat/services/database_service.h"
#include "chat/services/encryption_service.h"
#include "chat/services/group_key_service.h"
#include "chat/services/membership_chat_sync.h"
#include "chat/services/sync_coordinator.h"
#include "chat/services/orvo_chat.h"
#include "chat/utils/logger.h"

#include "chat/services/status_continuation.h"

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <vector>

namespace orvo::chat {

namespace {

// A page's sealed bodies go to the workers in at most four parts of at least 32.
constexpr qsizetype kOpenedPerPart = 32;
constexpr qsizetype kOpeningParts = 4;

// Posts the answer to `context`'s thread; nothing once it is gone.
template <class T>
IncomingMessagePorts::Reply<T> backTo(QObject* context, IncomingMessagePorts::Reply<T> done)
{
    // The guard is read twice: before the post, because invokeMethod needs a living object, and
    // again in the posted call, because the context may be deleted while the call waits in its
    // queue.
    QPointer<QObject> guard(context);
    return [guard, done](const T& value) {
        if (!guard) return;
        // For a context on the calling thread invokeMethod runs the call directly, so a reply can
        // arrive before the request that asked for it has returned.
        QMetaObject::invokeMethod(guard.data(), [guard, done, value] {
            if (guard) done(value);
        });
    };
}

// Runs `work` on the bridge's thread; without the bridge the caller hears `gone`.
template <class T, class Work>
void onBridge(const QPointer<IncomingMessageBridge>& bridge, IncomingMessagePorts::Reply<T> reply, T gone, Work work)
{
    // isClosed is asked inside the posted call, not before it: closed_ belongs to the bridge's
    // thread, and close may have run while this call was queued.
    const bool posted = bridge && QMetaObject::invokeMethod(bridge.data(), [bridge, reply, gone, work] {
        if (!bridge || bridge->isClosed()) return reply(gone);
        work(*bridge, reply);
    });
    // Nothing was queued here, so no later call will answer. The reply posts itself, which lets it
    // be called from the asking thread too.
    if (!posted) reply(gone);
}

}  // namespace

// The references in `parts` are kept, not owned, so the services behind them must outlive the
// bridge. store_ is built from parts_, which therefore has to stay declared before it in the
// class.
IncomingMessageBridge::IncomingMessageBridge(Parts parts, QObject* parent)
    : QObject(parent),
      parts_(std::move(parts)),
      store_(std::make_unique<DatabaseService>(parts_.database, [] { return ActiveChatManager::instance().currentChatId(); }))
{
    store_->attachBackend(parts_.backend, parts_.rest);
    store_->attachGroupKeys(&parts_.groupKeys);
}

// Defined here because the header only forward-declares DatabaseService, and the unique_ptr needs
// the complete type to delete it.
IncomingMessageBridge::~IncomingMessageBridge() = default;

// Counts one more running work and completes the waiting closes when the last one ends. With two
// works the first end takes the count from 2 to 1 and returns; the second takes it to 0 and
// finishes each promise. idle_ is emptied by std::exchange before a promise finishes, so a
// continuation that calls close again does not change the list being walked.
template <class T>
void IncomingMessageBridge::hold(const QFuture<T>& work)
{
    ++running_;
    whenDone(work, this, [this](const QFuture<T>&) {
        if (--running_ > 0) return;
        for (const auto& promise : std::exchange(idle_, {})) promise->finish();
    });
}

// Each call made while work runs gets a promise of its own, and a call made with nothing running
// gets a finished future. Decryptions and plain queries are not passed to hold, so this does not
// wait for them.
QFuture<void> IncomingMessageBridge::close()
{
    closed_ = true;
    if (running_ == 0) return QtFuture::makeReadyFuture();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    idle_.push_back(promise);
    return promise->future();
}

// A request with an epoch is a group text: its key is found by conversation, user and epoch, and
// the text is opened in the key's callback. Without an epoch the encryption service does both
// steps for the pair of users.
void IncomingMessageBridge::decrypt(const IncomingDecryption& request,
                                    IncomingMessagePorts::Reply<CryptoOutcome<QString>> done)
{
    if (!request.epoch) {
        parts_.encryption.decryptMessage(request.data, parts_.userId, request.senderId, request.conversationId, this,
                                         done);
        return;
    }
    // Copied because `request` is a reference into the caller's closure, which may be gone when
    // the key arrives.
    const EncryptedData data = request.data;
    parts_.groupKeys.loadOrFetchGroupSymmetricKey(
        request.conversationId, parts_.userId, *request.epoch, this, [done, data](const CryptoOutcome<SecureBytes>& key) {
            if (!key.ok()) return done(CryptoOutcome<QString>::failure(key.error));
            // A text that does not open throws. The exception is turned into a failed outcome
            // here, so the caller still gets its answer.
            try {
                done(CryptoOutcome<QString>::success(GroupKeyService::decryptGroupMessage(data, *key.value)));
            } catch (const std::exception& error) {
                done(CryptoOutcome<QString>::failure(QString::fromUtf8(error.what())));
            }
        });
}

// Gives one outcome for each request, in the order of the requests. A missing key or a text that
// does not open fails its own row only; the others are still opened.
void IncomingMessageBridge::decryptMany(const QList<IncomingDecryption>& requests,
                                        IncomingMessagePorts::Reply<QList<CryptoOutcome<QString>>> done)
{
    // One key per conversation and sender (direct) or conversation and epoch
    // (group), found here where the keys live; the bodies opened on a worker.
    struct Pass {
        // An entry without a value is a key that was asked for and has not been found. The workers
        // turn it into the "no key" failure.
        QHash<QString, std::optional<SecureBytes>> keys;
        // Starts at one for the loop below itself. Without that, a key answered at once from a
        // cache would bring the count to zero before the other keys were asked for. With two
        // different keys it rises to 3, and the two answers and the closing keyed() bring it back
        // to 0.
        int waiting = 1;
    };
    auto pass = std::make_shared<Pass>();
    // The separator keeps the two kinds of key apart: epoch 3 of c1 gives "c1#3", a direct text
    // from u2 in c1 gives "c1|u2". The workers look keys up with the same function, so both sides
    // agree.
    const auto keyOf = [](const IncomingDecryption& r) {
        return r.epoch ? r.conversationId + QLatin1Char('#') + QString::number(*r.epoch) : r.conversationId + QLatin1Char('|') + r.senderId;
    };
    QPointer<IncomingMessageBridge> self(this);
    const auto keyed = [self, pass, requests, done, keyOf] {
        if (--pass->waiting > 0) return;
        // An empty list, whatever the number of requests, is also what the port answers when the
        // session has ended.
        if (!self) return done({});
        // The answer goes from the worker straight to the caller's thread (`done`
        // posts it there): a way back through this, the UI's, thread would wait
        // behind whatever it is doing.
        // A page's bodies are opened in a few parts side by side: one part
        // alone took a third of a millisecond for 200 rows, all of it in the run's path.
        struct Opening {
            // Shared by the parts without a lock: keys and requests are only read, and each part
            // writes just its own range of outcomes. The vector gets its full size before a part
            // starts and must not grow afterwards.
            QHash<QString, std::optional<SecureBytes>> keys;
            QList<IncomingDecryption> requests;
            std::vector<std::optional<CryptoOutcome<QString>>> outcomes;
            std::atomic<int> left{0};
        };
        auto opening = std::make_shared<Opening>();
        opening->keys = pass->keys;
        opening->requests = requests;
        opening->outcomes.resize(size_t(requests.size()));
        const qsizetype count = requests.size();
        // The division rounds up and the result is clamped: 33 requests give (33 + 31) / 32 = 2
        // parts, and 200 give 7, cut to 4. No requests give 0, raised to 1, so that there is still
        // a part to send the answer.
        const int parts = int(std::clamp<qsizetype>((count + kOpenedPerPart - 1) / kOpenedPerPart, 1, kOpeningParts));
        opening->left.store(parts);
        for (int part = 0; part < parts; ++part) {
            // One part ends where the next begins, so no row is missed or opened twice: 33 rows in
            // 2 parts are 0 to 16 and 16 to 33, the end not included.
            const qsizetype from = count * part / parts;
            const qsizetype to = count * (part + 1) / parts;
            (void)QtConcurrent::run(orvo::workerPool(), [opening, from, to, keyOf, done] {
                for (qsizetype i = from; i < to; ++i) {
                    const IncomingDecryption& r = opening->requests.at(i);
                    const std::optional<SecureBytes> key = opening->keys.value(keyOf(r));
                    if (!key) {
                        opening->outcomes[size_t(i)] = CryptoOutcome<QString>::failure(QStringLiteral("no key"));
                        continue;
                    }
                    try {
                        // Direct and group texts are sealed alike; only their keys differ.
                        opening->outcomes[size_t(i)] = CryptoOutcome<QString>::success(GroupKeyService::decryptGroupMessage(r.data, *key));
                    } catch (const std::exception& error) {
                        opening->outcomes[size_t(i)] = CryptoOutcome<QString>::failure(QString::fromUtf8(error.what()));
                    }
                }
                // The last part to end answers, with every part's outcomes in the requests' order.
                if (opening->left.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
                // The counter's acquire-release order makes the other parts' writes visible to the
                // part that reads 1 and goes on.
                QList<CryptoOutcome<QString>> outcomes;
                outcomes.reserve(qsizetype(opening->outcomes.size()));
                // Dereferencing is allowed because each pass of the loop fills its slot, with a
                // text or with a failure.
                for (std::optional<CryptoOutcome<QString>>& outcome : opening->outcomes) outcomes.append(std::move(*outcome));
                done(outcomes);
            });
        }
    };
    for (const IncomingDecryption& r : requests) {
        const QString key = keyOf(r);
        if (pass->keys.contains(key)) continue;
        // Entered before the key is asked for, so later rows with the same key skip the request,
        // and a key that fails keeps its empty entry.
        pass->keys.insert(key, std::nullopt);
        ++pass->waiting;
        const auto keep = [pass, key, keyed](const CryptoOutcome<SecureBytes>& found) {
            if (found.ok()) pass->keys.insert(key, *found.value);
            keyed();
        };
        if (r.epoch)
            parts_.groupKeys.loadOrFetchGroupSymmetricKey(r.conversationId, parts_.userId, *r.epoch, this, keep);
        else
            parts_.encryption.deriveSharedSecret(parts_.userId, r.senderId, r.conversationId, keep);
    }
    // Gives up the loop's own count. If the keys have all answered already, or there were no
    // requests, this call starts the opening.
    keyed();
}

// Replies with an empty string once the chat is there and with the error's text otherwise. The
// store's work is held, so close waits for the chat to be written.
void IncomingMessageBridge::ensureChat(const QString& conversationId, const QString& senderId, bool group,
                                       IncomingMessagePorts::Reply<QString> done)
{
    ChatEnsureOptions options;
    options.senderId = senderId;
    options.knownGroup = group;
    QFuture<Chat> making = store_->getOrCreateChatForConversation(conversationId, parts_.userId, options);
    hold(making);
    whenDone(making, this,
             [done](QFuture<Chat> made) {
                 try {
                     made.waitForFinished();
                     done(QString());
                 } catch (const std::exception& error) {
                     // An exception without a text would read as success, so it gets words of its
                     // own.
                     done(QString::fromUtf8(error.what()).isEmpty() ? QStringLiteral("chat not made")
                                                                    : QString::fromUtf8(error.what()));
                 }
             });
}

void IncomingMessageBridge::setProfileListener(std::function<void(const QString& userId)> listener)
{
    store_->onUserProfileHydrated = std::move(listener);
}

// The closures keep a QPointer instead of `this`, so a handler on another thread may hold them
// longer than the bridge lives.
IncomingMessagePorts IncomingMessageBridge::ports(StatusBatchSender sendStatuses)
{
    IncomingMessagePorts ports;
    QPointer<IncomingMessageBridge> bridge(this);
    ports.decrypt = [bridge](const IncomingDecryption& request, QObject* context,
                             IncomingMessagePorts::Reply<CryptoOutcome<QString>> done) {
        onBridge<CryptoOutcome<QString>>(bridge, backTo(context, done), CryptoOutcome<QString>::failure(QStringLiteral("chat session ended")),
                                         [request](IncomingMessageBridge& b, auto reply) { b.decrypt(request, reply); });
    };
    ports.decryptMany = [bridge](const QList<IncomingDecryption>& requests, QObject* context,
                                 IncomingMessagePorts::Reply<QList<CryptoOutcome<QString>>> done) {
        onBridge<QList<CryptoOutcome<QString>>>(bridge, backTo(context, done), {},
                                                [requests](IncomingMessageBridge& b, auto reply) { b.decryptMany(requests, reply); });
    };
    ports.query = [bridge](const QString& label, const backend::RestQuery& query, int attempts, int timeoutMs,
                           QObject* context, IncomingMessagePorts::Reply<backend::QueryResult> done) {
        onBridge<backend::QueryResult>(bridge, backTo(context, done), backend::QueryResult::failure(QStringLiteral("chat session ended")),
                                       [label, query, attempts, timeoutMs](IncomingMessageBridge& b, auto reply) {
                                           b.parts_.queries.query(label, b.parts_.rest, query, attempts,
                                                                  std::chrono::milliseconds(timeoutMs), &b, reply);
                                       });
    };
    ports.ensureChat = [bridge](const QString& conversationId, const QString& senderId, bool group, QObject* context,
                                IncomingMessagePorts::Reply<QString> done) {
        onBridge<QString>(bridge, backTo(context, done), QStringLiteral("chat session ended"),
                          [conversationId, senderId, group](IncomingMessageBridge& b, auto reply) {
                              b.ensureChat(conversationId, senderId, group, reply);
                          });
    };
    // No answer is given, so the asker cannot wait for the result; a failure ends in the log. The
    // work is held because it touches the local store.
    ports.syncGroupParticipants = [bridge](const QString& conversationId) {
        if (!bridge) return;
        QMetaObject::invokeMethod(bridge.data(), [bridge, conversationId] {
            if (!bridge || bridge->isClosed()) return;
            QFuture<std::optional<int>> synced = bridge->store_->membership().syncGroupParticipantIdsFromSupabase(conversationId);
            bridge->hold(synced);
            whenDone(synced, bridge.data(), [](QFuture<std::optional<int>> done) {
                try {
                    // Rethrows what the work threw, which is how the failure reaches the catch.
                    done.waitForFinished();
                } catch (const std::exception& error) {
                    Logger::warning(QStringLiteral("group_member_joined: syncGroupParticipantIds failed: ") + QString::fromUtf8(error.what()));
                }
            });
        });
    };
    ports.refreshGroupMetadata = [bridge](const QString& conversationId) {
        if (!bridge) return;
        QMetaObject::invokeMethod(bridge.data(), [bridge, conversationId] {
            if (!bridge || bridge->isClosed()) return;
            QFuture<void> refreshed = bridge->store_->membership().refreshGroupChatMetadataFromServer(conversationId);
            bridge->hold(refreshed);
            whenDone(refreshed, bridge.data(), [](QFuture<void> done) {
                try {
                    done.waitForFinished();
                } catch (const std::exception& error) {
                    Logger::warning(QStringLiteral("group_name_changed: group name not read again: ") + QString::fromUtf8(error.what()));
                }
            });
        });
    };
    ports.sendStatuses = std::move(sendStatuses);
    // This port and the next do not pass through the bridge's thread; they run on the thread that
    // calls them.
    ports.moduleInitialized = [] { return OrvoChat::isInitialized(); };
    ports.isSyncing = [] { return SyncCoordinator::instance().isSyncing(); };
    ports.backendUrl = parts_.backend.config().url;
    return ports;
}

// The shared ports are copied as they stand now. ports() does not fill startDownload, so it is
// carried over only when the caller set it on `incoming` before.
CatchupPorts IncomingMessageBridge::catchupPorts(const IncomingMessagePorts& incoming)
{
    CatchupPorts ports;
    ports.query = incoming.query;
    ports.decrypt = incoming.decrypt;
    ports.startDownload = incoming.startDownload;
    ports.sendStatuses = incoming.sendStatuses;
    ports.moduleInitialized = incoming.moduleInitialized;
    QPointer<IncomingMessageBridge> bridge(this);
    ports.syncChatsFromMembership = [bridge](const QString& userId, QObject* context, std::function<void()> done) {
        // The posting helpers carry a value, so `done` is wrapped in a reply that ignores one. It
        // therefore also fires when the session has ended.
        const auto reply = backTo<bool>(context, [done](const bool&) { done(); });
        onBridge<bool>(bridge, reply, false, [userId](IncomingMessageBridge& b, auto answer) {
            auto* sync = new MembershipChatSync(
                *b.store_,
                [&b](const QString& label, const backend::RestQuery& query, int attempts, int timeoutMs, QObject* ctx,
                     IncomingMessagePorts::Reply<backend::QueryResult> got) {
                    b.parts_.queries.query(label, b.parts_.rest, query, attempts, std::chrono::milliseconds(timeoutMs), ctx, got);
                },
                &b);
            QFuture<void> ran = sync->run(userId);
            b.hold(ran);
            // The future is not read, so `done` means that the sync has ended, not that it
            // succeeded. deleteLater is used because this callback has `sync` as its own context,
            // and deleting it at once would destroy it under the call.
            whenDone(ran, sync, [sync, answer](QFuture<void>) {
                sync->deleteLater();
                answer(true);
            });
        });
    };
    ports.invalidateKeysForRecipient = [bridge](const QString& recipientId, const QString& conversationId, QObject* context,
                                                std::function<void()> done) {
        const auto reply = backTo<bool>(context, [done](const bool&) { done(); });
        onBridge<bool>(bridge, reply, false, [recipientId, conversationId](IncomingMessageBridge& b, auto answer) {
            // The outcome is dropped in the same way: the caller learns only that the attempt is
            // over.
            b.parts_.encryption.invalidateKeysForRecipient(recipientId, conversationId, &b,
                                                           [answer](const CryptoOutcome<bool>&) { answer(true); });
        });
    };
    return ports;
}

}  // namespace orvo::chat
