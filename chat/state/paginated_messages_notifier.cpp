/*
 * Reads a page of messages asynchronously, turns it into the model's rows and then follows the
 * live query. Deliveries collect in a pending window or a pending set of changes until a short
 * timer fires, and are then applied to state_.messages as row changes, removals and insertions. A
 * reload instead goes through publishWindow, which compares the new list with the old by id.
 * Whatever moves rows must also mark the id index stale, and loadedCount_ must follow the window's
 * size because a running preload compares against it. Page reads capture generation_, so it has to
 * be bumped before a reload starts its read.
 */
#include "chat/state/paginated_messages_notifier.h"

#include "chat/state/future_reply.h"
#include "chat/utils/logger.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <exception>
#include <iterator>

namespace orvo::chat {

namespace {

// The first 8 characters of each id; a whole conversation surfacing at once
// names its first 20 and counts the rest.
QString shortIds(const QStringList& ids)
{
    constexpr qsizetype shown = 20;
    QStringList cut;
    for (qsizetype i = 0; i < std::min(ids.size(), shown); ++i) cut << ids[i].left(8);
    QString text = cut.join(QLatin1Char(','));
    // With 25 ids the text holds 20 shortened ones followed by ",... (5 more)".
    if (ids.size() > shown) text += QStringLiteral(",... (%1 more)").arg(ids.size() - shown);
    return text;
}

// Rethrows the stored exception to reach its text, so `failure` must not be null; the caller
// passes the exception it is just handling.
QString failureText(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

// Calls `done` with the rows or `failed` with the failure's text, on the
// notifier's thread; nothing when the notifier is gone.
template <class Done, class Failed>
void whenRead(QFuture<std::vector<Message>> future, QObject* context, Done done, Failed failed)
{
    onFutureReply(std::move(future), context, [done = std::move(done), failed = std::move(failed)](QFuture<std::vector<Message>> f) {
        std::vector<Message> rows;
        try {
            rows = f.takeResult();
        } catch (...) {
            failed(failureText(std::current_exception()));
            return;
        }
        // Called outside the try block, so an exception thrown while the rows are being applied is
        // not reported as a failed read.
        done(std::move(rows));
    });
}

}  // namespace

// An argument left empty keeps the current field, while isLoadingMore goes back to false in any
// copy. The list is copied in full when no new one is given.
PaginatedMessagesState PaginatedMessagesState::copyWith(std::optional<std::vector<Message>> newMessages,
                                                        std::optional<bool> newIsLoading,
                                                        std::optional<bool> newHasMore,
                                                        std::optional<QString> newError) const
{
    PaginatedMessagesState next;
    next.messages = newMessages ? std::move(*newMessages) : messages;
    next.isLoading = newIsLoading.value_or(isLoading);
    next.isLoadingMore = false;
    next.hasMore = newHasMore.value_or(hasMore);
    next.error = std::move(newError);
    return next;
}

PaginatedMessagesNotifier::PaginatedMessagesNotifier(ChatDatabase& database, QString chatId, StatusClock& clock,
                                                     QObject* parent)
    : QAbstractListModel(parent), database_(database), queries_(database), chatId_(std::move(chatId)), clock_(clock)
{
    init();
}

PaginatedMessagesNotifier::~PaginatedMessagesNotifier() { dispose(); }

void PaginatedMessagesNotifier::dispose()
{
    // Makes a second call harmless: the destructor calls this again after an explicit dispose.
    if (!mounted_) return;
    cancelLiveQuery();
    mounted_ = false;
    ++generation_;
}

// Looks the id up in a map that covers the first indexedRows_ rows and extends it first if the
// window has grown past them. With 50 rows indexed and a window of 120, just rows 50 to 119 are
// inserted. If an id occurred twice, the later row would win.
int PaginatedMessagesNotifier::indexOfMessage(const QString& messageId) const
{
    // Built when first asked after a change, not in the turn that made it.
    if (indexedRows_ < state_.messages.size()) {
        rowOf_.reserve(qsizetype(state_.messages.size()));
        for (; indexedRows_ < state_.messages.size(); ++indexedRows_)
            rowOf_.insert(state_.messages[indexedRows_].id, int(indexedRows_));
    }
    return rowOf_.value(messageId, -1);
}

// Reads the first page and starts the live query once that page is in the window, so that the
// query's whole list can be matched against the window's head. The caller must have set
// generation_ beforehand. After a failed read no live query is started; the rows held so far stay,
// with the error beside them.
void PaginatedMessagesNotifier::init()
{
    const int generation = generation_;
    whenRead(
        queries_.getMessagesForChat(chatId_, pageSize), this,
        [this, generation](std::vector<Message> rows) {
            if (!mounted_ || generation != generation_) return;
            // True for a full page of 50, false for 49 or fewer. A conversation of exactly 50 rows
            // also counts as full until the preload at offset 50 comes back empty. This and the
            // count are taken before the rows are moved away below.
            const bool full = rows.size() > std::size_t(pageSize - 1);
            loadedCount_ = int(rows.size());
            moreAvailable_ = full;
            publishWindow(state_.copyWith(std::move(rows), false, full));
            subscribeToUpdates();
            emit loadFinished();
            if (moreAvailable_) preloadNextBatch();
        },
        [this, generation](const QString& error) {
            if (!mounted_ || generation != generation_) return;
            Logger::error(QStringLiteral("Loading messages of chat %1 failed").arg(chatId_), error);
            publish(state_.copyWith(std::nullopt, false, std::nullopt, error));
            emit loadFinished();
        });
}

// Reads the page after the loaded rows to settle moreAvailable_; the window itself is not touched.
// One preload runs at a time, and none starts once the rows are known to have ended.
void PaginatedMessagesNotifier::preloadNextBatch()
{
    if (preloading_ || !moreAvailable_) return;
    preloading_ = true;
    const int offset = loadedCount_;
    const int generation = generation_;
    Logger::info(QStringLiteral("PRELOAD: Starting preload at offset %1").arg(offset));
    whenRead(
        queries_.getMessagesForChat(chatId_, pageSize, offset), this,
        [this, offset, generation](std::vector<Message> rows) {
            if (generation != generation_) return;  // a reload or dispose already cleared the flag
            preloading_ = false;
            // The answer belongs to the window size it was asked for. If 50 rows were loaded at
            // the start and a live insert made them 51, the page at offset 50 no longer starts
            // right below the window, so moreAvailable_ keeps its value.
            if (loadedCount_ != offset) {
                Logger::info(QStringLiteral("PRELOAD: Offset changed during preload, discarding results"));
            } else if (rows.empty()) {
                moreAvailable_ = false;
                Logger::info(QStringLiteral("PRELOAD: No more messages to preload"));
            } else {
                moreAvailable_ = rows.size() > std::size_t(pageSize - 1);
                Logger::info(QStringLiteral("PRELOAD: Preloaded %1 messages").arg(rows.size()));
            }
            emit preloadFinished();
        },
        [this, generation](const QString& error) {
            if (generation != generation_) return;
            preloading_ = false;
            Logger::error(QStringLiteral("PRELOAD: Error preloading: %1").arg(error));
            emit preloadFinished();
        });
}

// Drops deliveries that were waiting for the timer as well as the query itself. Pending changes
// are relative to the window as it stands, so they must not survive into a reloaded one; the next
// subscription supplies the list anew.
void PaginatedMessagesNotifier::cancelLiveQuery()
{
    watch_.stop();
    live_ = false;
    coalesce_.reset();
    pendingSnapshot_.reset();
    pendingWindow_.reset();
}

void PaginatedMessagesNotifier::subscribeToUpdates()
{
    cancelLiveQuery();
    // Each subscription tags its deliveries, so one already queued by a
    // cancelled watch is not taken for the new one's.
    const int generation = generation_;
    live_ = true;
    watch_ = queries_.watchMessageChangesForChat(
        chatId_, this,
        [this, generation](MessageChanges& changes) {
            // Taken, not copied: a first delivery carries the whole conversation.
            if (mounted_ && generation == generation_) offerChanges(std::move(changes));
        },
        [this](const QString& error) { Logger::error(QStringLiteral("Live messages of chat %1 failed").arg(chatId_), error); });
}

void PaginatedMessagesNotifier::PendingChanges::upsert(const Message& row)
{
    // A row that comes back after being removed within the same wait counts as present again.
    removed.remove(row.id);
    const auto at = upsertAt.constFind(row.id);
    if (at != upsertAt.constEnd()) {
        // The newer copy takes the old one's place and keeps its first delivery number, so a
        // repeated update does not move a new row above those that arrived after it.
        upserts[*at] = row;
        return;
    }
    upsertAt.insert(row.id, upserts.size());
    // upserts and deliveryOf grow together: the same position in both describes one row, and
    // upsertAt holds that position.
    upserts.push_back(row);
    deliveryOf.push_back(delivery);
}

void PaginatedMessagesNotifier::PendingChanges::remove(const QString& id)
{
    // Recorded even when no pending copy exists, since the window may hold the row.
    removed.insert(id);
    const auto at = upsertAt.constFind(id);
    if (at == upsertAt.constEnd()) return;
    // Kept in place as a tombstone: the others' positions stay valid.
    upserts[*at].id.clear();
    // With the id forgotten here, a later upsert of it is appended as a fresh entry under the then
    // current delivery.
    upsertAt.erase(at);
}

void PaginatedMessagesNotifier::offerSnapshot(std::vector<Message> rows)
{
    if (!mounted_) return;
    const std::vector<Message>& window = state_.messages;
    // The list must be strictly longer, because applyPendingWindow announces at least one inserted
    // row. A window of 50 and a list of 120 with the same first 50 ids qualifies with a head of
    // 50; a list of equal length goes through the diff below. For an empty window, any list with
    // rows qualifies, with a head of 0.
    if (rows.size() > window.size() &&
        std::equal(window.begin(), window.end(), rows.begin(),
                   [](const Message& a, const Message& b) { return a.id == b.id; })) {
        // At most one of the two pending forms is set at a time, so the other is cleared whenever
        // one is chosen.
        pendingSnapshot_.reset();
        pendingWindow_ = PendingWindow{std::move(rows), window.size()};
        startCoalescing();
        return;
    }
    pendingWindow_.reset();
    // A whole list replaces whatever was pending: rows the window holds
    // unchanged are left out, rows it holds and the list does not leave.
    PendingChanges pending;
    QSet<QString> listed;
    listed.reserve(qsizetype(rows.size()));
    for (const Message& row : rows) {
        listed.insert(row.id);
        const int at = indexOfMessage(row.id);
        if (at < 0 || hasMessageChanged(state_.messages[std::size_t(at)], row)) pending.upsert(row);
    }
    for (const Message& row : state_.messages)
        if (!listed.contains(row.id)) pending.removed.insert(row.id);
    pendingSnapshot_ = std::move(pending);
    startCoalescing();
}

// Routes a whole list to offerSnapshot and merges a partial delivery into the pending set. If the
// set has to be created, it starts empty and is still worked out against the window when the timer
// fires.
void PaginatedMessagesNotifier::offerChanges(MessageChanges changes)
{
    if (changes.whole) return offerSnapshot(std::move(changes.rows));
    if (!mounted_) return;
    // Rare (a change within the frame of the open): the list goes in first,
    // so these changes are worked out against it.
    if (pendingWindow_) applyPendingWindow();
    if (!pendingSnapshot_) pendingSnapshot_ = PendingChanges{};
    // Rows of a whole list carry number 0 and later deliveries count up from there, which deltaOf
    // uses to put the latest on top.
    ++pendingSnapshot_->delivery;
    for (const Message& row : changes.rows) pendingSnapshot_->upsert(row);
    // Removals come after the upserts, so an id listed in both ends up removed.
    for (const QString& id : changes.removedIds) pendingSnapshot_->remove(id);
    startCoalescing();
}

// The first delivery starts the timer and later ones do not restart it, so a steady stream cannot
// hold back the update. Deliveries at 0, 5 and 12 ms are applied together at 16 ms; the next one
// after that starts a new timer.
void PaginatedMessagesNotifier::startCoalescing()
{
    if (!coalesce_) {
        coalesce_ = clock_.start(coalesceMs, this, [this] {
            // Moved into a local so the timer lives until its callback ends, while coalesce_ is
            // already empty. A delivery offered by a slot during the update can then start a timer
            // of its own.
            std::unique_ptr<StatusTimer> fired = std::move(coalesce_);
            if (pendingWindow_ && mounted_) applyPendingWindow();
            // Taken out before it is applied, so changes offered meanwhile gather in a new set.
            // mounted_ is tested again because a slot reacting to the step above may have disposed
            // the notifier.
            std::optional<PendingChanges> pending = std::exchange(pendingSnapshot_, std::nullopt);
            if (pending && mounted_) applyWatchSnapshot(deltaOf(std::move(*pending)));
        });
    }
    emit snapshotOffered();
}

// Turns pending ids into window rows. The positions hold just for the window as it is now, so the
// result must be applied before anything else changes the rows.
PaginatedMessagesNotifier::SnapshotDelta PaginatedMessagesNotifier::deltaOf(PendingChanges pending) const
{
    SnapshotDelta delta;
    const std::vector<Message>& window = state_.messages;
    // New rows go on top, those of a later delivery above an earlier one's,
    // each delivery's in its list order.
    std::vector<std::size_t> added;
    for (std::size_t i = 0; i < pending.upserts.size(); ++i) {
        Message& row = pending.upserts[i];
        if (row.id.isEmpty()) continue;  // removed after it was offered
        const int at = indexOfMessage(row.id);
        if (at < 0) added.push_back(i);
        else if (hasMessageChanged(window[std::size_t(at)], row)) delta.changed.emplace_back(at, std::move(row));
    }
    // The stable sort keeps the order within a delivery. If delivery 1 brought A and B and
    // delivery 2 brought C, the result is C, A, B.
    std::stable_sort(added.begin(), added.end(),
                     [&](std::size_t a, std::size_t b) { return pending.deliveryOf[a] > pending.deliveryOf[b]; });
    for (std::size_t i : added) delta.added.push_back(std::move(pending.upserts[i]));
    for (const QString& id : pending.removed) {
        const int at = indexOfMessage(id);
        // An id the window does not hold, such as a row added and deleted within one wait, needs
        // no removal.
        if (at >= 0) delta.removed.push_back(at);
    }
    // The set yields ids in no particular order, while applyWatchSnapshot finds runs by walking
    // ascending rows from the back.
    std::sort(delta.removed.begin(), delta.removed.end());
    return delta;
}

// Applies changes first, then removals, then insertions at the top. Changed and removed rows are
// given as positions in the untouched window, so inserting first would shift them all.
void PaginatedMessagesNotifier::applyWatchSnapshot(SnapshotDelta delta)
{
    std::vector<Message>& rows = state_.messages;
    if (delta.added.empty() && delta.changed.empty() && delta.removed.empty()) return;
    for (auto& [at, row] : delta.changed) {
        const QList<int> roles = changedRoles(rows[std::size_t(at)], row);
        rows[std::size_t(at)] = std::move(row);
        announceRow(at, roles);
    }
    QStringList removedIds;
    // Works from the back so that the rows still to be removed keep their positions. For rows 2, 3
    // and 7 it removes 7 alone, then 2 to 3 as one run.
    for (auto end = delta.removed.rbegin(); end != delta.removed.rend();) {
        auto begin = end;
        while (std::next(begin) != delta.removed.rend() && *std::next(begin) == *begin - 1) ++begin;
        // Ids are collected before the rows are erased, and prepending restores window order: 7,
        // then 3, then 2 gives 2, 3, 7.
        for (auto it = end; it != std::next(begin); ++it) removedIds.prepend(rows[std::size_t(*it)].id);
        beginRemoveRows({}, *begin, *end);
        rows.erase(rows.begin() + *begin, rows.begin() + *end + 1);
        endRemoveRows();
        end = std::next(begin);
    }
    if (!delta.added.empty()) {
        QStringList addedIds;
        for (const Message& row : delta.added) addedIds << row.id;
        beginInsertRows({}, 0, int(delta.added.size()) - 1);
        rows.insert(rows.begin(), std::make_move_iterator(delta.added.begin()),
                    std::make_move_iterator(delta.added.end()));
        endInsertRows();
        Logger::info(QStringLiteral("WATCH_SNAPSHOT: surfaced %1 new rows for chat %2 \u2014 ids=%3")
                         .arg(addedIds.size())
                         .arg(chatId_, shortIds(addedIds)));
    }
    if (!removedIds.isEmpty()) {
        Logger::info(QStringLiteral("WATCH_SNAPSHOT: dropped %1 rows from chat %2 \u2014 ids=%3")
                         .arg(removedIds.size())
                         .arg(chatId_, shortIds(removedIds)));
    }
    // Replaced rows keep their id and position, so they leave the index valid. The delta's vectors
    // still have their sizes here, as just their elements were moved out.
    if (!delta.added.empty() || !delta.removed.empty()) reindex();
    loadedCount_ = int(rows.size());
    emit stateChanged();
}

// Needs pendingWindow_ to be set. Swaps the whole list in and announces what lies past the head as
// inserted: a head of 50 in a list of 120 gives rows 50 to 119.
void PaginatedMessagesNotifier::applyPendingWindow()
{
    PendingWindow next = std::move(*std::exchange(pendingWindow_, std::nullopt));
    std::vector<Message>& rows = state_.messages;
    std::vector<std::pair<int, QList<int>>> changed;
    // Compared before the swap, while old and new copies can be told apart; the changes are
    // announced after it, when the model already returns the new copies.
    for (std::size_t i = 0; i < next.head; ++i)
        if (hasMessageChanged(rows[i], next.rows[i])) changed.emplace_back(int(i), changedRoles(rows[i], next.rows[i]));
    // The list's vector becomes the window's: its rows are never moved here.
    beginInsertRows({}, int(next.head), int(next.rows.size()) - 1);
    std::swap(rows, next.rows);
    endInsertRows();
    for (const auto& [at, roles] : changed) announceRow(at, roles);
    // The head rows have the same ids at the same positions, so their index entries remain right
    // and just the rows below need adding.
    indexFrom(next.head);
    loadedCount_ = int(rows.size());
    Logger::info(QStringLiteral("WATCH_SNAPSHOT: %1 older rows below the window of chat %2")
                     .arg(rows.size() - next.head)
                     .arg(chatId_));
    emit stateChanged();
}

// Needed after rows are removed, reordered or inserted above others, since old entries would then
// name wrong positions.
void PaginatedMessagesNotifier::reindex()
{
    rowOf_.clear();
    indexedRows_ = 0;
}

// Lowers the mark and leaves the map's entries in place, so it fits rows appended at the end, not
// rows that moved or went away. The minimum keeps it from claiming rows that were not indexed yet.
void PaginatedMessagesNotifier::indexFrom(std::size_t first) { indexedRows_ = std::min(indexedRows_, first); }

void PaginatedMessagesNotifier::refresh()
{
    if (!mounted_) return;
    // The loading flag is raised just for an empty window; one with rows keeps showing them until
    // the new page arrives.
    if (state_.messages.empty()) publish(state_.copyWith(std::nullopt, true, std::nullopt));
    ++generation_;
    preloading_ = false;
    moreAvailable_ = true;
    // After the reload the window is the first page again, so a window of 120 rows can shrink to
    // the newest 50 until the live query delivers.
    loadedCount_ = 0;
    cancelLiveQuery();
    init();
}

// An empty window has no size to keep, so that case, like an empty answer or a failed read, falls
// back to refresh.
void PaginatedMessagesNotifier::refreshPreservingLoadedWindow()
{
    if (!mounted_) return;
    const int n = int(state_.messages.size());
    if (n == 0) {
        refresh();
        return;
    }
    cancelLiveQuery();
    ++generation_;
    preloading_ = false;
    const int generation = generation_;
    whenRead(
        queries_.getMessagesForChat(chatId_, n + 1), this,
        [this, n, generation](std::vector<Message> rows) {
            if (!mounted_ || generation != generation_) return;
            if (rows.empty()) {
                refresh();
                return;
            }
            // One row more than the window holds was requested, to learn whether older ones exist.
            // For 120 rows it asks for 121: if 121 come back, more is true and the extra row is
            // cut off; with 120 or fewer it is false.
            const bool more = rows.size() > std::size_t(n);
            if (more) rows.resize(std::size_t(n));
            // The two id sets serve the log lines; publishWindow works out the actual row changes
            // itself.
            QSet<QString> oldIds;
            for (const Message& row : state_.messages) oldIds.insert(row.id);
            QSet<QString> newIds;
            QStringList added;
            for (const Message& row : rows) {
                newIds.insert(row.id);
                if (!oldIds.contains(row.id)) added << row.id;
            }
            QStringList removed;
            for (const Message& row : state_.messages) {
                if (!newIds.contains(row.id)) removed << row.id;
            }
            if (!added.isEmpty()) {
                Logger::info(QStringLiteral("PRESERVE_REFRESH: id-diff added %1 rows to chat %2 \u2014 ids=%3")
                                 .arg(added.size())
                                 .arg(chatId_, shortIds(added)));
            }
            if (!removed.isEmpty()) {
                Logger::info(QStringLiteral("PRESERVE_REFRESH: id-diff removed %1 rows from chat %2 \u2014 ids=%3")
                                 .arg(removed.size())
                                 .arg(chatId_, shortIds(removed)));
            }
            loadedCount_ = int(rows.size());
            moreAvailable_ = more;
            const int count = loadedCount_;
            PaginatedMessagesState next;
            next.messages = std::move(rows);
            next.isLoading = false;
            next.hasMore = more;
            publishWindow(std::move(next));
            subscribeToUpdates();
            if (moreAvailable_) preloadNextBatch();
            Logger::info(
                QStringLiteral("\U0001F4DC PRESERVE REFRESH: Re-synced %1 messages for chat %2 (hasMore=%3, surfaced=%4)")
                    .arg(count)
                    .arg(chatId_, more ? QStringLiteral("true") : QStringLiteral("false"))
                    .arg(added.size()));
            emit loadFinished();
        },
        [this, generation](const QString& error) {
            if (!mounted_ || generation != generation_) return;
            Logger::error(QStringLiteral("\U0001F4DC PRESERVE REFRESH: %1 \u2014 falling back to full refresh").arg(error));
            refresh();
        });
}

// Sends no model signals, so it may be used just for a state whose rows are the ones already
// shown, such as a changed loading flag or error.
void PaginatedMessagesNotifier::publish(PaginatedMessagesState next)
{
    state_ = std::move(next);
    emit stateChanged();
}

// Turns the current rows into the target in three steps: remove what the target lacks, check that
// the survivors are in the same order, then walk the target, replacing and inserting. If the order
// differs, the model is reset.
void PaginatedMessagesNotifier::publishWindow(PaginatedMessagesState next)
{
    std::vector<Message>& rows = state_.messages;
    std::vector<Message>& target = next.messages;
    QSet<QString> targetIds;
    targetIds.reserve(qsizetype(target.size()));
    for (const Message& row : target) targetIds.insert(row.id);

    // Removals, back to front, one contiguous run at a time.
    for (int end = int(rows.size()) - 1; end >= 0;) {
        if (targetIds.contains(rows[std::size_t(end)].id)) {
            --end;
            continue;
        }
        int begin = end;
        while (begin > 0 && !targetIds.contains(rows[std::size_t(begin - 1)].id)) --begin;
        beginRemoveRows({}, begin, end);
        rows.erase(rows.begin() + begin, rows.begin() + end + 1);
        endRemoveRows();
        end = begin - 1;
    }

    // The rows kept must keep their order; otherwise the view starts over.
    QSet<QString> keptIds;
    keptIds.reserve(qsizetype(rows.size()));
    for (const Message& row : rows) keptIds.insert(row.id);
    std::size_t kept = 0;
    bool sameOrder = true;
    // Walks the survivors in target order against the current rows. With rows A, B, C and target
    // X, A, C, B, X is skipped as new, A matches, and C meets B, so the order differs. The size
    // test also catches an id listed twice in the target.
    for (const Message& row : target) {
        if (!keptIds.contains(row.id)) continue;
        if (kept >= rows.size() || rows[kept].id != row.id) {
            sameOrder = false;
            break;
        }
        ++kept;
    }
    if (!sameOrder) {
        beginResetModel();
        state_ = std::move(next);
        // Done before endResetModel, so a view reacting to the reset already finds messages at
        // their new positions.
        reindex();
        endResetModel();
        emit stateChanged();
        return;
    }

    // Before each pass, rows and target agree on the ids of the first i rows. As survivors are in
    // order, an id that differs at i must be new, so the run below holds at least one row and the
    // loop advances.
    for (std::size_t i = 0; i < target.size();) {
        if (i < rows.size() && rows[i].id == target[i].id) {
            if (hasMessageChanged(rows[i], target[i])) {
                const QList<int> roles = changedRoles(rows[i], target[i]);
                rows[i] = std::move(target[i]);
                announceRow(int(i), roles);
            } else if (!(rows[i] == target[i])) {
                rows[i] = std::move(target[i]);  // columns the screen does not show
            }
            ++i;
            continue;
        }
        // The run of new rows ends at the next survivor. With rows A, D and target A, B, C, D,
        // rows 1 to 2 are inserted at once and the walk goes on at D.
        std::size_t end = i;
        while (end < target.size() && !keptIds.contains(target[end].id)) ++end;
        beginInsertRows({}, int(i), int(end) - 1);
        rows.insert(rows.begin() + qsizetype(i), std::make_move_iterator(target.begin() + qsizetype(i)),
                    std::make_move_iterator(target.begin() + qsizetype(end)));
        endInsertRows();
        i = end;
    }
    // The target's elements were moved out along the way, so the finished rows go back into
    // `next`, which also carries the new flags and error.
    next.messages = std::move(rows);
    state_ = std::move(next);
    reindex();
    emit stateChanged();
}

int PaginatedMessagesNotifier::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is a message, and messages have no children.
    return parent.isValid() ? 0 : int(state_.messages.size());
}

QVariant PaginatedMessagesNotifier::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(state_.messages.size())) return {};
    const Message& row = state_.messages[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return row.content.value_or(QString());
    case IdRole:
        return row.id;
    case MessageRole:
        // Points into the window's own vector, so it is good until the rows or the state are next
        // replaced; a delegate must read through it and not keep it.
        return QVariant::fromValue(&row);
    default:
        return {};
    }
}

