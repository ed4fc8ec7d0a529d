// The loaded window of one conversation's stored messages, as an item model
// the conversation screen draws with a delegate. A first page of 50 newest
// rows, then kept in step with the conversation's live query: rows that appear
// are inserted, rows whose shown columns change are replaced (one dataChanged
// for that row alone, naming the roles it touches), rows that leave the live
// query (deleted) are removed. Bursts of snapshots are coalesced on a 16 ms
// single-shot timer. The live query's re-read runs on the chat database's
// worker over that worker's own connection; the UI thread only diffs the
// delivered list by id. Lives on the UI thread; owned by its view-state
// container.
#pragma once

#include "chat/database/chat_database.h"
#include "chat/database/message_queries.h"
#include "chat/database/tables/messages_tables.h"
#include "chat/services/status_clock.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace orvo::chat {

// The published value of a window; a change publishes a new one.
struct PaginatedMessagesState {
    std::vector<Message> messages;  // in window order; readers sort for display
    bool isLoading = true;
    bool isLoadingMore = false;
    bool hasMore = true;
    std::optional<QString> error;

    // `error` takes the given value, so a copy made without one clears it.
    [[nodiscard]] PaginatedMessagesState copyWith(std::optional<std::vector<Message>> newMessages,
                                                  std::optional<bool> newIsLoading, std::optional<bool> newHasMore,
                                                  std::optional<QString> newError = std::nullopt) const;
};

class PaginatedMessagesNotifier : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { MessageRole = Qt::UserRole + 1, IdRole };
    static constexpr int pageSize = 50;
    static constexpr int coalesceMs = 16;

    // Starts the first load at once. `database` and `clock` must outlive the notifier.
    PaginatedMessagesNotifier(ChatDatabase& database, QString chatId, StatusClock& clock = StatusClock::system(),
                              QObject* parent = nullptr);
    ~PaginatedMessagesNotifier() override;

    [[nodiscard]] const PaginatedMessagesState& state() const { return state_; }
    [[nodiscard]] const QString& chatId() const { return chatId_; }
    // Window position of a message, or -1.
    [[nodiscard]] int indexOfMessage(const QString& messageId) const;
    // Whether the last page read found more rows (the preload settles it).
    [[nodiscard]] bool moreAvailable() const { return moreAvailable_; }
    [[nodiscard]] bool isMounted() const { return mounted_; }
    // Whether the live query runs (not before the first load, nor during a reload).
    [[nodiscard]] bool isLive() const { return live_; }

    // A delivery of the live query: the conversation's whole list. Kept as the
    // pending snapshot; the newest one is applied 16 ms after the first.
    // A list whose head is the window as it stands (the open: the first page,
    // then the whole conversation) is taken as the new window whole, without
    // a diff row by row.
    void offerSnapshot(std::vector<Message> rows);
    // A later delivery: only what changed since the last one, merged into the
    // pending snapshot.
    void offerChanges(MessageChanges changes);

    // Reloads from scratch.
    void refresh();
    // Reloads as many rows as the window holds and applies the difference.
    void refreshPreservingLoadedWindow();
    // Ends the live query and the timer; later answers publish nothing.
    void dispose();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Whether a replacement row differs in a column the screen shows.
    [[nodiscard]] static bool hasMessageChanged(const Message& before, const Message& after);
    // The roles a shown change touches, for that row's one dataChanged.
    [[nodiscard]] static QList<int> changedRoles(const Message& before, const Message& after);

signals:
    void stateChanged();
    // A first load or a preload has ended (tests and the screen's spinner).
    void loadFinished();
    void preloadFinished();
    void snapshotOffered();

private:
    void init();
    void preloadNextBatch();
    void subscribeToUpdates();
    void cancelLiveQuery();
    // What a snapshot changes in the window as it stands: worked out when the
    // snapshot arrives (the window does not change until it is applied or a
    // reload drops it), so only changed rows are kept, not the whole list.
    struct SnapshotDelta {
        std::vector<Message> added;                   // snapshot order
        std::vector<std::pair<int, Message>> changed;  // window row, new copy
        std::vector<int> removed;                     // window rows, ascending
    };
    // Deliveries not applied yet, by message id: the newest copy of each row
    // new or changed, and the ids gone. Worked out against the window when
    // applied, so a delivery costs this thread only the rows it carries.
    struct PendingChanges {
        std::vector<Message> upserts;  // first-seen order
        std::vector<int> deliveryOf;   // of each upsert: the delivery that first carried it
        QHash<QString, std::size_t> upsertAt;
        QSet<QString> removed;
        int delivery = 0;
        void upsert(const Message& row);
        void remove(const QString& id);
    };
    // A whole list taken as the new window: the list, and how many of its
    // first rows are the window's own.
    struct PendingWindow {
        std::vector<Message> rows;
        std::size_t head = 0;
    };
    void startCoalescing();
    void applyPendingWindow();
    [[nodiscard]] SnapshotDelta deltaOf(PendingChanges pending) const;
    void applyWatchSnapshot(SnapshotDelta delta);
    // The id index is rebuilt lazily: these mark it stale from a row on.
    void reindex();
    void indexFrom(std::size_t first);
    // Replaces the whole window (a reload): a model reset.
    void publishWindow(PaginatedMessagesState next);
    void publish(PaginatedMessagesState next);
    // One row's shown change: a dataChanged for that row alone.
    void announceRow(int row, const QList<int>& roles);

    ChatDatabase& database_;
    MessageQueries queries_;
    QString chatId_;
    PaginatedMessagesState state_;
    bool mounted_ = true;
    bool preloading_ = false;
    bool live_ = false;
    bool moreAvailable_ = true;
    int loadedCount_ = 0;
    ChatWatch watch_;
    StatusClock& clock_;
    std::unique_ptr<StatusTimer> coalesce_;
    std::optional<PendingChanges> pendingSnapshot_;
    std::optional<PendingWindow> pendingWindow_;  // only while no pendingSnapshot_
    mutable QHash<QString, int> rowOf_;  // message id -> window row, for rows below indexedRows_
    mutable std::size_t indexedRows_ = 0;
    // Bumped by every reload and dispose, so a stale answer is dropped.
    int generation_ = 0;
};

}  // namespace orvo::chat

Q_DECLARE_METATYPE(const orvo::chat::Message*)
