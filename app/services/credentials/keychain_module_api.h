// What the keychain module (data/orvo_keychain.so) gives the secure store:
// QtKeychain's jobs behind a table. Only the module links QtKeychain; it is
// loaded by the first secret read, written or removed, so a start maps none
// of it. Both sides are built from this header in one tree; nothing crosses
// as an exception.
#pragma once

#include <QString>

#include <cstddef>
#include <functional>

class QObject;

namespace orvo::credentials {

// Bumped whenever the table below changes; a module of another build is refused.
inline constexpr int kKeychainModuleAbi = 1;

enum class KeychainOperation { read, write, remove };

struct KeychainOutcome {
    enum class Kind { done, notFound, failed };
    Kind kind = Kind::failed;
    QString text;         // the secret read
    QString description;  // a failure's text and code
};

struct KeychainModuleApi {
    int abi = kKeychainModuleAbi;
    std::size_t size = sizeof(KeychainModuleApi);
    // Starts one job for `key` under `service` (the plain-text fallback off);
    // `done` is called on this thread while `context` lives, once the service
    // has answered. A job the service never answers calls nothing.
    void (*run)(KeychainOperation operation, const QString& service, const QString& key, const QString& secret,
                QObject* context, std::function<void(const KeychainOutcome&)> done) = nullptr;
};

}  // namespace orvo::credentials

// The module's one exported symbol: its table, or null for another `abi`.
#define ORVO_KEYCHAIN_MODULE_ENTRY "orvo_keychain_module_api"
