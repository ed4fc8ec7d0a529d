// Who a group's participant rows say is still a member: a removed member's
// row stays on the server, marked with when they left.
#include "app/features/chat/session_group_watch.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

QJsonObject participant(const QString& user, const QJsonValue& leftAt = QJsonValue::Null)
{
    return QJsonObject{{QStringLiteral("user_id"), user}, {QStringLiteral("left_at"), leftAt}};
}

TEST(SessionGroupWatchMembers, AMemberIsOneWhoseRowHasNotLeft)
{
    const QString left = QStringLiteral("2026-12-19T10:00:00Z");
    struct Case {
        const char* name;
        QJsonArray rows;
        QString user;
        bool member;
    } cases[] = {
        {"listed", {participant("bob"), participant("alice")}, "alice", true},
        {"listed without a left_at column", {QJsonObject{{"user_id", "alice"}}}, "alice", true},
        {"removed: the row stays, marked left", {participant("bob"), participant("alice", left)}, "alice", false},
        {"not listed", {participant("bob")}, "alice", false},
        {"no rows (not allowed to read them)", {}, "alice", false},
        {"nobody signed in", {participant("")}, "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(orvo::SessionGroupWatch::holdsMember(c.rows, c.user), c.member) << c.name;
}

}  // namespace
