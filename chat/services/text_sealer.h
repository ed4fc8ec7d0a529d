// Encrypts the texts of one outgoing row (a message and its reply preview, a
// reaction's emoji) end to end: with the conversation's current group key,
// or with the direct conversation's secret with the peer. A failure says
// why, so the caller can tell an unreachable backend from a refusal.
#pragma once

#include "chat/crypto/encrypted_data.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace orvo::chat {

class EncryptionService;
class GroupKeyService;

struct SealedTexts {
    std::vector<EncryptedData> texts;  // in the order given
    std::optional<int> epoch;          // group conversations only
};

// `keysUnreadable`: the device key could not be read (a locked keyring); the
// message waits as the unreachable one does.
enum class SealFailure { none, noDeviceKeys, noRecipient, unreachable, keysUnreadable, other };

struct SealOutcome {
    std::optional<SealedTexts> sealed;
    SealFailure failure = SealFailure::none;
    QString error;
};

struct SealTarget {
    QString userId;
    QString conversationId;
    bool group = false;
    std::optional<QString> recipient;  // direct conversations
};

class TextSealer {
public:
    using Done = std::function<void(const SealOutcome&)>;
    TextSealer(EncryptionService& encryption, GroupKeyService& groupKeys) : encryption_(encryption), groupKeys_(groupKeys) {}

    // `done` is called on `context`'s thread, and not when it is gone.
    void seal(const SealTarget& target, const QStringList& texts, QObject* context, Done done);

private:
    void sealGroup(const SealTarget& target, const QStringList& texts, QObject* context, Done done);
    void sealDirect(const SealTarget& target, QStringList texts, std::shared_ptr<SealedTexts> sealed, QObject* context,
                    Done done);

    EncryptionService& encryption_;
    GroupKeyService& groupKeys_;
};

}  // namespace orvo::chat
