/*
 * Turns two lists of expenses into the flat rows of a list view in two stages. arrange() searches,
 * groups and sorts one list into groups of indexes; layoutRows() then cuts these into rows by the
 * card budget and the folded titles. A changed search, language, order, grouping or list redoes
 * both under a model reset, while paging and folding redo the second alone and patch the rows
 * through applyRows(). Groups hold indexes into currentList(), so lists, groups and rows must
 * change together. prepare() can run the first stage on a worker, and setLists() takes that result
 * if the arrangement still holds.
 */
#include "app/features/expenses/models/expenses_proxy.h"

#include "app/features/expenses/services/expense_categories.h"

#include <QHash>

#include <algorithm>
#include <climits>
#include <utility>

namespace orvo {

ExpensesProxy::ExpensesProxy(QObject* parent) : QAbstractListModel(parent) {}

ExpensesProxy::Lists ExpensesProxy::prepare(std::vector<Expense> active, std::vector<Expense> deleted,
                                            std::optional<Arrangement> arrangement)
{
    const auto texts = [](const std::vector<Expense>& list) {
        std::vector<SearchText> out;
        out.reserve(list.size());
        for (const Expense& e : list) out.push_back({e.title.toLower(), e.description.toLower(), e.category.toLower()});
        return out;
    };
    const auto times = [](const std::vector<Expense>& list) {
        std::vector<qint64> out;
        out.reserve(list.size());
        for (const Expense& e : list) out.push_back(e.dateTime.toMSecsSinceEpoch());
        return out;
    };
    Lists lists;
    // Texts and times are read before the vectors are moved away below. Entry i of each belongs to
    // expense i and arrange() indexes them side by side, so none may be sorted or filtered alone.
    lists.activeSearch = texts(active);
    lists.deletedSearch = texts(deleted);
    lists.activeTimes = times(active);
    lists.deletedTimes = times(deleted);
    lists.active = std::move(active);
    lists.deleted = std::move(deleted);
    if (arrangement) {
        // arrange() must read the arrangement before the next line moves it away. Without one,
        // arrangedFor stays empty and setLists() does the arranging itself.
        lists.arranged = arrange(lists, *arrangement);
        lists.arrangedFor = std::move(arrangement);
    }
    return lists;
}

ExpensesProxy::Arrangement ExpensesProxy::arrangement() const
{
    // Paging and folding are left out because they do not shape the groups: paging during a read
    // still lets the worker's groups apply. A new input of arrange() belongs here too, or stale
    // groups would pass as current.
    return {search_, grouping_, sortOrder_, showDeleted_, english_};
}

void ExpensesProxy::setLists(Lists lists)
{
    // The old lists now sit in the parameter and live until return, when groups and rows have been
    // remade for the new ones.
    std::swap(lists_, lists);
    // Arranged on the worker under what still holds: only the rows are left to make.
    if (lists_.arrangedFor == arrangement()) takeArranged(std::exchange(lists_.arranged, {}));
    else regroup();
    // The prepared groups were moved out or did not fit, so their mark goes as well.
    lists_.arrangedFor.reset();
}

QLocale ExpensesProxy::localeFor(bool english)
{
    // Shared by setEnglish() and arrange(), so a title made on a worker equals the one
    // groupTitle() makes here. Folding depends on that, as it goes by title.
    return english ? QLocale(QLocale::English, QLocale::UnitedStates) : QLocale(QLocale::Arabic, QLocale::Lebanon);
}

void ExpensesProxy::setLists(std::vector<Expense> active, std::vector<Expense> deleted)
{
    setLists(prepare(std::move(active), std::move(deleted)));
}

void ExpensesProxy::setEnglish(bool english)
{
    if (english == english_) return;
    english_ = english;
    locale_ = localeFor(english);
    regroup();
}

void ExpensesProxy::setShowDeleted(bool showDeleted)
{
    if (showDeleted == showDeleted_) return;
    showDeleted_ = showDeleted;
    regroup();
}

void ExpensesProxy::setSearchQuery(const QString& query)
{
    if (query == search_) return;
    search_ = query;
    regroup();
}

void ExpensesProxy::setGrouping(ExpenseGroupingType grouping)
{
    // Folding is kept by title, and the titles of one grouping do not carry over to another. There
    // is no early return, so picking the same grouping again also unfolds its groups.
    collapsed_.clear();
    grouping_ = grouping;
    regroup();
}

void ExpensesProxy::setSortOrder(ExpenseSortOrder order)
{
    if (order == sortOrder_) return;
    sortOrder_ = order;
    regroup();
}

void ExpensesProxy::setVisibleCount(int count)
{
    // A negative count becomes 0, which leaves no header or card; if anything matches, the "more"
    // row then stands alone.
    visibleCount_ = std::max(0, count);
    applyRows(layoutRows());
}

bool ExpensesProxy::loadMore()
{
    // Measured against the whole list, not the matches. With 55 expenses and a budget of 40, the
    // step to 60 is clamped to 55, and the next call returns false.
    const int total = int(currentList().size());
    if (visibleCount_ >= total) return false;
    setVisibleCount(std::clamp(visibleCount_ + kPageStep, 0, total));
    return true;
}

void ExpensesProxy::toggleCollapsed(const QString& title)
{
    // remove() tells whether the title was there, so one call both tests and unfolds. A folded
    // group frees its share of the budget, so cards of later groups may appear in the same step.
    if (!collapsed_.remove(title)) collapsed_.insert(title);
    applyRows(layoutRows());
    emit collapsedToggled(title);
}

void ExpensesProxy::toggleExpanded(const QString& id)
{
    // At most one card is open: opening a second closes the first, and the signal carries both
    // ids. Tapping the open card leaves none, sent as an empty string.
    const QString before = expandedId_.value_or(QString());
    if (expandedId_ == id) expandedId_.reset();
    else expandedId_ = id;
    emit expandedChanged(before, expandedId_.value_or(QString()));
    // Heights change: the view lays its rows out again.
    emit layoutAboutToBeChanged();
    emit layoutChanged();
}

QString ExpensesProxy::groupTitle(const Expense& expense) const
{
    return groupTitle(expense, grouping_, english_, locale_);
}

QString ExpensesProxy::groupTitle(const Expense& expense, ExpenseGroupingType grouping, bool english,
                                  const QLocale& locale)
{
    // The title is also the group's identity in arrange(): expenses with equal titles share a
    // group, as 1 and 15 March of one year do by month.
    switch (grouping) {
    case ExpenseGroupingType::none:
        return english ? QStringLiteral("All Expenses") : QStringLiteral("جميع المصروفات");
    case ExpenseGroupingType::category:
        return ExpenseCategories::displayName(expense.category, english);
    case ExpenseGroupingType::date:
        return locale.toString(expense.dateTime.date(), QStringLiteral("dddd, MMMM d, yyyy"));
    case ExpenseGroupingType::month:
        return locale.toString(expense.dateTime.date(), QStringLiteral("MMMM yyyy"));
    }
    return {};
}

bool ExpensesProxy::sortsBefore(const Expense& a, const Expense& b, ExpenseSortOrder order)
{
    const qint64 ta = a.dateTime.toMSecsSinceEpoch();
    const qint64 tb = b.dateTime.toMSecsSinceEpoch();
    // The amount breaks ties in the same direction: descending puts 30 before 20 at one instant.
    // Equal expenses give false both ways, as a sort needs. arrange() repeats this rule on its
    // cached times, so change both together.
    if (order == ExpenseSortOrder::descending) return ta != tb ? ta > tb : a.amount > b.amount;
    return ta != tb ? ta < tb : a.amount < b.amount;
}

void ExpensesProxy::regroup()
{
    takeArranged(arrange(lists_, arrangement()));
}

void ExpensesProxy::takeArranged(Arranged arranged)
{
    groups_ = std::move(arranged.groups);
    matchCount_ = arranged.matchCount;
    // The same group and position may now mean another expense, so old and new rows cannot be
    // matched by key: this has to be a reset, not applyRows().
    beginResetModel();
    rows_ = layoutRows();
    endResetModel();
}

ExpensesProxy::Arranged ExpensesProxy::arrange(const Lists& lists, const Arrangement& arrangement)
{
    const std::vector<Expense>& list = arrangement.showDeleted ? lists.deleted : lists.active;
    const std::vector<SearchText>& texts = arrangement.showDeleted ? lists.deletedSearch : lists.activeSearch;
    const QString query = arrangement.search.toLower();
    const ExpenseGroupingType grouping = arrangement.grouping;
    const QLocale locale = localeFor(arrangement.english);
    const auto titleOf = [&](const Expense& e) { return groupTitle(e, grouping, arrangement.english, locale); };
    Arranged out;
    std::vector<Group>& groups = out.groups;
    QHash<QString, int> groupOf;
    // Titles are made once per category or day, not once per expense.
    QHash<QString, QString> categoryTitles;
    QHash<qint64, QString> dayTitles;
    for (int i = 0; i < int(list.size()); ++i) {
        const SearchText& t = texts[std::size_t(i)];
        // An empty query matches everything; otherwise a hit in one of the three fields is enough.
        if (!query.isEmpty() && !t.title.contains(query) && !t.description.contains(query) &&
            !t.category.contains(query)) {
            continue;
        }
        ++out.matchCount;
        const Expense& e = list[std::size_t(i)];
        QString title;
        if (grouping == ExpenseGroupingType::category) {
            auto it = categoryTitles.find(e.category);
            if (it == categoryTitles.end()) it = categoryTitles.insert(e.category, titleOf(e));
            title = *it;
        } else if (grouping != ExpenseGroupingType::none) {
            // Month titles are cached by day as well: 1 and 15 March make the same title twice,
            // and groupOf then joins them.
            const qint64 day = e.dateTime.date().toJulianDay();
            auto it = dayTitles.find(day);
            if (it == dayTitles.end()) it = dayTitles.insert(day, titleOf(e));
            title = *it;
        } else if (groups.empty()) {
            title = titleOf(e);
        } else {
            title = groups.front().title;
        }
        auto slot = groupOf.find(title);
        // A group gets its place when its first match is met, so the sort order moves cards within
        // groups but never the groups.
        if (slot == groupOf.end()) {
            slot = groupOf.insert(title, int(groups.size()));
            groups.push_back({title, {}, 0.0});
        }
        Group& g = groups[std::size_t(*slot)];
        g.members.push_back(i);
        g.total += e.amount;
    }
    const std::vector<qint64>& times = arrangement.showDeleted ? lists.deletedTimes : lists.activeTimes;
    const bool descending = arrangement.sortOrder == ExpenseSortOrder::descending;
    for (Group& g : groups) {
        // Stable, so expenses equal in time and amount keep the order of the list.
        std::stable_sort(g.members.begin(), g.members.end(), [&](int a, int b) {
            const qint64 ta = times[std::size_t(a)], tb = times[std::size_t(b)];
            const double ma = list[std::size_t(a)].amount, mb = list[std::size_t(b)].amount;
            if (descending) return ta != tb ? ta > tb : ma > mb;
            return ta != tb ? ta < tb : ma < mb;
        });
    }
    return out;
}

std::vector<ExpensesProxy::Row> ExpensesProxy::layoutRows() const
{
    std::vector<Row> rows;
    // With a budget of 40 and groups of 30 and 25, the first gives 30 cards, the second 10, and a
    // third not even a header. A folded group keeps its header and spends nothing.
    int budget = visibleCount_;
    for (int g = 0; g < int(groups_.size()); ++g) {
        if (budget < 1) break;
        const Group& group = groups_[std::size_t(g)];
        if (grouping_ != ExpenseGroupingType::none) rows.push_back({Kind::header, g, -1});
        if (collapsed_.contains(group.title)) continue;
        const int n = std::min(int(group.members.size()), budget);
        for (int k = 0; k < n; ++k) rows.push_back({Kind::card, g, k});
        budget -= n;
    }
    // INT_MAX sorts this row after every group when applyRows() compares keys.
    if (!groups_.empty() && visibleCount_ < int(currentList().size())) rows.push_back({Kind::more, INT_MAX, 0});
    return rows;
}

ExpensesProxy::Key ExpensesProxy::keyOf(const Row& row)
{
    // A header's position of -1 puts it just before card 0 of its group. Keys can be compared only
    // while groups_ stays the same.
    return {row.group, row.pos};
}

void ExpensesProxy::applyRows(std::vector<Row> next)
{
    // Both lists follow one order (group, then position), so the change is
    // rows dropped and rows added: the view keeps its place.
    std::vector<bool> keep(rows_.size(), false);
    // Walks two sorted key lists together: equal keys are kept, otherwise the smaller side steps
    // on. Old rows not reached stay unmarked and are dropped.
    for (std::size_t i = 0, j = 0; i < rows_.size() && j < next.size();) {
        const Key a = keyOf(rows_[i]);
        const Key b = keyOf(next[j]);
        if (a == b) keep[i++] = true, ++j;
        else if (a < b) ++i;
        else ++j;
    }
    // Goes from the bottom up, so the indexes in keep still fit the rows above. Each run of
    // dropped rows is one removal for the view.
    for (int i = int(rows_.size()) - 1; i >= 0;) {
        if (keep[std::size_t(i)]) {
            --i;
            continue;
        }
        const int last = i;
        while (i >= 0 && !keep[std::size_t(i)]) --i;
        beginRemoveRows({}, i + 1, last);
        rows_.erase(rows_.begin() + (i + 1), rows_.begin() + last + 1);
        endRemoveRows();
    }
    for (int j = 0; j < int(next.size());) {
        if (j < int(rows_.size()) && keyOf(rows_[std::size_t(j)]) == keyOf(next[std::size_t(j)])) {
            ++j;
            continue;
        }
        // Rows before j already match. The run ends at the next kept row: when three cards and
        // "more" grow to five cards and "more", rows 3 and 4 go in together.
        int end = j;
        while (end < int(next.size()) &&
               (j >= int(rows_.size()) || keyOf(next[std::size_t(end)]) != keyOf(rows_[std::size_t(j)]))) {
            ++end;
        }
        beginInsertRows({}, j, end - 1);
        rows_.insert(rows_.begin() + j, next.begin() + j, next.begin() + end);
        endInsertRows();
        j = end;
    }
    // Headers show their folded state.
    if (!rows_.empty()) emit dataChanged(index(0), index(int(rows_.size()) - 1));
}

int ExpensesProxy::cardCount() const
{
    return int(std::count_if(rows_.begin(), rows_.end(), [](const Row& r) { return r.kind == Kind::card; }));
}

const Expense* ExpensesProxy::expenseAt(int row) const
{
    if (row < 0 || row >= int(rows_.size())) return nullptr;
    const Row& r = rows_[std::size_t(row)];
    if (r.kind != Kind::card) return nullptr;
    // The position leads to the sorted members, and these to the list. The pointer is borrowed
    // from lists_, so do not hold it across setLists().
    return &currentList()[std::size_t(groups_[std::size_t(r.group)].members[std::size_t(r.pos)])];
}

const ExpensesProxy::Group* ExpensesProxy::groupAt(int row) const
{
    if (row < 0 || row >= int(rows_.size())) return nullptr;
    const Row& r = rows_[std::size_t(row)];
    // Cards give their group as headers do; the INT_MAX of the "more" row would run past groups_.
    return r.kind == Kind::more ? nullptr : &groups_[std::size_t(r.group)];
}

int ExpensesProxy::headerRowOf(int row) const
{
    if (grouping_ == ExpenseGroupingType::none || row < 0 || row >= int(rows_.size())) return -1;
    // The "more" row counts with the group above it. If it stands alone, row becomes -1 and the
    // search ends at once.
    if (rows_[std::size_t(row)].kind == Kind::more) --row;
    for (; row >= 0; --row)
        if (rows_[std::size_t(row)].kind == Kind::header) return row;
    return -1;
}

int ExpensesProxy::rowCount(const QModelIndex& parent) const
{
    // A flat list: rows have no children, so a valid parent gives 0.
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant ExpensesProxy::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole) return {};
    // Cards are tried first because groupAt() answers for them too; the "more" row falls through
    // to an empty value.
    if (const Expense* e = expenseAt(index.row())) return e->title;
    if (const Group* g = groupAt(index.row())) return g->title;
    return {};
}

}  // namespace orvo

#include "moc_expenses_proxy.cpp"
