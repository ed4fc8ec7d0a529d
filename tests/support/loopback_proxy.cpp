/*
 * Relays bytes between each accepted loopback connection and a second socket opened to the target
 * port, running on the signals of Qt's event loop. Client bytes are first read by tapClient(),
 * then kept by holdRequest() or passed on. Server bytes go through toClient(), which cuts
 * WebSocket traffic into frames and lets the current mode decide what becomes of data frames. The
 * two sockets of a connection share one Tap, which carries the parse state and whatever is being
 * kept back.
 */
#include "tests/support/loopback_proxy.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace orvo::test {

namespace {

// Takes one whole frame off the front of `buffer`: its bytes as sent, its
// opcode and its unmasked payload. False until the frame is complete.
bool takeFrame(QByteArray& buffer, QByteArray& raw, int& opcode, QByteArray& payload)
{
    // A false return leaves the buffer as it was, so the caller can append more bytes and try
    // again.
    if (buffer.size() < 2) return false;
    const auto byte = [&](qsizetype i) { return quint8(buffer.at(i)); };
    const bool masked = byte(1) & 0x80;
    quint64 length = byte(1) & 0x7f;
    qsizetype pos = 2;
    // Lengths up to 125 sit in the second byte itself. 126 means the next two bytes hold the
    // length, high byte first: 0x01 0x00 gives 256. 127 means the next eight do.
    if (length == 126) {
        if (buffer.size() < 4) return false;
        length = (quint64(byte(2)) << 8) | byte(3);
        pos = 4;
    } else if (length == 127) {
        if (buffer.size() < 10) return false;
        length = 0;
        for (int i = 2; i < 10; ++i) length = (length << 8) | byte(i);
        pos = 10;
    }
    QByteArray mask;
    if (masked) {
        if (buffer.size() < pos + 4) return false;
        mask = buffer.mid(pos, 4);
        pos += 4;
    }
    // The checks above keep pos within the buffer, so the subtraction is never negative. Comparing
    // as unsigned 64-bit keeps a huge announced length from turning negative in a cast.
    if (quint64(buffer.size() - pos) < length) return false;
    // Copied before unmasking, so raw can be forwarded exactly as it came.
    raw = buffer.left(pos + qsizetype(length));
    payload = buffer.mid(pos, qsizetype(length));
    if (masked)
        for (qsizetype i = 0; i < payload.size(); ++i) payload[i] = char(payload[i] ^ mask[i % 4]);
    opcode = byte(0) & 0x0f;
    buffer.remove(0, pos + qsizetype(length));
    return true;
}

constexpr const char* kHeaderEnd = "\r\n\r\n";

}  // namespace

LoopbackProxy::LoopbackProxy(quint16 targetPort, QObject* parent)
    : QObject(parent), server_(new QTcpServer(this)), targetPort_(targetPort)
{
    connect(server_, &QTcpServer::newConnection, this, &LoopbackProxy::onNewConnection);
}

LoopbackProxy::~LoopbackProxy() { cutConnections(); }

bool LoopbackProxy::start()
{
    // Port 0 lets the system choose; the chosen port is kept so that allow() can listen on the
    // same one again.
    if (!server_->listen(QHostAddress::LocalHost, 0)) return false;
    port_ = server_->serverPort();
    return true;
}

QString LoopbackProxy::url() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

