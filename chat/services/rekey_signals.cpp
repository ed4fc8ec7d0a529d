/*
 * Decides whether a peer's leave or new key calls for a new group encryption epoch, and rotates
 * when it does. A signal row passes a series of checks, cheapest first: its fields, the present
 * member list, the newest epoch on the server, and the time of the last rotation here. The
 * catch-up query feeds recent rows into the same handler one after another. Each exit finishes its
 * promise, failures included, because the catch-up waits for one signal before it starts the next.
 */
#include "chat/services/rekey_signals.h"

#include "backend/client/rest_query.h"
#include "backend/client/supabase_query_service.h"
#include "chat/services/group_key_service.h"
#include "chat/services/incoming_message_row.h"
#include "chat/services/status_clock.h"
#include "chat/utils/logger.h"

#include <QJsonArray>
#include <QPromise>

namespace orvo::chat {

namespace {

constexpr int kRekeyQueryAttempts = 2;
constexpr std::chrono::milliseconds kRekeyQueryTimeout(15000);

// Anything but a string reads as empty, so a missing or null id is caught by the handler's check
// for empty ids.
QString rekeyText(const QJsonObject& row, const char* key)
{
    const QJsonValue value = row.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

QString first8(const QString& id) { return id.left(8) + QStringLiteral("…"); }

std::shared_ptr<QPromise<void>> rekeyPromise()
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    return promise;
}

}  // namespace

// One signal on its way through the checks. The asynchronous steps share it, and active is filled
// in once the member list has arrived.
struct RekeySignals::Signal {
    QString conversationId;
    QString affectedUserId;
    QString userId;
    bool leave = false;
    std::optional<QDateTime> createdAt;
    QStringList active;
};

RekeySignals::RekeySignals(Parts parts, QObject* parent) : QObject(parent), parts_(std::move(parts)) {}

RekeySignals::~RekeySignals() = default;

qint64 RekeySignals::nowMs() const { return (parts_.clock ? *parts_.clock : StatusClock::system()).nowMs(); }

// Reads the signals of the recent window and handles them in turn. The future finishes after the
// last one; a failed query is logged and finishes it normally, so callers see no error.
QFuture<void> RekeySignals::_catchUpMissedPeerRekeySignals(const QString& userId)
{
    auto promise = rekeyPromise();
    QFuture<void> future = promise->future();
    // Without a moduleInitialized callback the module counts as initialised; the check applies
    // only where one was given.
    if (userId.isEmpty() || (parts_.moduleInitialized && !parts_.moduleInitialized())) {
        promise->finish();
        return future;
    }
    const QString since = QDateTime::fromMSecsSinceEpoch(nowMs() - kCatchUpWindowMs, Qt::UTC).toString(Qt::ISODateWithMs);
    // The key id tells a leave from a key publication.
    const auto query = backend::RestQuery::from(QStringLiteral("group_peer_rekey_signals"))
                           .select(QStringLiteral("conversation_id, affected_user_id, public_key_id, created_at"))
                           .where(backend::RestFilter::gte(QStringLiteral("created_at"), since))
                           .order(QStringLiteral("created_at"), backend::Direction::descending)
                           .limit(kCatchUpLimit);
    parts_.queries.query(QStringLiteral("peer_rekey_catchup"), parts_.rest, query, kRekeyQueryAttempts, kRekeyQueryTimeout,
                         this, [this, userId, promise](const backend::QueryResult& result) {
        if (!result.success) {
            Logger::warning(QStringLiteral("PEER_REKEY: catch-up query failed (table deployed?): ") + result.error);
            return promise->finish();
        }
        handleNext(std::make_shared<QJsonArray>(result.data.toArray()), 0, userId, promise);
    });
    return future;
}

// Handles the row at index and calls itself for the next only when that one is done. Rotations
// started by one catch-up therefore do not overlap, and each signal sees the epoch and the time
// left by those before it.
void RekeySignals::handleNext(const std::shared_ptr<QJsonArray>& rows, int index, const QString& userId,
                              const std::shared_ptr<QPromise<void>>& promise)
{
    if (index >= rows->size()) return promise->finish();
    QPointer<RekeySignals> self(this);
    // The continuation runs on whichever thread finishes the handler's promise. invokeMethod
    // brings the next step to this object's own thread, where its members are used.
    _handleGroupPeerRekeySignal(rows->at(index).toObject(), userId).then(QtFuture::Launch::Sync, [self, rows, index, userId, promise](QFuture<void>) {
        if (!self) return promise->finish();
        QMetaObject::invokeMethod(self.data(), [self, rows, index, userId, promise] {
            if (!self) return promise->finish();
            self->handleNext(rows, index + 1, userId, promise);
        });
    });
}

// Rotates the group's key if the signal still needs it. The future finishes in every case and does
// not tell whether a rotation took place; that is announced by the rotated signal.
QFuture<void> RekeySignals::_handleGroupPeerRekeySignal(const QJsonObject& row, const QString& userId)
{
    auto promise = rekeyPromise();
    QFuture<void> future = promise->future();
    auto signal = std::make_shared<Signal>();
    signal->conversationId = rekeyText(row, "conversation_id");
    signal->affectedUserId = rekeyText(row, "affected_user_id");
    signal->userId = userId;
    // The key id column has two uses: the word "leave" marks a departure, any other value a
    // published key.
    signal->leave = rekeyText(row, "public_key_id") == QLatin1String("leave");
    signal->createdAt = MessageServiceHelpers::_parsePostgresTimestamptzForStorage(row.value(QStringLiteral("created_at")));
    const bool initialised = !parts_.moduleInitialized || parts_.moduleInitialized();
    if (!initialised || userId.isEmpty() || signal->conversationId.isEmpty() || signal->affectedUserId.isEmpty() ||
        signal->affectedUserId == userId) {
        promise->finish();
        return future;
    }
    const auto done = [promise] { promise->finish(); };
    parts_.groupKeys.fetchActiveParticipantUserIds(signal->conversationId, this, [this, signal, done](const CryptoOutcome<QStringList>& ids) {
        if (!ids.ok()) {
            Logger::error(QStringLiteral("PEER_REKEY: rotation failed conv=%1: %2").arg(signal->conversationId, ids.error));
            return done();
        }
        signal->active = *ids.value;
        // A group of one has no peer to share a key with, and a user who is no longer a member
        // must not rotate for those who are.
        if (signal->active.size() <= 1 || !signal->active.contains(signal->userId)) return done();
        const bool stillIn = signal->active.contains(signal->affectedUserId);
        // A leave of someone still in, or a new key of someone not in, asks for nothing.
        if (signal->leave == stillIn) return done();
        // Asked before the hold-off check, so a signal that another member has already answered
        // does not start the hold-off time.
        checkAnswered(signal, [this, signal, done](bool answered) {
            if (answered) return done();
            const auto last = _lastPeerRekeyAt.constFind(signal->conversationId);
            const qint64 now = nowMs();
            // Counted per conversation and in this object only. With a rotation begun at 0 s, a
            // signal at 12 s is dropped and one at 20 s goes through.
            if (last != _lastPeerRekeyAt.constEnd() && now - *last < kCoalesceMs) {
                Logger::info(QStringLiteral("PEER_REKEY: coalesced conv=") + first8(signal->conversationId));
                return done();
            }
            // Before the rotation: a failed one also holds off the next 20 s.
            _lastPeerRekeyAt.insert(signal->conversationId, now);
            rotate(signal, done);
        });
    });
    return future;
}

// Tells whether the group already got an epoch at or after the signal's time, whoever made it.
// This keeps several members who receive the same signal from each rotating in turn.
void RekeySignals::checkAnswered(const std::shared_ptr<Signal>& signal, std::function<void(bool answered)> done)
{
    // Without a time there is nothing to compare with, so the signal counts as unanswered.
    if (!signal->createdAt) return done(false);
    const auto query = backend::RestQuery::from(QStringLiteral("group_encryption_epochs"))
                           .select(QStringLiteral("epoch, created_at"))
                           .eq(QStringLiteral("conversation_id"), signal->conversationId)
                           .order(QStringLiteral("epoch"), backend::Direction::descending)
                           .limit(1);
    parts_.queries.query(QStringLiteral("peer_rekey_latest_epoch"), parts_.rest, query, kRekeyQueryAttempts, kRekeyQueryTimeout,
                         this, [signal, done](const backend::QueryResult& result) {
        const QJsonArray rows = result.data.toArray();
        // Unknown: rotating once too often is safer than keeping a member who left.
        if (!result.success || rows.isEmpty()) return done(false);
        const QJsonObject latest = rows.first().toObject();
        const auto epochAt = MessageServiceHelpers::_parsePostgresTimestamptzForStorage(latest.value(QStringLiteral("created_at")));
        // An equal time counts as answered. For a signal of 10:00:00, an epoch made at 10:00:05
        // answers it, while one from 09:59:00 leads to a rotation.
        if (!epochAt || *epochAt < *signal->createdAt) return done(false);
        Logger::info(QStringLiteral("PEER_REKEY: already answered conv=%1 epoch=%2")
                         .arg(first8(signal->conversationId))
                         .arg(latest.value(QStringLiteral("epoch")).toInt()));
        done(true);
    });
}

// Creates the new epoch for the members in active. After a leave that list no longer holds the
// affected user, since the handler has checked it; after a key publication it does.
void RekeySignals::rotate(const std::shared_ptr<Signal>& signal, std::function<void()> done)
{
    QPointer<RekeySignals> self(this);
    parts_.groupKeys.rotateGroupEncryptionEpoch(
        signal->active, signal->userId, signal->conversationId, QStringLiteral("peer_rekey"), this,
        [self, signal, done](const CryptoOutcome<GroupEpochRotationOutcome>& outcome) {
            // The callback may outlive this object, so nothing of it is touched before this check.
            // done() holds only the promise and can still be called.
            if (!self) return done();
            if (!outcome.ok()) {
                Logger::error(QStringLiteral("PEER_REKEY: rotation failed conv=%1: %2").arg(signal->conversationId, outcome.error));
                return done();
            }
            const int epoch = outcome.value->epoch;
            ++self->rotations_;
            // The key service hears of the new epoch before the retry and before the signal, so
            // that whatever they set off comes after it.
            self->parts_.groupKeys.onRemoteGroupEpochInserted(signal->conversationId, signal->userId, epoch);
            // Optional: without this callback no stale messages are retried from here.
            if (self->parts_.retryStale) self->parts_.retryStale(signal->conversationId);
            Logger::info(QStringLiteral("PEER_REKEY: rotated conv=%1 epoch=%2 peer=%3 reason=%4")
                             .arg(first8(signal->conversationId))
                             .arg(epoch)
                             .arg(first8(signal->affectedUserId), QLatin1String(signal->leave ? "leave" : "key_publication")));
            emit self->rotated(signal->conversationId, epoch);
            done();
        });
}

}  // namespace orvo::chat
