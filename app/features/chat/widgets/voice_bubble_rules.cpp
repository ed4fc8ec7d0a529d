/*
 * Turns the status, upload and download fields of a message into what a voice bubble shows: length
 * text, play control, progress ring, delivery mark and speed label. No state is kept, so the same
 * message and flags give the same answer. `playControl` builds on `isSending`: the kind comes from
 * the transfer statuses first, then the ring and cross from the kind and whether the note is still
 * on its way.
 */
#include "app/features/chat/widgets/voice_bubble_rules.h"

#include "chat/database/tables/messages_tables.h"

#include <QLocale>

#include <cmath>

namespace orvo {

namespace {

bool isOneOf(const QString& value, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        if (value == QLatin1String(name)) return true;
    }
    return false;
}

// An unset status matches no list, so a negated check on it is true.
bool isOneOf(const std::optional<QString>& value, std::initializer_list<const char*> names)
{
    return value && isOneOf(*value, names);
}

}  // namespace

QString VoiceBubbleRules::durationText(std::optional<qint64> durationMs)
{
    // Zero counts as unknown, but 1 to 999 ms is a known length and reads "0:00".
    if (!durationMs || *durationMs <= 0) return QStringLiteral("?:??");
    return recordingText(*durationMs);
}

QString VoiceBubbleRules::recordingText(qint64 ms)
{
    // Part seconds are cut, not rounded: 61900 ms gives 61 s and "1:01". A negative time reads
    // "0:00".
    const qint64 seconds = std::max<qint64>(0, ms / 1000);
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

bool VoiceBubbleRules::isSending(const chat::Message& m, bool own)
{
    // Ended: whatever upload status the row was left with.
    if (m.status == QLatin1String("failed")) return false;
    // Only an own note's upload status can decide here; "completed" or an unknown value falls
    // through to the message status and id.
    if (own && m.uploadStatus) {
        if (isOneOf(m.uploadStatus, {"cancelled", "failed"})) return false;
        if (isOneOf(m.uploadStatus, {"pending", "uploading"})) return true;
    }
    if (isOneOf(m.status, {"pending", "encrypting", "uploading", "inserting", "sending"})) return true;
    return m.id.startsWith(QLatin1String("temp_"));
}

VoicePlayControl VoiceBubbleRules::playControl(const chat::Message& m, bool own, bool playing)
{
    VoicePlayControl c;
    const VoicePlayKind playOrPause = playing ? VoicePlayKind::pause : VoicePlayKind::play;
    const bool sending = isSending(m, own);
    if (own && m.uploadStatus) {
        // A failed message can still carry "uploading" or "pending"; testing the message status
        // first offers a retry instead of a ring that would never end.
        const bool travelling = isOneOf(m.uploadStatus, {"uploading", "pending"});
        if (travelling && m.status == QLatin1String("failed")) c.kind = VoicePlayKind::retrySend;
        else if (travelling) c.kind = VoicePlayKind::uploading;
        else if (isOneOf(m.uploadStatus, {"failed", "cancelled"})) c.kind = VoicePlayKind::retrySend;
        else if (isOneOf(m.uploadStatus, {"completed"})) c.kind = playOrPause;
        else c.kind = VoicePlayKind::play;
    } else if ((own && !m.uploadStatus) || (!own && !m.downloadStatus)) {
        // With no transfer status to go by, the message alone decides between busy and playable.
        // Past this branch the note is a received one with a download status.
        c.kind = sending ? VoicePlayKind::busy : playOrPause;
    } else if (isOneOf(m.downloadStatus, {"downloading", "pending"})) {
        c.kind = VoicePlayKind::downloading;
    } else if (isOneOf(m.downloadStatus, {"failed", "cancelled"})) {
        c.kind = VoicePlayKind::retryDownload;
    } else if (isOneOf(m.downloadStatus, {"completed"})) {
        c.kind = playOrPause;
    } else {
        c.kind = VoicePlayKind::play;
    }
    const bool busy = c.kind == VoicePlayKind::uploading || c.kind == VoicePlayKind::downloading ||
                      c.kind == VoicePlayKind::busy;
    // An unset progress counts as 0, so a download that has just begun gets the waiting ring, and
    // one at 0.4 a ring filled to 0.4.
    const double download = m.downloadProgress.value_or(0);
    // Sending outranks the kind: a note whose upload is "completed" but whose message is still
    // "sending" can be played, and keeps the upload ring without a cross.
    if (sending) {
        c.ring = VoiceRing::upload;
        c.ringProgress = std::clamp(m.uploadProgress, 0.0, 1.0);
        c.cross = !isOneOf(m.uploadStatus, {"completed"});
    } else if (download > 0 && busy) {
        c.ring = VoiceRing::download;
        c.ringProgress = std::clamp(download, 0.0, 1.0);
        c.cross = true;
    } else if (busy) {
        c.ring = VoiceRing::waiting;
        c.cross = true;
    }
    // A received note has nothing to upload: its crosses stop the download.
    c.crossCancelsDownload = c.cross && !own;
    return c;
}

QString VoiceBubbleRules::downloadPercent(const chat::Message& m, bool own)
{
    if (own || !isOneOf(m.downloadStatus, {"downloading", "pending"}) || !m.downloadProgress) return {};
    // Infinite or NaN progress shows as 0%, since clamping would not remove a NaN; 0.426 gives
    // "43%".
    const double p = std::isfinite(*m.downloadProgress) ? std::clamp(*m.downloadProgress, 0.0, 1.0) : 0.0;
    return QStringLiteral("%1%").arg(std::lround(p * 100));
}

VoiceMark VoiceBubbleRules::mark(const chat::Message& m, bool own)
{
    if (!own) return VoiceMark::none;
    if (m.status == QLatin1String("failed")) return VoiceMark::send;
    if (m.status == QLatin1String("delivered")) return VoiceMark::delivered;
    if (m.status == QLatin1String("read")) return VoiceMark::read;
    return VoiceMark::none;
}

QString VoiceBubbleRules::speedLabel(double speed)
{
    // These four are exact in binary, so == is reliable. They keep one decimal, as in "1.0×";
    // others take their shortest form, as in "1.25×" or "3×".
    for (double known : {0.5, 1.0, 1.5, 2.0}) {
        if (speed == known) return QString::number(known, 'f', 1) + QChar(0x00D7);
    }
    return QString::number(speed, 'g', QLocale::FloatingPointShortest) + QChar(0x00D7);
}

}  // namespace orvo
