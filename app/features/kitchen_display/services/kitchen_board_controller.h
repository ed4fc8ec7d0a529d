// The kitchen display board without widgets: the loaded orders, filter, sort,
// manual order and selection, the status writes, and when to reload. Another
// connection's commit is seen by the file's data version, looked at when the
// file, its write-ahead log or their folder changes on disk, then a few more
// times shortly after (a commit's log write can be noticed before the commit
// is published). A watched quiet file is not polled at all; a file that cannot
// be watched is polled a few times a second. A slow safety check (every few
// minutes while watched) looks at the data version too, and reloads only when
// it moved or the last load failed.
// When the board shares the main connection (in-window page) it also follows
// that connection's committed writes; a file that could not be opened is tried
// again every few seconds. Loads run one at a time on the UI thread; requests
// made meanwhile fold into one later load, whose parameters are the newest.
// UI thread; owned by its page.
#pragma once

#include "app/features/kitchen_display/services/kitchen_order.h"
#include "app/features/kitchen_display/services/kitchen_orders_service.h"
#include "base/sqlite/connection.h"

#include <QFileSystemWatcher>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>
#include <stdexcept>
#include <vector>

namespace orvo {

// Thrown by a connection source that has no user to open a file for.
class KitchenNoUserError : public std::runtime_error {
public:
    KitchenNoUserError() : std::runtime_error("No user name was given") {}
};

class KitchenBoardController : public QObject {
    Q_OBJECT
public:
    // The data-version poll after a change, or always when the file cannot be watched.
    static constexpr int kPollIntervalMs = 250;
    // After a change on a watched file the poll doubles up to this, then stops.
    static constexpr int kFollowUpPollMaxMs = 1000;
    // The data version looked at without any change seen on disk; rarely while
    // the file is watched, since every wake-up of an idle board costs.
    static constexpr int kSafetyCheckMs = 30000;
    static constexpr int kWatchedSafetyCheckMs = 300000;
    static constexpr int kRetryOpenMs = 5000;

    enum class BoardState { loading, ready, noUser, cannotOpen };

    // Gives the connection to read and write; throws when the file cannot be opened.
    using ConnectionSource = std::function<sql::Connection&()>;

    explicit KitchenBoardController(ConnectionSource source, QObject* parent = nullptr);

    // First load and the timers; `followWrites` also follows the connection's own commits.
    void start(bool followWrites);
    void stop();

    [[nodiscard]] BoardState state() const { return state_; }
    [[nodiscard]] bool isLoading() const { return state_ == BoardState::loading; }
    [[nodiscard]] const std::vector<KitchenOrder>& orders() const { return orders_; }
    [[nodiscard]] std::vector<KitchenOrder> filteredOrders() const;

    [[nodiscard]] bool sortAscending() const { return sortAscending_; }
    void setSortAscending(bool ascending);
    [[nodiscard]] const QString& statusFilter() const { return statusFilter_; }
    void setStatusFilter(const QString& filter);
    [[nodiscard]] bool hasCustomOrder() const { return !customOrder_.isEmpty(); }
    // A card moved from `oldIndex` to `newIndex` of the filtered list (the list's own indexes).
    void onReorder(int oldIndex, int newIndex);

    // Full load (with the loading state) and the quiet reload; both queued.
    void load();
    void loadSilently();

    // False (and writeFailed emitted) when the write failed; the cards stay.
    bool setStatus(qint64 orderId, const QString& status);
    bool setStatusBulk(const QList<qint64>& orderIds, const QString& status);
    // Sets `status` on the selection, then leaves selection mode.
    bool applyToSelection(const QString& status);

    [[nodiscard]] bool isMultiSelectMode() const { return multiSelect_; }
    [[nodiscard]] const QList<qint64>& selection() const { return selected_; }
    [[nodiscard]] bool isSelected(qint64 id) const { return selected_.contains(id); }
    void enterMultiSelectMode(std::optional<qint64> orderId = std::nullopt);
    void exitMultiSelectMode();
    void toggleOrderSelection(qint64 orderId);
    void selectAllVisible();
    void deselectAll();

    // Whether the data version moved since the last look (a poll tick without timers).
    bool pollOnce();
    // The safety timer's tick: reopens a file that failed, reloads after a failed
    // load or a moved data version, else does nothing.
    void safetyCheck();
    // Whether changes of the file on disk wake the board (else it polls fast).
    [[nodiscard]] bool isWatchingFile() const { return !watchedPath_.isEmpty(); }
    [[nodiscard]] bool isPolling() const { return pollTimer_.isActive(); }
    [[nodiscard]] int pollInterval() const { return pollTimer_.interval(); }

signals:
    // Anything shown changed: rebuild.
    void changed();
    // A load replaced the orders.
    void installed();
    void writeFailed(const QString& message);

private:
    enum class Pending { none, silent, full };
    bool writeStatus(const QList<qint64>& orderIds, const QString& status, bool bulk);
    void request(Pending kind);
    void runPending();
    void runLoad(bool full);
    void install(std::vector<KitchenOrder> orders, QList<QPair<qint64, QString>> signature,
                 sql::Connection& connection);
    void followConnection(sql::Connection& connection);
    void watchFile(const QString& path);
    void onPollTick();
    void onDiskChange();
    void rewatchFiles();
    [[nodiscard]] sql::Connection* connectOrFail();
    void setState(BoardState state);
    void updateSafetyInterval();
    void scheduleNextDue(const KitchenOrdersService& service);

    ConnectionSource source_;
    bool followWrites_ = false;
    sql::Connection* followed_ = nullptr;
    sql::ChangeSubscription subscription_;
    QTimer pollTimer_;
    QTimer safetyTimer_;
    QTimer dueTimer_;
    QFileSystemWatcher watcher_;
    QString watchedPath_;  // the database file, once it, its log and its folder are watched
    qint64 lastDataVersion_ = -1;
    bool started_ = false;
    bool stale_ = false;  // the last load failed: the next safety check reloads
    Pending pending_ = Pending::none;
    bool scheduled_ = false;
    bool running_ = false;

    BoardState state_ = BoardState::loading;
    std::vector<KitchenOrder> orders_;
    // What each installed order's card shows (status, note, customer, line and
    // table stamps) by id, in query order.
    QList<QPair<qint64, QString>> lastSignature_;
    bool sortAscending_ = true;
    QString statusFilter_ = QStringLiteral("all");
    QHash<qint64, int> customOrder_;
    bool multiSelect_ = false;
    QList<qint64> selected_;
};

}  // namespace orvo
