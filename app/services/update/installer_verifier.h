// Decides whether a downloaded installer may be used: the version in its name
// is at least the required one, and its Authenticode signature verifies with
// osslsigncode against the one trusted signer. A refused file is deleted.
// osslsigncode runs as an asynchronous child process; the verifier lives on
// the UI thread and answers there.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace orvo {

class InstallerVerifier : public QObject {
    Q_OBJECT
public:
    struct Verdict {
        bool accepted = false;
        QString error;  // why it was refused, for "Error installing update: " + error
    };

    static constexpr int kVerifyTimeoutMs = 120000;

    // `signerCertPath`: PEM (or DER) file whose first certificate is the signer
    // an installer must carry; the whole file anchors the signer's chain.
    explicit InstallerVerifier(QString signerCertPath, QObject* parent = nullptr);

    // The verifying program, by name or path (tests name a missing one).
    void setProgram(QString program) { program_ = std::move(program); }

    // Checks `filePath`; an empty `requiredVersion` skips the version rule.
    // `done` runs on this object's thread while `context` lives.
    void verify(const QString& filePath, const QString& requiredVersion, QObject* context,
                std::function<void(Verdict)> done);

    // SHA-256 (lower-case hex) of the DER form of the file's first certificate;
    // nothing when the file holds none.
    [[nodiscard]] static std::optional<QString> leafCertificateHash(const QString& certPath);

private:
    void runSignatureCheck(const QString& filePath, const QString& leafHash, std::function<void(Verdict)> answer);

    QString signerCertPath_;
    QString program_ = QStringLiteral("osslsigncode");
};

}  // namespace orvo
