/*
 * Walks a user's group chats one at a time and rotates those whose newest key that user cannot
 * open. scheduleDebounced waits, runSweep filters the chat list into a Sweep, visit handles one
 * conversation per call and moves on to the next, and endSweep logs and reports the count. The
 * callbacks share the Sweep by pointer, which keeps it and its key service alive between answers.
 */
#include "chat/services/group_key_catchup.h"

#include "chat/services/group_key_service.h"
#include "chat/utils/logger.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>

namespace orvo::chat {
namespace {

// Text that does not parse, or is not an array, counts as no membership: that chat is left out and
// the sweep goes on with the others.
bool listsMember(const QString& participantIds, const QString& userId)
{
    QJsonParseError error{};
    const QJsonDocument json = QJsonDocument::fromJson(participantIds.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !json.isArray()) return false;
    for (const QJsonValue& value : json.array()) {
        const QString id = value.isString() ? value.toString() : value.isDouble() ? QString::number(value.toDouble()) : QString();
        if (id == userId) return true;
    }
    return false;
}

}  // namespace

struct GroupKeyCatchup::Sweep {
    QString userId;
    QString reason;
    QStringList conversations;
    std::unique_ptr<GroupKeyService> groups;
    int rotations = 0;
    std::function<void(int)> finished;
};

GroupKeyCatchup::GroupKeyCatchup(ChatSource chats, std::function<QString()> signedInUserId, ServiceFactory services,
                                 QObject* parent)
    : QObject(parent), chats_(std::move(chats)), signedInUserId_(std::move(signedInUserId)), services_(std::move(services)),
      delay_([](std::chrono::milliseconds delay, QObject* context, std::function<void()> then) {
          QTimer::singleShot(delay, context, std::move(then));
      })
{
}

GroupKeyCatchup::~GroupKeyCatchup() = default;

// Off in three cases: no check installed, a check that has no answer yet, and a check that answers
// false.
bool GroupKeyCatchup::encryptionEnabled() const { return enabled_ && enabled_().value_or(false); }

void GroupKeyCatchup::scheduleDebounced(const QString& userId)
{
    if (!encryptionEnabled()) return;
    pendingUserId_ = userId;
    pendingReason_ = QString::fromLatin1(kReason);
    // A later request supersedes the running wait.
    const quint64 generation = ++generation_;
    // An earlier timer is not stopped, so the captured number tells a stale one apart. Requests at
    // 0 s and 3 s take numbers 1 and 2: the timer firing at 5 s compares 1 with 2 and returns, the
    // one at 8 s sweeps.
    delay_(kDebounce, this, [this, generation] {
        if (generation != generation_) return;
        const std::optional<QString> user = std::exchange(pendingUserId_, std::nullopt);
        const std::optional<QString> reason = std::exchange(pendingReason_, std::nullopt);
        if (user) runSweep(*user, reason.value_or(QString::fromLatin1(kReason)));
    });
}

void GroupKeyCatchup::runSweep(const QString& userId, const QString& reason, std::function<void(int)> finished)
{
    const auto skip = [finished] {
        if (finished) finished(0);
    };
    // The switch and the account can both change during the wait, so they are tested again here; a
    // sweep for a user who is no longer signed in reports 0.
    if (!encryptionEnabled() || !signedInUserId_ || signedInUserId_() != userId) return skip();
    emit sweepStarted(userId, reason);
    QPointer<GroupKeyCatchup> self(this);
    chats_([self, userId, reason, finished, skip](const QList<CatchupChat>& chats) {
        if (!self) return;
        auto sweep = std::make_shared<Sweep>();
        sweep->userId = userId;
        sweep->reason = reason;
        sweep->finished = finished;
        for (const CatchupChat& chat : chats)
            if (chat.type == QLatin1String("group") && listsMember(chat.participantIds, userId))
                sweep->conversations << chat.id;
        if (sweep->conversations.isEmpty()) return skip();
        sweep->groups = self->services_();
        // isUserUnableToUnwrapLatestEpoch takes a key failure that is not transient for a key that
        // cannot be opened, so a configuration error ends the sweep before the first visit.
        if (!sweep->groups->configurationError().isEmpty())
            return self->endSweep(sweep, sweep->groups->configurationError());
        self->visit(sweep, 0);
    });
}

void GroupKeyCatchup::visit(const std::shared_ptr<Sweep>& sweep, int index)
{
    if (index >= sweep->conversations.size()) return endSweep(sweep);
    // Tested before the conversation is looked at: after the 12th rotation the rest of the list is
    // left unvisited.
    if (sweep->rotations >= kMaxRotations) {
        Logger::info(QStringLiteral("GROUP_E2EE_CATCHUP: capped at %1 rotations this sweep").arg(kMaxRotations));
        return endSweep(sweep);
    }
    const QString conversation = sweep->conversations.at(index);
    const auto next = [this, sweep, index] { visit(sweep, index + 1); };
    sweep->groups->isUserUnableToUnwrapLatestEpoch(conversation, sweep->userId, this,
                                                   [this, sweep, conversation, next](const CryptoOutcome<bool>& unable) {
        if (!unable.ok()) return endSweep(sweep, unable.error);
        if (!*unable.value) return next();
        sweep->groups->fetchActiveParticipantUserIds(conversation, this,
                                                     [this, sweep, conversation, next](const CryptoOutcome<QStringList>& members) {
            if (!members.ok()) return endSweep(sweep, members.error);
            // A refused member read arrives as an empty list, so it is passed over here and starts
            // no rotation.
            if (members.value->size() < 2 || !members.value->contains(sweep->userId)) return next();
            sweep->groups->rotateGroupEncryptionEpoch(*members.value, sweep->userId, conversation, sweep->reason, this,
                                                      [this, sweep, conversation, next](const CryptoOutcome<GroupEpochRotationOutcome>& rotated) {
                // A failed rotation concerns this group alone: it is not counted, takes no pause
                // and the walk continues, whereas a failed lookup above ends the sweep.
                if (!rotated.ok()) {
                    Logger::warning(QStringLiteral("GROUP_E2EE_CATCHUP: rotate failed conv=%1: %2").arg(conversation, rotated.error));
                    return next();
                }
                ++sweep->rotations;
                delay_(kPause, this, next);
            });
        });
    });
}

void GroupKeyCatchup::endSweep(const std::shared_ptr<Sweep>& sweep, const QString& failure)
{
    if (!failure.isEmpty()) Logger::error(QStringLiteral("GROUP_E2EE_CATCHUP: sweep failed"), failure);
    else if (sweep->rotations > 0)
        Logger::info(QStringLiteral("GROUP_E2EE_CATCHUP: finished %1 rotation(s) for missing wraps").arg(sweep->rotations));
    // Rotations made before a failure still count: two rotations followed by a failed lookup
    // report 2.
    if (sweep->finished) sweep->finished(sweep->rotations);
}

}  // namespace orvo::chat
