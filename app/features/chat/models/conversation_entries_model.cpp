/*
 * Merges the window's stored messages with copies of this conversation's optimistic ones into one
 * sorted list of pointers, groups that into entries, and turns the difference from the current
 * rows into inserts, removals and row changes. A source signal first bumps the revisions it
 * affects, where it has any, and then runs rebuild(), which makes the rows already shown plus at
 * least a first chunk; extend() adds the older rest over later turns of the event loop. Entries
 * and the sorted list point into the window's vector and into ownPending_, so once either changes,
 * rebuild() must run before a message is read through them.
 */
#include "app/features/chat/models/conversation_entries_model.h"

#include "chat/state/paginated_messages_notifier.h"
#include "chat/state/pending_messages.h"

#include <QDateTime>
#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <limits>

namespace orvo {

namespace {

// Sequence number, then creation time, then id: newest first.
bool sortsBefore(qint64 seqA, qint64 microsA, const QString& idA, qint64 seqB, qint64 microsB, const QString& idB)
{
    // Ids break the last tie, so two different messages do not compare as equal. Both the sort and
    // the search for the oldest shown row need this strict order.
    if (seqA != seqB) return seqA > seqB;
    if (microsA != microsB) return microsA > microsB;
    return idA > idB;
}

bool newerFirst(const chat::Message* a, const chat::Message* b)
{
    return sortsBefore(a->sequenceNumber, a->createdAt.toMicrosSinceEpoch(), a->id, b->sequenceNumber,
                       b->createdAt.toMicrosSinceEpoch(), b->id);
}

// Only these fields give an optimistic entry a new revision. If a row starts to show another
// field, it has to be compared here too, or heights cached by revision go stale.
bool pendingDiffers(const chat::Message& a, const chat::Message& b)
{
    return a.status != b.status || a.content != b.content || a.conversationId != b.conversationId ||
           a.failureReason != b.failureReason || a.uploadProgress != b.uploadProgress ||
           a.uploadStatus != b.uploadStatus;
}

}  // namespace

ConversationEntriesModel::ConversationEntriesModel(QObject* parent) : QAbstractListModel(parent) {}

ConversationEntriesModel::~ConversationEntriesModel() { detach(); }

void ConversationEntriesModel::detach()
{
    // Rows and source pointers are left alone. The emptied connection list is also the sign by
    // which extend() knows that it must not read the sources any more.
    for (const QMetaObject::Connection& c : connections_) disconnect(c);
    connections_.clear();
}

void ConversationEntriesModel::setSources(chat::PaginatedMessagesNotifier* window, chat::PendingMessages* pending,
                                          std::optional<QString> chatId, std::optional<QString> otherUserId)
{
    // The former sources are dropped first; otherwise their signals would go on rebuilding this
    // list.
    detach();
    window_ = window;
    pending_ = pending;
    chatId_ = std::move(chatId);
    otherUserId_ = std::move(otherUserId);
    if (window) {
        using W = chat::PaginatedMessagesNotifier;
        connections_.push_back(connect(window, &W::rowsInserted, this, &ConversationEntriesModel::rebuild));
        connections_.push_back(connect(window, &W::rowsRemoved, this, &ConversationEntriesModel::rebuild));
        connections_.push_back(connect(window, &W::modelReset, this, &ConversationEntriesModel::rebuild));
        connections_.push_back(connect(window, &W::layoutChanged, this, &ConversationEntriesModel::rebuild));
        // The bump has to come first, since rebuild() works each entry's revision out of the
        // per-message numbers. The other window signals move rows without altering a message, so
        // they bump nothing.
        connections_.push_back(connect(window, &W::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
            bumpRows(from.row(), to.row());
            rebuild();
        }));
        // With no window, rebuild() uses an empty stored list, which removes the stored rows and
        // leaves the optimistic ones.
        connections_.push_back(connect(window, &QObject::destroyed, this, [this] {
            window_ = nullptr;
            rebuild();
        }));
    }
    if (pending) {
        connections_.push_back(connect(pending, &chat::PendingMessages::messagesChanged, this, [this] {
            bumpPending();
            rebuild();
        }));
    }
    // ownPending_ must be filled for the new conversation before rebuild() reads it.
    bumpPending();
    rebuild();
}

