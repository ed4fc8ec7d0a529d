// Server changes to messages already stored here: the realtime UPDATE router
// of `messages` and the field-by-field merge the backfill runs for rows it
// finds stored. A peer's re-encrypted text replaces its locked copy; a
// re-encrypted media file is fetched again unless the local copy already
// finished downloading under the old key; plaintext edits, announcement flags,
// reactions and forward data follow the server; own status changes go to the
// receipt handler. Lives on the message service's thread.
#pragma once

#include "chat/crypto/crypto_outcome.h"
#include "chat/database/tables/messages_tables.h"
#include "chat/services/catchup_ports.h"
#include "chat/services/message_reactions.h"

#include <QFuture>
#include <QJsonObject>
#include <QObject>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

namespace orvo::backend {
struct PostgresChange;
}

namespace orvo::chat {

namespace updates_detail {
struct Merge;
}  // namespace updates_detail

class ChatDatabase;
class ConversationKinds;

class MessageUpdates : public QObject {
    Q_OBJECT
public:
    MessageUpdates(ChatDatabase& database, QString userId, CatchupPorts ports, ConversationKinds* kinds,
                   QObject* parent = nullptr);
    ~MessageUpdates() override;

    // An own row whose status changed (the receipt handler).
    std::function<void(const QJsonObject& row)> onOwnStatusChange;
    // A received text still locked here whose server row did not open only
    // because the keys could not be read (the receive path's keys retry).
    std::function<void(const QJsonObject& row)> waitForKeys;
    // Between failed group decryption attempts.
    int groupRetryPauseMs = 450;

    // Starts the apply operations without waiting; throws when the module is not initialised.
    void _routeMessagesTablePostgresUpdate(const backend::PostgresChange& change);
    // True when the local message changed; failures reach the caller.
    [[nodiscard]] QFuture<bool> _mergeExistingMessageFromServer(const QJsonObject& row, const Message& local);
    [[nodiscard]] QFuture<bool> _maybeApplyTextMessageCryptoRefreshFromServer(const QJsonObject& row);
    [[nodiscard]] QFuture<void> _maybeApplyMediaMessageRewrapFromServer(const QJsonObject& row);
    [[nodiscard]] QFuture<void> _maybeApplyPlaintextMessageEditFromServer(const QJsonObject& row);
    [[nodiscard]] QFuture<void> _maybeApplyAnnouncementFlagChangeFromServer(const QJsonObject& row);
    // A peer's text its sender cannot seal again: the locked copy says it
    // cannot be loaded here, and is no longer tried or reported.
    [[nodiscard]] QFuture<void> _maybeApplyResealRefusalFromServer(const QJsonObject& row);
    // The decrypted text, or the last failure after three attempts (one when
    // the keys could not be read).
    [[nodiscard]] QFuture<CryptoOutcome<QString>> _decryptTextFromServerMessageRow(const QJsonObject& row);

    [[nodiscard]] static ReactionMap _parseReactionsMapFromServer(const QJsonValue& value);
    [[nodiscard]] static ReactionMap _parseReactions(const QString& text);
    [[nodiscard]] static bool _reactionMapsEqual(const ReactionMap& a, const ReactionMap& b);
    // "message_type" first, or "type" first; "text" when both are absent.
    [[nodiscard]] static QString kindOf(const QJsonObject& row, bool messageTypeFirst);

private:
    using Merge = updates_detail::Merge;
    void decryptAttempt(const QJsonObject& row, int attempt, std::shared_ptr<QPromise<CryptoOutcome<QString>>> promise);
    void mergeEdits(const std::shared_ptr<Merge>& merge);
    void mergeRetryDecryption(const std::shared_ptr<Merge>& merge);
    void refreshWithLocal(const QJsonObject& row, const Message& local, std::shared_ptr<QPromise<bool>> promise);
    void refreshApply(const QJsonObject& row, const Message& local, const QString& text,
                      std::shared_ptr<QPromise<bool>> promise);
    // The delivery receipt of a received message readable after its sender's rewrap.
    void acknowledgeHealed(const QString& id, bool group);
    // A received message its sender's rewrap left locked here: reported again.
    void reportStillLocked(const QString& id, bool group);
    void rewrapWithLocal(const QJsonObject& row, const Message& local, std::shared_ptr<QPromise<void>> promise);
    [[nodiscard]] bool signedInAndReady() const;
    // The row's id, now in the in-flight set; none when it may not run now.
    [[nodiscard]] std::optional<QString> claim(const QJsonObject& row);
    void notifyChanged();
    // A received message still locked here (the placeholder or nothing) is
    // given the not-loadable text; `done` hears whether it was. One waiting
    // for its keys waits on, with `row`.
    void markNotLoadable(const QJsonObject& row, const Message& local, std::function<void(bool)> done);
    // A received text locked here that did not open only because the keys
    // could not be read is left to wait for them (nothing is reported): true then.
    [[nodiscard]] bool leftForKeys(const QJsonObject& row, const Message& local, const CryptoOutcome<QString>& opened);

    ChatDatabase& database_;
    QString userId_;
    CatchupPorts ports_;
    ConversationKinds* kinds_;
    QSet<QString> _serverUpdateInFlight;
};

}  // namespace orvo::chat
