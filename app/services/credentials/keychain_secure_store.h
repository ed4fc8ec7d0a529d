// The product's secure store: QtKeychain (in the keychain module, loaded by the
// first job) over the freedesktop Secret Service on the D-Bus session bus. QtKeychain's plain-text fallback stays off, so a
// missing service means nothing is stored, never a secret in a settings file.
// Lives on the UI thread: the jobs and the probe are asynchronous D-Bus calls
// answered through its event loop, so nothing here blocks.
#pragma once

#include "app/services/credentials/keychain_module_api.h"
#include "app/services/credentials/secure_store.h"

namespace orvo {

class KeychainSecureStore : public SecureStore {
    Q_OBJECT
public:
    // The service name the entries are filed under; the key names the entry.
    static constexpr char kDefaultService[] = "Orvo";
    static constexpr int kProbeTimeoutMs = 5000;
    // A locked keyring may wait for a prompt nobody can answer.
    static constexpr int kOperationTimeoutMs = 20000;

    explicit KeychainSecureStore(QObject* parent = nullptr);
    explicit KeychainSecureStore(QString service, QObject* parent = nullptr);

    [[nodiscard]] QString service() const { return service_; }

protected:
    void probe(std::function<void(bool)> done) override;
    void readSecret(const QString& key, BackendCallback done) override;
    void writeSecret(const QString& key, const QString& secret, BackendCallback done) override;
    void removeSecret(const QString& key, BackendCallback done) override;

private:
    using Interpret = std::function<SecretResult(const credentials::KeychainOutcome&)>;

    void runJob(credentials::KeychainOperation operation, const QString& key, const QString& secret,
                Interpret interpret, BackendCallback done);
    // A "not found" answered again as a failure when a locked entry matches.
    void checkNotLocked(const QString& key, BackendCallback done);

    QString service_;
};

}  // namespace orvo
