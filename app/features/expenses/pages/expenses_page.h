// The expenses page (the main window's "expenses"): the active or the
// deleted expenses as painted cards, searched, grouped under pinned
// collapsible headers, sorted and paged; a card expands to its details and
// actions (edit, delete with undo, restore); the filter popup chooses
// grouping, sort order and the deleted view; one button swaps the list for
// the reports. Grouping and sort order are kept in the preferences.
//
// Both lists are read on a worker; only the newest load applies. Writes go
// through ExpenseService on the UI thread. UI thread; owned by its parent.
#pragma once

#include "app/features/expenses/models/expenses_proxy.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace orvo {

class AppDatabase;
class ExpenseReportsView;
class ExpensesFilterPopup;
class ExpensesListView;

// The questions the page asks; the program's dialogs when a member is empty.
struct ExpensesPagePrompts {
    std::function<bool(QWidget* parent, const Expense& expense)> confirmDelete;
    std::function<bool(QWidget* parent, const Expense& expense)> confirmRestore;
    std::function<std::optional<Expense>(QWidget* parent, const QDateTime& selectedDate,
                                         const std::optional<Expense>& expense)> editExpense;
};

class ExpensesPage : public QWidget {
    Q_OBJECT
public:
    explicit ExpensesPage(AppDatabase& db, ExpensesPagePrompts prompts = {}, QWidget* parent = nullptr);
    ~ExpensesPage() override;

    // Reads both lists anew on a worker; `loaded` follows the newest read.
    void loadExpenses();

    [[nodiscard]] ExpensesProxy& proxy() const { return *proxy_; }
    [[nodiscard]] ExpensesListView* listView() const { return list_; }
    [[nodiscard]] bool isLoading() const { return loading_; }
    [[nodiscard]] bool isShowingReports() const { return showReports_; }
    [[nodiscard]] ExpenseReportsView* reportsView() const { return reports_; }
    [[nodiscard]] QToolButton* filterButton() const { return filterButton_; }
    [[nodiscard]] ExpensesFilterPopup* filterPopup() const;
    // What the list area shows: "list", "empty", "emptyDeleted", "emptySearch", "reports" or "loading".
    [[nodiscard]] QString shownView() const;
    [[nodiscard]] QString countBadgeText() const;

    // What the header's and the cards' buttons do; also reached from tests.
    void showFilterPopup();
    void closeFilterPopup();
    void setSearchVisible(bool visible);
    void setSearchText(const QString& text);
    void chooseGrouping(ExpenseGroupingType grouping);
    void chooseSortOrder(ExpenseSortOrder order);
    void setShowDeleted(bool showDeleted, bool fromPopup);
    void clearGrouping();
    void toggleReports();
    void addExpense();
    // Each takes its own copy: the page's lists can be replaced (a read a sync
    // brought) while its question or dialog is open.
    void editExpense(Expense expense);
    void deleteExpense(Expense expense);
    void restoreExpense(Expense expense);

signals:
    void loaded();
    // Every message the page shows (also for tests).
    void messageShown(const QString& text, const QColor& color);

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildEmptyView(char16_t icon, const QString& title, const QString& line, const QString& name);
    void loadPreferences();
    // A read of both lists; a quiet one keeps the list on screen meanwhile.
    void load(bool quiet);
    void refreshChrome();
    void showMessage(const QString& text, const QColor& color, int durationMs, const QString& action = {},
                     std::function<void()> onAction = {});
    void onAction(const QString& id, int action);
    [[nodiscard]] const Expense* findExpense(const QString& id) const;
    [[nodiscard]] QString t(const char* english, const char* arabic) const;
    [[nodiscard]] static QString quoted(const QString& title) { return QLatin1Char('"') + title + QLatin1Char('"'); }

    AppDatabase& db_;
    ExpensesPagePrompts prompts_;
    bool english_ = true;
    ExpensesProxy* proxy_ = nullptr;
    ExpensesListView* list_ = nullptr;
    ExpenseReportsView* reports_ = nullptr;
    QStackedWidget* pages_ = nullptr;    // loading / main
    QStackedWidget* content_ = nullptr;  // list, empty views, reports
    QWidget* loadingView_ = nullptr;
    QWidget* mainView_ = nullptr;
    QToolButton* backButton_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* countBadge_ = nullptr;
    QWidget* deletedBadge_ = nullptr;
    QLineEdit* search_ = nullptr;
    QToolButton* searchToggle_ = nullptr;
    QToolButton* filterButton_ = nullptr;
    QWidget* groupingChip_ = nullptr;
    QLabel* groupingLabel_ = nullptr;
    QToolButton* reportsButton_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QPointer<ExpensesFilterPopup> popup_;
    QDateTime selectedDate_ = QDateTime::currentDateTime();
    bool loading_ = true;
    bool showReports_ = false;
    bool searchVisible_ = false;
    int loadGeneration_ = 0;
};

}  // namespace orvo
