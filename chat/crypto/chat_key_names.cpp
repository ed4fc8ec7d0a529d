#include "chat/crypto/chat_key_names.h"

#include <QSettings>

namespace orvo::chat {
namespace {

const QString kGroup = QStringLiteral("chat_key_names");

}  // namespace

void ChatKeyNames::remember(const QString& entry)
{
    QSettings settings;
    settings.beginGroup(kGroup);
    if (!settings.contains(entry)) settings.setValue(entry, QString());
}

void ChatKeyNames::rememberSecret(const QString& conversationId, const QString& peerId, int keyVersion)
{
    QSettings settings;
    settings.beginGroup(kGroup);
    settings.setValue(sharedSecret(conversationId), QStringList{peerId, QString::number(keyVersion)});
}

void ChatKeyNames::forget(const QString& entry)
{
    QSettings settings;
    settings.beginGroup(kGroup);
    settings.remove(entry);
}

QStringList ChatKeyNames::all()
{
    QSettings settings;
    settings.beginGroup(kGroup);
    return settings.childKeys();
}

QStringList ChatKeyNames::staleSecretsOf(const QString& peerId, int currentVersion)
{
    QSettings settings;
    settings.beginGroup(kGroup);
    QStringList conversations;
    for (const QString& entry : settings.childKeys()) {
        if (!entry.startsWith(QLatin1String(kSharedSecretPrefix))) continue;
        const QStringList peer = settings.value(entry).toStringList();
        if (peer.size() == 2 && peer.at(0) == peerId && peer.at(1).toInt() != currentVersion)
            conversations << entry.mid(int(qstrlen(kSharedSecretPrefix)));
    }
    return conversations;
}

}  // namespace orvo::chat