QHash<int, QByteArray> PaginatedMessagesNotifier::roleNames() const
{
    // Starts from the base class's names so that the standard roles, display among them, stay
    // reachable by name.
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(MessageRole, "message");
    names.insert(IdRole, "id");
    return names;
}

QList<int> PaginatedMessagesNotifier::changedRoles(const Message& before, const Message& after)
{
    // The message role carries every shown column; the display role only the text.
    if (before.content.value_or(QString()) != after.content.value_or(QString())) return {Qt::DisplayRole, MessageRole};
    // Missing and empty text look the same to the display role, so a change between them lands
    // here although hasMessageChanged reports it.
    return {MessageRole};
}

void PaginatedMessagesNotifier::announceRow(int row, const QList<int>& roles)
{
    const QModelIndex at = index(row);
    emit dataChanged(at, at, roles);
}

// Decides whether a live change reaches the screen: a row that differs just in columns not
// compared here is left out of the delta, and the window keeps its old copy. A column newly shown
// by the delegate has to be added to this list, or its changes will not be drawn.
bool PaginatedMessagesNotifier::hasMessageChanged(const Message& before, const Message& after)
{
    return before.status != after.status || before.reactions != after.reactions ||
           before.isDeleted != after.isDeleted || before.content != after.content ||
           before.mediaPath != after.mediaPath || before.videoThumbnailPath != after.videoThumbnailPath ||
           before.downloadProgress != after.downloadProgress || before.downloadStatus != after.downloadStatus ||
           before.uploadProgress != after.uploadProgress || before.uploadStatus != after.uploadStatus ||
           before.voiceLocalMaxPositionMs != after.voiceLocalMaxPositionMs ||
           before.voiceLocalFullyPlayed != after.voiceLocalFullyPlayed || before.isStarred != after.isStarred ||
           before.isEdited != after.isEdited || before.editedAt != after.editedAt ||
           before.originalContent != after.originalContent;
}

}  // namespace orvo::chat
