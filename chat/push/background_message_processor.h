// The push path's processing of what a wake-up sync fetched, one
// conversation entry at a time: the chat and its members made locally (a
// member's name is its display name, its user name only when that is empty),
// each new message taken through the receive path's own steps (decryption
// with its retries, storing, reactions), edits the server made to stored
// messages patched in place, the screens' worker told of each stored message,
// then the notifications, one acknowledgement batch, and last the media
// downloads. A message that could not be stored is listed in
// `bg_failed_inserts` for the foreground. Lives on the push worker's thread.
#pragma once

#include "chat/push/background_notifier.h"
#include "chat/push/wake_signal.h"
#include "chat/services/incoming_message_ports.h"
#include "chat/services/incoming_message_row.h"

#include <QFuture>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class QSettings;

namespace orvo::chat {

class ChatDatabase;
class DatabaseService;
struct BackgroundMessageEngine;
struct BackgroundMessageRun;

struct BackgroundProcessingPorts {
    // The receive path's ports: decryption, bounded queries, the chat from
    // membership, the status batch; notify, startDownload and announce are the processor's own.
    IncomingMessagePorts incoming;
    // The backend client's signed-in user; none without one.
    std::function<std::optional<QString>()> signedInUser;
    // A stored message's media, fetched after the notifications and the acknowledgement.
    std::function<QFuture<void>(const IncomingDownload& download)> download;
};

class BackgroundMessageProcessor : public QObject {
    Q_OBJECT
public:
    static constexpr int kSnapshotSize = 100;

    BackgroundMessageProcessor(ChatDatabase& database, DatabaseService& store, QSettings& preferences,
                               BackgroundNotifier& notifier, BackgroundProcessingPorts ports, QObject* parent = nullptr);
    ~BackgroundMessageProcessor() override;

    // Fails with "No authenticated user found" without a signed-in user.
    [[nodiscard]] QFuture<void> _processConversations(const QList<WakeConversation>& conversations, bool editWake,
                                                      const QString& senderName);

private:
    using Run = BackgroundMessageRun;
    using RunPtr = std::shared_ptr<Run>;

    void nextConversation(const RunPtr& run);
    void saveParticipants(const RunPtr& run);
    void takeSnapshot(const RunPtr& run);
    void nextMessage(const RunPtr& run);
    void applyEdit(const RunPtr& run, const QJsonObject& row);
    void decryptEdit(const RunPtr& run, const IncomingMessageRow& row, int attempt,
                     std::function<void(const std::optional<QString>&)> patch);
    void notifyAll(const RunPtr& run);
    void acknowledge(const RunPtr& run);
    void downloadAll(const RunPtr& run);
    void makeHandler(const QString& me);

    ChatDatabase& database_;
    DatabaseService& store_;
    QSettings& preferences_;
    BackgroundNotifier& notifier_;
    BackgroundProcessingPorts ports_;
    using Engine = BackgroundMessageEngine;
    std::unique_ptr<Engine> engine_;
};

}  // namespace orvo::chat
