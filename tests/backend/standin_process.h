// Test fixture: a backend stand-in process of its own (its own database on the
// test cluster, short token lifetimes when asked), and a small synchronous
// HTTP client for it that waits on replies, never on the clock.
#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>

#include <memory>

class QNetworkAccessManager;
class QTemporaryDir;

namespace orvo::test {

struct StandinOptions {
    int accessTokenSeconds = 3600;
    int refreshReuseSeconds = 10;
    int heartbeatTimeoutSeconds = 60;
    bool omitRefreshToken = false;
    // The service key may move the stand-in's clock (moveClock).
    bool testClock = false;
};

struct HttpAnswer {
    int status = 0;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    [[nodiscard]] QJsonDocument json() const { return QJsonDocument::fromJson(body); }
    [[nodiscard]] QByteArray header(const QByteArray& name) const;
};

class StandinProcess {
public:
    StandinProcess();
    ~StandinProcess();

    // Starts the server; false (with a reason in `error`) when it does not come up.
    bool start(const StandinOptions& options, QString* error);
    // Killed at once, as a crashed server is: its clients see their sockets drop.
    void kill();
    // Started again on the same port, database and signing secret, so the
    // clients' addresses, keys and tokens stay good.
    bool startAgain(QString* error);
    [[nodiscard]] QString url() const { return url_; }
    [[nodiscard]] qint64 processId() const { return process_.processId(); }
    [[nodiscard]] QByteArray anonKey() const { return anonKey_; }
    [[nodiscard]] QByteArray serviceKey() const { return serviceKey_; }
    [[nodiscard]] QString database() const { return database_; }

    // One request; `token` is the bearer (the anon key when empty).
    HttpAnswer send(const QByteArray& method, const QString& path, const QByteArray& body = {},
                    const QByteArray& token = {}, const QList<QPair<QByteArray, QByteArray>>& headers = {});
    HttpAnswer sendJson(const QByteArray& method, const QString& path, const QJsonDocument& body,
                        const QByteArray& token = {}, const QList<QPair<QByteArray, QByteArray>>& headers = {});

    struct User {
        QString id;
        QString email;
        QString password;
        QByteArray accessToken;
        QByteArray refreshToken;
    };
    // Creates a user through the admin API with a unique e-mail and signs him in;
    // with `company`, provisioned as that company's account (its app metadata).
    User createUser(const QString& name, const QString& company = {});
    // Stops the stand-in's clock (started with `testClock`) and moves it by `seconds`.
    void holdClock() { changeClock(true, 0); }
    void moveClock(qint64 seconds) { changeClock(false, seconds); }

private:
    void changeClock(bool hold, qint64 seconds);
    bool launch(const QStringList& arguments, QString* error);

    QProcess process_;
    StandinOptions options_;
    std::unique_ptr<QTemporaryDir> state_;  // the signing secret and the written keys
    std::unique_ptr<QNetworkAccessManager> network_;
    QString url_;
    QString database_;
    QByteArray anonKey_;
    QByteArray serviceKey_;
};

}  // namespace orvo::test
