// The fallback decryption of a voice note left encrypted on receipt. File
// reads and writes run on pool threads; the key look-ups in the decryptor.
#include "base/workers/worker_pool.h"
#include "chat/voice/voice_message_manager.h"

#include "chat/crypto/crypto_primitives.h"
#include "chat/utils/logger.h"
#include "chat/voice/voice_file_check.h"
#include "chat/voice/voice_file_decryptor.h"
#include "chat/voice/voice_note_store.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

namespace orvo::chat {

namespace {

void dlog(const QString& text) { Logger::info(QStringLiteral("VOICE MANAGER: ") + text); }

// None means the file could not be opened; an empty file gives an empty array and counts as read.
std::optional<QByteArray> readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

// Returns the error text, empty on success. QSaveFile writes to a temporary file and moves it into
// place at `commit`, so a failure part-way leaves no half-written note under the target name.
QString writeAll(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // A short write counts as a failure too. The fallback text keeps a failure without a message
    // from looking like success.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return file.errorString().isEmpty() ? QStringLiteral("write failed") : file.errorString();
    return {};
}

}  // namespace

// Runs as a chain: read the file, look up the note's row, decrypt, write the copy. Each failure
// branch logs its reason and calls `done` with no path and an empty error, so the caller learns
// only that there is no file.
void VoiceMessageManager::decryptVoiceFile(const QString& path, const QString& id, Decrypted done)
{
    dlog(QStringLiteral("Starting decryption of %1 for message %2").arg(path, id));
    // This check calls `done` before the function returns, the later steps from a continuation, so
    // callers must cope with both.
    if (!QFileInfo(path).isFile()) {
        dlog(QStringLiteral("Encrypted file does not exist: ") + path);
        return done(std::nullopt, {});
    }
    // `this` as the context brings the continuation back to the manager's thread and drops it once
    // the manager is destroyed; `done` is then not called.
    QtConcurrent::run(orvo::workerPool(), [path] { return readAll(path); })
        .then(this, [this, path, id, done](const std::optional<QByteArray>& bytes) {
            if (!bytes) {
                dlog(QStringLiteral("Error decrypting voice file %1: cannot read %2").arg(id, path));
                return done(std::nullopt, {});
            }
            dlog(QStringLiteral("Read %1 encrypted bytes").arg(bytes->size()));
            // Without a store there is no user either, so the return below also keeps the row
            // look-up from a null store.
            const auto user = deps_.store ? deps_.store->currentUserId() : std::nullopt;
            if (!user) {
                dlog(QStringLiteral("No authenticated user for decryption"));
                return done(std::nullopt, {});
            }
            deps_.store->messageById(id).then(this, [this, path, id, done, bytes](const std::optional<VoiceNoteRow>& row) {
                if (!row) {
                    dlog(QStringLiteral("Could not find message %1 in local database").arg(id));
                    return done(std::nullopt, {});
                }
                // The copy is written beside the file: only inside the chat's folders.
                if (!voiceFileAllowedFor(path, row->senderId != deps_.store->currentUserId())) {
                    dlog(QStringLiteral("Error decrypting voice file %1: received file outside the chat's folders: %2")
                             .arg(id, path));
                    return done(std::nullopt, {});
                }
                decryptBytes(path, id, *bytes, *row, done);
            });
        });
}

// The row decides whether there is anything to decrypt. A plaintext note is still copied through
// `writeDecrypted`, so both cases end in a new file named the same way.
void VoiceMessageManager::decryptBytes(const QString& path, const QString& id, const QByteArray& bytes,
                                       const VoiceNoteRow& row, Decrypted done)
{
    if (!row.isEncrypted) {
        dlog(QStringLiteral("Plaintext voice \u2014 skipping decryption"));
        return writeDecrypted(path, id, bytes, done);
    }
    if (!row.iv || row.iv->isEmpty()) {
        dlog(QStringLiteral("Encrypted message missing IV"));
        return done(std::nullopt, {});
    }
    const QString authTag = row.authTag.value_or(QString());
    dlog(QStringLiteral("Found LOCAL encryption data - IV: %1, AuthTag: %2").arg(*row.iv, authTag));
    dlog(QStringLiteral("Decrypting for conversation %1, sender: %2").arg(row.conversationId, row.senderId));
    // The tag is passed on as stored, so a missing one stays distinct from an empty one; `authTag`
    // above only feeds the log.
    const EncryptedData data{CryptoPrimitives::toBase64(bytes), *row.iv, row.authTag};
    dlog(QStringLiteral("Using IV: ") + *row.iv);
    dlog(QStringLiteral("Using authTag: ") + authTag);
    if (!deps_.decryptor) {
        dlog(QStringLiteral("Error decrypting voice file %1: no decryption available").arg(id));
        return done(std::nullopt, {});
    }
    const VoiceDecryptionRequest request{id, deps_.store->currentUserId().value_or(QString()), row.senderId,
                                         row.conversationId};
    deps_.decryptor->decrypt(data, request, this, [this, path, id, done](const CryptoOutcome<QByteArray>& plain) {
        if (!plain.ok()) {
            dlog(QStringLiteral("Error decrypting voice file %1: %2").arg(id, plain.error));
            return done(std::nullopt, {});
        }
        writeDecrypted(path, id, *plain.value, done);
    });
}

// Puts the copy beside its source: "note.enc" becomes "decrypted_note.m4a". A name without ".enc"
// keeps its ending, and the prefix alone keeps the copy from replacing the source.
void VoiceMessageManager::writeDecrypted(const QString& path, const QString& id, const QByteArray& plain,
                                         Decrypted done)
{
    const QFileInfo encrypted(path);
    QString name = encrypted.fileName();
    name.replace(QLatin1String(".enc"), QLatin1String(".m4a"));
    const QString target = encrypted.dir().filePath(QStringLiteral("decrypted_") + name);
    // The pool thread gets its own copies of the target and the bytes, since this function may
    // have returned before the write begins.
    QtConcurrent::run(orvo::workerPool(), [target, plain] { return writeAll(target, plain); })
        .then(this, [target, id, done, size = plain.size()](const QString& error) {
            if (!error.isEmpty()) {
                dlog(QStringLiteral("Error decrypting voice file %1: %2").arg(id, error));
                return done(std::nullopt, {});
            }
            dlog(QStringLiteral("Successfully decrypted voice file"));
            dlog(QStringLiteral("Decrypted file saved to: ") + target);
            dlog(QStringLiteral("Decrypted size: %1 bytes").arg(size));
            done(target, {});
        });
}

}  // namespace orvo::chat
