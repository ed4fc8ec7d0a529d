// The analysis view of the expenses page: report period and reference date,
// group-by, category filter, amount range, three summary cards and one bar
// per group with its total and share. Every choice redraws at once from the
// list it was handed (ExpenseReport does the figures); it reads and writes
// nothing. Month names are English in both languages. UI thread; a child of
// the page.
#pragma once

#include "app/features/expenses/services/expense_report.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orvo {

class ExpenseReportBars;

class ExpenseReportsView : public QWidget {
    Q_OBJECT
public:
    using DateAsker = std::function<std::optional<QDate>(QWidget* parent, const QDate& from, const QDate& last)>;

    // `now` is the clock of the reference date's start value and of the picker's last day.
    explicit ExpenseReportsView(bool english, std::function<QDateTime()> now = &QDateTime::currentDateTime,
                                QWidget* parent = nullptr);

    void setExpenses(std::vector<Expense> expenses);
    // The expenses with their categories and their figures under `options`,
    // made from them alone: any thread.
    struct Prepared {
        std::vector<Expense> expenses;
        QStringList categories;
        ExpenseReportOptions options;
        ExpenseReportFigures figures;
    };
    [[nodiscard]] static Prepared prepare(std::vector<Expense> expenses, ExpenseReportOptions options);
    // As setExpenses; the figures are taken as made while the options still hold.
    void setPrepared(Prepared prepared);
    void setDateAsker(DateAsker asker) { askDate_ = std::move(asker); }

    [[nodiscard]] const ExpenseReportOptions& options() const { return options_; }
    [[nodiscard]] const ExpenseReportFigures& figures() const { return figures_; }
    [[nodiscard]] QComboBox* periodBox() const { return period_; }
    [[nodiscard]] QComboBox* groupByBox() const { return groupBy_; }
    [[nodiscard]] QComboBox* categoryBox() const { return category_; }
    [[nodiscard]] QLineEdit* minField() const { return min_; }
    [[nodiscard]] QLineEdit* maxField() const { return max_; }
    [[nodiscard]] QPushButton* referenceButton() const { return reference_; }
    [[nodiscard]] QString summaryText(int card) const;  // 0 total, 1 average, 2 count
    // The painted rows of the groups (one per 40 pixels).
    [[nodiscard]] QWidget* barsWidget() const;

private:
    QWidget* buildHeader();
    QWidget* buildPeriodRow();
    QWidget* buildFilters();
    QWidget* buildSummary();
    void refill();
    void refill(const QStringList& categories);
    void redraw();
    void showFigures(ExpenseReportFigures figures);
    void chooseReference();
    [[nodiscard]] QString t(const char* english, const char* arabic) const;

    bool english_;
    std::function<QDateTime()> now_;
    DateAsker askDate_;
    std::vector<Expense> expenses_;
    ExpenseReportOptions options_;
    ExpenseReportFigures figures_;
    QComboBox* period_ = nullptr;
    QPushButton* reference_ = nullptr;
    QWidget* referenceBox_ = nullptr;
    QComboBox* groupBy_ = nullptr;
    QComboBox* category_ = nullptr;
    QLineEdit* min_ = nullptr;
    QLineEdit* max_ = nullptr;
    QLabel* summary_[3] = {};
    QLabel* heading_ = nullptr;
    QLabel* empty_ = nullptr;
    ExpenseReportBars* bars_ = nullptr;
};

}  // namespace orvo
