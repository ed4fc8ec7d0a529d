// The two reads behind a conversation's recent status pull: the signed-in
// user's own messages of the last hour still on their way (at most 20, newest
// first, from the chat file), and the backend's statuses of those ids (one
// query, 3 s time-out). Stateless; answers come back on the caller's thread.
#pragma once

#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <vector>

namespace orvo::backend {
class RestClient;
class SupabaseQueryService;
}  // namespace orvo::backend

namespace orvo::chat {

class ChatDatabase;

struct MessageStatusRow {
    QString id;
    QString status;
};

class RecentStatusSync {
public:
    static constexpr int kLimit = 20;
    static constexpr qint64 kWindowSecs = 3600;
    static constexpr std::chrono::milliseconds kServerTimeout{3000};

    [[nodiscard]] static QFuture<std::vector<MessageStatusRow>> recentUnfinished(ChatDatabase& database,
                                                                                 const QString& chatId,
                                                                                 const QString& userId);
    // Fails (with the backend's error) when the read failed or timed out.
    [[nodiscard]] static QFuture<std::vector<MessageStatusRow>> serverStatuses(backend::SupabaseQueryService& queries,
                                                                               backend::RestClient& rest,
                                                                               const QStringList& ids,
                                                                               QObject* context);
};

}  // namespace orvo::chat
