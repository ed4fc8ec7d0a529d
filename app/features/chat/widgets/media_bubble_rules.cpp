/*
 * Maps a message's status strings, progress and id to what its bubble shows: an overlay, a
 * document state, a status text, a size or a grid. Upload and download statuses are optional and
 * read as an empty string when absent. Overlays and document states are first-match chains built
 * on sendFailed and isSending, so the order of their tests is part of the rule. Nothing is stored
 * or changed; the same message gives the same answer.
 */
#include "app/features/chat/widgets/media_bubble_rules.h"

#include "app/features/chat/models/chat_texts.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace orvo {

namespace {

bool isMediaStatusOneOf(const QString& value, std::initializer_list<const char*> names)
{
    // Exact and case-sensitive: "Failed" does not match "failed".
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return value == QLatin1String(n); });
}

QString uploadOf(const chat::Message& m) { return m.uploadStatus.value_or(QString()); }
QString downloadOf(const chat::Message& m) { return m.downloadStatus.value_or(QString()); }

// A send that ended "failed" before its upload finished keeps the upload
// status it had ("pending" from the start): the message status says it is over.
bool sendFailed(const chat::Message& m)
{
    const QString upload = uploadOf(m);
    if (isMediaStatusOneOf(upload, {"failed", "cancelled"})) return true;
    // With no upload status at all, a "failed" message counts as failed too. After a "completed"
    // upload it does not.
    return m.status == QLatin1String("failed") && upload != QLatin1String("completed");
}

}  // namespace

bool MediaBubbleRules::isSending(const chat::Message& m)
{
    const QString upload = uploadOf(m);
    // Has to come first: a failed message can still carry the upload status "pending", which the
    // next test would take for sending.
    if (sendFailed(m)) return false;
    if (isMediaStatusOneOf(upload, {"pending", "uploading"})) return true;
    // Reached also when the upload is "completed", so a message still "inserting" goes on counting
    // as sending.
    if (isMediaStatusOneOf(m.status, {"pending", "encrypting", "uploading", "inserting", "sending"})) return true;
    return m.id.startsWith(QLatin1String("temp_"));
}

int MediaBubbleRules::percent(double progress)
{
    // NaN and both infinities show as 0; clamping cannot put NaN in range, and converting it to an
    // integer has no useful result.
    if (!std::isfinite(progress)) return 0;
    return int(std::lround(std::clamp(progress, 0.0, 1.0) * 100));
}

QString MediaBubbleRules::uploadStatusText(const chat::Message& m)
{
    const QString upload = uploadOf(m);
    const int p = percent(m.uploadProgress);
    if (upload == QLatin1String("uploading")) return chat_text::pick("Uploading %1%...", "جارٍ الرفع %1%...").arg(p);
    if (upload == QLatin1String("pending")) return chat_text::pick("Preparing...", "جارٍ التحضير...");
    if (upload == QLatin1String("completed")) return chat_text::pick("Uploaded", "تم الرفع");
    if (upload == QLatin1String("cancelled")) return chat_text::pick("Upload cancelled", "أُلغي الرفع");
    if (upload == QLatin1String("failed")) return chat_text::pick("Upload failed", "فشل الرفع");
    // The upload status goes first. The message status decides only when the upload is absent or
    // has a value not listed above.
    if (m.status == QLatin1String("sending")) return chat_text::pick("Sending %1%...", "جارٍ الإرسال %1%...").arg(p);
    return chat_text::pick("Sending...", "جارٍ الإرسال...");
}

QString MediaBubbleRules::downloadStatusText(const chat::Message& m)
{
    const QString d = downloadOf(m);
    if (d == QLatin1String("downloading"))
        return chat_text::pick("Downloading %1%...", "جارٍ التنزيل %1%...").arg(percent(m.downloadProgress.value_or(0)));
    if (d == QLatin1String("pending")) return chat_text::pick("Download pending...", "التنزيل قيد الانتظار...");
    if (d == QLatin1String("failed")) return chat_text::pick("Download failed", "فشل التنزيل");
    if (d == QLatin1String("cancelled")) return chat_text::pick("Download cancelled", "أُلغي التنزيل");
    if (d == QLatin1String("completed")) return chat_text::pick("Downloaded", "تم التنزيل");
    // An absent or unknown status gives an empty text.
    return {};
}

QString MediaBubbleRules::duration(qint64 ms)
{
    // Fractions of a second are dropped: 59999 ms shows "00:59".
    const qint64 seconds = std::max<qint64>(0, ms) / 1000;
    const qint64 h = seconds / 3600, min = seconds / 60 % 60, s = seconds % 60;
    const auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    // The hours appear only from one hour on and are not wrapped at 24.
    return h > 0 ? QStringLiteral("%1:%2:%3").arg(two(h), two(min), two(s)) : QStringLiteral("%1:%2").arg(two(min), two(s));
}

