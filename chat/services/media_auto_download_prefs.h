// Whether an automatic media download may use any network or must wait for
// Wi-Fi, and whether an incoming media download is put off. Read from the
// preference entry "orvo_media_auto_download_network_v1" on every question
// (nothing in the program writes it: Wi-Fi only unless set from outside).
// Incoming downloads are never put off. Any thread.
#pragma once

#include "chat/services/chat_user.h"

#include <QString>

#include <optional>

namespace orvo::chat {

class MediaAutoDownloadPrefs {
public:
    static constexpr const char* kKey = "orvo_media_auto_download_network_v1";
    static constexpr qint64 kSmallMediaBytes = 1048576;

    [[nodiscard]] static MediaAutoDownloadNetwork read();
    // "voice", "audio" and "sticker".
    [[nodiscard]] static bool typeAlwaysAutoDownloads(const QString& messageType);
    [[nodiscard]] static bool requiresWifiForAutoDownloadTask();
    [[nodiscard]] static bool requiresWifiForAutoDownloadTaskForType(const QString& messageType,
                                                                     const std::optional<qint64>& sizeBytes);
    [[nodiscard]] static bool shouldDeferIncomingAutoMediaDownload();
    [[nodiscard]] static bool shouldDeferIncomingAutoMediaDownloadForType(const QString& messageType,
                                                                          const std::optional<qint64>& sizeBytes);
};

}  // namespace orvo::chat
