// The order rows of one conversation go up in: a row waits for those asked
// for before it, whichever way they leave the line, and never for another
// conversation's.
#include "chat/transfer/insert_line.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace orvo::chat {
namespace {

TEST(InsertLine, ARowWaitsOnlyForTheRowsAskedBeforeItInItsConversation)
{
    InsertLine line;
    QStringList ran;
    const auto insert = [&](const QString& id) { return [&ran, id] { ran << id; }; };
    line.join(QStringLiteral("c1"), QStringLiteral("a"));
    line.join(QStringLiteral("c1"), QStringLiteral("b"));
    line.join(QStringLiteral("c1"), QStringLiteral("c"));
    line.join(QStringLiteral("c2"), QStringLiteral("x"));
    line.join(QStringLiteral("c1"), QStringLiteral("a"));  // a second join keeps the first place

    line.whenFirst(QStringLiteral("c"), insert(QStringLiteral("c")));
    line.whenFirst(QStringLiteral("b"), insert(QStringLiteral("b")));
    line.whenFirst(QStringLiteral("x"), insert(QStringLiteral("x")));        // another conversation
    line.whenFirst(QStringLiteral("alone"), insert(QStringLiteral("alone")));  // never joined
    EXPECT_EQ(ran, (QStringList{QStringLiteral("x"), QStringLiteral("alone")}));

    line.whenFirst(QStringLiteral("a"), insert(QStringLiteral("a")));
    EXPECT_EQ(ran.last(), QStringLiteral("a"));
    line.leave(QStringLiteral("a"));  // a's row is up: b goes, c still waits for b
    EXPECT_EQ(ran.last(), QStringLiteral("b"));
    line.leave(QStringLiteral("a"));
    EXPECT_EQ(ran.size(), 4);
    line.leave(QStringLiteral("b"));
    EXPECT_EQ(ran.last(), QStringLiteral("c"));
    line.leave(QStringLiteral("c"));
    EXPECT_FALSE(line.holds(QStringLiteral("c")));
}

TEST(InsertLine, OneThatLeavesWhileWaitingGoesOnAndFreesThoseBehindIt)
{
    InsertLine line;
    QStringList ran;
    for (const char* id : {"a", "b", "c"}) line.join(QStringLiteral("c1"), QString::fromLatin1(id));
    line.whenFirst(QStringLiteral("b"), [&] { ran << QStringLiteral("b"); });
    line.whenFirst(QStringLiteral("c"), [&] { ran << QStringLiteral("c"); });
    // b is cancelled while it waits for a: its own step runs (to clean up), c still waits for a.
    line.leave(QStringLiteral("b"));
    EXPECT_EQ(ran, QStringList{QStringLiteral("b")});
    // a never got to upload (failed, paused): c goes.
    line.leave(QStringLiteral("a"));
    EXPECT_EQ(ran, (QStringList{QStringLiteral("b"), QStringLiteral("c")}));
}

}  // namespace
}  // namespace orvo::chat
