// Heals an own message a recipient could not decrypt: the same message is
// encrypted again with fresh keys and its server row rewritten in place (a
// group's epoch rotated first, a direct conversation's peer key and secret
// dropped first), up to three automatic attempts per message. Texts are
// sealed again from the plaintext kept locally; media from the local file,
// encrypted again and uploaded over the stored object, so a failed upload
// leaves the old object (and the rows) as they were. Every server update is
// filtered by the message id and the user as sender. Lives on the UI thread
// beside the keys; answers come there.
#pragma once

#include "chat/services/conversation_kinds.h"

#include <QFuture>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

namespace orvo::backend {
class RestClient;
class StorageClient;
class SupabaseQueryService;
}  // namespace orvo::backend

namespace orvo::chat {

class ChatDatabase;
class DatabaseService;
class EncryptionService;
class GroupKeyService;
struct Message;
struct MessageReencryptionJob;

class MessageReencryption : public QObject {
    Q_OBJECT
public:
    struct Parts {
        ChatDatabase& database;
        EncryptionService& encryption;
        GroupKeyService& groupKeys;
        backend::SupabaseQueryService& queries;
        backend::RestClient& rest;
        backend::StorageClient& storage;
        QString userId;
        // Where "temp_uploads" lives.
        QString documentsFolder;
    };
    static constexpr int kMaxAttempts = 3;
    static constexpr int kUpdateAttempts = 2;
    static constexpr int kUpdateTimeoutMs = 15000;

    explicit MessageReencryption(Parts parts, QObject* parent = nullptr);
    ~MessageReencryption() override;

    // Never fails; one at a time per message.
    void _autoResendAfterDecryptFailure(const QString& messageId);
    // The recipient could read it: the attempts start again from zero.
    void forgetAttempts(const QString& messageId) { _autoResendAttempts.remove(messageId); }
    [[nodiscard]] int attempts(const QString& messageId) const { return _autoResendAttempts.value(messageId); }

    // True when the server row was rewritten (and then the local row).
    [[nodiscard]] QFuture<bool> reencryptTextMessageInPlaceAfterDecryptFailure(const QString& messageId);
    // True when the object was uploaded over and the row rewritten.
    [[nodiscard]] QFuture<bool> reencryptMediaMessageInPlaceAfterDecryptFailure(const QString& messageId);
    // An own direct text this file does not hold: its server row opened here
    // and sealed again for the recipient's current key. True when rewritten.
    [[nodiscard]] QFuture<bool> reencryptTextFromServerRow(const QString& messageId);
    // Tells the recipient this side cannot seal the message again (the keys
    // a text was sealed between are gone, a media message's local file is
    // gone, or the attempts are spent): the server row's metadata gains the
    // refusal mark, which also keeps the reconciliation from offering it
    // again; its ciphertext stays. Only an own text or media row still
    // "decryption_failed" is marked; once per message.
    void refuseReseal(const QString& messageId);

    [[nodiscard]] static bool isTextKind(const QString& type);
    [[nodiscard]] static bool isMediaKind(const QString& type);
    // A local text that is the locked placeholder (or any "🔐" line), or this
    // device's note that it could not load the row, is no plaintext.
    [[nodiscard]] static bool isReadablePlaintext(const QString& content);

signals:
    // The message is "sent" again locally (the status cache follows).
    void rewrapped(const QString& messageId);

private:
    using Job = MessageReencryptionJob;
    using JobPtr = std::shared_ptr<Job>;

    void start(const QString& messageId, bool media, std::function<void(const JobPtr&)> next,
               const std::shared_ptr<QPromise<bool>>& promise);
    // Group: rotates first, best effort. Direct: finds the peer and drops its stale keys.
    void prepareKeys(const JobPtr& job, std::function<void()> next);
    void sealText(const JobPtr& job);
    void writeTextRow(const JobPtr& job, const QJsonObject& values);
    void encryptFile(const JobPtr& job);
    void uploadFile(const JobPtr& job, const QJsonObject& metadata);
    void writeMediaRow(const JobPtr& job, const QJsonObject& metadata);
    void updateServerRow(const QString& label, const QString& messageId, const QJsonObject& values,
                         std::function<void(const QString& error)> done);
    void finish(const JobPtr& job, bool ok);
    // Removes the temporary ciphertext and, unless the server row was rewritten, the new local IV.
    void finishMedia(const JobPtr& job, std::function<void()> then);

    Parts parts_;
    ConversationKinds kinds_;
    std::unique_ptr<DatabaseService> data_;
    QHash<QString, int> _autoResendAttempts;
    QSet<QString> _autoResendInFlight;
    QSet<QString> refused_;
    // Refusals on their way to the server: until the mark lands a reconciliation
    // may offer the message again, and that offer must not spend an attempt.
    QSet<QString> refusing_;
};

}  // namespace orvo::chat
