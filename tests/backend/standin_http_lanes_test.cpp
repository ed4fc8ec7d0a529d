// REST requests of the stand-in served at once, as the hosted backend serves
// them: a read on one connection is not held behind a long row of requests on
// another, while each connection's own requests keep their order.
#include "tests/backend/standin_suite.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>
#include <QUuid>

#include <gtest/gtest.h>

#include <csignal>

namespace orvo::test {
namespace {

// Speaks raw HTTP/1.1 over plain sockets, so that a test decides which connection carries a
// request and can send many without waiting for answers. The tests build request bytes, write them
// while the server process is stopped, let it go on and then cut the received bytes back into
// answers. One test compares progress across two connections, the other checks the order within
// one. Both use the suite's shared server process.
struct Answer {
    int status = 0;
    QByteArray body;
};

class StandinHttpLanesTest : public StandinSuite {
protected:
    void SetUp() override
    {
        // Skipping here keeps the test body from running, so the helpers below may use `server`
        // unchecked.
        if (!server) GTEST_SKIP() << startError.toStdString();
    }

    static QByteArray request(const QByteArray& method, const QByteArray& target, const QByteArray& token,
                              const QByteArray& body = {})
    {
        QByteArray out = method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + server->anonKey() +
                         "\r\nAuthorization: Bearer " + token + "\r\n";
        // Content-Length tells the server where this body ends and the next pipelined request
        // begins. A request without a body ends at the blank line.
        if (!body.isEmpty())
            out += "Content-Type: application/json\r\nPrefer: return=minimal\r\nContent-Length: " +
                   QByteArray::number(body.size()) + "\r\n";
        return out + "\r\n" + body;
    }

    static std::unique_ptr<QTcpSocket> connection()
    {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QStringLiteral("127.0.0.1"), quint16(QUrl(server->url()).port()));
        // Null when no connection stands within ten seconds; the tests assert on it before
        // writing.
        return socket->waitForConnected(10000) ? std::move(socket) : nullptr;
    }

    // The whole answers in `bytes`, in their order; what is left of an unfinished one stays.
    static QList<Answer> takeAnswers(QByteArray& bytes)
    {
        QList<Answer> out;
        for (;;) {
            const qsizetype end = bytes.indexOf("\r\n\r\n");
            if (end < 0) return out;
            const QByteArray head = bytes.left(end);
            // Stays 0 when the header is absent, so such an answer counts as having no body.
            qsizetype length = 0;
            // The name with its colon is 15 characters long; trimming also removes the carriage
            // return left by splitting at the line feed.
            for (const QByteArray& line : head.split('\n'))
                if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
            // Head, four bytes of separator and body must all be there: with a head of 60 bytes
            // and a length of 12, at least 76. Otherwise the bytes wait for the next call.
            if (bytes.size() < end + 4 + length) return out;
            // In "HTTP/1.1 200 OK" the status is the three characters from offset 9.
            out.append({head.mid(9, 3).toInt(), bytes.mid(end + 4, length)});
            bytes.remove(0, end + 4 + length);
        }
    }

