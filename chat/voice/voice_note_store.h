// What the voice note player and its view state read and write of stored
// messages: the row of a note, the signed-in user, the heard position and
// the download status. `ChatVoiceNoteStore` is the chat database's; tests
// wrap it to count writes. Used on the UI thread.
#pragma once

#include <QFuture>
#include <QString>

#include <memory>
#include <optional>

namespace orvo::chat {

class ChatCurrentUser;
class ChatDatabase;
class MessageQueries;
class MessageTransferState;

struct VoiceNoteRow {
    QString type;
    QString senderId;
    QString conversationId;
    bool isEncrypted = false;
    std::optional<QString> iv;
    std::optional<QString> authTag;
    std::optional<qint64> mediaDurationMs;
    std::optional<qint64> maxPositionMs;
};

class VoiceNoteStore {
public:
    virtual ~VoiceNoteStore() = default;
    [[nodiscard]] virtual QFuture<std::optional<VoiceNoteRow>> messageById(const QString& messageId) = 0;
    // None while nobody is signed in.
    [[nodiscard]] virtual std::optional<QString> currentUserId() = 0;
    // Best effort: failures are logged, never reported.
    [[nodiscard]] virtual QFuture<void> updateVoiceLocalListenState(const QString& messageId, qint64 positionMs,
                                                                    bool fullyPlayed) = 0;
    [[nodiscard]] virtual QFuture<void> markDownloadFailed(const QString& messageId, const QString& error) = 0;
};

// Over the UI thread's chat database and the module's signed-in user, which
// must outlive it.
class ChatVoiceNoteStore final : public VoiceNoteStore {
public:
    ChatVoiceNoteStore(ChatDatabase& database, ChatCurrentUser& user);
    ~ChatVoiceNoteStore() override;

    QFuture<std::optional<VoiceNoteRow>> messageById(const QString& messageId) override;
    std::optional<QString> currentUserId() override;
    QFuture<void> updateVoiceLocalListenState(const QString& messageId, qint64 positionMs, bool fullyPlayed) override;
    QFuture<void> markDownloadFailed(const QString& messageId, const QString& error) override;

private:
    ChatCurrentUser& user_;
    std::unique_ptr<MessageQueries> queries_;
    std::unique_ptr<MessageTransferState> transfers_;
};

}  // namespace orvo::chat
