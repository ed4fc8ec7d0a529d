// The signed-in chat user as the module names it, and the names a backend
// user gets when nothing better is known. Values; any thread.
#pragma once

#include <QHashFunctions>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace orvo::chat {

struct ChatUser {
    QString id;
    QString displayName;

    // Equal ids are the same user, whatever the names say.
    friend bool operator==(const ChatUser& a, const ChatUser& b) { return a.id == b.id; }
    [[nodiscard]] QString toString() const;

    // The backend's user object ("id", "email", "user_metadata"); none without an id.
    [[nodiscard]] static std::optional<ChatUser> fromBackendUser(const QJsonObject& user);
    // Metadata "display_name", else "full_name", else the e-mail before its first
    // "@", else "User".
    [[nodiscard]] static QString displayNameOf(const QJsonObject& user);
    // Metadata "username", else "display_name", else the e-mail before its first
    // "@", else "user_" and the id's first 8 characters.
    [[nodiscard]] static QString userNameOf(const QJsonObject& user);
};

inline size_t qHash(const ChatUser& user, size_t seed = 0) { return qHash(user.id, seed); }

// The networks over which media download by itself; stored by name under
// "orvo_media_auto_download_network_v1".
enum class MediaAutoDownloadNetwork { wifiOnly, wifiAndMobile };
[[nodiscard]] QString mediaAutoDownloadNetworkText(MediaAutoDownloadNetwork value);
// "wifiAndMobile" selects it; anything else (a missing key too) wifiOnly.
[[nodiscard]] MediaAutoDownloadNetwork mediaAutoDownloadNetworkFromName(const QString& name);

}  // namespace orvo::chat
