// Media files of EncryptionService: the key is worked out here, on the caller's
// thread; reading, cipher work and writing run on a pool thread, streamed.
#include "base/workers/worker_pool.h"
#include "chat/crypto/crypto_error.h"
#include "chat/services/encryption_service.h"
#include "chat/utils/logger.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QVariantMap>
#include <QtConcurrent/QtConcurrentRun>

namespace orvo::chat {
namespace {

// These two keys are the contract between the pool-thread workers and the continuations that read
// their answer maps. On success a worker adds its own entry, "bytesEncrypted", "bytesDecrypted" or
// "bytes", so renaming one means changing writer and reader together: a missing entry reads as 0
// or as empty, not as an error.
const QString kSuccess = QStringLiteral("success");
const QString kError = QStringLiteral("error");
const QString kWorkerDecryptionFailed = QStringLiteral("Background file decryption failed");

// Mebibytes with two decimals, for the log lines: 1572864 bytes give "1.50".
QString megabytes(qint64 bytes) { return QString::number(double(bytes) / 1048576.0, 'f', 2); }

// The answer maps of the workers; a worker never throws.
template <class Work>
QVariantMap guarded(Work work)
{
    // Failures become an ordinary map because the continuation in runWorker takes a plain value:
    // an exception stored in the future would skip it, and the caller would never be answered.
    try {
        return work();
    } catch (const CryptoError& e) {
        return {{kSuccess, false}, {kError, e.message()}};
    } catch (const std::exception& e) {
        return {{kSuccess, false}, {kError, QString::fromUtf8(e.what())}};
    }
}

QVariantMap encryptFileInWorker(const QString& input, const QString& output, const SecureBytes& key, const QByteArray& iv)
{
    // Capturing by reference is fine here, as guarded runs the lambda before it returns, while the
    // parameters are still alive.
    return guarded([&] {
        return QVariantMap{{kSuccess, true},
                           {QStringLiteral("bytesEncrypted"), CryptoPrimitives::encryptFile(input, output, key, iv)}};
    });
}

QVariantMap decryptFileToFileInWorker(const QString& input, const QString& output, const SecureBytes& key,
                                      const QByteArray& iv)
{
    return guarded([&] {
        return QVariantMap{{kSuccess, true},
                           {QStringLiteral("bytesDecrypted"), CryptoPrimitives::decryptFile(input, output, key, iv)}};
    });
}

// Unlike the two file workers, this one holds the whole content in memory, as base64 text, as
// sealed bytes and as plaintext. Decoding happens here too, so that a large text does not hold up
// the caller's thread.
QVariantMap decryptFileInWorker(const QString& encryptedBase64, const SecureBytes& key, const QByteArray& iv)
{
    return guarded([&] {
        const std::optional<QByteArray> sealed = CryptoPrimitives::fromBase64(encryptedBase64);
        // Thrown rather than returned, so that guarded reports it in the same map as a cipher
        // failure.
        if (!sealed) throw CryptoError(QStringLiteral("Encrypted data is not base64"));
        return QVariantMap{{kSuccess, true}, {QStringLiteral("bytes"), CryptoPrimitives::decrypt(key, iv, *sealed)}};
    });
}

// A missing or empty error text yields the fallback. With an empty fallback, as the encrypting and
// group-key callers pass, the message is then just their own prefix.
QString failureOf(const QVariantMap& answer, const QString& fallback)
{
    const QString error = answer.value(kError).toString();
    return error.isEmpty() ? fallback : error;
}

// Gives none when the text is not base64; the decrypting methods check this first and answer
// before a key is fetched or a worker started.
std::optional<QByteArray> decodeIv(const QString& iv) { return CryptoPrimitives::fromBase64(iv); }

}  // namespace

void EncryptionService::runWorker(std::function<QVariantMap()> work, std::function<void(const QVariantMap&)> done)
{
    // Passing this as the context brings the continuation back to the service's thread, which
    // needs a running event loop, and drops it once the service is destroyed. The work itself is
    // not stopped by that, so it must own copies of everything it uses and must not touch the
    // service.
    QtConcurrent::run(orvo::workerPool(), std::move(work)).then(this, [done](const QVariantMap& answer) { done(answer); });
}

void EncryptionService::encryptFileToFile(const QString& conversationId, const QString& senderId, const QString& input,
                                          const QString& output, const QString& recipientId, QObject* context,
                                          Answer<EncryptedData> done)
{
    Logger::info(QStringLiteral("🔐 FILE-TO-FILE DM ENCRYPT: in=%1 out=%2").arg(input, output));
    // The context may be destroyed while the secret is agreed or the worker runs. The guard then
    // reads null and deliver drops the answer, though the output file may still have been written.
    QPointer<QObject> guard(context);
    const auto fail = [guard, done](const QString& error) {
        Logger::error(QStringLiteral("Failed to encrypt file to file"), error);
        deliver(guard.data(), done, CryptoOutcome<EncryptedData>::failure(error));
    };
    auto clock = std::make_shared<QElapsedTimer>();
    // Started before the secret is worked out, so the logged time covers any key fetch as well as
    // the cipher work.
    clock->start();
    deriveSharedSecret(senderId, recipientId, conversationId,
                       [this, input, output, clock, guard, done, fail](const CryptoOutcome<SecureBytes>& key) {
        if (!key.ok()) return fail(key.error);
        QByteArray iv;
        try {
            // A fresh IV for each file is essential: the conversation secret is used for many
            // messages and files, and AES-GCM loses both secrecy and integrity when an IV repeats
            // under the same key.
            iv = CryptoPrimitives::randomBytes(CryptoPrimitives::kIvSize).toByteArray();
        } catch (const CryptoError& e) {
            return fail(e.message());
        }
        // Copied out of the outcome, which is passed by reference, because the worker runs after
        // this callback has returned.
        const SecureBytes secret = *key.value;
        runWorker([input, output, secret, iv] { return encryptFileInWorker(input, output, secret, iv); },
                  [iv, clock, guard, done, fail](const QVariantMap& answer) {
            if (!answer.value(kSuccess).toBool())
                return fail(QStringLiteral("Background file encryption failed: ") + failureOf(answer, {}));
            Logger::info(QStringLiteral("🔐 FILE-TO-FILE DM ENCRYPT: ok in %1ms, %2 MB")
                             .arg(clock->elapsed()).arg(megabytes(answer.value(QStringLiteral("bytesEncrypted")).toLongLong())));
            // The ciphertext is already in the output file, so the answer carries just the IV. The
            // caller has to pass it on with the file, since decryption takes it as a separate
            // argument.
            deliver(guard.data(), done, CryptoOutcome<EncryptedData>::success({{}, CryptoPrimitives::toBase64(iv), {}}));
        });
    });
}

// The key comes from the caller, so there is no secret to agree and no key refresh.
void EncryptionService::encryptFileToFileWithGroupKey(const SecureBytes& groupKey, const QString& input,
                                                      const QString& output, QObject* context, Answer<EncryptedData> done)
{
    Logger::info(QStringLiteral("🔐 FILE-TO-FILE GROUP ENCRYPT: in=%1 out=%2").arg(input, output));
    QPointer<QObject> guard(context);
    QElapsedTimer clock;
    clock.start();
    QByteArray iv;
    try {
        iv = CryptoPrimitives::randomBytes(CryptoPrimitives::kIvSize).toByteArray();
    } catch (const CryptoError& e) {
        // This answer arrives before the method returns, unlike those that come through the
        // worker; callers must be ready for both.
        return deliver(guard.data(), done, CryptoOutcome<EncryptedData>::failure(e.message()));
    }
    runWorker([input, output, groupKey, iv] { return encryptFileInWorker(input, output, groupKey, iv); },
              [iv, clock, guard, done](const QVariantMap& answer) {
        if (!answer.value(kSuccess).toBool())
            return deliver(guard.data(), done, CryptoOutcome<EncryptedData>::failure(
                                                   QStringLiteral("Background group-key file encryption failed: ") +
                                                   failureOf(answer, {})));
        Logger::info(QStringLiteral("🔐 FILE-TO-FILE GROUP ENCRYPT: ok in %1ms, %2 MB")
                         .arg(clock.elapsed()).arg(megabytes(answer.value(QStringLiteral("bytesEncrypted")).toLongLong())));
        deliver(guard.data(), done, CryptoOutcome<EncryptedData>::success({{}, CryptoPrimitives::toBase64(iv), {}}));
    });
}

void EncryptionService::decryptFileToFile(const QString& conversationId, const QString& ownId, const QString& input,
                                          const QString& iv, const QString& output, const QString& peerId,
                                          QObject* context, Answer<bool> done)
{
    Logger::info(QStringLiteral("🔓 FILE-TO-FILE DM DECRYPT: in=%1 out=%2").arg(input, output));
    QPointer<QObject> guard(context);
    const std::optional<QByteArray> ivBytes = decodeIv(iv);
    if (!ivBytes) return deliver(guard.data(), done, CryptoOutcome<bool>::failure(QStringLiteral("IV is not base64")));
    QElapsedTimer clock;
    clock.start();
    // Shared through a pointer because the step is a std::function that may be copied, and all
    // copies must count the same attempts.
    auto attempt = std::make_shared<int>(0);
    const Step step = [this, input, output, iv = *ivBytes, attempt, clock](const SecureBytes& key, Answer<QByteArray> answer) {
        // Reads the count, then raises it: the first run sees 0 and is no retry, the second sees 1
        // and is one.
        const bool retry = (*attempt)++ > 0;
        runWorker([input, output, key, iv] { return decryptFileToFileInWorker(input, output, key, iv); },
                  [retry, clock, answer](const QVariantMap& result) {
            // The fallback, with its suffix on a retry, is used just when the worker gave no text
            // of its own. Answering with a failure is what lets withSecretRetry move on to another
            // key.
            if (!result.value(kSuccess).toBool())
                return answer(CryptoOutcome<QByteArray>::failure(
                    failureOf(result, kWorkerDecryptionFailed + (retry ? QStringLiteral(" (after key refresh)") : QString()))));
            if (!retry)
                Logger::info(QStringLiteral("🔓 FILE-TO-FILE DM DECRYPT: ok in %1ms, %2 MB")
                                 .arg(clock.elapsed()).arg(megabytes(result.value(QStringLiteral("bytesDecrypted")).toLongLong())));
            // A step has to answer with bytes, but the plaintext went to the output file. The
            // empty array merely signals success, and the final callback below turns it into true.
            answer(CryptoOutcome<QByteArray>::success({}));
        });
    };
    withSecretRetry(ownId, peerId, conversationId,
                    QStringLiteral("Initial file-to-file decryption failed, attempting key refresh..."),
                    QStringLiteral("File-to-file decryption still failed after key refresh"), step,
                    [guard, done](const CryptoOutcome<QByteArray>& result) {
        deliver(guard.data(), done, result.ok() ? CryptoOutcome<bool>::success(true) : CryptoOutcome<bool>::failure(result.error));
    });
}

// One attempt with the key given: a failure goes straight to the caller, who has to obtain another
// group key and call again if the key was out of date.
void EncryptionService::decryptFileToFileWithGroupKey(const QString& input, const SecureBytes& groupKey, const QString& iv,
                                                      const QString& output, QObject* context, Answer<bool> done)
{
    Logger::info(QStringLiteral("🔓 FILE-TO-FILE GROUP DECRYPT: in=%1 out=%2").arg(input, output));
    QPointer<QObject> guard(context);
    const std::optional<QByteArray> ivBytes = decodeIv(iv);
    if (!ivBytes) return deliver(guard.data(), done, CryptoOutcome<bool>::failure(QStringLiteral("IV is not base64")));
    QElapsedTimer clock;
    clock.start();
    runWorker([input, output, groupKey, iv = *ivBytes] { return decryptFileToFileInWorker(input, output, groupKey, iv); },
              [clock, guard, done](const QVariantMap& answer) {
        if (!answer.value(kSuccess).toBool())
            return deliver(guard.data(), done, CryptoOutcome<bool>::failure(
                                                   QStringLiteral("Background group-key file decryption failed: ") +
                                                   failureOf(answer, {})));
        Logger::info(QStringLiteral("🔓 FILE-TO-FILE GROUP DECRYPT: ok in %1ms, %2 MB")
                         .arg(clock.elapsed()).arg(megabytes(answer.value(QStringLiteral("bytesDecrypted")).toLongLong())));
        deliver(guard.data(), done, CryptoOutcome<bool>::success(true));
    });
}

void EncryptionService::decryptFileData(const EncryptedData& data, const QString& ownId, const QString& peerId,
                                        const QString& conversationId, QObject* context, Answer<QByteArray> done)
{
    QPointer<QObject> guard(context);
    const std::optional<QByteArray> iv = decodeIv(data.iv);
    if (!iv) return deliver(guard.data(), done, CryptoOutcome<QByteArray>::failure(QStringLiteral("IV is not base64")));
    auto attempt = std::make_shared<int>(0);
    // The step keeps its own copies of the sealed text and the IV, since it can run again long
    // after the caller's data is gone.
    const Step step = [this, sealed = data.encrypted, iv = *iv, attempt](const SecureBytes& key, Answer<QByteArray> answer) {
        const bool retry = (*attempt)++ > 0;
        runWorker([sealed, key, iv] { return decryptFileInWorker(sealed, key, iv); }, [retry, answer](const QVariantMap& result) {
            if (!result.value(kSuccess).toBool())
                return answer(CryptoOutcome<QByteArray>::failure(
                    failureOf(result, kWorkerDecryptionFailed + (retry ? QStringLiteral(" (after key refresh)") : QString()))));
            // Here the bytes are the real result and pass through withSecretRetry unchanged. An
            // empty array is a valid answer, so success must be judged by the outcome and not by
            // the size.
            answer(CryptoOutcome<QByteArray>::success(result.value(QStringLiteral("bytes")).toByteArray()));
        });
    };
    withSecretRetry(ownId, peerId, conversationId, QStringLiteral("Initial file decryption failed, attempting key refresh..."),
                    QStringLiteral("File decryption still failed after key refresh"), step,
                    [guard, done](const CryptoOutcome<QByteArray>& result) { deliver(guard.data(), done, result); });
}

void EncryptionService::decryptFileDataWithGroupKey(const EncryptedData& data, const SecureBytes& groupKey,
                                                    QObject* context, Answer<QByteArray> done)
{
    QPointer<QObject> guard(context);
    const std::optional<QByteArray> iv = decodeIv(data.iv);
    if (!iv) return deliver(guard.data(), done, CryptoOutcome<QByteArray>::failure(QStringLiteral("IV is not base64")));
    // The captures hold copies, so the caller may release its data and group key as soon as this
    // method returns.
    runWorker([sealed = data.encrypted, groupKey, iv = *iv] { return decryptFileInWorker(sealed, groupKey, iv); },
              [guard, done](const QVariantMap& result) {
        if (!result.value(kSuccess).toBool())
            return deliver(guard.data(), done, CryptoOutcome<QByteArray>::failure(
                                                   QStringLiteral("Background group-key decryption failed: ") +
                                                   failureOf(result, {})));
        deliver(guard.data(), done, CryptoOutcome<QByteArray>::success(result.value(QStringLiteral("bytes")).toByteArray()));
    });
}

}  // namespace orvo::chat
