/*
 * Reads and writes typed user preferences, opening its own QSettings object for each call. Reads
 * turn an absent value, or one that does not parse, into nullopt. All changes, removal included,
 * go through one method that syncs and checks the outcome.
 */
#include "app/core/preferences.h"

#include <QSettings>

namespace orvo {

std::unique_ptr<QSettings> Preferences::open()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Orvo"),
                                       QStringLiteral("orvo"));
}

std::optional<QString> Preferences::getString(const QString& key)
{
    const auto settings = open();
    const QVariant value = settings->value(key);
    if (!value.isValid()) return std::nullopt;
    return value.toString();
}

std::optional<bool> Preferences::getBool(const QString& key)
{
    const auto settings = open();
    const QVariant value = settings->value(key);
    if (!value.isValid()) return std::nullopt;
    if (value.typeId() == QMetaType::Bool) return value.toBool();
    // INI values come back from disk as text. Comparing the words, not calling toBool(), keeps a
    // text such as "yes" from reading as true.
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true")) return true;
    if (text == QLatin1String("false")) return false;
    return std::nullopt;
}

std::optional<qint64> Preferences::getInt(const QString& key)
{
    const auto settings = open();
    const QVariant value = settings->value(key);
    if (!value.isValid()) return std::nullopt;
    bool ok = false;
    const qint64 number = value.toString().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return number;
}

void Preferences::setString(const QString& key, const QString& value)
{
    write(key, value);
}

void Preferences::setBool(const QString& key, bool value)
{
    write(key, value);
}

void Preferences::setInt(const QString& key, qint64 value)
{
    write(key, value);
}

void Preferences::remove(const QString& key)
{
    // An invalid QVariant tells write() to remove the key.
    write(key, QVariant());
}

void Preferences::write(const QString& key, const QVariant& value)
{
    const auto settings = open();
    if (value.isValid())
        settings->setValue(key, value);
    else
        settings->remove(key);
    // setValue() and remove() change only memory at first; syncing here brings a failed file write
    // into status() while the caller can still be told.
    settings->sync();
    if (settings->status() != QSettings::NoError)
        throw PreferenceStoreError("Cannot write the preference \"" + key.toStdString() + "\" to " +
                                   settings->fileName().toStdString());
}

}  // namespace orvo
