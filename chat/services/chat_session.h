// Everything of the chat that belongs to one signed-in backend user: the chat
// file, the message service on the chat's service thread (its own event loop
// and realtime connection), the device keys and group keys with their catch-up.
// Made when the user's first messaging facade starts, ended at sign-out (the
// channel left, timers stopped; the chat file and the chat keys are kept for
// the user's next sign-in on this device); later facades share it. The object lives on the UI thread; the message
// service lives on the session's thread and is reached only through
// `onServiceThread`.
#pragma once

#include "backend/client/supabase_query_service.h"
#include "chat/services/incoming_message_ports.h"
#include "chat/services/message_service.h"
#include "chat/voice/voice_waveform_cache.h"

#include <QFuture>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class QThread;

namespace orvo::backend {
class BackendSession;
class RestClient;
class SupabaseQueryService;
class TokenStore;
}  // namespace orvo::backend

namespace orvo::chat {

class AvatarCacheService;
class AvatarSyncService;
class BackgroundDownloadManager;
class ChatDatabase;
class ChatNotificationService;
class NotificationWording;
class ChatSending;
class DecryptionRecovery;
class DesktopNotifier;
class UnreadBadge;
struct ConversationOpenRequest;
class EncryptionMediaFileDecryptor;
class ChatVoiceNoteStore;
class EncryptionVoiceFileDecryptor;
class FixedChatCurrentUser;
class EncryptionService;
class GroupKeyCatchup;
class GroupKeyService;
class IncomingMessageBridge;
class LinkPageReader;
class LinkPreviewProvider;
class MessageCatchup;
class SessionTokenSource;
class StatusRpc;

struct ChatSessionSetup {
    backend::BackendSession* backend = nullptr;  // signed in; outlives the session
    std::shared_ptr<ChatDatabase> database;      // the signed-in user's chat file
    backend::TokenStore* keyStore = nullptr;     // the OS credential store of the chat keys
    QString groupKeySalt;                        // the deployment's CHAT_GROUP_KEY_SALT
    MessageServiceHooks hooks;
    // Plugs the notification, download and avatar services into the receive path.
    std::function<void(IncomingMessagePorts&)> adjustIncoming;
    ChannelTimings timings;
    StatusTimings statusTimings;
    std::vector<int> socketRetryDelaysMs;
    // The clock of the channel keeper and the timers; none: the system clock.
    // Used on the service's thread only.
    StatusClock* clock = nullptr;
    // Reads the pages of received links for their cards; none: the product's
    // reader, which reaches public addresses only.
    std::shared_ptr<LinkPageReader> linkReader;
    // The desktop's notification area (outlives the session); none: the
    // freedesktop service on the session bus.
    DesktopNotifier* notifier = nullptr;
    // The words of those notifications; none: English.
    std::shared_ptr<const NotificationWording> notificationWording;
    // Opens the conversation of a clicked notification; false when nobody
    // could (the pending record is left then). None: always false.
    std::function<bool(const ConversationOpenRequest&)> openConversation;
    // The avatar folder; empty: "avatar_cache" in the documents folder.
    QString avatarFolder;
    // Where the backend client's query lines go (any thread); none: Qt's message handler.
    backend::SupabaseQueryService::LogSink queryLog;
};

class ChatSession : public QObject {
    Q_OBJECT
public:
    ~ChatSession() override;

    // The running session of `userId`, or a new one started with `setup`.
    // Only one session exists at a time; one of another user is ended first.
    [[nodiscard]] static std::shared_ptr<ChatSession> acquire(const QString& userId,
                                                              const std::function<ChatSessionSetup()>& setup);
    [[nodiscard]] static std::shared_ptr<ChatSession> current();
    // Whether acquire(userId) would find a running session rather than start one.
    [[nodiscard]] static bool isRunningFor(const QString& userId);

    [[nodiscard]] const QString& userId() const { return userId_; }
    // Completes once the message service opened its channel; fails when it could not start.
    [[nodiscard]] QFuture<void> started() const { return started_; }
    // Leaves the channel and stops the thread once the receive path's writes
    // in flight are done; the chat file and keys stay as they are.
    [[nodiscard]] QFuture<void> end();
    [[nodiscard]] bool isEnded() const { return ended_; }
    // How often the live channel reached "subscribed" (each rebuild adds one).
    [[nodiscard]] int timesSubscribed() const { return timesSubscribed_; }

