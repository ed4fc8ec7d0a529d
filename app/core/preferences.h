// The user's preference store: one INI file through QSettings (organisation
// "Orvo", application "orvo", user scope). Reads never fail (an absent or
// unreadable value reads as absent); a write that does not reach the file
// throws PreferenceStoreError. UI thread.
#pragma once

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <stdexcept>

class QSettings;

namespace orvo {

class PreferenceStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Preferences {
public:
    [[nodiscard]] static std::unique_ptr<QSettings> open();

    [[nodiscard]] static std::optional<QString> getString(const QString& key);
    // "true" / "false" (any case) or a stored bool; anything else reads as absent.
    [[nodiscard]] static std::optional<bool> getBool(const QString& key);
    [[nodiscard]] static std::optional<qint64> getInt(const QString& key);

    static void setString(const QString& key, const QString& value);
    static void setBool(const QString& key, bool value);
    static void setInt(const QString& key, qint64 value);
    static void remove(const QString& key);

private:
    static void write(const QString& key, const QVariant& value);
};

}  // namespace orvo
