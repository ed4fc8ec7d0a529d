// A server on loopback that speaks the start of the PostgreSQL protocol with a
// self-signed certificate and asks for the password in clear: what a client
// that does not verify the server would hand to anyone in the middle.
#include "app/services/remote/postgres_service.h"

#include "tests/services/remote/remote_test_env.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QtConcurrent>

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace {

struct ImpostorIdentity {
    QSslCertificate certificate;
    QSslKey key;
};

QByteArray pemOfBio(BIO* bio)
{
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, static_cast<int>(size));
}

// A fresh P-256 key and a certificate for localhost signed by itself.
ImpostorIdentity makeImpostorIdentity()
{
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(EVP_EC_gen("P-256"), EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400);
    X509_set_pubkey(cert.get(), pkey.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
    X509_set_issuer_name(cert.get(), name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert.get(), cert.get(), nullptr, nullptr, 0);
    if (X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1")) {
        X509_add_ext(cert.get(), ext, -1);
        X509_EXTENSION_free(ext);
    }
    X509_sign(cert.get(), pkey.get(), EVP_sha256());

    std::unique_ptr<BIO, decltype(&BIO_free)> certBio(BIO_new(BIO_s_mem()), BIO_free);
    std::unique_ptr<BIO, decltype(&BIO_free)> keyBio(BIO_new(BIO_s_mem()), BIO_free);
    PEM_write_bio_X509(certBio.get(), cert.get());
    PEM_write_bio_PrivateKey(keyBio.get(), pkey.get(), nullptr, nullptr, 0, nullptr, nullptr);
    return {QSslCertificate(pemOfBio(certBio.get())), QSslKey(pemOfBio(keyBio.get()), QSsl::Ec)};
}

QByteArray be32(quint32 value)
{
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((value >> (24 - 8 * i)) & 0xff);
    return out;
}

// Answers the TLS request with yes, then asks for a clear-text password and
// keeps every password message it is sent. Lives on the test's thread.
class PgImpostor : public QTcpServer {
public:
    PgImpostor() : identity_(makeImpostorIdentity()) { listen(QHostAddress::LocalHost); }
    [[nodiscard]] const QByteArray& passwordMessages() const { return passwords_; }

protected:
    // QTcpServer would hand over plain sockets; the TLS upgrade needs a QSslSocket.
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(identity_.certificate);
        config.setPrivateKey(identity_.key);
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        socket->setSslConfiguration(config);
        QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket] { onRead(socket); });
        QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    void onRead(QSslSocket* socket)
    {
        if (!socket->isEncrypted()) {
            if (socket->bytesAvailable() < 8) return;
            socket->read(8);  // the TLS request
            socket->write("S");
            socket->startServerEncryption();
            return;
        }
        const QByteArray data = socket->readAll();
        if (data.startsWith('p')) {
            passwords_ += data;
            socket->disconnectFromHost();
            return;
        }
        // The start-up message: ask for the password in clear.
        socket->write(QByteArray("R") + be32(8) + be32(3));
    }

    ImpostorIdentity identity_;
    QByteArray passwords_;
};

TEST(PgImpostorTest, UnverifiedServerIsNeverSentThePassword)
{
    orvo::test::RemoteTestEnv env;
    ASSERT_TRUE(env.ready());
    const QString password = QStringLiteral("pw-the-impostor-wants");
    struct Case {
        const char* name;
        QString extra;
        bool passwordSent;
    };
    const Case cases[] = {
        {"default settings", QString(), false},
        {"another authority's root", QStringLiteral("DB_SSLMODE=verify-ca\nDB_SSLROOTCERT=%1\n").arg(env.server().rootCert),
         false},
        // A weaker mode the file names alone is refused before connecting.
        {"require named in the file", QStringLiteral("DB_SSLMODE=require\n"), false},
        {"verify-ca against the system's authorities", QStringLiteral("DB_SSLMODE=verify-ca\nDB_SSLMODE_INSECURE_OK=1\n"),
         false},
        {"verify-full against the system's authorities", QStringLiteral("DB_SSLMODE=verify-full\nDB_SSLMODE_INSECURE_OK=1\n"),
         false},
        // The earlier opt-in key no longer opens a mode that would hand the
        // password to whoever poses as the server.
        {"require with the earlier opt-in key", QStringLiteral("DB_SSLMODE=require\nDB_SSLMODE_INSECURE_OK=1\n"), false},
    };
    for (const Case& c : cases) {
        PgImpostor impostor;
        ASSERT_TRUE(impostor.isListening()) << c.name;
        orvo::EnvConfig::setCurrent(orvo::EnvConfig::fromText(
            QStringLiteral("DB_HOST=localhost\nDB_PORT=%1\nDB_NAME=orvo\nDB_USERNAME=orvo_login\nDB_PASSWORD=%2\n")
                .arg(impostor.serverPort())
                .arg(password) +
            c.extra));
        QEventLoop loop;
        QFutureWatcher<bool> watcher;
        QObject::connect(&watcher, &QFutureWatcher<bool>::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(QtConcurrent::run([] {
            return orvo::PostgresService::instance().checkUserExists(QStringLiteral("alice"));
        }));
        loop.exec();
        EXPECT_FALSE(watcher.result()) << c.name;
        EXPECT_EQ(impostor.passwordMessages().contains(password.toUtf8()), c.passwordSent) << c.name;
    }
    orvo::PostgresService::instance().logout();
}

}  // namespace
