#include "app/services/update/installer_verifier.h"

#include "app/core/app_logger.h"
#include "app/services/remote/version_service.h"
#include "app/services/update/installer_name.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace orvo {

namespace {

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
            if (QFileInfo(filePath).isFile() && !QFile::remove(filePath))
                AppLogger::e(QStringLiteral("Could not delete the refused update file ") + filePath);
        }
        QTimer::singleShot(0, this, [guard, done, verdict] {
            if (guard && done) done(verdict);
        });
    };

    const QFileInfo info(filePath);
    if (!info.isFile() || info.isSymLink()) return answer({false, QStringLiteral("the update file is missing")});

    const QString fileVersion = InstallerName::extractVersionFromFilename(info.fileName());
    if (!requiredVersion.isEmpty() && VersionService::compareVersions(fileVersion, requiredVersion) < 0) {
        return answer({false, QStringLiteral("the installer's version %1 is older than the required version %2")
                                  .arg(fileVersion, requiredVersion)});
    }

    const auto leafHash = leafCertificateHash(signerCertPath_);
    if (!leafHash)
        return answer({false, QStringLiteral("no trusted installer signer is configured (UPDATE_SIGNER_CERT)")});

    runSignatureCheck(info.absoluteFilePath(), *leafHash, std::move(answer));
}

void InstallerVerifier::runSignatureCheck(const QString& filePath, const QString& leafHash,
                                          std::function<void(Verdict)> answer)
{
    const QString program = resolveProgram(program_);
    if (program.isEmpty()) {
        return answer({false, QStringLiteral("the signature cannot be checked: %1 is not installed").arg(program_)});
    }

    auto* process = new QProcess(this);
    process->setProcessChannelMode(QProcess::MergedChannels);
    auto* timeout = new QTimer(process);
    timeout->setSingleShot(true);
    connect(timeout, &QTimer::timeout, process, [process] {
        process->setProperty("timedOut", true);
        process->kill();
    });

    // The first certificate must be the signer itself; the file anchors its chain.
    const QStringList arguments{QStringLiteral("verify"), QStringLiteral("-CAfile"), signerCertPath_,
                                QStringLiteral("-require-leaf-hash"), QStringLiteral("sha256:") + leafHash,
                                QStringLiteral("-in"), filePath};
    connect(process, &QProcess::finished, this, [process, answer](int exitCode, QProcess::ExitStatus status) {
        process->deleteLater();
        if (status == QProcess::NormalExit && exitCode == 0) return answer({true, {}});
        if (process->property("timedOut").toBool())
            return answer({false, QStringLiteral("the signature check did not finish in time")});
        AppLogger::e(QStringLiteral("Signature check of the update file failed"), lastLines(process->readAll()));
        answer({false, QStringLiteral("the installer's signature is missing or does not verify against the "
                                      "trusted signer")});
    });
    connect(process, &QProcess::errorOccurred, this, [process, answer](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;
        process->deleteLater();
        answer({false, QStringLiteral("the signature cannot be checked: ") + process->errorString()});
    });
    process->start(program, arguments);
    timeout->start(kVerifyTimeoutMs);
}

}  // namespace orvo

#include "moc_installer_verifier.cpp"