    [[nodiscard]] ChatDatabase& database() const { return *setup_.database; }
    [[nodiscard]] EncryptionService& encryption() const { return *encryption_; }
    [[nodiscard]] GroupKeyService& groupKeys() const { return *groupKeys_; }
    [[nodiscard]] GroupKeyCatchup& groupKeyCatchup() const { return *catchup_; }
    [[nodiscard]] backend::RestClient& rest() const { return *rest_; }
    // The signed-in backend client the session was set up with (UI thread).
    [[nodiscard]] backend::BackendSession* backendSession() const { return setup_.backend; }
    // The receive path's notifications, the unread badge and the avatars; UI thread.
    [[nodiscard]] ChatNotificationService& notifications() const { return *notifications_; }
    [[nodiscard]] UnreadBadge& badge() const { return *badge_; }
    [[nodiscard]] AvatarCacheService& avatarCache() const { return *avatarCache_; }
    [[nodiscard]] AvatarSyncService& avatarSync() const { return *avatarSync_; }
    // Text sends and the outbox, on this (the UI) thread; none after `end`.
    [[nodiscard]] ChatSending* sending() const { return sending_.get(); }
    // Re-encryption of own messages peers could not read, group rekey signals; UI thread; none after `end`.
    [[nodiscard]] DecryptionRecovery* recovery() const { return recovery_.get(); }
    // True only the first time for an id in this session: the user's own
    // view-once message is reported consumed once. UI thread.
    [[nodiscard]] bool claimViewOnceReport(const QString& messageId)
    {
        if (viewOnceReported_.contains(messageId)) return false;
        viewOnceReported_.insert(messageId);
        return true;
    }
    // The link preview cards of this user's messages, made on first use (UI
    // thread); none after `end`, so no page of one user is shown to the next.
    [[nodiscard]] LinkPreviewProvider* linkPreviews();
    // Received media's downloads (cancel, retry); none after `end`.
    [[nodiscard]] BackgroundDownloadManager* downloads() const { return downloads_.get(); }
    // The voice bubbles' waveform levels by message id; UI thread.
    [[nodiscard]] VoiceWaveformCache& waveformCache() { return waveforms_; }
    // Runs `work` with the message service on its thread; nothing after `end`.
    void onServiceThread(std::function<void(MessageService&)> work) const;
    // The thread of every session's message service, started with the first one.
    [[nodiscard]] static QThread* serviceThread();
    // Runs `work` on the service's thread and waits for it (tests).
    void onServiceThreadBlocking(std::function<void(MessageService&)> work) const;

