// The hosted backend a program talks to: its base address and public key,
// both from the deployment's environment file.
#pragma once

#include <QByteArray>
#include <QUrl>

namespace orvo::backend {

struct BackendConfig {
    QUrl url;
    QByteArray anonKey;

    [[nodiscard]] bool isValid() const { return url.isValid() && !url.isEmpty() && !anonKey.isEmpty(); }
};

}  // namespace orvo::backend
