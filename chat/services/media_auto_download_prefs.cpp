/*
 * Answers two questions about an automatic media download, whether it must wait for Wi-Fi and
 * whether it is put off; small files and the kinds that always download skip the stored
 * preference.
 */
#include "chat/services/media_auto_download_prefs.h"

#include <QSettings>

namespace orvo::chat {

namespace {

bool smallOrAlways(const QString& type, const std::optional<qint64>& size)
{
    if (MediaAutoDownloadPrefs::typeAlwaysAutoDownloads(type)) return true;
    // An unknown, zero or negative size does not count as small. The limit itself does: 1048576
    // bytes pass, 1048577 do not.
    return size && *size >= 1 && *size <= MediaAutoDownloadPrefs::kSmallMediaBytes;
}

}  // namespace

MediaAutoDownloadNetwork MediaAutoDownloadPrefs::read()
{
    return mediaAutoDownloadNetworkFromName(QSettings().value(QLatin1String(kKey)).toString());
}

bool MediaAutoDownloadPrefs::typeAlwaysAutoDownloads(const QString& messageType)
{
    return messageType == QLatin1String("voice") || messageType == QLatin1String("audio") ||
           messageType == QLatin1String("sticker");
}

bool MediaAutoDownloadPrefs::requiresWifiForAutoDownloadTask() { return read() == MediaAutoDownloadNetwork::wifiOnly; }

bool MediaAutoDownloadPrefs::requiresWifiForAutoDownloadTaskForType(const QString& messageType,
                                                                    const std::optional<qint64>& sizeBytes)
{
    if (smallOrAlways(messageType, sizeBytes)) return false;
    return requiresWifiForAutoDownloadTask();
}

bool MediaAutoDownloadPrefs::shouldDeferIncomingAutoMediaDownload()
{
    (void)read();
    // The answer is false whatever the preference holds, so the per-type question gives false on
    // both of its paths.
    return false;
}

bool MediaAutoDownloadPrefs::shouldDeferIncomingAutoMediaDownloadForType(const QString& messageType,
                                                                         const std::optional<qint64>& sizeBytes)
{
    if (smallOrAlways(messageType, sizeBytes)) return false;
    return shouldDeferIncomingAutoMediaDownload();
}

}  // namespace orvo::chat
