// A real chat database file with a group and a direct conversation, a hand
// driven clock, and a stand-in for the backend's status call that records
// each batch and answers with as many failed entries as a test asks.
#pragma once

#include "chat/database/chat_database.h"
#include "chat/database/tables/chats_tables.h"
#include "chat/database/tables/messages_tables.h"
#include "chat/database/tables/users_tables.h"
#include "chat/services/chat_current_user.h"
#include "chat/services/status_rpc.h"
#include "tests/chat/support/fake_status_clock.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>

namespace orvo::test {

// Gives status tests a chat database in a temporary folder and a backend that answers without a
// network. SetUp() writes the two chats and the signed-in user; tests add messages and read them
// back through run(), which blocks until the database work is done. Batches sent through
// RecordingSender are recorded at once, while their answers go through the event loop, so a test
// has to serve events, as await() and waitForBatches() do, before an answer arrives.
inline const QString kMe = QStringLiteral("aaaaaaaa-0000-4000-8000-000000000001");
inline const QString kPeer = QStringLiteral("aaaaaaaa-0000-4000-8000-000000000002");
inline const QString kGroupChat = QStringLiteral("bbbbbbbb-0000-4000-8000-000000000001");
inline const QString kDirectChat = QStringLiteral("bbbbbbbb-0000-4000-8000-000000000002");

// Pads n with zeros to twelve decimal digits, so messageId(7) ends in 000000000007 and ordering by
// id as text is ordering by n.
inline QString messageId(int n) { return QStringLiteral("cccccccc-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')); }

struct RecordedBatch {
    QJsonArray payloads;
    std::optional<QSet<QString>> groupIds;
    [[nodiscard]] QStringList ids() const
    {
        // Keeps payload order; a payload without message_id gives an empty string, so the list is
        // as long as the batch.
        QStringList out;
        for (const QJsonValue& p : payloads) out << p.toObject().value(QStringLiteral("message_id")).toString();
        return out;
    }
};

class RecordingSender {
public:
    // Failed counts for the next answers, in order; then 0.
    std::deque<int> failures;
    // Answers wait here until release() while true.
    bool hold = false;
    std::vector<RecordedBatch> batches;

    chat::StatusBatchSender sender()
    {
        // The returned function holds a pointer to this object, so the RecordingSender must
        // outlive every service that was given it.
        return [this](const QJsonArray& payloads, const std::optional<QSet<QString>>& groups, QObject* context,
                      chat::StatusBatchAnswer done) {
            batches.push_back({payloads, groups});
            int failed = 0;
            // One count is used up per batch: with failures = {1} the first batch reports one
            // failed entry and the next ones none.
            if (!failures.empty()) {
                failed = failures.front();
                failures.pop_front();
            }
            const int n = int(payloads.size());
            // success stays true even when entries failed; only the counts tell. Three payloads
            // with a failure count of 1 give total_updates 3, successful 2, failed 1.
            const QJsonObject answer{{QStringLiteral("success"), true},
                                     {QStringLiteral("results"), QJsonObject{{QStringLiteral("total_updates"), n},
                                                                             {QStringLiteral("successful"), n - failed},
                                                                             {QStringLiteral("failed"), failed}}}};
            // A context destroyed before the answer is delivered drops the answer; a null context
            // never gets one.
            QPointer<QObject> guard(context);
            held_.push_back([guard, done, answer] {
                if (guard) done(answer);
            });
            if (!hold) release();
        };
    }
    void release()
    {
        // Emptying held_ first means each answer is posted once. Posting it to the application
        // object delays it until events are served, so done never runs inside the send call.
        auto answers = std::exchange(held_, {});
        for (auto& a : answers) QMetaObject::invokeMethod(qApp, a, Qt::QueuedConnection);
    }
    bool waitForBatches(size_t n)
    {
        // Counts batches since the fixture was made, and held ones count as well: reaching n does
        // not mean that they were answered.
        return QTest::qWaitFor([&] { return batches.size() >= n; }, 10000);
    }

private:
    std::vector<std::function<void()>> held_;
};

class StatusDatabaseFixture : public ::testing::Test {
protected:
    template <typename Work>
    auto run(Work work)
    {
        auto future = db_->run(std::move(work));
        // A void future has no value to hand back, so it is only waited for; in the other branch
        // result() does the waiting.
        if constexpr (std::is_void_v<std::invoke_result_t<Work, chat::ChatDatabaseBase&>>) {
            future.waitForFinished();
        } else {
            return future.result();
        }
    }
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        db_ = std::make_unique<chat::ChatDatabase>(dir_.filePath(QStringLiteral("orvo_chat.db")));
        run([](chat::ChatDatabaseBase& db) {
            db.chats().insert(chat::ChatsCompanion::insert(kGroupChat, QStringLiteral("group"), QStringLiteral("[]"),
                                                           QStringLiteral("{}"), QStringLiteral("[]"), QStringLiteral("{}")));
            db.chats().insert(chat::ChatsCompanion::insert(kDirectChat, QStringLiteral("direct"), QStringLiteral("[]"),
                                                           QStringLiteral("{}"), QStringLiteral("[]"), QStringLiteral("{}")));
            auto me = chat::UsersCompanion::insert(kMe, QStringLiteral("myself"), QStringLiteral("Me"), QStringLiteral("light"));
            me.isCurrentUser = true;
            db.users().insert(me);
        });
    }

    void addMessage(int n, const QString& conversation, const QString& sender, const QString& status,
                    std::optional<QDateTime> deliveredAt = std::nullopt, int createdOffsetSecs = 0)
    {
        run([=](chat::ChatDatabaseBase& db) {
            auto m = chat::MessagesCompanion::insert(messageId(n), conversation, sender, QStringLiteral("text"), status,
                                                     QStringLiteral("{}"), QStringLiteral("[]"), QStringLiteral("[]"));
            if (deliveredAt) m.deliveredAt = std::optional(sql::DateTime::fromQDateTime(*deliveredAt));
            // Without an offset n sets the time, so message 3 is one second newer than message 2.
            // An offset of 60 gives base + 60 whatever n is, and 0 counts as no offset.
            m.createdAt = sql::DateTime::fromSecsSinceEpoch(1'700'000'000 + (createdOffsetSecs ? createdOffsetSecs : n), true);
            db.messages().insert(m);
        });
    }
    std::optional<chat::Message> message(int n)
    {
        return run([n](chat::ChatDatabaseBase& db) { return db.messages().findByKey(messageId(n)); });
    }
    QString statusOf(int n) { return message(n) ? message(n)->status : QStringLiteral("<none>"); }

    template <typename T>
    static T await(QFuture<T> future)
    {
        // Serves events while waiting, unlike run(), because work that depends on a backend answer
        // could not finish with this thread blocked.
        EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
        return future.isFinished() && future.resultCount() > 0 ? future.result() : T();
    }

    // Declared before db_, so the database is destroyed before its folder is removed.
    QTemporaryDir dir_;
    std::unique_ptr<chat::ChatDatabase> db_;
    FakeStatusClock clock_;
    RecordingSender backend_;
    chat::FixedChatCurrentUser user_{kMe};
};

}  // namespace orvo::test
