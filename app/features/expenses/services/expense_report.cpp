#include "app/features/expenses/services/expense_report.h"

#include "app/features/expenses/services/expense_categories.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <array>

namespace orvo {

namespace {

const QLocale& english()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

QDate mondayOf(const QDate& date)
{
    return date.addDays(1 - date.dayOfWeek());
}

}  // namespace

std::optional<QDateTime> ExpenseReport::periodStart(const QString& period, const QDateTime& anchor)
{
    const QDate d = anchor.date();
    // From Monday's midnight: starting at the anchor's time of day left that
    // Monday's earlier expenses out of "This Week".
    if (period == QLatin1String("week")) return QDateTime(mondayOf(d), QTime(0, 0));
    if (period == QLatin1String("month")) return QDateTime(QDate(d.year(), d.month(), 1), QTime(0, 0));
    if (period == QLatin1String("quarter")) {
        return QDateTime(QDate(d.year(), 3 * ((d.month() - 1) / 3) + 1, 1), QTime(0, 0));
    }
    if (period == QLatin1String("year")) return QDateTime(QDate(d.year(), 1, 1), QTime(0, 0));
    return std::nullopt;
}

std::optional<QDateTime> ExpenseReport::periodEnd(const QString& period, const QDateTime& anchor)
{
    const std::optional<QDateTime> start = periodStart(period, anchor);
    if (!start) return std::nullopt;
    const QDate d = start->date();
    // The period is the anchor's week, month, quarter or year: an expense of a
    // later one (next month's rent entered ahead, or any date after a past
    // reference date) is not this period's.
    // A day's first moment, which is not midnight where the clocks skip it.
    if (period == QLatin1String("week")) return d.addDays(7).startOfDay();
    if (period == QLatin1String("month")) return d.addMonths(1).startOfDay();
    if (period == QLatin1String("quarter")) return d.addMonths(3).startOfDay();
    return d.addYears(1).startOfDay();
}

std::vector<int> ExpenseReport::filter(const std::vector<Expense>& expenses, const ExpenseReportOptions& options)
{
    const std::optional<QDateTime> start = periodStart(options.period, options.anchor);
    // Local date and time compared as they read: no zone look-up per expense.
    const QDate startDate = start ? start->date() : QDate();
    const QTime startTime = start ? start->time() : QTime();
    // Periods start and end at midnight: the day after the last one is the first left out.
    const std::optional<QDateTime> end = periodEnd(options.period, options.anchor);
    const QDate endDate = end ? end->date() : QDate();
    const bool anyCategory = options.category == QLatin1String("all");
    std::vector<int> out;
    out.reserve(expenses.size());
    for (int i = 0; i < int(expenses.size()); ++i) {
        const Expense& e = expenses[std::size_t(i)];
        if (start) {
            const QDate d = e.dateTime.date();
            if (d < startDate || (d == startDate && e.dateTime.time() < startTime)) continue;
            if (end && d >= endDate) continue;
        }
        if (!anyCategory && e.category.compare(options.category, Qt::CaseInsensitive) != 0) continue;
        if (e.amount < options.minAmount) continue;
        if (options.maxAmount && e.amount > *options.maxAmount) continue;
        out.push_back(i);
    }
    return out;
}

QString ExpenseReport::groupLabel(const Expense& expense, const QString& groupBy)
{
    const QDate date = expense.dateTime.date();
    if (groupBy == QLatin1String("date")) return english().toString(date, QStringLiteral("MMM d, yyyy"));
    if (groupBy == QLatin1String("week")) {
        return QStringLiteral("Week of ") + english().toString(mondayOf(date), QStringLiteral("MMM d"));
    }
    if (groupBy == QLatin1String("month")) return english().toString(date, QStringLiteral("MMM yyyy"));
    return expense.category;
}

ExpenseReportFigures ExpenseReport::compute(const std::vector<Expense>& expenses, const ExpenseReportOptions& options)
{
    ExpenseReportFigures figures;
    const std::vector<int> passing = filter(expenses, options);
    const bool byDate = options.groupBy == QLatin1String("date") || options.groupBy == QLatin1String("week") ||
                        options.groupBy == QLatin1String("month");
    // Labels of dates are written once per day, not once per expense.
    QHash<qint64, QString> dayLabels;
    QHash<QString, int> slot;
    for (int i : passing) {
        const Expense& e = expenses[std::size_t(i)];
        figures.total += e.amount;
        QString label;
        if (byDate) {
            const qint64 day = e.dateTime.date().toJulianDay();
            auto it = dayLabels.find(day);
            if (it == dayLabels.end()) it = dayLabels.insert(day, groupLabel(e, options.groupBy));
            label = *it;
        } else {
            label = e.category;
        }
        auto found = slot.find(label);
        if (found == slot.end()) {
            found = slot.insert(label, int(figures.groups.size()));
            figures.groups.push_back({label, 0.0, 0.0, 0});
        }
        figures.groups[std::size_t(*found)].total += e.amount;
    }
    figures.count = int(passing.size());
    figures.average = figures.count > 0 ? figures.total / figures.count : 0.0;
    std::stable_sort(figures.groups.begin(), figures.groups.end(),
                     [](const ExpenseReportGroup& a, const ExpenseReportGroup& b) { return a.total > b.total; });
    for (ExpenseReportGroup& g : figures.groups) {
        g.share = figures.total > 0 ? g.total / figures.total * 100.0 : 0.0;
        g.color = byDate ? hashedColor(g.label) : ExpenseCategories::reportColor(g.label);
    }
    return figures;
}

QStringList ExpenseReport::categories(const std::vector<Expense>& expenses)
{
    QSet<QString> seen;
    for (const Expense& e : expenses) seen.insert(e.category);
    QStringList out(seen.begin(), seen.end());
    std::sort(out.begin(), out.end());  // QString's operator< compares UTF-16 code units
    return out;
}

QRgb ExpenseReport::hashedColor(const QString& label)
{
    static constexpr std::array<QRgb, 8> kColors{0xFF2196F3, 0xFF4CAF50, 0xFFFF9800, 0xFF9C27B0,
                                                 0xFFD32F2F, 0xFF009688, 0xFF9E9E9E, 0xFF3F51B5};
    // FNV-1a over the text: the same label gets the same colour in every run.
    quint32 hash = 2166136261u;
    for (QChar c : label) {
        hash ^= c.unicode();
        hash *= 16777619u;
    }
    return kColors[hash % kColors.size()];
}

QString ExpenseReport::shareText(double share)
{
    return QString::number(share, 'f', 1) + QLatin1Char('%');
}

}  // namespace orvo
