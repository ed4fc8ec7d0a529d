// Group members ask each other for a new key epoch through
// `group_peer_rekey_signals`: "leave" when a member left, a key id when one
// published a new device key. A signal that still stands (the member left and
// is gone, or published and is still in) rotates the group's epoch so that
// its key is wrapped for exactly the current members; a signal older than the
// group's latest epoch was answered already and rotates nothing, so the
// catch-up of the last 24 hours at every start and reconnect costs queries,
// not rotations. Signals of one group within 20 s rotate once. Lives on the UI
// thread beside the group keys; answers come there.
#pragma once

#include <QFuture>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace orvo::backend {
class RestClient;
class SupabaseQueryService;
}  // namespace orvo::backend

namespace orvo::chat {

class GroupKeyService;
class StatusClock;

class RekeySignals : public QObject {
    Q_OBJECT
public:
    struct Parts {
        GroupKeyService& groupKeys;
        backend::SupabaseQueryService& queries;
        backend::RestClient& rest;
        StatusClock* clock = nullptr;                // none: the system clock
        std::function<bool()> moduleInitialized;     // none: initialised
        // Retries the locked messages of a conversation after its new epoch.
        std::function<void(const QString& conversationId)> retryStale;
    };
    static constexpr qint64 kCoalesceMs = 20000;
    static constexpr qint64 kCatchUpWindowMs = 24LL * 3600 * 1000;
    static constexpr int kCatchUpLimit = 80;

    explicit RekeySignals(Parts parts, QObject* parent = nullptr);
    ~RekeySignals() override;

    // Completes when every replayed signal was handled; never fails.
    [[nodiscard]] QFuture<void> _catchUpMissedPeerRekeySignals(const QString& userId);
    // Completes when handled; never fails.
    [[nodiscard]] QFuture<void> _handleGroupPeerRekeySignal(const QJsonObject& row, const QString& userId);
    // A new start of the message service forgets the coalescing times.
    void reset() { _lastPeerRekeyAt.clear(); }
    [[nodiscard]] int rotations() const { return rotations_; }

signals:
    void rotated(const QString& conversationId, int epoch);

private:
    struct Signal;
    void handleNext(const std::shared_ptr<QJsonArray>& rows, int index, const QString& userId,
                    const std::shared_ptr<QPromise<void>>& promise);
    void checkAnswered(const std::shared_ptr<Signal>& signal, std::function<void(bool answered)> done);
    void rotate(const std::shared_ptr<Signal>& signal, std::function<void()> done);
    [[nodiscard]] qint64 nowMs() const;

    Parts parts_;
    QHash<QString, qint64> _lastPeerRekeyAt;
    int rotations_ = 0;
};

}  // namespace orvo::chat
