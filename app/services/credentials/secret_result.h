// The answer of one credential-store operation. The value is set only for a
// read that found its key; error texts never carry the secret.
#pragma once

#include <QString>

#include <optional>

namespace orvo {

enum class SecretStatus {
    ok,           // done; a read found its key
    notFound,     // a read found no entry under the key
    unavailable,  // no secret service answers: nothing was read or stored
    failed,       // the service answered with an error, or did not answer in time
};

struct SecretResult {
    SecretStatus status = SecretStatus::failed;
    std::optional<QString> value;
    QString error;

    [[nodiscard]] bool ok() const { return status == SecretStatus::ok; }

    [[nodiscard]] static SecretResult success(std::optional<QString> value = std::nullopt)
    {
        return {SecretStatus::ok, std::move(value), {}};
    }
    [[nodiscard]] static SecretResult notFound() { return {SecretStatus::notFound, std::nullopt, {}}; }
    [[nodiscard]] static SecretResult unavailable()
    {
        return {SecretStatus::unavailable, std::nullopt, QStringLiteral("No secret service is available")};
    }
    [[nodiscard]] static SecretResult failure(QString error)
    {
        return {SecretStatus::failed, std::nullopt, std::move(error)};
    }
};

}  // namespace orvo
