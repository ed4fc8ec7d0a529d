/*
 * Checks one downloaded installer through a chain of callbacks that ends in a single verdict.
 * verify first applies the tests that need no child process (file, version, configured signer),
 * then branches on the ending: a ".deb" goes through runDetachedSignatureCheck and then
 * checkPackageVersion, anything else through runSignatureCheck. These three share runCheck, which
 * starts the external program and reports its output or the problem. Every verdict passes through
 * the answer closure made in verify, which deletes refused files before the caller hears of it.
 */
#include "app/services/update/installer_verifier.h"

#include "app/core/app_logger.h"
#include "app/services/remote/version_service.h"
#include "app/services/update/installer_name.h"
#include "host/platform/private_files.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace orvo {

namespace {

// PEM is looked for first and only its first block is used; content without a PEM header passes as
// DER on its first byte and size alone, without being parsed.
std::optional<QByteArray> firstCertificateDer(const QByteArray& content)
{
    static const QByteArray begin = QByteArrayLiteral("-----BEGIN CERTIFICATE-----");
    static const QByteArray end = QByteArrayLiteral("-----END CERTIFICATE-----");
    const qsizetype from = content.indexOf(begin);
    if (from < 0) {
        // DER: one ASN.1 SEQUENCE.
        if (content.size() > 16 && static_cast<unsigned char>(content.at(0)) == 0x30) return content;
        return std::nullopt;
    }
    const qsizetype to = content.indexOf(end, from);
    if (to < 0) return std::nullopt;
    const QByteArray body = content.mid(from + begin.size(), to - from - begin.size());
    // The strict decoder stops at whitespace, so the line breaks of the PEM body are turned into
    // spaces and removed first.
    auto decoded = QByteArray::fromBase64Encoding(body.simplified().replace(' ', QByteArray()),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty()) return std::nullopt;
    return decoded.decoded;
}

QString resolveProgram(const QString& program)
{
    const QFileInfo info(program);
    if (info.isAbsolute()) return info.isFile() && info.isExecutable() ? program : QString();
    return QStandardPaths::findExecutable(program);
}

// Keeps the last eight non-empty lines, so that a long tool output fits one log entry: of ten
// lines, the first two are dropped.
QString lastLines(const QByteArray& output)
{
    QStringList lines = QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.size() > 8) lines = lines.mid(lines.size() - 8);
    return lines.join(QStringLiteral(" / "));
}

}  // namespace

InstallerVerifier::InstallerVerifier(QString signerCertPath, QObject* parent)
    : QObject(parent), signerCertPath_(std::move(signerCertPath))
{
}

// Hashing the decoded DER gives a certificate the same hash whether it is stored as PEM or DER,
// which lets the pinned hash be compared with that of the signer file openssl writes. Only the
// first 1 MiB is read.
std::optional<QString> InstallerVerifier::leafCertificateHash(const QString& certPath)
{
    if (certPath.isEmpty()) return std::nullopt;
    QFile file(certPath);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const auto der = firstCertificateDer(file.read(1024 * 1024));
    if (!der) return std::nullopt;
    return QString::fromLatin1(QCryptographicHash::hash(*der, QCryptographicHash::Sha256).toHex());
}

