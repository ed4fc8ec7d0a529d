#include "chat/transfer/worker_ports.h"
#include "tests/support/try_wait.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>

namespace orvo::chat {
namespace {

TEST(WorkerPortsTest, PostFromAnotherThreadRunsOnTheReceiversThread)
{
    QObject receiver;
    QList<PortMessage> got;
    QThread* seenOn = nullptr;
    WorkerPorts::registerPort(QStringLiteral("port_a"), &receiver, [&](const PortMessage& message) {
        got.append(message);
        seenOn = QThread::currentThread();
    });
    std::unique_ptr<QThread> writer(QThread::create([] {
        EXPECT_TRUE(WorkerPorts::post(QStringLiteral("port_a"), {{QStringLiteral("event"), QStringLiteral("download_update")},
                                                                 {QStringLiteral("msgId"), QStringLiteral("m1")}}));
    }));
    writer->start();
    writer->wait();
    ORVO_TRY_COMPARE(got.size(), 1);
    EXPECT_EQ(got.first().value(QStringLiteral("msgId")), QStringLiteral("m1"));
    EXPECT_EQ(seenOn, QThread::currentThread());
}

TEST(WorkerPortsTest, NoReceiverAfterItIsGoneOrRemoved)
{
    EXPECT_FALSE(WorkerPorts::post(QStringLiteral("port_none"), {}));
    auto receiver = std::make_unique<QObject>();
    int calls = 0;
    WorkerPorts::registerPort(QStringLiteral("port_b"), receiver.get(), [&](const PortMessage&) { ++calls; });
    EXPECT_TRUE(WorkerPorts::post(QStringLiteral("port_b"), {}));
    // A queued post to a receiver destroyed before it ran is dropped.
    receiver.reset();
    EXPECT_FALSE(WorkerPorts::post(QStringLiteral("port_b"), {}));
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);

    QObject other;
    QObject second;
    WorkerPorts::registerPort(QStringLiteral("port_c"), &other, [&](const PortMessage&) { ++calls; });
    WorkerPorts::removePort(QStringLiteral("port_c"), &second);  // not its receiver: stays
    EXPECT_TRUE(WorkerPorts::post(QStringLiteral("port_c"), {}));
    WorkerPorts::removePort(QStringLiteral("port_c"), &other);
    EXPECT_FALSE(WorkerPorts::post(QStringLiteral("port_c"), {}));
    ORVO_TRY_COMPARE(calls, 1);
}

}  // namespace
}  // namespace orvo::chat
