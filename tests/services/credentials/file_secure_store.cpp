/*
 * Keeps secrets as one JSON object in a file and answers each request from the event loop, never
 * inside the call. Reads, writes and removals hand their work to later(), which either runs it or
 * reports the failure set by the test. Nothing is cached: each operation loads the file again
 * through contents(), and changes go back whole through save().
 */
#include "tests/services/credentials/file_secure_store.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTimer>

namespace orvo::test {

FileSecureStore::FileSecureStore(QString filePath, QObject* parent)
    : SecureStore(parent), filePath_(std::move(filePath))
{
}

QMap<QString, QString> FileSecureStore::contents() const
{
    // A file that is missing or holds no JSON object gives an empty map, so a first read answers
    // notFound rather than failing.
    QMap<QString, QString> entries;
    QFile file(filePath_);
    if (!file.open(QIODevice::ReadOnly)) return entries;
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = object.begin(); it != object.end(); ++it) entries.insert(it.key(), it.value().toString());
    return entries;
}

void FileSecureStore::probe(std::function<void(bool)> done)
{
    ++probeCount_;
    // The answer is looked up when the timer fires, so a setAvailable() made after the call still
    // counts.
    QTimer::singleShot(0, this, [this, done = std::move(done)] { done(serviceAnswers_); });
}

void FileSecureStore::readSecret(const QString& key, BackendCallback done)
{
    later(
        [this, key] {
            const auto entries = contents();
            return entries.contains(key) ? SecretResult::success(entries.value(key)) : SecretResult::notFound();
        },
        std::move(done));
}

void FileSecureStore::writeSecret(const QString& key, const QString& secret, BackendCallback done)
{
    later(
        [this, key, secret] {
            // save() replaces the whole file, so the other entries must be loaded first or they
            // would be lost.
            auto entries = contents();
            entries.insert(key, secret);
            return save(entries) ? SecretResult::success() : SecretResult::failure(QStringLiteral("Cannot write"));
        },
        std::move(done));
}

void FileSecureStore::removeSecret(const QString& key, BackendCallback done)
{
    later(
        [this, key] {
            auto entries = contents();
            // Removing an absent key succeeds without writing the file.
            if (entries.remove(key) == 0) return SecretResult::success();
            return save(entries) ? SecretResult::success() : SecretResult::failure(QStringLiteral("Cannot write"));
        },
        std::move(done));
}

void FileSecureStore::later(std::function<SecretResult()> work, BackendCallback done)
{
    // The failure is decided and its text copied at the call, so clearing it afterwards does not
    // rescue a request already queued. With this object as the timer's context, destroying the
    // store drops pending callbacks.
    if (!failure_.isEmpty()) {
        QTimer::singleShot(0, this, [done = std::move(done), error = failure_] { done(SecretResult::failure(error)); });
        return;
    }
    QTimer::singleShot(0, this, [work = std::move(work), done = std::move(done)] { done(work()); });
}

bool FileSecureStore::save(const QMap<QString, QString>& entries) const
{
    QJsonObject object;
    for (auto it = entries.begin(); it != entries.end(); ++it) object.insert(it.key(), it.value());
    QSaveFile file(filePath_);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(QJsonDocument(object).toJson());
    // QSaveFile replaces the target only here. An earlier write error makes commit() return false
    // and leaves the old contents in place.
    return file.commit();
}

}  // namespace orvo::test