void LoopbackProxy::onNewConnection()
{
    while (QTcpSocket* client = server_->nextPendingConnection()) {
        ++accepted_;
        auto* upstream = new QTcpSocket(this);
        client->setParent(this);
        // What the client sends before the server side is connected waits here.
        auto early = std::make_shared<QByteArray>();
        auto tap = std::make_shared<Tap>();
        connect(client, &QTcpSocket::readyRead, upstream, [this, client, upstream, early, tap] {
            const QByteArray data = client->readAll();
            tapClient(*tap, data);
            // Must follow tapClient(), which sets the upgradeAsked that holdRequest() reads.
            if (holdRequest(*tap, data)) return;
            if (upstream->state() == QAbstractSocket::ConnectedState) {
                upstream->write(data);
            } else {
                early->append(data);
            }
        });
        connect(upstream, &QTcpSocket::connected, client, [upstream, early] {
            if (!early->isEmpty()) upstream->write(std::exchange(*early, {}));
        });
        // The lambdas copy the pair, yet all copies share one Tap, and their QPointers turn null
        // once a socket is deleted.
        const Pair pair{client, upstream, tap};
        connect(upstream, &QTcpSocket::readyRead, client, [this, pair] { toClient(pair, pair.upstream->readAll()); });
        const auto close = [pair] { closePair(pair); };
        connect(client, &QTcpSocket::disconnected, this, close);
        connect(upstream, &QTcpSocket::disconnected, this, close);
        connect(upstream, &QTcpSocket::errorOccurred, this, close);
        // The entry outlives its sockets and goes only in cutConnections(), so loops over pairs_
        // test the pointers first.
        pairs_.append(pair);
        // The target port is read here, so setTargetPort() leaves existing connections where they
        // are.
        upstream->connectToHost(QHostAddress::LocalHost, targetPort_);
    }
}

void LoopbackProxy::tapClient(Tap& tap, const QByteArray& data)
{
    tap.fromClient.append(data);
    if (!tap.clientFrames) {
        const qsizetype end = tap.fromClient.indexOf(kHeaderEnd);
        if (end < 0) return;
        tap.headerRead = true;
        tap.upgradeAsked = tap.fromClient.left(end).toLower().contains("upgrade: websocket");
        tap.clientFrames = tap.upgradeAsked;
        // Drops the header with its four-byte end mark; bytes behind it may already be the first
        // frames.
        tap.fromClient.remove(0, end + 4);
        // Without an upgrade clientFrames stays false, so later data on this connection is
        // searched for a header again.
        if (!tap.clientFrames) {
            tap.fromClient.clear();
            return;
        }
    }
    QByteArray raw, payload;
    int opcode = 0;
    while (takeFrame(tap.fromClient, raw, opcode, payload)) {
        // Opcode 1 is a text frame; frames of other kinds are taken off the buffer but not
        // recorded.
        if (opcode != 1) continue;
        clientTexts_.append(QString::fromUtf8(payload));
        emit clientText(clientTexts_.last());
    }
}

bool LoopbackProxy::holdRequest(Tap& tap, const QByteArray& data)
{
    // Once a request is held, later bytes of its connection join it, which keeps their order.
    if (!tap.heldRequest.isEmpty()) {
        tap.heldRequest.append(data);
        return true;
    }
    if (heldLine_.isEmpty() || tap.upgradeAsked) return false;
    const qsizetype lineEnd = data.indexOf("\r\n");
    if (!data.left(lineEnd < 0 ? data.size() : lineEnd).contains(heldLine_)) return false;
    tap.heldRequest = data;
    return true;
}

void LoopbackProxy::releaseRequests()
{
    // Ends the matching for later requests too, not just for those held now.
    heldLine_.clear();
    for (const Pair& pair : std::as_const(pairs_)) {
        const QByteArray data = std::exchange(pair.tap->heldRequest, {});
        if (!data.isEmpty() && pair.upstream && pair.upstream->state() == QAbstractSocket::ConnectedState)
            pair.upstream->write(data);
    }
}

int LoopbackProxy::heldRequests() const
{
    int n = 0;
    for (const Pair& pair : pairs_) n += pair.tap->heldRequest.isEmpty() ? 0 : 1;
    return n;
}