    // Holds the server while `write` puts requests in its sockets, so it reads them all at once.
    static void whileHeld(const std::function<void()>& write)
    {
        // The system still accepts bytes for a stopped process, up to its socket buffers. `write`
        // must not wait for an answer, as none can come before SIGCONT.
        ASSERT_EQ(::kill(pid_t(server->processId()), SIGSTOP), 0);
        write();
        ASSERT_EQ(::kill(pid_t(server->processId()), SIGCONT), 0);
    }
};

TEST_F(StandinHttpLanesTest, AReadIsNotHeldBehindALongRowOfRequestsOnAnotherConnection)
{
    const auto a = server->createUser(QStringLiteral("ivo"));
    const auto busy = connection();
    const auto quick = connection();
    ASSERT_TRUE(busy && quick);
    constexpr int kRow = 40;
    QByteArray row;
    for (int i = 0; i < kRow; ++i) row += request("GET", "/rest/v1/messages?select=id", a.accessToken);
    whileHeld([&] {
        // The row first: one thread serving every request in the order read
        // would answer all of it before the read behind it.
        busy->write(row);
        // Hands the bytes to the system now; otherwise they could stay in the socket object until
        // the event loop runs, after the server has resumed.
        busy->flush();
        quick->write(request("GET", "/rest/v1/profiles?select=id&id=eq." + a.id.toUtf8(), a.accessToken));
        quick->flush();
    });
    QByteArray rowBytes, quickBytes;
    QList<Answer> rowAnswers, quickAnswers;
    int rowAnsweredBeforeQuick = -1;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // The row is read before the quick connection, so answers arriving in the same round count
        // as earlier. The count can come out too high but not too low, which makes the final check
        // stricter.
        rowAnswers += takeAnswers(rowBytes += busy->readAll());
        if (quickAnswers.isEmpty()) {
            quickAnswers += takeAnswers(quickBytes += quick->readAll());
            if (!quickAnswers.isEmpty()) rowAnsweredBeforeQuick = int(rowAnswers.size());
        }
        return !quickAnswers.isEmpty() && rowAnswers.size() == kRow;
    }, 20000));
    EXPECT_EQ(quickAnswers.first().status, 200);
    for (const Answer& answer : rowAnswers) EXPECT_EQ(answer.status, 200);
    // Served strictly one after another, the whole row would be done first and the count would be
    // 40.
    EXPECT_LT(rowAnsweredBeforeQuick, kRow);
}

TEST_F(StandinHttpLanesTest, RequestsOfOneConnectionAreServedInTheirOrder)
{
    const auto a = server->createUser(QStringLiteral("uma"));
    const auto b = server->createUser(QStringLiteral("teo"));
    const HttpAnswer made = server->sendJson("POST", QStringLiteral("/rest/v1/rpc/get_or_create_direct_conversation"),
                                             QJsonDocument(QJsonObject{{QStringLiteral("user1_id"), a.id},
                                                                       {QStringLiteral("user2_id"), b.id}}),
                                             a.accessToken);
    ASSERT_EQ(made.status, 200) << made.body.toStdString();
    // The procedure answers with a bare JSON string, which is not parsed as a document here, so
    // the id is the body without its quotes.
    const QString conversation = made.json().isNull() ? QString::fromUtf8(made.body).remove(QLatin1Char('"')) : QString();
    const auto socket = connection();
    ASSERT_TRUE(socket);
    // Each insert followed by a read of its row, all pipelined: every read finds its row.
    constexpr int kPairs = 8;
    QStringList ids;
    QByteArray pipelined;
    for (int i = 0; i < kPairs; ++i) {
        // The ids are chosen by the test, so each read can be written before its insert has been
        // answered.
        ids << QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QJsonObject row{{QStringLiteral("id"), ids.last()}, {QStringLiteral("conversation_id"), conversation},
                              {QStringLiteral("sender_id"), a.id}, {QStringLiteral("content"), QString()},
                              {QStringLiteral("encrypted_content"), QStringLiteral("x")},
                              {QStringLiteral("message_type"), QStringLiteral("text")}};
        pipelined += request("POST", "/rest/v1/messages", a.accessToken, QJsonDocument(row).toJson(QJsonDocument::Compact));
        pipelined += request("GET", "/rest/v1/messages?select=id&id=eq." + ids.last().toUtf8(), a.accessToken);
    }
    whileHeld([&] {
        socket->write(pipelined);
        socket->flush();
    });
    QByteArray bytes;
    QList<Answer> answers;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        answers += takeAnswers(bytes += socket->readAll());
        return answers.size() == 2 * kPairs;
    }, 20000));
    for (int i = 0; i < kPairs; ++i) {
        SCOPED_TRACE(i);
        // Answers come in pairs: for i = 3 the insert is answer 6 and its read answer 7.
        EXPECT_EQ(answers[2 * i].status, 201) << answers[2 * i].body.toStdString();
        EXPECT_EQ(answers[2 * i + 1].status, 200);
        const QJsonArray read = QJsonDocument::fromJson(answers[2 * i + 1].body).array();
        // A read served ahead of its insert would return an empty array. The assertion also guards
        // first() below.
        ASSERT_EQ(read.size(), 1) << answers[2 * i + 1].body.toStdString();
        EXPECT_EQ(read.first().toObject().value(QStringLiteral("id")).toString(), ids[i]);
    }
}

}  // namespace
}  // namespace orvo::test