void InstallerVerifier::verify(const QString& filePath, const QString& requiredVersion, QObject* context,
                               std::function<void(Verdict)> done)
{
    QPointer<QObject> guard(context);
    // Whatever is refused is deleted, so an unverified installer never stays
    // where it could be taken for a good one.
    auto answer = [this, guard, filePath, done](Verdict verdict) {
        if (!verdict.accepted) {
            AppLogger::e(QStringLiteral("Refused the update file ") + filePath, verdict.error);
            for (const QString& path : {filePath, filePath + QLatin1String(InstallerName::kSignatureSuffix)}) {
                if (QFileInfo(path).isFile() && !QFile::remove(path))
                    AppLogger::e(QStringLiteral("Could not delete the refused update file ") + path);
            }
        }
        // Answering through the event loop keeps `done` from running inside verify, even for the
        // early refusals. The guard is tested only when the answer is delivered, so a context that
        // died during the checks is not called.
        QTimer::singleShot(0, this, [guard, done, verdict] {
            if (guard && done) done(verdict);
        });
    };

    const QFileInfo info(filePath);
    if (!info.isFile() || info.isSymLink()) return answer({false, QStringLiteral("the update file is missing")});

    const QString fileVersion = InstallerName::extractVersionFromFilename(info.fileName());
    // Only an older version is refused: with 1.4.2 required, 1.4.1 fails, while 1.4.2 itself
    // passes.
    if (!requiredVersion.isEmpty() && VersionService::compareVersions(fileVersion, requiredVersion) < 0) {
        return answer({false, QStringLiteral("the installer's version %1 is older than the required version %2")
                                  .arg(fileVersion, requiredVersion)});
    }

    // Computed anew for each check; without a readable signer certificate nothing can be accepted,
    // and the download is refused and deleted.
    const auto leafHash = leafCertificateHash(signerCertPath_);
    if (!leafHash)
        return answer({false, QStringLiteral("no trusted installer signer is configured (UPDATE_SIGNER_CERT)")});

    if (info.fileName().endsWith(QLatin1String(InstallerName::kDeb), Qt::CaseInsensitive)) {
        // The signature first, on the file as it was downloaded: nothing reads
        // a package (dpkg-deb parses its archive) before it is known to be ours.
        runDetachedSignatureCheck(info.absoluteFilePath(), *leafHash, [this, path = info.absoluteFilePath(),
                                                                        fileVersion, answer](Verdict verdict) {
            if (!verdict.accepted) return answer(verdict);
            checkPackageVersion(path, fileVersion, answer);
        });
        return;
    }
    runSignatureCheck(info.absoluteFilePath(), *leafHash, std::move(answer));
}

// Calls `finished` once: immediately if the program is not found, otherwise from the process's
// finished or errorOccurred signal. A value, even an empty one, means exit code 0, so callers must
// test for its presence and not its content.
void InstallerVerifier::runCheck(const QString& program, const QStringList& arguments,
                                 std::function<void(std::optional<QByteArray>, QString)> finished)
{
    const QString resolved = resolveProgram(program);
    if (resolved.isEmpty()) return finished(std::nullopt, QStringLiteral("%1 is not installed").arg(program));

    auto* process = new QProcess(this);
    // A child of the process, so it is deleted with it and cannot fire for a check that is already
    // gone.
    auto* timeout = new QTimer(process);
    timeout->setSingleShot(true);
    connect(timeout, &QTimer::timeout, process, [process] {
        process->setProperty("timedOut", true);
        process->kill();
    });
    connect(process, &QProcess::finished, this, [process, finished](int exitCode, QProcess::ExitStatus status) {
        process->deleteLater();
        const QByteArray output = process->readAllStandardOutput();
        if (status == QProcess::NormalExit && exitCode == 0) return finished(output, {});
        // A killed process ends as a crash, so the property set by the timer is what tells a
        // timeout from a real crash.
        if (process->property("timedOut").toBool()) return finished(std::nullopt, QStringLiteral("it did not finish in time"));
        finished(std::nullopt, lastLines(output + process->readAllStandardError()));
    });
    connect(process, &QProcess::errorOccurred, this, [process, finished](QProcess::ProcessError error) {
        // A kill or crash also raises errorOccurred but is followed by finished; answering here
        // for those would report twice. A process that failed to start never emits finished.
        if (error != QProcess::FailedToStart) return;
        process->deleteLater();
        finished(std::nullopt, process->errorString());
    });
    // An argument list, never a command line: no shell reads the path.
    process->start(resolved, arguments);
    timeout->start(kVerifyTimeoutMs);
}