void LoopbackProxy::toClient(const Pair& pair, const QByteArray& data)
{
    if (!pair.client) return;
    Tap& tap = *pair.tap;
    if (!tap.upgradeAsked) return void(pair.client->write(data));
    tap.fromServer.append(data);
    if (!tap.serverFrames) {
        const qsizetype end = tap.fromServer.indexOf(kHeaderEnd);
        if (end < 0) return;
        // The upgrade reply passes in every mode; only frames after it can be held, doubled or
        // swapped.
        pair.client->write(tap.fromServer.left(end + 4));
        tap.fromServer.remove(0, end + 4);
        tap.serverFrames = true;
    }
    QByteArray raw, payload;
    int opcode = 0;
    while (takeFrame(tap.fromServer, raw, opcode, payload)) {
        // Control frames (close, ping, pong) always go straight through.
        if (opcode >= 8) pair.client->write(raw);
        else sendFrame(pair, raw);
    }
}

void LoopbackProxy::sendFrame(const Pair& pair, const QByteArray& frame)
{
    Tap& tap = *pair.tap;
    switch (mode_) {
    case FrameMode::pass: pair.client->write(frame); break;
    case FrameMode::hold: tap.held.append(frame); break;
    case FrameMode::duplicate:
        pair.client->write(frame);
        pair.client->write(frame);
        break;
    case FrameMode::reorder:
        // For frames A, B, C: A waits, B arrives and goes out before A, then C waits for a
        // partner.
        if (!tap.pairFirst) {
            tap.pairFirst = frame;
        } else {
            pair.client->write(frame);
            pair.client->write(*std::exchange(tap.pairFirst, std::nullopt));
        }
        break;
    }
}

void LoopbackProxy::setServerFrameMode(FrameMode mode)
{
    mode_ = mode;
    // Leaving a mode sends what it kept back, so no frame is stranded: held frames here, a lone
    // unpaired one below.
    if (mode != FrameMode::hold) releaseHeldFrames();
    if (mode != FrameMode::reorder) {
        for (const Pair& pair : std::as_const(pairs_))
            if (pair.client && pair.tap->pairFirst) pair.client->write(*std::exchange(pair.tap->pairFirst, std::nullopt));
    }
}

void LoopbackProxy::releaseHeldFrames()
{
    for (const Pair& pair : std::as_const(pairs_)) {
        if (!pair.client) continue;
        for (const QByteArray& frame : std::exchange(pair.tap->held, {})) pair.client->write(frame);
    }
}

int LoopbackProxy::heldFrames() const
{
    int n = 0;
    for (const Pair& pair : pairs_) n += int(pair.tap->held.size());
    return n;
}

// Runs when either side disconnects or the upstream fails, and may run again for the same pair;
// the null test and deleteLater() allow for that.
void LoopbackProxy::closePair(const Pair& pair)
{
    for (const QPointer<QAbstractSocket>& socket : {pair.client, pair.upstream}) {
        if (!socket) continue;
        // Hand over what already arrived before closing the other side.
        if (socket == pair.client && pair.upstream && pair.upstream->bytesAvailable() > 0) {
            socket->write(pair.upstream->readAll());
        }
        socket->disconnectFromHost();
        socket->deleteLater();
    }
}

int LoopbackProxy::openWebSockets() const
{
    int open = 0;
    for (const Pair& pair : pairs_)
        if (pair.client && pair.client->state() == QAbstractSocket::ConnectedState &&
            (!pair.tap->headerRead || pair.tap->upgradeAsked))
            ++open;
    return open;
}

void LoopbackProxy::cutConnections()
{
    for (const Pair& pair : std::as_const(pairs_)) {
        // abort() drops unsent data and closes at once, unlike disconnectFromHost(), which waits
        // for pending writes.
        if (pair.client) pair.client->abort();
        if (pair.upstream) pair.upstream->abort();
        closePair(pair);
    }
    pairs_.clear();
}

void LoopbackProxy::refuse()
{
    refusing_ = true;
    // The listener closes before the cut, so a client that reconnects at once is refused.
    server_->close();
    cutConnections();
}

bool LoopbackProxy::allow()
{
    refusing_ = false;
    if (server_->isListening()) return true;
    return server_->listen(QHostAddress::LocalHost, port_);
}

}  // namespace orvo::test
