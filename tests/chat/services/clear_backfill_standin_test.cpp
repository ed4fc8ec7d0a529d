// A cleared conversation on the stand-in over the test cluster: once B has
// cleared it, a backfill that reads the server's older rows again (a cursor
// set back) stores none of them, while a message written after the clear
// still arrives.
#include "chat/services/backfill_cursor.h"
#include "chat/services/chat_clearing.h"
#include "chat/services/message_catchup.h"
#include "chat/services/message_service.h"
#include "chat/services/sync_coordinator.h"
#include "tests/chat/services/receive_standin_fixture.h"

#include <QSettings>

namespace orvo::test {
namespace {

class ClearBackfillStandin : public ReceiveStandin {
protected:
    void SetUp() override
    {
        ReceiveStandin::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(QTest::qWaitFor([] { return logged(QStringLiteral("SYNC COORDINATOR: Sync finished")) >= 1; }, 30000));
    }
};

TEST_F(ClearBackfillStandin, ClearedMessagesDoNotReturnWithTheNextBackfill)
{
    const QString conversation = direct();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // This installation has run for an hour, so a backfill reads rows of the last minutes.
    QSettings().setValue(chat::BackfillCursor::firstLoginKey(b.id), now.addSecs(-3600).toString(Qt::ISODateWithMs));
    QStringList before;
    for (int i = 0; i < 3; ++i)
        before << send(plainRow(a->id(), conversation,
                                {{"created_at", now.addSecs(-60 + i).toString(Qt::ISODateWithMs)}, {"content", "old"}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedCount(conversation) == 3; }, 20000));

    auto cleared = chat::ChatClearing(*database).clearChat(conversation);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cleared.isFinished(); }, 20000));
    EXPECT_EQ(cleared.result().rows, 3);
    ASSERT_EQ(storedCount(conversation), 0);

    // The backfill reads the older rows again; one written after the clear comes with them.
    const QString after = send(plainRow(a->id(), conversation, {{"content", "new"}}));
    ASSERT_TRUE(QTest::qWaitFor([] { return !chat::SyncCoordinator::instance().isSyncing(); }, 30000));
    QSettings().setValue(chat::BackfillCursor::preferenceKey(b.id), now.addSecs(-600).toString(Qt::ISODateWithMs));
    ASSERT_TRUE(runSync());
    ASSERT_TRUE(waitStored(after));
    for (const QString& id : before) EXPECT_FALSE(stored(id).has_value()) << id.toStdString();
    EXPECT_EQ(storedCount(conversation), 1);
    EXPECT_GE(logged(QStringLiteral("predates the clear of ") + conversation), 3);
    // Passed, not failed: the cursor moved beyond them and none waits as a row that would not store.
    const chat::BackfillCursor cursor = chat::BackfillCursor::parse(QSettings().value(chat::BackfillCursor::preferenceKey(b.id)).toString());
    EXPECT_EQ(cursor.id, std::optional(after));
    const QString skipped = QSettings().value(QStringLiteral("sync_skipped_rows_") + b.id).toString();
    for (const QString& id : before) EXPECT_FALSE(skipped.contains(id));
}

}  // namespace
}  // namespace orvo::test
