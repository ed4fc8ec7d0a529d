#include "app/features/kitchen_display/services/kitchen_board_controller.h"

#include <QDateTime>

#include "app/core/app_logger.h"
#include "app/features/kitchen_display/services/kitchen_orders_service.h"
#include "app/features/kitchen_display/services/kitchen_texts.h"

#include <QFileInfo>

#include <algorithm>

namespace orvo {

namespace {

using Signature = QList<QPair<qint64, QString>>;

// The position of an order that was not on the board when the cards were placed.
constexpr int kUnplaced = 999999;

// Everything a card shows, by id: status, note, customer, line and table
// stamps. A change of any of them is shown.
Signature signatureOf(const std::vector<KitchenOrder>& orders, const KitchenOrdersService& service)
{
    const QHash<qint64, QString> lines = service.lineStamps(orders);
    const QHash<qint64, QString> tables = service.tableStamps(orders);
    Signature signature;
    signature.reserve(qsizetype(orders.size()));
    for (const KitchenOrder& order : orders) {
        const QStringList parts{order.status, order.notes, order.customerId, order.orderNumber.value_or(QString()),
                                lines.value(order.id), tables.value(order.id)};
        signature.append({order.id, parts.join(QChar(0x1F))});
    }
    return signature;
}

QString describe(const std::vector<KitchenOrder>& orders)
{
    QStringList parts;
    for (const KitchenOrder& order : orders) parts << QStringLiteral("%1:%2").arg(order.id).arg(order.status);
    return parts.join(QLatin1Char(','));
}

bool followedTable(const QSet<QString>& tables)
{
    return tables.contains(QStringLiteral("invoices")) || tables.contains(QStringLiteral("invoice_lines")) ||
           tables.contains(QStringLiteral("table_orders")) || tables.contains(QStringLiteral("restaurant_tables")) ||
           tables.contains(QStringLiteral("order_events"));
}

}  // namespace

KitchenBoardController::KitchenBoardController(ConnectionSource source, QObject* parent)
    : QObject(parent), source_(std::move(source))
{
    pollTimer_.setInterval(kPollIntervalMs);
    safetyTimer_.setInterval(kSafetyCheckMs);
    connect(&pollTimer_, &QTimer::timeout, this, &KitchenBoardController::onPollTick);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &KitchenBoardController::onDiskChange);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &KitchenBoardController::onDiskChange);
    connect(&safetyTimer_, &QTimer::timeout, this, &KitchenBoardController::safetyCheck);
    // A scheduled order for the kitchen comes due with no write to the file.
    dueTimer_.setSingleShot(true);
    connect(&dueTimer_, &QTimer::timeout, this, [this] { request(Pending::silent); });
}

void KitchenBoardController::scheduleNextDue(const KitchenOrdersService& service)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const std::optional<qint64> due = service.nextScheduledAt(now);
    if (!due) {
        dueTimer_.stop();
        return;
    }
    // Looked at again at least every hour: the clock may have been moved meanwhile.
    const qint64 waitMs = std::clamp<qint64>((*due - now) * 1000 + 200, 0, 3600 * 1000);
    dueTimer_.start(int(waitMs));
}

void KitchenBoardController::start(bool followWrites)
{
    followWrites_ = followWrites;
    started_ = true;
    load();
    // Fast until the first load finds a file to watch; then it backs off and stops.
    pollTimer_.start(kPollIntervalMs);
    safetyTimer_.start();
}

void KitchenBoardController::stop()
{
    started_ = false;
    pollTimer_.stop();
    safetyTimer_.stop();
    dueTimer_.stop();
    watchFile(QString());
    subscription_.reset();
    followed_ = nullptr;
    pending_ = Pending::none;
}

void KitchenBoardController::load() { request(Pending::full); }

void KitchenBoardController::loadSilently() { request(Pending::silent); }

void KitchenBoardController::request(Pending kind)
{
    pending_ = std::max(pending_, kind);
    if (scheduled_ || running_) return;
    scheduled_ = true;
    QTimer::singleShot(0, this, [this] { runPending(); });
}

void KitchenBoardController::runPending()
{
    scheduled_ = false;
    if (running_ || pending_ == Pending::none) return;
    const bool full = pending_ == Pending::full;
    pending_ = Pending::none;
    running_ = true;
    runLoad(full);
    running_ = false;
    if (pending_ != Pending::none) request(pending_);
}