    // What a conversation screen asks of the running service: reconciling
    // statuses with the backend, the quick re-subscribe (which reconciles as
    // well), and a backend status applied forward only. Each runs on the
    // service's thread, completes whatever happened (failures are logged) and
    // completes at once after `end`.
    [[nodiscard]] QFuture<void> reconcileStatuses() const;
    [[nodiscard]] QFuture<void> quickRefreshSubscription() const;
    [[nodiscard]] QFuture<void> applyServerStatus(const QString& messageId, const QString& status) const;
    // The session's backend query wrapper (UI thread).
    [[nodiscard]] backend::SupabaseQueryService& queries() const { return *queries_; }

signals:
    // A message received from another user was stored (once per message).
    void incomingMessageStored(const QJsonObject& message);
    // The live channel reached "subscribed" (at start and after each rebuild).
    void subscribed();

private:
    ChatSession(QString userId, ChatSessionSetup setup);
    void startService();
    struct ServiceStart;
    [[nodiscard]] MessageServiceSettings serviceSettings() const;
    [[nodiscard]] StatusBatchSender statusSender() const;
    void recoverPendingBeforeJoin(MessageServiceHooks& hooks);
    void probeOnUiThread(MessageServiceHooks& hooks, const std::shared_ptr<QPointer<QObject>>& serviceRef);
    void wireReceivePath(ServiceStart& start);
    void announceStoredMessages(IncomingMessagePorts& ports);
    void buildService(ServiceStart& start);
    void attachReceiveSide(ServiceStart& start);
    void relaySubscribed();
    void wireKeys();
    void stopThread();
    void startSending();
    // Runs `work` on the service's thread; the answer completes when its future does.
    [[nodiscard]] QFuture<void> relay(std::function<QFuture<void>(MessageService&, MessageCatchup*)> work) const;
    // The process's transfer queue asks this session for its current token;
    // the status retry queue follows the backend's reachability.
    void wireTransfersAndHealth();
    void unwireTransfers();
    // Records the user's id for workers started without the screens ("current_user_id").
    void storeSignedInUser();
    // The backfill, the UPDATE router and reconciliation, unless the caller set its own.
    static void wireCatchup(MessageServiceHooks& hooks, const std::shared_ptr<QPointer<MessageCatchup>>& catchup);
    // The voice-note player stores listen state and decrypts through this session.
    void attachVoice();
    void detachVoice();
    void attachNotifications();
    void plugNotifications(IncomingMessagePorts& ports);
    void detachNotifications();
    // Received media are downloaded into the chat file's folder (through the
    // process's transfer queue; without one they wait as "pending").
    void wireDownloads(IncomingMessagePorts& ports);

    QString userId_;
    ChatSessionSetup setup_;
    std::unique_ptr<backend::RestClient> rest_;
    std::unique_ptr<backend::SupabaseQueryService> queries_;
    std::unique_ptr<StatusRpc> rpc_;
    std::unique_ptr<EncryptionService> encryption_;
    std::unique_ptr<GroupKeyService> groupKeys_;
    std::unique_ptr<GroupKeyCatchup> catchup_;
    std::unique_ptr<IncomingMessageBridge> incoming_;
    std::unique_ptr<ChatSending> sending_;
    std::unique_ptr<FixedChatCurrentUser> voiceUser_;
    std::unique_ptr<ChatVoiceNoteStore> voiceStore_;
    std::unique_ptr<EncryptionVoiceFileDecryptor> voiceDecryptor_;
    std::unique_ptr<LinkPreviewProvider> linkPreviews_;
    VoiceWaveformCache waveforms_;
    // Outlive the service's thread, which reaches them through the ports.
    std::unique_ptr<DesktopNotifier> ownNotifier_;
    std::unique_ptr<ChatNotificationService> notifications_;
    std::unique_ptr<UnreadBadge> badge_;
    // The session's own listening to the process-wide requests; cut at its end.
    QMetaObject::Connection badgeRequests_;
    QMetaObject::Connection conversationOpenings_;
    std::unique_ptr<AvatarCacheService> avatarCache_;
    std::unique_ptr<AvatarSyncService> avatarSync_;
    std::unique_ptr<EncryptionMediaFileDecryptor> mediaDecryptor_;
    // Reached from the service's thread: ends only after the service (stopThread).
    std::unique_ptr<BackgroundDownloadManager> downloads_;
    // Reached from the service's thread: ends only after the service (stopThread).
    std::unique_ptr<DecryptionRecovery> recovery_;
    QSet<QString> viewOnceReported_;
    QThread* thread_ = nullptr;  // the shared service thread while the service runs
    // Lives on the service's thread; every task for the service is posted to it.
    QObject* anchor_ = nullptr;
    // Touched only on the service's thread.
    MessageService* service_ = nullptr;
    QFuture<void> started_;
    // Filled on the service's thread once the catch-up exists.
    std::shared_ptr<QPointer<MessageCatchup>> messageCatchup_ = std::make_shared<QPointer<MessageCatchup>>();
    std::unique_ptr<SessionTokenSource> tokens_;
    // Finished when the sending side turned the pending queue into rows; the
    // service's start waits for it before it opens the channel.
    std::shared_ptr<QPromise<void>> pendingRecovered_;
    std::optional<QFuture<void>> ending_;
    bool ended_ = false;
    int timesSubscribed_ = 0;
};

}  // namespace orvo::chat
