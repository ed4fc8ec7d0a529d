// After this device publishes a new key pair, the group epochs wrapped for the
// earlier key cannot be opened any more. A few seconds after the last
// publication, the sweep walks the user's group chats and, in each one whose
// latest epoch it cannot open, rotates to a new epoch for all active members
// (at most 12 per sweep, a short pause after each) so the messages that
// follow are readable again. Never fails: problems are logged. Lives on the
// application's thread; timers and the chat list are handed in.
#pragma once

#include "chat/crypto/crypto_outcome.h"

#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace orvo::chat {

class GroupKeyService;

// A local chat as the sweep needs it: its type and the JSON list of member ids.
struct CatchupChat {
    QString id;
    QString type;
    QString participantIds;
};

class GroupKeyCatchup : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDebounce{5000};
    static constexpr std::chrono::milliseconds kPause{450};
    static constexpr int kMaxRotations = 12;
    static constexpr const char* kReason = "device_key_publish_catchup";

    // Runs `then` after `delay` unless the object is gone.
    using Delay = std::function<void(std::chrono::milliseconds delay, QObject* context, std::function<void()> then)>;
    // The chats that are not archived (the local chat list).
    using ChatSource = std::function<void(std::function<void(const QList<CatchupChat>&)>)>;
    // A group key service with empty caches, made for each sweep.
    using ServiceFactory = std::function<std::unique_ptr<GroupKeyService>()>;

    GroupKeyCatchup(ChatSource chats, std::function<QString()> signedInUserId, ServiceFactory services,
                    QObject* parent = nullptr);
    ~GroupKeyCatchup() override;

    // Installed once the chat module is initialised; without it nothing runs.
    void setEnabledCheck(std::function<std::optional<bool>()> check) { enabled_ = std::move(check); }
    void setDelay(Delay delay) { delay_ = std::move(delay); }

    [[nodiscard]] bool encryptionEnabled() const;
    // (Re)starts the 5-second wait; only the last user waiting is swept.
    void scheduleDebounced(const QString& userId);
    // `finished` (tests) gets the number of rotations made.
    void runSweep(const QString& userId, const QString& reason, std::function<void(int)> finished = {});

signals:
    void sweepStarted(const QString& userId, const QString& reason);

private:
    struct Sweep;
    void visit(const std::shared_ptr<Sweep>& sweep, int index);
    void endSweep(const std::shared_ptr<Sweep>& sweep, const QString& failure = {});

    ChatSource chats_;
    std::function<QString()> signedInUserId_;
    ServiceFactory services_;
    std::function<std::optional<bool>()> enabled_;
    Delay delay_;
    quint64 generation_ = 0;
    std::optional<QString> pendingUserId_;
    std::optional<QString> pendingReason_;
};

}  // namespace orvo::chat
