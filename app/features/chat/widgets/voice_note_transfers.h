// What the voice bubbles and the record button ask of the sending side: a
// voice note sent (new, or again under its own id), an upload or download
// cancelled, a cancelled upload's mark forgotten, an upload set back to
// pending, a download retried. The program's goes through the session's
// media sender and transfer managers; tests give a fake. UI thread.
#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace orvo {

struct VoiceNoteSend {
    QString conversationId;
    QString path;
    qint64 durationMs = 0;
    QList<double> levels;
    std::optional<QString> messageId;  // a resend keeps its id
};

class VoiceNoteTransfers {
public:
    virtual ~VoiceNoteTransfers() = default;
    virtual void sendVoice(const VoiceNoteSend& send) = 0;
    virtual void cancelUpload(const QString& messageId) = 0;
    virtual void clearCancelledFlag(const QString& messageId) = 0;
    // Upload status "pending" at progress 0; false when it could not be stored.
    [[nodiscard]] virtual bool markUploadPending(const QString& messageId) = 0;
    virtual void cancelDownload(const QString& messageId) = 0;
    // False when the download could not be asked again.
    [[nodiscard]] virtual bool retryDownload(const QString& messageId) = 0;
};

}  // namespace orvo