void ConversationEntriesModel::setUserId(std::optional<QString> userId)
{
    if (userId == userId_) return;
    // Messages that were never bumped have no number to renew in the loop below; their rows change
    // through the own flag and the burst size that buildEntries() mixes in.
    userId_ = std::move(userId);
    // Sides change, and with them bursts and every row's look.
    for (auto it = revisions_.begin(); it != revisions_.end(); ++it) it.value() = nextRevision_++;
    rebuild();
}

void ConversationEntriesModel::bumpRows(int first, int last)
{
    if (!window_) return;
    const std::vector<chat::Message>& rows = window_->state().messages;
    // The range is clamped to the rows there are: with 10 messages, 8 to 12 bumps only 8 and 9.
    // All bumps draw on one counter, so a number is not given out twice.
    for (int r = std::max(0, first); r <= last && r < int(rows.size()); ++r) revisions_[rows[std::size_t(r)].id] = nextRevision_++;
}

// A chat id, when set, decides alone. Without one, user "u7" matches "temp_u7_1700000000000", and
// the underscore after the id keeps "temp_u70_1700000000000" out.
bool ConversationEntriesModel::belongsHere(const chat::Message& m) const
{
    if (chatId_ && !chatId_->isEmpty()) return m.conversationId == *chatId_;
    // Before the chat exists the first send carries "temp_" + user + "_" + ms.
    return otherUserId_ && !otherUserId_->isEmpty() &&
           m.conversationId.startsWith(QStringLiteral("temp_") + *otherUserId_ + QLatin1Char('_'));
}

// Replaces the copies of the optimistic entries and bumps those that are new or differ from the
// last copy. This frees messages that sorted_ and entries_ may still point to, so each caller runs
// rebuild() straight after.
void ConversationEntriesModel::bumpPending()
{
    std::vector<chat::Message> next;
    if (pending_) {
        for (const chat::Message& m : pending_->messages()) {
            if (!belongsHere(m)) continue;
            // A copy is kept so that the number set below does not reach the pending list's own
            // entry, and so that the next call has old values to compare with.
            next.push_back(m);
            // An entry made without a number sorts by its creation time,
            // which is what sequence numbers follow.
            if (next.back().sequenceNumber == 0) next.back().sequenceNumber = m.createdAt.toMSecsSinceEpoch();
        }
    }
    QHash<QString, const chat::Message*> before;
    before.reserve(qsizetype(ownPending_.size()));
    for (const chat::Message& m : ownPending_) before.insert(m.id, &m);
    for (const chat::Message& m : next) {
        const chat::Message* old = before.value(m.id);
        if (!old || pendingDiffers(*old, m)) revisions_[m.id] = nextRevision_++;
    }
    // Comes last because `before` points into the old ownPending_.
    ownPending_ = std::move(next);
}

