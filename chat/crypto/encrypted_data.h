// One ciphertext handed out by the chat's encryption: base64 of ciphertext and
// tag (empty when the ciphertext went to a file), base64 of the 12-byte IV,
// and an auth tag text that readers pass on but nothing here uses. A value.
#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace orvo::chat {

struct EncryptedData {
    QString encrypted;
    QString iv;
    std::optional<QString> authTag;

    // The metadata of a text message and of its reply preview.
    [[nodiscard]] QJsonObject toJson() const
    {
        QJsonObject json{{QStringLiteral("encrypted"), encrypted}, {QStringLiteral("iv"), iv}};
        if (authTag) json.insert(QStringLiteral("authTag"), *authTag);
        return json;
    }
    // The metadata of a media message.
    [[nodiscard]] QJsonObject toJsonMediaMetadata() const
    {
        QJsonObject json{{QStringLiteral("iv"), iv}, {QStringLiteral("algorithm"), QStringLiteral("AES-GCM")}};
        if (authTag) json.insert(QStringLiteral("authTag"), *authTag);
        return json;
    }
};

}  // namespace orvo::chat