void KitchenBoardController::runLoad(bool full)
{
    if (full && state_ != BoardState::loading) setState(BoardState::loading);
    sql::Connection* connection = connectOrFail();
    if (!connection) return;
    try {
        const KitchenOrdersService service(*connection);
        std::vector<KitchenOrder> orders = service.openOrders(sortAscending_);
        scheduleNextDue(service);
        // Not only the ids count: a status set on another board or pulled by
        // sync, items added to a table's order, or the order moved to another
        // table show here.
        Signature signature = signatureOf(orders, service);
        if (!full && state_ == BoardState::ready && signature == lastSignature_) {
            stale_ = false;
            return;
        }
        service.loadDetails(orders);
        install(std::move(orders), std::move(signature), *connection);
    } catch (const std::exception&) {
        stale_ = true;
        // Logged by the service; the cards on the board stay as they were.
        if (state_ == BoardState::loading) setState(BoardState::ready);
    }
}

void KitchenBoardController::install(std::vector<KitchenOrder> orders, QList<QPair<qint64, QString>> signature,
                                     sql::Connection& connection)
{
    // Stored only now: a failed detail read leaves the next reload to try again.
    lastSignature_ = std::move(signature);
    orders_ = std::move(orders);
    stale_ = false;
    try {
        lastDataVersion_ = connection.dataVersion();
    } catch (const std::exception&) {
        lastDataVersion_ = -1;
    }
    // A selected order that left the board must not be written by the next bulk action.
    selected_.removeIf([this](qint64 id) {
        return std::none_of(orders_.begin(), orders_.end(), [id](const KitchenOrder& o) { return o.id == id; });
    });
    AppLogger::i(QStringLiteral("Kitchen display installed %1 orders: %2")
                     .arg(orders_.size())
                     .arg(describe(orders_)));
    state_ = BoardState::ready;
    updateSafetyInterval();
    emit installed();
    emit changed();
}

sql::Connection* KitchenBoardController::connectOrFail()
{
    try {
        sql::Connection& connection = source_();
        if (started_) watchFile(connection.path());
        if (followWrites_ && followed_ != &connection) {
            followed_ = &connection;
            subscription_ = connection.subscribe([this](const QSet<QString>& tables) {
                if (followedTable(tables)) request(Pending::silent);
            });
        }
        return &connection;
    } catch (const KitchenNoUserError&) {
        setState(BoardState::noUser);
    } catch (const std::exception& error) {
        if (state_ != BoardState::cannotOpen) AppLogger::e(QStringLiteral("Kitchen display cannot open its file"), error);
        setState(BoardState::cannotOpen);
    }
    return nullptr;
}

bool KitchenBoardController::pollOnce()
{
    if (state_ == BoardState::noUser || state_ == BoardState::cannotOpen) return false;
    try {
        const qint64 version = source_().dataVersion();
        const bool moved = lastDataVersion_ != -1 && version != lastDataVersion_;
        lastDataVersion_ = version;
        if (moved) request(Pending::silent);
        return moved;
    } catch (const std::exception&) {
        return false;  // the safety reload notices a file that went away
    }
}

void KitchenBoardController::safetyCheck()
{
    if (state_ == BoardState::noUser) return;
    if (state_ == BoardState::cannotOpen) {
        request(Pending::full);
    } else if (stale_) {
        request(Pending::silent);
    } else {
        // A change the watch missed; a quiet file costs one small query.
        pollOnce();
    }
}

void KitchenBoardController::watchFile(const QString& path)
{
    if (path == watchedPath_) return;
    if (!watcher_.files().isEmpty()) watcher_.removePaths(watcher_.files());
    if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
    watchedPath_.clear();
    updateSafetyInterval();
    // An in-memory or unwatchable file keeps the fast poll.
    if (path.isEmpty() || !QFileInfo::exists(path) || !watcher_.addPath(path)) {
        if (started_ && !path.isEmpty()) pollTimer_.start(kPollIntervalMs);
        return;
    }
    watchedPath_ = path;
    // The folder tells when the log is made, removed or the file replaced.
    watcher_.addPath(QFileInfo(path).absolutePath());
    rewatchFiles();
    updateSafetyInterval();
}

void KitchenBoardController::rewatchFiles()
{
    // A file removed or replaced drops out of the watch; the log comes and goes.
    for (const QString& file : {watchedPath_, watchedPath_ + QStringLiteral("-wal")}) {
        if (!watcher_.files().contains(file) && QFileInfo::exists(file)) watcher_.addPath(file);
    }
}

void KitchenBoardController::onPollTick()
{
    if (state_ == BoardState::noUser || state_ == BoardState::cannotOpen) {
        pollTimer_.stop();  // the safety timer tries the file again
        return;
    }
    const bool moved = pollOnce();
    if (watchedPath_.isEmpty()) return;
    rewatchFiles();
    const int next = moved ? kPollIntervalMs : pollTimer_.interval() * 2;
    if (next > kFollowUpPollMaxMs) {
        pollTimer_.stop();
        pollTimer_.setInterval(kPollIntervalMs);
    } else if (next != pollTimer_.interval()) {
        pollTimer_.setInterval(next);
    }
}

