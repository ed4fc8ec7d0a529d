#include "tests/services/update/signing_fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

namespace orvo::test {

namespace {

template <typename T>
void put(QByteArray& bytes, qsizetype offset, T value)
{
    qToLittleEndian(value, bytes.data() + offset);
}

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return program + QStringLiteral(" failed: ") + QString::fromUtf8(process.readAll());
    return {};
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Arguments of `openssl req -x509` for a new key and a code-signing certificate.
QStringList signerRequest(const QDir& dir, const QString& name, const QString& subject)
{
    return {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
            QStringLiteral("-nodes"), QStringLiteral("-keyout"), dir.filePath(name + QStringLiteral(".key")),
            QStringLiteral("-out"), dir.filePath(name + QStringLiteral(".pem")), QStringLiteral("-days"),
            QStringLiteral("2"), QStringLiteral("-subj"), subject, QStringLiteral("-addext"),
            QStringLiteral("extendedKeyUsage=codeSigning"), QStringLiteral("-addext"),
            QStringLiteral("keyUsage=digitalSignature")};
}

QString makeSelfSignedSigner(const QDir& dir, const QString& name, const QString& subject)
{
    return run(QStringLiteral("openssl"), signerRequest(dir, name, subject));
}

QString makeCa(const QDir& dir)
{
    return run(QStringLiteral("openssl"),
               {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                QStringLiteral("-nodes"), QStringLiteral("-keyout"), dir.filePath(QStringLiteral("ca.key")),
                QStringLiteral("-out"), dir.filePath(QStringLiteral("ca.pem")), QStringLiteral("-days"),
                QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=Orvo Test CA"),
                QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")});
}

QString makeIssuedSigner(const QDir& dir, const QString& name, const QString& subject)
{
    return run(QStringLiteral("openssl"),
               signerRequest(dir, name, subject)
                   << QStringLiteral("-CA") << dir.filePath(QStringLiteral("ca.pem")) << QStringLiteral("-CAkey")
                   << dir.filePath(QStringLiteral("ca.key")) << QStringLiteral("-addext")
                   << QStringLiteral("basicConstraints=critical,CA:FALSE"));
}

// The signer's certificate first, then the CA's: the form UPDATE_SIGNER_CERT takes.
QString writeAnchor(const QDir& dir, const QString& signer, const QString& out)
{
    QFile file(dir.filePath(out));
    const QByteArray bytes = readAll(dir.filePath(signer + QStringLiteral(".pem"))) +
                             readAll(dir.filePath(QStringLiteral("ca.pem")));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QStringLiteral("cannot write ") + file.fileName();
    return {};
}

QString sign(const QDir& dir, const QString& signer, const QString& in, const QString& out)
{
    return run(QStringLiteral("osslsigncode"),
               {QStringLiteral("sign"), QStringLiteral("-certs"), dir.filePath(signer + QStringLiteral(".pem")),
                QStringLiteral("-key"), dir.filePath(signer + QStringLiteral(".key")), QStringLiteral("-in"), in,
                QStringLiteral("-out"), out});
}

SigningFixture make()
{
    static QTemporaryDir folder;
    SigningFixture fixture;
    const QDir dir(folder.path());
    const QString input = dir.filePath(QStringLiteral("tiny.exe"));
    QFile file(input);
    if (!file.open(QIODevice::WriteOnly) || file.write(SigningFixture::tinyPe()) < 0) {
        fixture.error = QStringLiteral("cannot write ") + input;
        return fixture;
    }
    file.close();
    for (const QString& step :
         {makeCa(dir), makeIssuedSigner(dir, QStringLiteral("trusted"), QStringLiteral("/CN=Orvo Test Signer")),
          makeIssuedSigner(dir, QStringLiteral("sibling"), QStringLiteral("/CN=Orvo Test Sibling")),
          makeSelfSignedSigner(dir, QStringLiteral("other"), QStringLiteral("/CN=Someone Else")),
          writeAnchor(dir, QStringLiteral("trusted"), QStringLiteral("trusted-anchor.pem")),
          writeAnchor(dir, QStringLiteral("sibling"), QStringLiteral("sibling-anchor.pem")),
          sign(dir, QStringLiteral("trusted"), input, dir.filePath(QStringLiteral("trusted.exe"))),
          sign(dir, QStringLiteral("sibling"), input, dir.filePath(QStringLiteral("sibling.exe"))),
          sign(dir, QStringLiteral("other"), input, dir.filePath(QStringLiteral("other.exe")))}) {
        if (!step.isEmpty()) {
            fixture.error = step;
            return fixture;
        }
    }
    fixture.folder = dir.path();
    fixture.trustedCert = dir.filePath(QStringLiteral("trusted-anchor.pem"));
    fixture.siblingCert = dir.filePath(QStringLiteral("sibling-anchor.pem"));
    fixture.otherCert = dir.filePath(QStringLiteral("other.pem"));
    fixture.unsignedFile = readAll(input);
    fixture.signedByTrusted = readAll(dir.filePath(QStringLiteral("trusted.exe")));
    fixture.signedBySibling = readAll(dir.filePath(QStringLiteral("sibling.exe")));
    fixture.signedByOther = readAll(dir.filePath(QStringLiteral("other.exe")));
    return fixture;
}

}  // namespace

const SigningFixture& SigningFixture::get()
{
    static const SigningFixture fixture = make();
    return fixture;
}

QByteArray SigningFixture::tinyPe()
{
    constexpr qsizetype peHeader = 0x40;
    constexpr qsizetype optionalHeader = peHeader + 4 + 20;
    constexpr qsizetype optionalSize = 0xE0;
    constexpr qsizetype sectionTable = optionalHeader + optionalSize;
    QByteArray pe(0x400, '\0');

    pe[0] = 'M';
    pe[1] = 'Z';
    put<quint32>(pe, 0x3C, peHeader);
    pe.replace(peHeader, 4, QByteArray("PE\0\0", 4));
    put<quint16>(pe, peHeader + 4, 0x14C);       // i386
    put<quint16>(pe, peHeader + 6, 1);           // one section
    put<quint16>(pe, peHeader + 20, optionalSize);
    put<quint16>(pe, peHeader + 22, 0x0102);     // executable, 32-bit

    put<quint16>(pe, optionalHeader, 0x10B);     // PE32
    put<quint32>(pe, optionalHeader + 4, 0x200);  // size of code
    put<quint32>(pe, optionalHeader + 16, 0x1000);  // entry point
    put<quint32>(pe, optionalHeader + 20, 0x1000);  // base of code
    put<quint32>(pe, optionalHeader + 24, 0x1000);  // base of data
    put<quint32>(pe, optionalHeader + 28, 0x400000);  // image base
    put<quint32>(pe, optionalHeader + 32, 0x1000);    // section alignment
    put<quint32>(pe, optionalHeader + 36, 0x200);     // file alignment
    put<quint16>(pe, optionalHeader + 40, 4);         // OS version
    put<quint16>(pe, optionalHeader + 48, 4);         // subsystem version
    put<quint32>(pe, optionalHeader + 56, 0x2000);    // size of image
    put<quint32>(pe, optionalHeader + 60, 0x200);     // size of headers
    put<quint16>(pe, optionalHeader + 68, 3);         // console
    put<quint32>(pe, optionalHeader + 72, 0x100000);  // stack reserve
    put<quint32>(pe, optionalHeader + 76, 0x1000);    // stack commit
    put<quint32>(pe, optionalHeader + 80, 0x100000);  // heap reserve
    put<quint32>(pe, optionalHeader + 84, 0x1000);    // heap commit
    put<quint32>(pe, optionalHeader + 92, 16);        // data directories

    pe.replace(sectionTable, 5, QByteArray(".text"));
    put<quint32>(pe, sectionTable + 8, 0x1000);       // virtual size
    put<quint32>(pe, sectionTable + 12, 0x1000);      // virtual address
    put<quint32>(pe, sectionTable + 16, 0x200);       // raw size
    put<quint32>(pe, sectionTable + 20, 0x200);       // raw offset
    put<quint32>(pe, sectionTable + 36, 0x60000020);  // code, execute, read

    pe[0x200] = char(0xC3);  // ret
    return pe;
}

}  // namespace orvo::test
