// The order in which a conversation's media rows reach the server. The server
// stamps a message's time when its row arrives, and both ends sort by that
// time; uploads finish in any order (a small picture overtakes a large one),
// so a row whose file is stored waits here until the rows asked for before it
// in the same conversation have gone up, failed, or left the line.
//
// Lives on the upload manager's thread; plain bookkeeping, no I/O.
#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

namespace orvo::chat {

class InsertLine {
public:
    // In the order the sends were asked for; a second join of an id is ignored.
    void join(const QString& conversationId, const QString& messageId);
    // Runs `insert` now when no earlier id of its conversation is in the line
    // (or the id never joined), else once they have all left.
    void whenFirst(const QString& messageId, std::function<void()> insert);
    // Gone up, failed, cancelled or paused: the ids behind it may go, and its own
    // parked step, if any, runs now. Idempotent.
    void leave(const QString& messageId);
    [[nodiscard]] bool holds(const QString& messageId) const { return conversationOf_.contains(messageId); }

private:
    [[nodiscard]] bool isFirst(const QString& messageId) const;
    void runReady(const QString& conversationId);

    QHash<QString, QList<QString>> lines_;     // conversation -> ids, asked order
    QHash<QString, QString> conversationOf_;   // id -> conversation
    QHash<QString, std::function<void()>> parked_;
};

}  // namespace orvo::chat
