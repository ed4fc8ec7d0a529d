// The rows of the expenses list: the active or the deleted expenses searched,
// split into groups (none, category, date, month) in the order their first
// expense comes, each group's cards sorted by date-time then amount, and paged
// by a budget of cards (40, then 20 more per step) that a collapsed group does
// not use. Group headers count and total their whole group. A trailing "more"
// row stands while the budget is below the whole unsearched list.
// Search, grouping and sorting run once per change of their inputs, never
// per paint; paging, folding and expanding only add or drop rows. UI thread;
// prepare() on any.
#pragma once

#include "app/features/expenses/services/expense.h"

#include <QAbstractListModel>
#include <QLocale>
#include <QSet>

#include <optional>
#include <vector>

namespace orvo {

// Stored by index under "expense_grouping_type".
enum class ExpenseGroupingType { none = 0, category = 1, date = 2, month = 3 };
// Stored by index under "expense_sort_order".
enum class ExpenseSortOrder { ascending = 0, descending = 1 };

class ExpensesProxy : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Kind { header, card, more };
    struct Row {
        Kind kind = Kind::card;
        int group = -1;
        int pos = -1;  // position in the group's sorted members; -1 for a header
    };
    struct Group {
        QString title;
        std::vector<int> members;  // indexes into the current list, sorted
        double total = 0.0;
    };
    struct SearchText {
        QString title, description, category;  // lower case
    };
    // What the rows are made under: the search, the grouping and order, the list shown, the language.
    struct Arrangement {
        QString search;
        ExpenseGroupingType grouping = ExpenseGroupingType::none;
        ExpenseSortOrder sortOrder = ExpenseSortOrder::descending;
        bool showDeleted = false;
        bool english = true;
        bool operator==(const Arrangement&) const = default;
    };
    // The groups of a list under an arrangement: searched, grouped and sorted.
    struct Arranged {
        std::vector<Group> groups;
        int matchCount = 0;
    };
    // Both lists with what searching and sorting them reads, made once per
    // load from the lists alone, and their groups under the arrangement of
    // the moment: a worker makes it, the UI thread takes it.
    struct Lists {
        std::vector<Expense> active, deleted;
        std::vector<SearchText> activeSearch, deletedSearch;
        // Instants taken once per load: converting local times costs a zone look-up each.
        std::vector<qint64> activeTimes, deletedTimes;
        std::optional<Arrangement> arrangedFor;
        Arranged arranged;
    };
    static constexpr int kFirstPage = 40;
    static constexpr int kPageStep = 20;

    explicit ExpensesProxy(QObject* parent = nullptr);

    // Any thread; with an arrangement, its groups too (applied when it still holds).
    [[nodiscard]] static Lists prepare(std::vector<Expense> active, std::vector<Expense> deleted,
                                       std::optional<Arrangement> arrangement = std::nullopt);
    [[nodiscard]] Arrangement arrangement() const;
    // A reload: both lists replaced; paging, folding, search and grouping stay.
    void setLists(Lists lists);
    void setLists(std::vector<Expense> active, std::vector<Expense> deleted);
    // The texts and the locale of the date titles ("All Expenses" or its Arabic form).
    void setEnglish(bool english);
    void setShowDeleted(bool showDeleted);
    void setSearchQuery(const QString& query);
    // A new grouping empties the folded groups.
    void setGrouping(ExpenseGroupingType grouping);
    void setSortOrder(ExpenseSortOrder order);
    void setVisibleCount(int count);
    void toggleCollapsed(const QString& title);
    void toggleExpanded(const QString& id);
    // One paging step: 20 more cards, at most the whole list. False when nothing was left.
    bool loadMore();

    [[nodiscard]] bool english() const { return english_; }
    [[nodiscard]] bool showDeleted() const { return showDeleted_; }
    [[nodiscard]] const QString& searchQuery() const { return search_; }
    [[nodiscard]] ExpenseGroupingType grouping() const { return grouping_; }
    [[nodiscard]] ExpenseSortOrder sortOrder() const { return sortOrder_; }
    [[nodiscard]] int visibleCount() const { return visibleCount_; }
    [[nodiscard]] const std::optional<QString>& expandedId() const { return expandedId_; }
    [[nodiscard]] bool isCollapsed(const QString& title) const { return collapsed_.contains(title); }
    [[nodiscard]] const std::vector<Expense>& activeExpenses() const { return lists_.active; }
    [[nodiscard]] const std::vector<Expense>& deletedExpenses() const { return lists_.deleted; }
    // The list of the current view, unsearched.
    [[nodiscard]] const std::vector<Expense>& currentList() const { return showDeleted_ ? lists_.deleted : lists_.active; }
    [[nodiscard]] int matchCount() const { return matchCount_; }
    [[nodiscard]] const std::vector<Group>& groups() const { return groups_; }
    [[nodiscard]] int cardCount() const;
    [[nodiscard]] bool hasMoreRow() const { return !rows_.empty() && rows_.back().kind == Kind::more; }
    [[nodiscard]] const Row& rowAt(int row) const { return rows_.at(std::size_t(row)); }
    [[nodiscard]] const Expense* expenseAt(int row) const;
    [[nodiscard]] const Group* groupAt(int row) const;
    // The header row of the group a row belongs to; -1 without grouping.
    [[nodiscard]] int headerRowOf(int row) const;

    // The group title of an expense under the current grouping and language.
    [[nodiscard]] QString groupTitle(const Expense& expense) const;
    [[nodiscard]] static QString groupTitle(const Expense& expense, ExpenseGroupingType grouping, bool english,
                                            const QLocale& locale);
    // (date-time, amount) ascending; negated for descending.
    [[nodiscard]] static bool sortsBefore(const Expense& a, const Expense& b, ExpenseSortOrder order);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    struct Key {
        int group;
        int pos;
        auto operator<=>(const Key&) const = default;
    };
    void regroup();  // search, group and sort, then rows
    void takeArranged(Arranged arranged);  // then rows
    [[nodiscard]] static Arranged arrange(const Lists& lists, const Arrangement& arrangement);
    [[nodiscard]] static QLocale localeFor(bool english);
    std::vector<Row> layoutRows() const;
    void applyRows(std::vector<Row> next);
    [[nodiscard]] static Key keyOf(const Row& row);

signals:
    // The expanded card changed: `before` folds, `after` opens (empty for none).
    void expandedChanged(const QString& before, const QString& after);
    // The group of this title was folded or unfolded.
    void collapsedToggled(const QString& title);

private:

    Lists lists_;
    bool english_ = true;
    QLocale locale_{QLocale::English, QLocale::UnitedStates};
    bool showDeleted_ = false;
    QString search_;
    ExpenseGroupingType grouping_ = ExpenseGroupingType::none;
    ExpenseSortOrder sortOrder_ = ExpenseSortOrder::descending;
    QSet<QString> collapsed_;
    std::optional<QString> expandedId_;
    int visibleCount_ = kFirstPage;
    int matchCount_ = 0;
    std::vector<Group> groups_;
    std::vector<Row> rows_;
};

}  // namespace orvo