MediaOverlay MediaBubbleRules::pictureOverlay(const chat::Message& m, bool own, const QString& path)
{
    if (isSending(m)) return MediaOverlay::upload;
    // For a picture, a "failed" status offers the retry even when its upload was completed, a case
    // sendFailed alone leaves out.
    if (own && (sendFailed(m) || m.status == QLatin1String("failed"))) return MediaOverlay::retrySend;
    const QString d = downloadOf(m);
    if (!own && !d.isEmpty()) {
        if (isMediaStatusOneOf(d, {"downloading", "pending"})) return MediaOverlay::download;
        if (isMediaStatusOneOf(d, {"failed", "cancelled"})) return MediaOverlay::downloadFailed;
    }
    // "completed" with a path still remote waits like any other remote path.
    return isLocal(path) ? MediaOverlay::picture : MediaOverlay::waiting;
}

MediaOverlay MediaBubbleRules::videoOverlay(const chat::Message& m, bool own)
{
    if (own && sendFailed(m)) return MediaOverlay::retrySend;
    if (isSending(m)) return MediaOverlay::upload;
    // An own video that is neither failed nor sending is playable, whatever its download status
    // says.
    if (own) return MediaOverlay::play;
    const QString d = downloadOf(m);
    if (d.isEmpty() || d == QLatin1String("completed")) return MediaOverlay::play;
    if (isMediaStatusOneOf(d, {"downloading", "pending"})) return MediaOverlay::download;
    if (isMediaStatusOneOf(d, {"failed", "cancelled"})) return MediaOverlay::downloadFailed;
    // A received video with a download status not known here gets no overlay.
    return MediaOverlay::none;
}

// The duration gives way while the message is being sent, and is hidden when the row has none.
bool MediaBubbleRules::showsDuration(const chat::Message& m) { return m.mediaDuration.has_value() && !isSending(m); }

DocumentState MediaBubbleRules::documentState(const chat::Message& m, bool own)
{
    // sendFailed counts only for own messages, so a received document falls through to its
    // download status.
    if (own && sendFailed(m)) return DocumentState::uploadFailed;
    if (isSending(m)) return DocumentState::uploading;
    if (own) return DocumentState::sent;
    const QString d = downloadOf(m);
    // Without a status a document counts as not downloaded, whereas videoOverlay lets a video play
    // in that case.
    if (d.isEmpty()) return DocumentState::notDownloaded;
    if (isMediaStatusOneOf(d, {"downloading", "pending"})) return DocumentState::downloading;
    if (isMediaStatusOneOf(d, {"failed", "cancelled"})) return DocumentState::downloadFailed;
    if (d == QLatin1String("completed")) return DocumentState::downloaded;
    return DocumentState::other;
}

bool MediaBubbleRules::documentHasAction(DocumentState state)
{
    // While uploading the icon is hidden but the card still reacts; while downloading both are
    // off.
    return state != DocumentState::uploading && state != DocumentState::downloading;
}

bool MediaBubbleRules::documentCardReacts(DocumentState state) { return state != DocumentState::downloading; }

bool MediaBubbleRules::canCancelUpload(const chat::Message& m)
{
    // A missing upload status counts as cancellable, since only the three final ones are excluded.
    return !isMediaStatusOneOf(uploadOf(m), {"completed", "cancelled", "failed"});
}

QSizeF MediaBubbleRules::storedSize(const std::optional<QString>& dimensions)
{
    if (!dimensions || dimensions->isEmpty()) return {};
    const QJsonObject o = QJsonDocument::fromJson(dimensions->toUtf8()).object();
    // toInt gives 0 for a missing key, a string or a fraction such as 1080.5, and broken JSON
    // yields an empty object, so each of these ends as an empty size.
    const int w = o.value(QStringLiteral("width")).toInt(), h = o.value(QStringLiteral("height")).toInt();
    return w >= 1 && h >= 1 ? QSizeF(w, h) : QSizeF();
}

MediaBubbleRules::BurstGrid MediaBubbleRules::burstGrid(double maxWidth, int count)
{
    BurstGrid g;
    // Up to four pictures form two columns, five or more form three.
    g.columns = count > 4 ? 3 : 2;
    g.gridWidth = maxWidth - 8;
    // The gaps of 4 lie only between columns. For five pictures and a maxWidth of 308 the grid is
    // 300 wide and a slot (300 - 8) / 3, about 97.3.
    g.slot = (g.gridWidth - (g.columns - 1) * 4) / g.columns;
    // Rounds up, so five pictures in three columns take (5 + 2) / 3 = 2 rows. A count of 0 still
    // gives one row.
    g.rows = std::max(1, (count + g.columns - 1) / g.columns);
    return g;
}

}  // namespace orvo
