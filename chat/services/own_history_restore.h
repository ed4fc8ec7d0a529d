// The user's own messages brought back after a sign-in on a device whose chat
// file is new (or was lost): the backfill reads only the others' rows, as the
// receive path stores only those, so without this a conversation came back
// with its received half only. From the backfill's reach (the first login on
// this machine), 200 rows a page in the server's order; each opened as it was
// sealed (its group's epoch key, else the direct conversation's secret with
// the other member) and stored with the server's status, counting as unread
// nothing. A direct text no key here opens any more (sealed under the device
// key of another device) is stored saying so; a group one waits locked for
// its epoch key, as a received one does. "sync_own_history_from_<user id>"
// holds where the restore stands until every page is stored, so a process
// ended meanwhile goes on where it stood. Lives on the message service's thread.
#pragma once

#include "chat/services/catchup_ports.h"

#include <QFuture>
#include <QHash>
#include <QJsonArray>
#include <QObject>
#include <QPromise>

#include <memory>
#include <optional>

namespace orvo::chat {

class ChatDatabase;
class ConversationKinds;
struct ChatMessage;

class OwnHistoryRestore : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 200;
    static QString progressKey(const QString& userId) { return QStringLiteral("sync_own_history_from_") + userId; }

    struct Parts {
        ChatDatabase& database;
        ConversationKinds* kinds = nullptr;
        QString userId;
        CatchupPorts ports;
    };
    explicit OwnHistoryRestore(Parts parts, QObject* parent = nullptr);
    ~OwnHistoryRestore() override;

    // Due from `from` on (a server time), unless one is under way already.
    static void schedule(const QString& userId, const QString& from);
    [[nodiscard]] static bool isDue(const QString& userId);
    static void forget(const QString& userId);
    // The pages still due, stored; answers when done or stopped by a failure
    // (the rest then waits for the next call). Never fails.
    [[nodiscard]] QFuture<void> restore();

private:
    struct Pass;
    using PassPtr = std::shared_ptr<Pass>;

    void readPage(const PassPtr& pass);
    void openRow(const PassPtr& pass, int index);
    void openWith(const PassPtr& pass, int index, const std::optional<QString>& peer);
    void storePage(const PassPtr& pass);
    void end(const PassPtr& pass);

    Parts parts_;
    std::shared_ptr<QPromise<void>> ongoing_;  // the answer of the pass under way
    QHash<QString, std::optional<QString>> peers_;  // a direct conversation's other member
};

}  // namespace orvo::chat
