// Test stand-in for the OS credential store: the secrets sit in a JSON file the
// test names, so a second instance over the same file sees what a first one
// wrote, as after a restart. It can play a machine without a secret service,
// or one whose service fails every operation. Answers come asynchronously, as
// from the real store. Tests only; UI thread.
#pragma once

#include "app/services/credentials/secure_store.h"

#include <QMap>
#include <QString>

namespace orvo::test {

class FileSecureStore : public SecureStore {
    Q_OBJECT
public:
    explicit FileSecureStore(QString filePath, QObject* parent = nullptr);

    // Whether the probe finds a service; the store probes once, at its first use.
    void setAvailable(bool available) { serviceAnswers_ = available; }
    // Every later operation fails with this text; an empty text clears it.
    void setFailure(QString error) { failure_ = std::move(error); }

    // What the file holds now.
    [[nodiscard]] QMap<QString, QString> contents() const;
    [[nodiscard]] QString filePath() const { return filePath_; }
    [[nodiscard]] int probeCount() const { return probeCount_; }
    // How often a caller allowed a locked keyring's unlock prompt again.
    void allowUnlockPrompt() override { ++promptsAllowed_; }
    [[nodiscard]] int promptsAllowed() const { return promptsAllowed_; }

protected:
    void probe(std::function<void(bool)> done) override;
    void readSecret(const QString& key, BackendCallback done) override;
    void writeSecret(const QString& key, const QString& secret, BackendCallback done) override;
    void removeSecret(const QString& key, BackendCallback done) override;

private:
    void later(std::function<SecretResult()> work, BackendCallback done);
    [[nodiscard]] bool save(const QMap<QString, QString>& entries) const;

    QString filePath_;
    QString failure_;
    bool serviceAnswers_ = true;
    int probeCount_ = 0;
    int promptsAllowed_ = 0;
};

}  // namespace orvo::test
