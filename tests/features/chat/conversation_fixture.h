// A conversation for the screen's tests: a real chat database file, its
// message window fed whole lists as the live query delivers them, the pending
// list, and the entries model over both.
#pragma once

#include "app/features/chat/models/conversation_entries_model.h"

#include "chat/database/chat_database.h"
#include "chat/state/paginated_messages_notifier.h"
#include "chat/state/pending_messages.h"

#include "tests/chat/support/fake_status_clock.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace orvo::test {

inline const QString kFixtureChat = QStringLiteral("aaaaaaaa-0000-4000-8000-000000000001");
inline const QString kFixtureOtherChat = QStringLiteral("aaaaaaaa-0000-4000-8000-000000000002");
inline const QString kAlice = QStringLiteral("cccccccc-0000-4000-8000-00000000000a");
inline const QString kBob = QStringLiteral("cccccccc-0000-4000-8000-00000000000b");

inline QString messageIdOf(int n) { return QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')); }

// Message n of the conversation, a minute after message n - 1 unless `secs` says when.
inline chat::Message messageRow(int n, const QString& type = QStringLiteral("text"), qint64 secs = -1,
                                const QString& sender = kBob)
{
    chat::Message m;
    m.id = messageIdOf(n);
    m.conversationId = kFixtureChat;
    m.senderId = sender;
    m.type = type;
    m.status = QStringLiteral("sent");
    m.reactions = QStringLiteral("{}");
    m.content = QStringLiteral("message %1").arg(n);
    m.sequenceNumber = n;
    m.createdAt = sql::DateTime::fromSecsSinceEpoch(1'710'000'000 + (secs < 0 ? n * 60 : secs), true);
    return m;
}

// Stores rows as the receive path would, with the columns the screen shows.
inline void storeMessages(chat::ChatDatabase& db, const std::vector<chat::Message>& rows)
{
    db.run([rows](chat::ChatDatabaseBase& base) {
          for (const chat::Message& m : rows) {
              auto c = chat::MessagesCompanion::insert(m.id, m.conversationId, m.senderId, m.type, m.status, m.reactions,
                                                       QStringLiteral("[]"), QStringLiteral("[]"));
              c.content = m.content;
              c.sequenceNumber = m.sequenceNumber;
              c.createdAt = m.createdAt;
              c.replyToMessageId = m.replyToMessageId;
              c.replyPreview = m.replyPreview;
              c.isForwarded = m.isForwarded;
              c.originalFilename = m.originalFilename;
              base.messages().insert(c);
          }
      }).waitForFinished();
}

class ConversationFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        db_ = std::make_unique<chat::ChatDatabase>(dir_.filePath(QStringLiteral("orvo_chat.db")));
        window_ = std::make_unique<chat::PaginatedMessagesNotifier>(*db_, kFixtureChat, clock_);
        QSignalSpy offered(window_.get(), &chat::PaginatedMessagesNotifier::snapshotOffered);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !offered.isEmpty(); }));
        clock_.advance(chat::PaginatedMessagesNotifier::coalesceMs);
        model_.setUserId(kAlice);
        model_.setSources(window_.get(), &pending_, kFixtureChat, kBob);
    }
    void TearDown() override
    {
        model_.detach();
        window_->dispose();
    }
    // The conversation's whole list as the live query would deliver it.
    void deliver(const std::vector<chat::Message>& rows)
    {
        window_->offerSnapshot(rows);
        clock_.advance(chat::PaginatedMessagesNotifier::coalesceMs);
    }
    QStringList keys() const
    {
        QStringList out;
        for (int r = 0; r < model_.rowCount(); ++r) out << model_.entry(r).key;
        return out;
    }

    QTemporaryDir dir_;
    std::unique_ptr<chat::ChatDatabase> db_;
    FakeStatusClock clock_;
    std::unique_ptr<chat::PaginatedMessagesNotifier> window_;
    chat::PendingMessages pending_;
    ConversationEntriesModel model_;
};

}  // namespace orvo::test
