#include "chat/transfer/insert_line.h"

namespace orvo::chat {

void InsertLine::join(const QString& conversationId, const QString& messageId)
{
    if (conversationOf_.contains(messageId)) return;
    conversationOf_.insert(messageId, conversationId);
    lines_[conversationId].append(messageId);
}

bool InsertLine::isFirst(const QString& messageId) const
{
    const auto conversation = conversationOf_.constFind(messageId);
    if (conversation == conversationOf_.constEnd()) return true;
    const QList<QString>& line = lines_.value(*conversation);
    return line.isEmpty() || line.first() == messageId;
}

void InsertLine::whenFirst(const QString& messageId, std::function<void()> insert)
{
    if (isFirst(messageId)) return insert();
    parked_.insert(messageId, std::move(insert));
}

void InsertLine::leave(const QString& messageId)
{
    const auto found = conversationOf_.find(messageId);
    if (found == conversationOf_.end()) return;
    const QString conversation = *found;
    conversationOf_.erase(found);
    QList<QString>& line = lines_[conversation];
    line.removeOne(messageId);
    if (line.isEmpty()) lines_.remove(conversation);
    // One that left while it waited (cancelled) goes on at once: its own step
    // reads the row and cleans up what a cancel leaves behind.
    if (std::function<void()> own = parked_.take(messageId)) own();
    runReady(conversation);
}

void InsertLine::runReady(const QString& conversationId)
{
    // The head's insert runs; it leaves the line when its answer comes, which
    // lets the next one go, so at most one runs per conversation.
    const QList<QString> line = lines_.value(conversationId);
    if (line.isEmpty()) return;
    const QString head = line.first();
    if (std::function<void()> insert = parked_.take(head)) insert();
}

}  // namespace orvo::chat
