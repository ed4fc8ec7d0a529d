// Copies of messages and message records with some fields replaced, as the
// pending list and the status update use them.
#include "chat/database/tables/messages_tables.h"

#include <gtest/gtest.h>

using namespace orvo;
using namespace orvo::chat;

namespace {

// The ids are 36 characters long, the length of a UUID text. The message starts with a failure
// reason, so that a copy can be seen to keep, replace or clear it.
Message failedMessage()
{
    Message m;
    m.id = QString(36, QLatin1Char('m'));
    m.conversationId = QString(36, QLatin1Char('c'));
    m.status = QStringLiteral("failed");
    m.failureReason = QStringLiteral("offline");
    return m;
}

TEST(MessageCopy, ReplacesOnlyThePresentFields)
{
    const Message base = failedMessage();
    struct Case {
        const char* what;
        // A field left out of the braces is absent and keeps the base's value, while a field set
        // to nullopt is present and overwrites the value with null. The third case depends on that
        // difference.
        MessagesCompanion changes;
        QString status;
        std::optional<QString> reason;
        QString conversation;
    };
    const QString other(36, QLatin1Char('d'));
    const std::vector<Case> cases = {
        {"status alone keeps the reason", MessagesCompanion{.status = QStringLiteral("sent")}, "sent", "offline",
         base.conversationId},
        {"status and reason", MessagesCompanion{.status = QStringLiteral("failed"), .failureReason = QStringLiteral("x")},
         "failed", "x", base.conversationId},
        {"a present null clears the reason", MessagesCompanion{.failureReason = std::nullopt}, "failed", std::nullopt,
         base.conversationId},
        {"another conversation", MessagesCompanion{.conversationId = other}, "failed", "offline", other},
    };
    for (const Case& c : cases) {
        const Message copy = base.copyWith(c.changes);
        EXPECT_EQ(copy.status, c.status) << c.what;
        EXPECT_EQ(copy.failureReason, c.reason) << c.what;
        EXPECT_EQ(copy.conversationId, c.conversation) << c.what;
        EXPECT_EQ(copy.id, base.id) << c.what;
    }
    // Comparing whole messages also covers the fields that the table doesn't check one by one.
    EXPECT_EQ(base.copyWith({}), base);
}

TEST(MessageCopy, ARecordGainsThePresentSlotsOfTheChanges)
{
    const sql::DateTime now = sql::DateTime::fromMSecsSinceEpoch(1'700'000'000'000, true);
    MessagesCompanion record;
    record.status = QStringLiteral("delivered");
    record.updatedAt = now;
    // Only deliveredAt is present in the changes, so status and updatedAt must come through from
    // the record.
    const MessagesCompanion copy = record.copyWith(MessagesCompanion{.deliveredAt = now});
    MessagesCompanion expected = record;
    expected.deliveredAt = now;
    EXPECT_EQ(copy, expected);
    // Status, updatedAt and deliveredAt make three columns. readAt was set on neither side, so it
    // must stay absent and not turn into a present null.
    EXPECT_EQ(copy.toColumns().size(), 3u);
    EXPECT_FALSE(copy.readAt.present());
}

}  // namespace
