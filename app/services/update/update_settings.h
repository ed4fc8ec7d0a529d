// Where self-update looks and what it trusts: the update site, the trusted
// installer signer and the update folder. A plain value, read once from the
// environment file or built by tests; safe to copy between threads.
#pragma once

#include <QString>
#include <QUrl>

#include <chrono>

namespace orvo {

class EnvConfig;

struct UpdateSettings {
    // The site's base address (UPDATE_BASE_URL); empty when not configured.
    QString baseUrl;
    // PEM file (UPDATE_SIGNER_CERT): its first certificate is the one signer an
    // installer may carry; the whole file is the trust anchor of its chain.
    QString signerCertPath;
    // The folder installers are downloaded into.
    QString updateDir;
    // The ending of the release file this platform installs: ".msi" (the
    // Windows installer, checked by its Authenticode signature) or ".deb" (the
    // Linux package, checked by its detached signature and its own control
    // data, then handed to the system's package installer). fromEnv takes
    // nativePackageExtension().
    QString packageExtension = QStringLiteral(".msi");
    // Pauses of the look-up between its three tries.
    std::chrono::milliseconds firstRetryDelay{2000};
    std::chrono::milliseconds secondRetryDelay{4000};
    // Tests only: lets a plain-HTTP site on a loopback address through, for
    // the tests' local server. fromEnv never sets it, so a deployment's site
    // is HTTPS or none: the installer's version is read from its name alone,
    // and a name rewritten in transit could pass an old installer off as new.
    bool allowLoopbackHttpForTesting = false;

    // From the loaded environment file; a relative certificate path is read
    // beside that file. The update folder is defaultUpdateDir().
    [[nodiscard]] static UpdateSettings fromEnv(const EnvConfig& config);

    // ".deb" on Linux, else ".msi".
    [[nodiscard]] static QString nativePackageExtension();
    [[nodiscard]] bool isLinuxPackage() const { return packageExtension == QLatin1String(".deb"); }

    // "update" under the program's local data folder, else beside the program.
    [[nodiscard]] static QString defaultUpdateDir();

    // Whether the base address is an absolute https address.
    [[nodiscard]] bool hasSite() const;
    // Why there is no usable site, for the log (English) or for an Arabic
    // page's message; empty when there is one.
    [[nodiscard]] QString siteProblem(bool arabic = false) const;
    // The site's root, the listing page (base + "/downloads/") and one file under
    // it; invalid when no site is configured or the name makes no valid address.
    [[nodiscard]] QUrl rootUrl() const;
    [[nodiscard]] QUrl downloadsUrl() const;
    [[nodiscard]] QUrl fileUrl(const QString& fileName) const;
};

}  // namespace orvo
