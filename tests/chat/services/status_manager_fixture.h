// The status gate with its acknowledgement service and retry queue over the
// status test fixture's database, recorded backend and hand-driven clock.
#pragma once

#include "chat/services/delivery_acknowledgment_service.h"
#include "chat/services/message_status_manager.h"
#include "chat/services/status_retry_queue_service.h"
#include "tests/chat/services/status_test_fixture.h"

namespace orvo::test {

// Runs the status manager, the acknowledgement service and the retry queue together on one chat
// database, with time moved by hand. A test sends a status through update() or queues an entry
// directly, advances the clock, then reads the queue table back as QueueRow values. runs_ goes up
// with each finished queue run, which is how advanceToRun() knows that one has ended.
// makeServices() can be called again in mid-test: the services are new, but the database and its
// queued rows stay, as after a program restart.
struct QueueRow {
    QString messageId;
    QString source;
    qint64 retryCount = 0;
    qint64 nextRetryAt = 0;
    qint64 targetTimestamp = 0;
};

class StatusManagerFixture : public StatusDatabaseFixture {
protected:
    void SetUp() override
    {
        // Opens db_, which the services take by reference, so it has to come first.
        StatusDatabaseFixture::SetUp();
        makeServices();
    }
    void makeServices()
    {
        // The manager was given the other two services and the queue was handed the
        // acknowledgement service, so users go before what they use.
        manager_.reset();
        queue_.reset();
        acks_.reset();
        acks_ = std::make_unique<chat::DeliveryAcknowledgmentService>(*db_, user_, backend_.sender(), clock_);
        queue_ = std::make_unique<chat::StatusRetryQueueService>(*db_, clock_);
        manager_ = std::make_unique<chat::MessageStatusManager>(*db_, *acks_, queue_.get(), user_, clock_);
        // The queue is built before the manager, so it can be handed both pointers only here.
        queue_->setSharedServices(acks_.get(), manager_.get());
        QObject::connect(queue_.get(), &chat::StatusRetryQueueService::runFinished, [this] { ++runs_; });
    }
    std::vector<QueueRow> queueRows()
    {
        return run([](chat::ChatDatabaseBase& db) {
            std::vector<QueueRow> rows;
            for (const auto& r : db.connection().query(
                     "SELECT message_id, source, retry_count, next_retry_at, target_timestamp FROM status_retry_queue "
                     "ORDER BY message_id")) {
                rows.push_back({r.value(QStringLiteral("message_id")).text(), r.value(QStringLiteral("source")).text(),
                                r.value(QStringLiteral("retry_count")).integer(),
                                r.value(QStringLiteral("next_retry_at")).text().toLongLong(),
                                r.value(QStringLiteral("target_timestamp")).text().toLongLong()});
            }
            return rows;
        });
    }
    // Moves the clock and waits for the queue run that this starts.
    void advanceToRun(qint64 ms)
    {
        // Taken before the clock moves, so a run that finishes inside advance() is counted too.
        const int before = runs_;
        clock_.advance(ms);
        EXPECT_TRUE(QTest::qWaitFor([&] { return runs_ > before; }, 10000));
    }
    bool update(int n, const char* status, chat::StatusUpdateSource source, bool force = false,
                std::optional<QDateTime> time = std::nullopt)
    {
        return await(manager_->updateMessageStatus(messageId(n), QString::fromLatin1(status), source, force, time));
    }

    std::unique_ptr<chat::DeliveryAcknowledgmentService> acks_;
    std::unique_ptr<chat::StatusRetryQueueService> queue_;
    std::unique_ptr<chat::MessageStatusManager> manager_;
    // Not reset by makeServices(), so tests compare it with an earlier value.
    int runs_ = 0;
};

}  // namespace orvo::test