QDate ConversationEntriesModel::localDay(qint64 micros) const
{
    // Rounds down for times before 1970 as well: -1 microsecond gives second -1, where plain
    // division would give 0 and so the wrong day.
    const auto floorDiv = [](qint64 a, qint64 b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    const auto offsetAt = [](qint64 secs) { return QDateTime::fromSecsSinceEpoch(secs).offsetFromUtc(); };
    // Marks a day whose offset varies; no real offset has this value.
    constexpr int kChanges = std::numeric_limits<int>::min();
    const qint64 secs = floorDiv(micros, 1'000'000);
    const qint64 utcDay = floorDiv(secs, 86'400);
    auto day = utcOffsetOfDay_.constFind(utcDay);
    if (day == utcOffsetOfDay_.constEnd()) {
        // Clocks change at most once a day: equal offsets at both ends hold all day.
        const int first = offsetAt(utcDay * 86'400);
        day = utcOffsetOfDay_.insert(utcDay, first == offsetAt(utcDay * 86'400 + 86'399) ? first : kChanges);
    }
    int offset = day.value();
    if (offset == kChanges) {
        // The offset at the start of the hour serves for the whole hour.
        const qint64 hour = floorDiv(secs, 3600);
        auto it = utcOffsetOfHour_.constFind(hour);
        if (it == utcOffsetOfHour_.constEnd()) it = utcOffsetOfHour_.insert(hour, offsetAt(hour * 3600));
        offset = it.value();
    }
    // The offset is added before dividing: 23:00 UTC on 1 January 1970 is second 82,800, and at
    // two hours ahead 90,000 / 86,400 gives day 1, the 2nd of January.
    return QDate(1970, 1, 1).addDays(floorDiv(secs + offset, 86'400));
}

std::vector<ConversationEntry> ConversationEntriesModel::buildEntries(std::size_t first, std::size_t atLeast,
                                                                      std::size_t& end) const
{
    std::vector<ConversationEntry> next;
    const auto& sorted = sorted_;
    // This bounds where a span may start, not where it ends, so a burst is not cut: from 0 with
    // 1000 wanted, a burst of 5 starting at 998 makes `end` 1003.
    const std::size_t until = std::min(sorted.size(), first + atLeast);
    std::size_t i = first;
    while (i < until) {
        // Has to be at least 1, as an entry needs a message and the loop advances by it.
        const std::size_t count = std::size_t(MessageBursts::spanAt(sorted, int(i), userId_));
        ConversationEntry e;
        e.messages.assign(sorted.begin() + qsizetype(i), sorted.begin() + qsizetype(i + count));
        e.key = e.newest().id;
        e.own = MessageBursts::isOwn(e.newest(), userId_);
        e.date = localDay(e.oldest().createdAt.toMicrosSinceEpoch());
        // Burst size and message numbers are mixed in order, and the two flags then take the
        // lowest bits, so a flip of one flag alone changes the value. One message with number 7
        // gives 1,000,003 ^ 7 = 1,000,004; own makes it 2,000,009, and a date separator 4,000,019.
        quint64 revision = quint64(count);
        for (const chat::Message* m : e.messages) revision = revision * 1'000'003u ^ revisions_.value(m->id);
        e.revision = revision * 2 + (e.own ? 1 : 0);
        e.pending = pendingIds_.contains(e.key);
        next.push_back(std::move(e));
        i += count;
    }
    end = i;
    // The oldest entry always has a separator; others when the day above
    // differs, the last built here looking at the entry after it.
    std::optional<QDate> after;
    // The entry after this stretch is not built, only measured for the day of its oldest message.
    // Thus the last separator is already right when extend() later adds that entry.
    if (i < sorted.size()) {
        const std::size_t count = std::size_t(MessageBursts::spanAt(sorted, int(i), userId_));
        after = localDay(sorted[i + count - 1]->createdAt.toMicrosSinceEpoch());
    }
    for (std::size_t k = 0; k < next.size(); ++k) {
        // With days Tuesday, Monday, Monday from newest to oldest, the first and third entries get
        // a separator and the second none.
        const std::optional<QDate> older = k + 1 < next.size() ? std::optional<QDate>(next[k + 1].date) : after;
        next[k].dateSeparator = !older || *older != next[k].date;
        next[k].revision = next[k].revision * 2 + (next[k].dateSeparator ? 1 : 0);
    }
    return next;
}

void ConversationEntriesModel::rebuild()
{
    sorted_.clear();
    // Static, so that `stored` can refer to an empty list when there is no window.
    static const std::vector<chat::Message> none;
    const std::vector<chat::Message>& stored = window_ ? window_->state().messages : none;
    sorted_.reserve(stored.size() + ownPending_.size());
    for (const chat::Message& m : stored) sorted_.push_back(&m);
    pendingIds_.clear();
    if (!ownPending_.empty() && pending_) {
        QStringList confirmed = pending_->getConfirmedPendingIds(stored);
        QSet<QString> own;
        for (const chat::Message& m : ownPending_) own.insert(m.id);
        // Confirmed ids of other conversations are left out: only entries that belong here are
        // hidden and removed by this model.
        confirmed.removeIf([&](const QString& id) { return !own.contains(id); });
        const QSet<QString> gone(confirmed.begin(), confirmed.end());
        for (const chat::Message& m : ownPending_) {
            // A confirmed entry already has its stored row, so adding it as well would show the
            // message twice.
            if (!gone.contains(m.id)) {
                sorted_.push_back(&m);
                pendingIds_.insert(m.id);
            }
        }
        // Removal is queued because a messagesChanged emitted during this pass would run
        // bumpPending() and free the copies sorted_ points to. The call is dropped if the pending
        // list is destroyed first.
        if (!confirmed.isEmpty()) {
            // After this pass, as the stored row now shows the message.
            QMetaObject::invokeMethod(
                pending_.data(),
                [pending = pending_, confirmed] {
                    if (pending) pending->removePendingMessages(confirmed);
                },
                Qt::QueuedConnection);
        }
    }
    // Checking first costs one pass and saves the sort when the list is already in order.
    if (!std::is_sorted(sorted_.begin(), sorted_.end(), newerFirst))
        std::stable_sort(sorted_.begin(), sorted_.end(), newerFirst);
    // Rows down to the oldest one shown stay; what lies beyond comes a chunk a turn.
    std::size_t shown = 0;
    // Counts the messages at or before the old end by order, not by identity, so it works even if
    // that message is gone. With 2,500 shown and 3 arrivals at the top it gives 2,503.
    if (oldestShown_) {
        const OldestShown& o = *oldestShown_;
        shown = std::size_t(std::partition_point(sorted_.begin(), sorted_.end(), [&o](const chat::Message* m) {
                                return !sortsBefore(o.sequenceNumber, o.micros, o.id, m->sequenceNumber,
                                                    m->createdAt.toMicrosSinceEpoch(), m->id);
                            }) -
                            sorted_.begin());
    }
    std::size_t end = 0;
    // Taking the larger of the two keeps rows beyond the first chunk from being removed and then
    // added again by extend().
    std::vector<ConversationEntry> next = buildEntries(0, std::max(shown, std::size_t(chunkMessages)), end);
    setCovered(end);
    // Rebinding comes before applyEntries(), whose first announcement may make a view read rows
    // still bound to freed messages.
    rebindRows(next);
    applyEntries(std::move(next));
    rowOfMessage_.clear();  // built again when first asked
    emit entriesChanged();
    postExtend();
}

// Remembers the last covered message by copied values, because a pointer would not outlive a
// change of the sources. With nothing covered there is no mark, and the next rebuild() starts with
// one chunk.
void ConversationEntriesModel::setCovered(std::size_t end)
{
    covered_ = end;
    oldestShown_.reset();
    if (end == 0) return;
    const chat::Message& m = *sorted_[end - 1];
    oldestShown_ = OldestShown{m.sequenceNumber, m.createdAt.toMicrosSinceEpoch(), m.id};
}

void ConversationEntriesModel::postExtend()
{
    // One call at a time is enough: several rebuilds in a turn share it, and it reads covered_
    // only when it runs.
    if (extendPosted_ || isComplete()) return;
    extendPosted_ = true;
    QMetaObject::invokeMethod(this, &ConversationEntriesModel::extend, Qt::QueuedConnection);
}

void ConversationEntriesModel::extend()
{
    // Cleared before the early return, or no later rebuild() could post another call.
    extendPosted_ = false;
    if (connections_.empty() || isComplete()) return;  // detached: the sources may be gone
    // Older rows join at the top: the reader's place does not move. The last
    // row's separator already looked at the entry after it.
    std::size_t end = 0;
    // covered_ is the start of a span, since buildEntries() stops only between spans; starting
    // inside a burst would split it into two rows.
    std::vector<ConversationEntry> next = buildEntries(covered_, chunkMessages, end);
    setCovered(end);
    if (!next.empty()) {
        const int first = int(entries_.size());
        // Both ends are inclusive: 400 entries after 1000 rows are announced as 1000 to 1399.
        beginInsertRows({}, first, first + int(next.size()) - 1);
        entries_.insert(entries_.end(), std::make_move_iterator(next.begin()), std::make_move_iterator(next.end()));
        endInsertRows();
        rowOfMessage_.clear();
        emit entriesChanged();
    }
    postExtend();
}

// The tail counts only what the head left over, so no row falls in both. Old keys A B C against N
// A B C give head 0 and tail 3, which leaves one row to insert at 0.
std::pair<std::size_t, std::size_t> ConversationEntriesModel::sameEnds(const std::vector<ConversationEntry>& next) const
{
    std::size_t head = 0;
    while (head < entries_.size() && head < next.size() && entries_[head].key == next[head].key) ++head;
    std::size_t tail = 0;
    while (tail < entries_.size() - head && tail < next.size() - head &&
           entries_[entries_.size() - 1 - tail].key == next[next.size() - 1 - tail].key)
        ++tail;
    return {head, tail};
}

void ConversationEntriesModel::rebindRows(const std::vector<ConversationEntry>& next)
{
    // The window's rows have moved since the rows were built (an arrival
    // shifts them, a larger vector frees the old one), and the view lays rows
    // out while the inserts and removals below are announced: before any of
    // them, every row takes this pass's messages. A row whose key is gone
    // cannot even be read; until its removal it shows nothing, under a
    // revision no laid-out row has.
    static const chat::Message nothing;
    // One blank message rather than an empty vector, because newest() and oldest() dereference the
    // ends of the list.
    static const std::vector<const chat::Message*> none{&nothing};
    const auto [head, tail] = sameEnds(next);
    // Only the pointers are replaced. The old revision and pending flag stay, as applyEntries()
    // compares them to decide which rows to report as changed.
    for (std::size_t i = 0; i < head; ++i) entries_[i].messages = next[i].messages;
    for (std::size_t t = 1; t <= tail; ++t) entries_[entries_.size() - t].messages = next[next.size() - t].messages;
    if (head + tail == entries_.size()) return;
    // Rows between the equal ends may have moved, so they are found by key instead of by position.
    QHash<QString, const ConversationEntry*> middle;
    middle.reserve(qsizetype(next.size() - head - tail));
    for (std::size_t i = head; i < next.size() - tail; ++i) middle.insert(next[i].key, &next[i]);
    for (std::size_t i = head; i < entries_.size() - tail; ++i) {
        ConversationEntry& row = entries_[i];
        if (const ConversationEntry* now = middle.value(row.key)) {
            row.messages = now->messages;
        } else {
            row.messages = none;
            row.revision = std::numeric_limits<quint64>::max();
        }
    }
}

void ConversationEntriesModel::applyEntries(std::vector<ConversationEntry> next)
{
    // The usual changes touch one stretch (arrivals at the newest end, a page
    // at the oldest, a row changed): keys equal before and after it are kept
    // as they are, without sets of every key.
    const auto [head, tail] = sameEnds(next);
    const std::size_t oldMiddle = entries_.size() - head - tail;
    const std::size_t newMiddle = next.size() - head - tail;
    // At most one of the two blocks below runs, and neither when the keys are unchanged. With head
    // 2 and three old rows in the middle, rows 2 to 4 are removed.
    if (oldMiddle == 0 || newMiddle == 0) {
        if (oldMiddle > 0) {
            beginRemoveRows({}, int(head), int(head + oldMiddle) - 1);
            entries_.erase(entries_.begin() + qsizetype(head), entries_.begin() + qsizetype(head + oldMiddle));
            endRemoveRows();
        }
        if (newMiddle > 0) {
            beginInsertRows({}, int(head), int(head + newMiddle) - 1);
            entries_.insert(entries_.begin() + qsizetype(head), std::make_move_iterator(next.begin() + qsizetype(head)),
                            std::make_move_iterator(next.begin() + qsizetype(head + newMiddle)));
            endInsertRows();
        }
        // Both lists now line up by index. Rows just inserted are skipped, because their entries
        // were moved out of `next`.
        for (std::size_t i = 0; i < next.size(); ++i) {
            if (i >= head && i < head + newMiddle) continue;
            // The pending flag is not part of the revision, so it is compared separately. The row
            // takes the new entry even when nothing is reported.
            const bool changed = entries_[i].revision != next[i].revision || entries_[i].pending != next[i].pending;
            entries_[i] = std::move(next[i]);
            if (changed) {
                const QModelIndex at = index(int(i));
                emit dataChanged(at, at);
            }
        }
        return;
    }
    // Rows both left and came between the equal ends, as when an optimistic entry gives way to a
    // stored message with another id.
    applyStretch(std::move(next));
}

// Works in three passes: remove keys that are gone, drop rows from the first one out of order,
// then walk `next`, updating kept rows and inserting the others. Keys have to be unique within
// `next`.
void ConversationEntriesModel::applyStretch(std::vector<ConversationEntry> next)
{
    QSet<QString> nextKeys;
    nextKeys.reserve(qsizetype(next.size()));
    for (const ConversationEntry& e : next) nextKeys.insert(e.key);

    // Removals, back to front, one run at a time.
    for (int end = int(entries_.size()) - 1; end >= 0;) {
        // Going backwards, a removal does not shift the rows still to be looked at.
        if (nextKeys.contains(entries_[std::size_t(end)].key)) {
            --end;
            continue;
        }
        int begin = end;
        while (begin > 0 && !nextKeys.contains(entries_[std::size_t(begin - 1)].key)) --begin;
        beginRemoveRows({}, begin, end);
        entries_.erase(entries_.begin() + begin, entries_.begin() + end + 1);
        endRemoveRows();
        end = begin - 1;
    }

    // Kept rows out of order (a renumbered message): drop from the first
    // misplaced one; the insert pass below brings them back in place.
    QHash<QString, int> nextIndex;
    nextIndex.reserve(qsizetype(next.size()));
    for (int i = 0; i < int(next.size()); ++i) nextIndex.insert(next[std::size_t(i)].key, i);
    int lastIndex = -1;
    for (int row = 0; row < int(entries_.size()); ++row) {
        const int at = nextIndex.value(entries_[std::size_t(row)].key);
        // If the kept rows map to 0, 3, 2, 5, row 2 is out of order and it and row 3 go, although
        // 5 was in place. Each key is found, since the first pass removed those missing from
        // `next`.
        if (at < lastIndex) {
            beginRemoveRows({}, row, int(entries_.size()) - 1);
            entries_.erase(entries_.begin() + row, entries_.end());
            endRemoveRows();
            break;
        }
        lastIndex = at;
    }

    // Collected only now, so that rows dropped as misplaced count as new below.
    QSet<QString> kept;
    kept.reserve(qsizetype(entries_.size()));
    for (const ConversationEntry& e : entries_) kept.insert(e.key);
    for (std::size_t i = 0; i < next.size();) {
        // Rows before i already equal `next`. As the kept rows follow its order, a mismatch here
        // means that next[i] is not kept, so the run below has at least one entry.
        if (i < entries_.size() && entries_[i].key == next[i].key) {
            const bool changed = entries_[i].revision != next[i].revision || entries_[i].pending != next[i].pending;
            entries_[i] = std::move(next[i]);
            if (changed) {
                const QModelIndex at = index(int(i));
                emit dataChanged(at, at);
            }
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < next.size() && !kept.contains(next[end].key)) ++end;
        beginInsertRows({}, int(i), int(end) - 1);
        entries_.insert(entries_.begin() + qsizetype(i), std::make_move_iterator(next.begin() + qsizetype(i)),
                        std::make_move_iterator(next.begin() + qsizetype(end)));
        endInsertRows();
        i = end;
    }
}

int ConversationEntriesModel::rowOfMessage(const QString& messageId) const
{
    // Filled on the first question after a change. Every message of a burst maps to the burst's
    // row; a message still waiting for extend() gives -1.
    if (rowOfMessage_.isEmpty() && !entries_.empty()) {
        rowOfMessage_.reserve(qsizetype(sorted_.size()));
        for (int row = 0; row < int(entries_.size()); ++row) {
            for (const chat::Message* m : entries_[std::size_t(row)].messages) rowOfMessage_.insert(m->id, row);
        }
    }
    return rowOfMessage_.value(messageId, -1);
}

int ConversationEntriesModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: rows have no children.
    return parent.isValid() ? 0 : int(entries_.size());
}

QVariant ConversationEntriesModel::data(const QModelIndex& index, int role) const
{
    // Rows past the end and invalid indexes give an empty value, which entry() does not check for.
    if (!index.isValid() || index.row() >= int(entries_.size())) return {};
    const ConversationEntry& e = entries_[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole: return e.newest().content.value_or(QString());
    case KeyRole: return e.key;
    case RevisionRole: return e.revision;
    default: return {};
    }
}

}  // namespace orvo
