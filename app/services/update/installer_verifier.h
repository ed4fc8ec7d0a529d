// Decides whether a downloaded installer may be used: the version in its name
// is at least the required one, and it is signed by the one trusted signer.
// A Windows installer's Authenticode signature is checked with osslsigncode;
// a Linux package (".deb") carries a detached CMS signature beside it
// (name + ".sig", checked with openssl against the same pinned signer) and,
// once that verified, must declare in its own control data (dpkg-deb) the
// version its name gives.
// A refused file is deleted with its signature. The checks run as
// asynchronous child processes; the verifier lives on the UI thread and
// answers there.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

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
    // The package reader (dpkg-deb), by name or path; run only on a package
    // whose signature verified.
    void setPackageReader(QString program) { dpkgDebProgram_ = std::move(program); }

    // Checks `filePath`; an empty `requiredVersion` skips the version rule.
    // `done` runs on this object's thread while `context` lives.
    void verify(const QString& filePath, const QString& requiredVersion, QObject* context,
                std::function<void(Verdict)> done);

    // SHA-256 (lower-case hex) of the DER form of the file's first certificate;
    // nothing when the file holds none.
    [[nodiscard]] static std::optional<QString> leafCertificateHash(const QString& certPath);

private:
    // Runs `program` with `arguments`; `finished` gets its standard output on
    // exit code 0, else nothing and why.
    void runCheck(const QString& program, const QStringList& arguments,
                  std::function<void(std::optional<QByteArray>, QString)> finished);
    void runSignatureCheck(const QString& filePath, const QString& leafHash, std::function<void(Verdict)> answer);
    void checkPackageVersion(const QString& filePath, const QString& releaseVersion,
                             std::function<void(Verdict)> answer);
    void runDetachedSignatureCheck(const QString& filePath, const QString& leafHash,
                                   std::function<void(Verdict)> answer);

    QString signerCertPath_;
    QString program_ = QStringLiteral("osslsigncode");
    QString dpkgDebProgram_ = QStringLiteral("dpkg-deb");
    QString opensslProgram_ = QStringLiteral("openssl");
};

}  // namespace orvo