void KitchenBoardController::onDiskChange()
{
    if (watchedPath_.isEmpty()) return;
    rewatchFiles();
    // Our own reads never write the file: a change is a commit somewhere (or our
    // own write). The log can change before the commit is visible, so a few
    // quick looks follow.
    pollOnce();
    pollTimer_.start(kPollIntervalMs);
}

void KitchenBoardController::updateSafetyInterval()
{
    // A file that could not be opened is tried again sooner.
    const int safety = state_ == BoardState::cannotOpen ? kRetryOpenMs
                       : watchedPath_.isEmpty()        ? kSafetyCheckMs
                                                       : kWatchedSafetyCheckMs;
    if (safetyTimer_.interval() != safety) safetyTimer_.setInterval(safety);
}

void KitchenBoardController::setState(BoardState state)
{
    if (state_ == state) return;
    state_ = state;
    // A file that could not be opened is tried again sooner than the safety reload.
    updateSafetyInterval();
    emit changed();
}

std::vector<KitchenOrder> KitchenBoardController::filteredOrders() const
{
    std::vector<KitchenOrder> shown;
    for (const KitchenOrder& order : orders_) {
        const QString status = order.status.isEmpty() ? QStringLiteral("new") : order.status;
        if (statusFilter_ == QLatin1String("all") || status == statusFilter_) shown.push_back(order);
    }
    if (customOrder_.isEmpty()) return shown;
    std::stable_sort(shown.begin(), shown.end(), [this](const KitchenOrder& a, const KitchenOrder& b) {
        const int pa = customOrder_.value(a.id, kUnplaced);
        const int pb = customOrder_.value(b.id, kUnplaced);
        if (pa != pb) return pa < pb;
        return sortAscending_ ? a.dateMs() < b.dateMs() : a.dateMs() > b.dateMs();
    });
    return shown;
}

void KitchenBoardController::setSortAscending(bool ascending)
{
    sortAscending_ = ascending;
    load();
}

void KitchenBoardController::setStatusFilter(const QString& filter)
{
    statusFilter_ = filter;
    emit changed();
}

void KitchenBoardController::onReorder(int oldIndex, int newIndex)
{
    std::vector<KitchenOrder> shown = filteredOrders();
    if (oldIndex < 0 || oldIndex >= int(shown.size())) return;
    if (oldIndex < newIndex) --newIndex;
    newIndex = std::clamp(newIndex, 0, int(shown.size()) - 1);
    KitchenOrder moved = shown[size_t(oldIndex)];
    shown.erase(shown.begin() + oldIndex);
    shown.insert(shown.begin() + newIndex, moved);
    customOrder_.clear();
    for (int i = 0; i < int(shown.size()); ++i) customOrder_.insert(shown[size_t(i)].id, i);
    emit changed();
}

bool KitchenBoardController::setStatus(qint64 orderId, const QString& status)
{
    return writeStatus({orderId}, status, false);
}

bool KitchenBoardController::setStatusBulk(const QList<qint64>& orderIds, const QString& status)
{
    return writeStatus(orderIds, status, true);
}

bool KitchenBoardController::writeStatus(const QList<qint64>& orderIds, const QString& status, bool bulk)
{
    sql::Connection* connection = connectOrFail();
    try {
        if (!connection) throw std::runtime_error("no file");
        // A card's button moves its order forward only; the load after it
        // shows where a card another board already moved really stands.
        const KitchenOrdersService service(*connection);
        if (bulk) (void)service.setStatusBulk(orderIds, status);
        else (void)service.setStatus(orderIds.first(), status);
    } catch (const std::exception&) {
        emit writeFailed(kitchen_text::writeFailed());
        return false;
    }
    load();
    return true;
}

bool KitchenBoardController::applyToSelection(const QString& status)
{
    if (!setStatusBulk(selected_, status)) return false;
    exitMultiSelectMode();
    return true;
}

void KitchenBoardController::enterMultiSelectMode(std::optional<qint64> orderId)
{
    multiSelect_ = true;
    selected_.clear();
    if (orderId) selected_.append(*orderId);
    emit changed();
}

void KitchenBoardController::exitMultiSelectMode()
{
    multiSelect_ = false;
    selected_.clear();
    emit changed();
}

void KitchenBoardController::toggleOrderSelection(qint64 orderId)
{
    if (selected_.removeOne(orderId)) {
        if (selected_.isEmpty()) multiSelect_ = false;
    } else {
        selected_.append(orderId);
    }
    emit changed();
}

void KitchenBoardController::selectAllVisible()
{
    for (const KitchenOrder& order : filteredOrders()) {
        if (!selected_.contains(order.id)) selected_.append(order.id);
    }
    emit changed();
}

void KitchenBoardController::deselectAll()
{
    selected_.clear();
    emit changed();
}

}  // namespace orvo