void InstallerVerifier::runSignatureCheck(const QString& filePath, const QString& leafHash,
                                          std::function<void(Verdict)> answer)
{
    // The first certificate must be the signer itself; the file anchors its chain.
    const QStringList arguments{QStringLiteral("verify"), QStringLiteral("-CAfile"), signerCertPath_,
                                QStringLiteral("-require-leaf-hash"), QStringLiteral("sha256:") + leafHash,
                                QStringLiteral("-in"), filePath};
    runCheck(program_, arguments, [this, answer](std::optional<QByteArray> output, const QString& problem) {
        if (output) return answer({true, {}});
        // Looks the program up again to choose the wording: if it is there, the signature is
        // blamed; if not, the missing tool is. Both refuse the file.
        if (!resolveProgram(program_).isEmpty() || problem.isEmpty()) {
            AppLogger::e(QStringLiteral("Signature check of the update file failed"), problem);
            return answer({false, QStringLiteral("the installer's signature is missing or does not verify against the "
                                                 "trusted signer")});
        }
        answer({false, QStringLiteral("the signature cannot be checked: ") + problem});
    });
}

void InstallerVerifier::checkPackageVersion(const QString& filePath, const QString& releaseVersion,
                                            std::function<void(Verdict)> answer)
{
    // The version the package itself declares, not the one in its name.
    const QStringList arguments{QStringLiteral("-f"), filePath, QStringLiteral("Version")};
    runCheck(dpkgDebProgram_, arguments, [releaseVersion, answer](std::optional<QByteArray> output,
                                                                   const QString& problem) {
        if (!output) return answer({false, QStringLiteral("the package's control data cannot be read: ") + problem});
        // dpkg-deb ends the value with a line break, which trimming removes before the exact
        // comparison. A declared "1.4.2-1" does not match a name that gives 1.4.2.
        const QString declared = QString::fromUtf8(*output).trimmed();
        if (declared != releaseVersion) {
            return answer({false, QStringLiteral("the package declares version \"%1\", not the release's %2")
                                      .arg(declared, releaseVersion)});
        }
        answer({true, {}});
    });
}

void InstallerVerifier::runDetachedSignatureCheck(const QString& filePath, const QString& leafHash,
                                                  std::function<void(Verdict)> answer)
{
    const QString signature = filePath + QLatin1String(InstallerName::kSignatureSuffix);
    if (!QFileInfo(signature).isFile() || QFileInfo(signature).isSymLink())
        return answer({false, QStringLiteral("the package's signature file is missing")});
    // In the user's own cache: nothing of the program lands in a shared temporary folder.
    const QString cache = platform::privateCacheFolder(QStringLiteral("update_checks"));
    if (cache.isEmpty()) return answer({false, QStringLiteral("no private folder for the signature check")});
    // The callback below holds a copy of this pointer, so the folder outlives the openssl run and
    // is removed once the callback is released.
    auto signers = std::make_shared<QTemporaryDir>(cache + QStringLiteral("/signer-XXXXXX"));
    if (!signers->isValid()) return answer({false, QStringLiteral("no temporary folder for the signature check")});
    const QString signerOut = signers->filePath(QStringLiteral("signer.pem"));
    // -signer writes the signing certificate to signerOut for the comparison below, -binary keeps
    // the content bytes untranslated, -purpose any drops the certificate purpose test, and the
    // null device swallows the content that cms would otherwise print.
    const QStringList arguments{QStringLiteral("cms"),     QStringLiteral("-verify"), QStringLiteral("-binary"),
                                QStringLiteral("-inform"), QStringLiteral("DER"),     QStringLiteral("-in"),
                                signature,                 QStringLiteral("-content"), filePath,
                                QStringLiteral("-CAfile"), signerCertPath_,           QStringLiteral("-purpose"),
                                QStringLiteral("any"),     QStringLiteral("-signer"), signerOut,
                                QStringLiteral("-out"),    QProcess::nullDevice()};
    runCheck(opensslProgram_, arguments, [signers, signerOut, leafHash, answer](std::optional<QByteArray> output,
                                                                                 const QString& problem) {
        // The chain alone would let any signer the anchor's CA issued through:
        // the one who signed must be the pinned signer itself.
        if (output && leafCertificateHash(signerOut) == leafHash) return answer({true, {}});
        if (!output) AppLogger::e(QStringLiteral("Signature check of the update file failed"), problem);
        // Reached by a failed run and by a verified signature from another signer. An unreadable
        // signer file also lands here, since an empty optional never equals the pinned hash.
        answer({false, QStringLiteral("the package's signature is missing or does not verify against the trusted "
                                      "signer")});
    });
}

}  // namespace orvo

#include "moc_installer_verifier.cpp"
