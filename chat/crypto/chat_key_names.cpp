#include "chat/crypto/chat_key_names.h"

#include <QSettings>

namespace orvo::chat {
ChatKeyNames::ChatKeyNames(QString scope)
    : group_(scope.isEmpty() ? QStringLiteral("chat_key_names") : QStringLiteral("chat_key_names_") + scope)
{
}

void ChatKeyNames::remember(const QString& entry) const
{
    QSettings settings;
    settings.beginGroup(group_);
    if (!settings.contains(entry)) settings.setValue(entry, 0);
}

void ChatKeyNames::rememberSecret(const QString& conversationId, const QString& peerId, int keyVersion) const
{
    QSettings settings;
    settings.beginGroup(group_);
    settings.setValue(secretRecord(conversationId, peerId), keyVersion);
}

void ChatKeyNames::forget(const QString& record) const
{
    QSettings settings;
    settings.beginGroup(group_);
    settings.remove(record);
}

void ChatKeyNames::restore(const QString& record, qint64 value) const
{
    QSettings settings;
    settings.beginGroup(group_);
    settings.setValue(record, value);
}

qint64 ChatKeyNames::valueOf(const QString& record) const
{
    QSettings settings;
    settings.beginGroup(group_);
    return settings.value(record).toLongLong();
}

QStringList ChatKeyNames::all() const
{
    QSettings settings;
    settings.beginGroup(group_);
    return settings.childKeys();
}

QStringList ChatKeyNames::staleSecretsOf(const QString& peerId, int currentVersion) const
{
    QSettings settings;
    settings.beginGroup(group_);
    QStringList conversations;
    const QString prefix = QLatin1String(kSharedSecretPrefix);
    const QString suffix = QLatin1Char('|') + peerId;
    for (const QString& record : settings.childKeys()) {
        if (record.startsWith(prefix) && record.endsWith(suffix) && settings.value(record).toInt() != currentVersion)
            conversations << record.mid(prefix.size(), record.size() - prefix.size() - suffix.size());
    }
    return conversations;
}

}  // namespace orvo::chat
