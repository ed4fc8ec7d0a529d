// Secrets (the stored sign-in password, session keys) live in the OS
// credential store and nowhere else. Lives on the UI thread and is called
// there; every answer comes back later on that thread, never from inside the
// call, and is dropped when its context object is gone (or the store is).
// The first operation probes whether a secret service answers. When none does,
// every operation answers `unavailable`, nothing is stored anywhere and one
// warning is logged; callers then know that stored credentials cannot be
// re-validated. Subclasses supply the probe and the three operations.
#pragma once

#include "app/services/credentials/secret_result.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace orvo {

class SecureStore : public QObject {
    Q_OBJECT
public:
    using Callback = std::function<void(const SecretResult&)>;
    using AvailabilityCallback = std::function<void(bool)>;

    explicit SecureStore(QObject* parent = nullptr);
    ~SecureStore() override;

    // Known once the first probe has answered; none before.
    [[nodiscard]] std::optional<bool> available() const { return available_; }
    // Probes on the first call, then answers from memory.
    void checkAvailable(QObject* context, AvailabilityCallback done);

    // A read answers ok with the value, notFound, unavailable or failed.
    void read(const QString& key, QObject* context, Callback done);
    // Replaces any earlier secret under the key.
    void write(const QString& key, const QString& secret, QObject* context, Callback done);
    // Removing an absent key is ok.
    void remove(const QString& key, QObject* context, Callback done);

    // A locked keyring asks the desktop to unlock it once; a prompt left
    // unanswered is not shown again (reads of locked entries then answer
    // "locked" at once) until this is called: at a sign-in, or when the user
    // asks. A store without such prompts ignores it.
    virtual void allowUnlockPrompt() {}

signals:
    void availabilityChanged(bool available);
    // The keyring was unlocked (or its lock may have changed) after a read
    // answered "locked": a caller waiting on it may read again.
    void keyringUnlocked();

protected:
    using BackendCallback = std::function<void(SecretResult)>;

    // Each calls `done` exactly once on this object's thread, now or later.
    virtual void probe(std::function<void(bool)> done) = 0;
    virtual void readSecret(const QString& key, BackendCallback done) = 0;
    virtual void writeSecret(const QString& key, const QString& secret, BackendCallback done) = 0;
    virtual void removeSecret(const QString& key, BackendCallback done) = 0;

private:
    enum class Operation { read, write, remove };

    void run(Operation operation, const QString& key, const QString& secret, QObject* context, Callback done);
    void whenProbed(std::function<void(bool)> next);
    void finishProbe(bool available);
    void deliver(QObject* context, std::function<void()> call);

    std::optional<bool> available_;
    bool probing_ = false;
    std::vector<std::function<void(bool)>> waiting_;
};

}  // namespace orvo
