/*
 * Decides by a local socket whether this start becomes the instance or passes its arguments on. A
 * claim first tries to reach a listener and listens itself only when none answers. The receiving
 * side gathers each connection's bytes until the sender disconnects, then parses them and emits
 * the arguments. The end of the connection is the only end-of-message mark, so the sender must
 * close after writing.
 */
#include "app/startup/single_instance_guard.h"

#include "app/core/app_logger.h"
#include "host/platform/platform.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>

namespace orvo {

SingleInstanceGuard::SingleInstanceGuard(QString socketName, QObject* parent)
    : QObject(parent), name_(std::move(socketName))
{
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstanceGuard::onNewConnection);
}

QString SingleInstanceGuard::defaultSocketName()
{
    return socketNameFor(platform::orvoDataDir());
}

QString SingleInstanceGuard::socketNameFor(const QString& dataFolder)
{
    QString name = platform::perUserSocketName(QLatin1String(kBaseName));
    if (dataFolder.isEmpty()) return name;
    // One folder however it is spelled: through a link, with "..", with a
    // trailing separator. The folder may not exist before the first start.
    const QFileInfo info(dataFolder);
    // The canonical path is empty for a folder that does not exist; the cleaned absolute path then
    // stands in, with links left unresolved.
    const QString canonical = info.canonicalFilePath();
    const QString folder = canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
    // The first 12 of the hash's 40 hex digits keep the name short and free of path characters.
    return name + QLatin1Char('_') +
           QString::fromLatin1(QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1).toHex().left(12));
}

bool SingleInstanceGuard::handOver(const QString& socketName, const QStringList& arguments, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketName);
    // False comes only from here, when no connection is made in time. True means that an instance
    // accepted the connection, not that it has read the arguments.
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write(QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact));
    socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    // The disconnect may already be complete at this point; waiting is needed only while it is
    // still under way.
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(timeoutMs);
    return true;
}

SingleInstanceGuard::Outcome SingleInstanceGuard::claim(const QStringList& arguments)
{
    if (handOver(name_, arguments)) return Outcome::handedOver;
    if (listen()) return Outcome::claimed;
    // Nobody accepted the hand-over, so the socket left in the way belongs to
    // an instance that died; a start racing with us may have just taken the
    // name, so hand over once more before taking it.
    if (server_.serverError() == QAbstractSocket::AddressInUseError) {
        if (handOver(name_, arguments)) return Outcome::handedOver;
        QLocalServer::removeServer(name_);
        AppLogger::w(QStringLiteral("Removed a stale single-instance socket"));
        if (listen()) return Outcome::claimed;
    }
    // Describes the last listen that failed, whether the first or the one after the stale socket
    // was removed.
    error_ = server_.errorString();
    return Outcome::failed;
}

void SingleInstanceGuard::release()
{
    server_.close();
}

bool SingleInstanceGuard::listen()
{
    // Only this user may hand arguments over.
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    return server_.listen(name_);
}

void SingleInstanceGuard::onNewConnection()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        // A message can arrive in pieces. The buffer is shared by the two handlers below and lives
        // as long as they do.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer] {
            buffer->append(socket->readAll());
            if (buffer->size() > kMaxMessageBytes) {
                // Emptied before the abort, because the abort leads to the disconnected handler,
                // which then finds nothing to parse and logs a malformed hand-over. The limit is
                // 1,048,576 bytes.
                buffer->clear();
                socket->abort();
            }
        });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket, buffer] {
            // Takes up bytes that came in together with the close and were not yet read.
            buffer->append(socket->readAll());
            socket->deleteLater();
            QJsonParseError error{};
            const QJsonDocument document = QJsonDocument::fromJson(*buffer, &error);
            if (error.error != QJsonParseError::NoError || !document.isArray()) {
                AppLogger::w(QStringLiteral("Ignored a malformed hand-over from another start"));
                return;
            }
            QStringList arguments;
            for (const QJsonValue& value : document.array()) {
                // One element that is not a text rejects the whole message: ["a","b"] is emitted
                // as two arguments, ["a",1] not at all. An empty array is valid and emits an empty
                // list.
                if (!value.isString()) {
                    AppLogger::w(QStringLiteral("Ignored a malformed hand-over from another start"));
                    return;
                }
                arguments << value.toString();
            }
            emit argumentsReceived(arguments);
        });
    }
}

}  // namespace orvo

#include "moc_single_instance_guard.cpp"
