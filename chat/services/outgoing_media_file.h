// Prepares the upload of one outgoing media message: its file encrypted
// file to file (on a pool thread) under the direct conversation's secret or
// the group's current epoch key with a fresh IV, the IV (and a group's epoch)
// stored on the local row, and the texts that travel beside the file sealed
// with the same key: the caption, a reply preview and a document's name. The
// answer is the upload metadata the completion's server row is built from.
// A file is never uploaded in plain bytes: a group send before the chat
// module has started, or without device keys, fails.
#pragma once

#include "chat/database/tables/messages_tables.h"
#include "chat/services/text_sealer.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace orvo::chat {

class DatabaseService;
class EncryptionService;
class GroupKeyService;

class OutgoingMediaFile {
public:
    struct Parts {
        EncryptionService* encryption = nullptr;
        GroupKeyService* groupKeys = nullptr;
        // Whether the chat module has started (group keys can be had); none: started.
        std::function<bool()> moduleStarted;
    };
    struct Texts {
        std::optional<QString> caption;
        std::optional<QString> replyPreview;
        std::optional<QString> fileName;  // documents
    };
    struct Outcome {
        std::optional<QJsonObject> metadata;
        SealFailure failure = SealFailure::none;
        QString error;
    };
    using Done = std::function<void(const Outcome&)>;

    OutgoingMediaFile(Parts parts, DatabaseService& data) : parts_(std::move(parts)), data_(data) {}

    // Encrypts `input` into `output` and seals the texts. `done` runs on
    // `context`'s thread, and not when it is gone.
    void prepare(const SealTarget& target, const QString& input, const QString& output, const QString& messageId,
                 const Texts& texts, QObject* context, Done done);
    // Only the texts, for bytes already stored under the row's IV; a group's
    // under `epoch`, the one the bytes were sealed with.
    void sealTexts(const SealTarget& target, const Texts& texts, std::optional<int> epoch, QObject* context, Done done);

    // The object's path in the media bucket as rows stored before names were
    // random have it ("encrypted_<kind>_messages/<sender>/<id>.enc"; voice and
    // audio share one folder); none for other types.
    [[nodiscard]] static std::optional<QString> mediaStorageBucketPath(const QString& messageId, const QString& type,
                                                                      const QString& senderId);
    // A new object's path: "<kind folder>/<sender>/<conversation>/<128 random bits>.enc",
    // which nobody derives from what a message shows; none for other types.
    [[nodiscard]] static std::optional<QString> newStoragePath(const QString& type, const QString& senderId,
                                                              const QString& conversationId);
    // The path `message`'s object has: the one kept on its row, else the derived one.
    [[nodiscard]] static std::optional<QString> storagePathOf(const Message& message, const QString& senderId);
    // The sealed texts' keys of the upload metadata.
    static void appendSealedTexts(QJsonObject& metadata, const Texts& texts, const std::vector<EncryptedData>& sealed);
    // The texts in the order they are sealed.
    [[nodiscard]] static QStringList textList(const Texts& texts);

private:
    void prepareGroup(const SealTarget& target, const QString& input, const QString& output, const QString& messageId,
                      const Texts& texts, QObject* context, Done done);
    void prepareDirect(const SealTarget& target, const QString& input, const QString& output,
                       const QString& messageId, const Texts& texts, QObject* context, Done done);
    void storeIv(const QString& messageId, const QString& iv, std::optional<int> epoch, QJsonObject metadata,
                 QObject* context, Done done);

    Parts parts_;
    DatabaseService& data_;
};

}  // namespace orvo::chat
