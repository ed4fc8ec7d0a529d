// The figures of the expense reports as pure functions of a list of expenses
// and the report's choices: the period start from the anchor (the reference
// date), the filter by period, category and amount range, the totals per
// group with their shares and colours. Dates are written with English month
// names in both languages. Any thread.
#pragma once

#include "app/features/expenses/services/expense.h"

#include <QDateTime>
#include <QRgb>
#include <QStringList>

#include <optional>
#include <vector>

namespace orvo {

struct ExpenseReportOptions {
    QString period = QStringLiteral("month");  // "week", "month", "quarter", "year", "all"
    QDateTime anchor;                          // the reference date-time the period is taken from
    QString groupBy = QStringLiteral("category");  // "category", "date", "week", "month"
    QString category = QStringLiteral("all");      // "all" or a category text (any case)
    double minAmount = 0.0;
    std::optional<double> maxAmount;  // none: no upper bound
    bool operator==(const ExpenseReportOptions&) const = default;
};

struct ExpenseReportGroup {
    QString label;  // the category text itself when grouping by category
    double total = 0.0;
    double share = 0.0;  // percent of the filtered total; 0 when that is not above 0
    QRgb color = 0;
};

struct ExpenseReportFigures {
    double total = 0.0;
    double average = 0.0;
    int count = 0;
    std::vector<ExpenseReportGroup> groups;  // largest total first
};

class ExpenseReport {
public:
    ExpenseReport() = delete;

    // The first moment counted; none for "all" (nothing is left out by date).
    [[nodiscard]] static std::optional<QDateTime> periodStart(const QString& period, const QDateTime& anchor);
    // The first moment after the period (the next one's start); none for "all".
    [[nodiscard]] static std::optional<QDateTime> periodEnd(const QString& period, const QDateTime& anchor);
    // Indexes into `expenses` of those that pass, in the list's order.
    [[nodiscard]] static std::vector<int> filter(const std::vector<Expense>& expenses,
                                                 const ExpenseReportOptions& options);
    [[nodiscard]] static ExpenseReportFigures compute(const std::vector<Expense>& expenses,
                                                      const ExpenseReportOptions& options);
    // Every distinct category text of the whole list, in character-code order.
    [[nodiscard]] static QStringList categories(const std::vector<Expense>& expenses);
    // The group label of one expense under `groupBy`.
    [[nodiscard]] static QString groupLabel(const Expense& expense, const QString& groupBy);
    // One of eight colours, by a hash of the label's text alone.
    [[nodiscard]] static QRgb hashedColor(const QString& label);
    // "60.0%".
    [[nodiscard]] static QString shareText(double share);
};

}  // namespace orvo
