// Questions about sales, orders, customers and products, recognised by their
// phrases and answered from the business file on the query's worker
// connection. Document amounts are brought to USD with each document's own
// code and rate before they are added; the sales sums are the reports'
// revenue (before tax, less refunds, paid documents), over the days the
// answer names, the best sellers are Reports' top products of those days and
// the top customers Reports' top customers of every day. Stateless; the
// phrase table is shared.
#pragma once

#include "app/features/assistant/services/search_context.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace orvo {

namespace sql {
class DateTime;
}

enum class QueryResultType { list, aggregate };

struct QueryResultItem {
    QString title;
    QString value;
    QString entityType;  // "product", "invoice" or "contact"
};

struct QueryResult {
    QueryResultType type = QueryResultType::aggregate;
    QString title;  // the formatted value of an aggregate, the heading of a list
    QString description;
    std::vector<QueryResultItem> items;

    [[nodiscard]] static QueryResult aggregate(const QString& label, double value,
                                               const std::optional<QString>& unit = std::nullopt);
    [[nodiscard]] static QueryResult list(const QString& heading, std::vector<QueryResultItem> items,
                                          const QString& description);
    [[nodiscard]] static QString formatValue(double value, const std::optional<QString>& unit);
};

// Local date-times, both ends included.
struct DateTimeRange {
    QDateTime start;
    QDateTime end;

    [[nodiscard]] static DateTimeRange today(const QDateTime& now);
    // From the week's first day (the reports' for the language) to the end of today.
    [[nodiscard]] static DateTimeRange thisWeek(const QDateTime& now, Qt::DayOfWeek firstDay);
    // From the 1st of this month to the end of today.
    [[nodiscard]] static DateTimeRange thisMonth(const QDateTime& now);
    [[nodiscard]] bool contains(const sql::DateTime& when) const;
};

class QueryProvider {
public:
    virtual ~QueryProvider() = default;
    // 0 to 1: how sure the provider is that it can answer.
    [[nodiscard]] virtual double getConfidence(const QString& query) const = 0;
    // Throws on a failed read.
    [[nodiscard]] virtual std::optional<QueryResult> executeQuery(const QString& query,
                                                                  const SearchContext& context) const = 0;
};

class SalesQueryProvider : public QueryProvider {
public:
    enum class Question {
        salesToday,
        salesThisWeek,
        salesThisMonth,
        orderCountToday,
        totalOrderCount,
        pendingOrders,
        topCustomers,
        // The best sellers as Reports ranks them, of a named period; "this month" when none is named.
        topProducts,
        topProductsToday,
        topProductsThisWeek
    };

    [[nodiscard]] double getConfidence(const QString& query) const override;
    [[nodiscard]] std::optional<QueryResult> executeQuery(const QString& query,
                                                          const SearchContext& context) const override;

    // The question the phrases pick for a query, if any.
    [[nodiscard]] static std::optional<Question> questionFor(const QString& query);
    // 1.0 equal, 0.8 contained, 0.5 loose word match, else 0 (t lower-cased and trimmed).
    // A query scores its best phrase.
    [[nodiscard]] static double phraseScore(const QString& t, const QString& phrase);
    [[nodiscard]] static bool fuzzyMatch(const QString& t, const QString& phrase);

    [[nodiscard]] static QueryResult answer(Question question, const SearchContext& context);
};

}  // namespace orvo
