/*
 * Answers typed questions about sales, orders, customers and products with a figure or a short
 * list. The line is normalised and scored against a table of English and Arabic phrases; the best
 * phrase picks a Question, and answer() runs the read that belongs to it. getConfidence uses the
 * same scoring, so it and questionFor must go on sharing normalised, patterns and phraseScore.
 * Sales sums and rankings go through the reports' reader, while order counts and pending orders go
 * through AssistantReads. Periods are worked out from the context's own time, not from the clock.
 */
#include "app/features/assistant/services/sales_query_provider.h"

#include "app/data/app_database.h"
#include "app/features/assistant/services/assistant_reads.h"
#include "app/features/assistant/services/assistant_texts.h"
#include "app/features/assistant/services/calculator_engine.h"
#include "app/features/reports/services/report_document_reader.h"
#include "app/features/reports/services/report_week.h"
#include "app/features/reports/services/sales_figures.h"
#include "app/services/money/currency_service.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

namespace orvo {

namespace {

using Question = SalesQueryProvider::Question;

// Phrases are compared with a normalised line, so they must be in lower case, use the straight
// apostrophe and have no closing punctuation, or they can never match whole.
struct Pattern {
    QStringList phrases;
    Question question;
};

// On equal scores the earlier phrase wins, so the order matters. "total orders today" holds both
// "orders today" and "total orders" at 0.8, and the count for today is given because its row
// stands first. Each phrase also needs a word of three or more characters: without one, fuzzyMatch
// would want no shared words and accept every line.
const std::vector<Pattern>& patterns()
{
    static const std::vector<Pattern> table{
        {{"sales today", "today sales", "today's sales", "sales for today", "daily sales", "sold today",
          "sell today", "مبيعات اليوم"},
         Question::salesToday},
        {{"sales this week", "this week sales", "weekly sales", "sales for this week", "sold this week",
          "sell this week", "مبيعات هذا الأسبوع", "مبيعات الأسبوع"},
         Question::salesThisWeek},
        {{"sales this month", "this month sales", "monthly sales", "sales for this month", "sold this month",
          "sell this month", "مبيعات هذا الشهر", "مبيعات الشهر"},
         Question::salesThisMonth},
        {{"revenue today", "today revenue", "today's revenue", "income today", "إيرادات اليوم"}, Question::salesToday},
        {{"revenue this week", "weekly revenue", "this week's revenue", "إيرادات الأسبوع"}, Question::salesThisWeek},
        {{"revenue this month", "monthly revenue", "this month's revenue", "إيرادات الشهر"}, Question::salesThisMonth},
        {{"orders today", "today orders", "how many orders today"}, Question::orderCountToday},
        {{"total orders", "order count", "how many orders"}, Question::totalOrderCount},
        {{"pending orders", "unpaid orders", "orders pending"}, Question::pendingOrders},
        {{"top customers", "best customers", "biggest customers"}, Question::topCustomers},
        {{"top products", "best selling", "best-selling", "best seller", "best sellers", "bestseller", "bestsellers",
          "best-seller", "top seller", "top sellers", "top selling", "most sold", "best products", "popular products",
          "الأكثر مبيعاً", "الأكثر مبيعا", "أفضل المنتجات", "المنتجات الأكثر مبيعاً"},
         Question::topProducts},
    };
    return table;
}

const QStringList& topicWords()
{
    static const QStringList words{"sales", "revenue", "orders", "customers", "products"};
    return words;
}

// Drops pieces of one or two characters, such as "is" or "of", so that they do not count as shared
// words. Being a set, it counts a repeated word once. Punctuation inside the line stays attached,
// so "sales," is not the same piece as "sales".
QSet<QString> longPieces(const QString& text)
{
    QSet<QString> pieces;
    for (const QString& piece : text.split(QLatin1Char(' '))) {
        if (piece.size() > 2) pieces.insert(piece);
    }
    return pieces;
}

bool isSale(const AssistantDocument& invoice)
{
    return !invoice.deleted && (invoice.orderType == QLatin1String("posOrder") ||
                                  invoice.orderType == QLatin1String("salesOrder"));
}

std::vector<AssistantDocument> readDocuments(const SearchContext& context)
{
    return AssistantReads(*context.db).documents();
}

// The range in stored whole seconds: a day ends at 23:59:59, and a stored
// date has no fraction, so the second 23:59:59 itself is inside.
std::optional<std::pair<qint64, qint64>> secondsOf(const std::optional<DateTimeRange>& range)
{
    // No range stays nullopt, which is what the count of all orders passes on.
    if (!range) return std::nullopt;
    return std::make_pair(range->start.toSecsSinceEpoch(), range->end.toSecsSinceEpoch());
}

// Sales as the reports screen reads them, by its own reader and figures:
// before tax, less refunds, paid and partly paid documents of every sales
// kind, cancelled ones left out.
double salesSum(const SearchContext& context, const DateTimeRange& range)
{
    SalesReportFilters filters;
    filters.startDate = range.start;
    filters.endDate = range.end;
    filters.includeCancelledOrders = false;
    filters.includeUnpaidOrders = false;
    return SalesFigures::basicMetrics(ReportDocumentReader(*context.db).salesDocuments(filters, false)).totalRevenue;
}

// "Net sales today (2025-06-18), before tax, less refunds, paid only": the
// answer says which days it adds up and how.
QString salesLabel(bool arabic, const char* english, const char* arabicText, const DateTimeRange& range)
{
    // A single day is shown once and a longer period by both ends. On Wednesday 2025-06-18, with
    // weeks starting on Monday, the label reads "Net sales this week (2025-06-16 to 2025-06-18),
    // before tax, less refunds, paid only".
    const QString first = range.start.date().toString(Qt::ISODate);
    const QString last = range.end.date().toString(Qt::ISODate);
    const QString days = first == last ? first : first + assistant::pick(arabic, " to ", " إلى ") + last;
    return assistant::pick(arabic, english, arabicText) + QStringLiteral(" (") + days + assistant::pick(arabic, "), ", ")، ") +
           assistant::pick(arabic, "before tax, less refunds, paid only", "قبل الضريبة، بعد المرتجعات، المدفوعة فقط");
}

QueryResult salesAnswer(const SearchContext& context, const char* english, const char* arabic,
                        const DateTimeRange& range)
{
    return QueryResult::aggregate(salesLabel(context.arabic, english, arabic, range), salesSum(context, range),
                                  QStringLiteral("USD"));
}

// The question as typed, in the form the phrases are written: lower case,
// trimmed, no closing punctuation, one kind of apostrophe.
QString normalised(const QString& query)
{
    QString t = query.toLower().trimmed();
    // Phones and word processors often type the curly apostrophe; without this, "today's sales"
    // typed that way would miss its exact phrase.
    t.replace(QChar(0x2019), QLatin1Char('\''));
    // The loop takes off several marks in a row, as in "sales today?!", U+061F being the Arabic
    // question mark. A line of nothing but marks ends up empty, and the isEmpty test keeps back()
    // from being called on it.
    while (!t.isEmpty() && (t.back() == QLatin1Char('?') || t.back() == QLatin1Char('!') ||
                            t.back() == QLatin1Char('.') || t.back() == QChar(0x061F))) {
        t.chop(1);
    }
    // Trimmed again because "sales today ?" leaves a space behind once the mark is gone.
    return t.trimmed();
}

// The count is the number of rows that saleTotals returns for the range; their amounts are not
// used here.
int orderCount(const SearchContext& context, const std::optional<DateTimeRange>& range)
{
    return int(AssistantReads(*context.db).saleTotals(secondsOf(range)).size());
}

QueryResult pendingOrders(const SearchContext& context)
{
    static const QStringList unpaid{"unpaid", "partiallyPaid", "partial"};
    int count = 0;
    std::vector<QueryResultItem> items;
    for (const AssistantDocument& invoice : readDocuments(context)) {
        // Partly paid orders count as pending too, under either of the two spellings in the list.
        if (!isSale(invoice) || !unpaid.contains(invoice.paymentStatus)) continue;
        ++count;
        // Counting goes on after the list is full: with 12 pending orders the heading says 12
        // while five are shown. Those are the first five in the order in which the documents were
        // read, each with its total in its own currency.
        if (items.size() < 5) {
            items.push_back({invoice.customerName + assistant::pick(context.arabic, " - Order #", " - طلب #") +
                                 invoice.number(),
                             CurrencyService::formatCurrency(invoice.currency, invoice.total),
                             QStringLiteral("invoice")});
        }
    }
    const QString heading = context.arabic ? QStringLiteral("الطلبات المعلقة: ") + QString::number(count)
                                           : QString::number(count) + QStringLiteral(" Pending Orders");
    return QueryResult::list(heading, std::move(items),
                             assistant::pick(context.arabic, "Orders awaiting payment", "طلبات بانتظار الدفع"));
}

// Reports' top customers over every day, by their own reader and figures:
// what each customer paid for, refunds taken off.
QueryResult topCustomers(const SearchContext& context)
{
    SalesReportFilters filters;
    filters.includeCancelledOrders = false;
    filters.includeUnpaidOrders = false;
    const std::vector<CustomerSalesSummary> ranked =
        SalesFigures::topCustomers(ReportDocumentReader(*context.db).salesDocuments(filters, false));
    std::vector<QueryResultItem> items;
    // The ranking arrives sorted from SalesFigures, so the first five are taken as they come. A
    // customer without a name is still listed, as "Unknown", since the amount belongs in the
    // ranking.
    for (std::size_t i = 0; i < ranked.size() && i < 5; ++i) {
        const QString& shown = ranked[i].customer.name;
        const QString name = shown.isEmpty() ? assistant::pick(context.arabic, "Unknown", "غير معروف") : shown;
        items.push_back({name, CurrencyService::formatCurrency(QStringLiteral("USD"), ranked[i].totalSpent), QStringLiteral("contact")});
    }
    return QueryResult::list(assistant::pick(context.arabic, "Top Customers", "أفضل العملاء"), std::move(items),
                             assistant::pick(context.arabic, "By purchases, less refunds, paid only, as in Reports",
                                             "حسب المشتريات، بعد المرتجعات، المدفوعة فقط، كما في التقارير"));
}

// Reports' top products of the range, read and ranked by the reports' own
// reader and figures: by sales before tax, less refunds, paid documents.
QueryResult topProducts(const SearchContext& context, const char* english, const char* arabic,
                        const DateTimeRange& range)
{
    SalesReportFilters filters;
    filters.startDate = range.start;
    filters.endDate = range.end;
    filters.includeCancelledOrders = false;
    filters.includeUnpaidOrders = false;
    const std::vector<SalesDetail> ranked =
        SalesFigures::topSellingProducts(ReportDocumentReader(*context.db).salesDocuments(filters, true));
    std::vector<QueryResultItem> items;
    for (std::size_t i = 0; i < ranked.size() && items.size() < 5; ++i) {
        const SalesDetail& p = ranked[i];
        const QString units = context.arabic ? QStringLiteral("مُباع: ") + QString::number(p.quantitySold)
                                             : QString::number(p.quantitySold) + QStringLiteral(" sold");
        items.push_back({p.productName, units + QStringLiteral(" \u00b7 ") + QueryResult::formatValue(p.totalRevenue, QStringLiteral("USD")),
                         QStringLiteral("product")});
    }
    const QString first = range.start.date().toString(Qt::ISODate);
    const QString last = range.end.date().toString(Qt::ISODate);
    const QString days = first == last ? first : first + assistant::pick(context.arabic, " to ", " إلى ") + last;
    const QString heading = assistant::pick(context.arabic, english, arabic) + QStringLiteral(" (") + days + QLatin1Char(')');
    // With nothing sold, the answer is still a list with its heading and dates, and this line says
    // why it is empty.
    const QString how = items.empty()
                            ? assistant::pick(context.arabic, "No sales in these days", "لا مبيعات في هذه الأيام")
                            : assistant::pick(context.arabic, "By sales before tax, less refunds, paid only, as in Reports",
                                              "حسب المبيعات قبل الضريبة، بعد المرتجعات، المدفوعة فقط، كما في التقارير");
    return QueryResult::list(heading, std::move(items), how);
}

// The period a best-seller question names; none named: this month.
SalesQueryProvider::Question bestSellersOf(const QString& t)
{
    if (t.contains(QStringLiteral("today")) || t.contains(QStringLiteral("اليوم"))) return Question::topProductsToday;
    if (t.contains(QStringLiteral("week")) || t.contains(QStringLiteral("الأسبوع"))) return Question::topProductsThisWeek;
    return Question::topProducts;
}

}  // namespace

QString QueryResult::formatValue(double value, const std::optional<QString>& unit)
{
    // The calculator's form, so a residue of cancelling refunds shows no minus sign.
    const QString text = CalculationResult::formatNumber(value);
    return unit ? text + QLatin1Char(' ') + *unit : text;
}

// An aggregate and a list fill the same two text fields: here the formatted value and its label,
// in list() the heading and its description. Code that shows a result has to look at the type to
// know which it holds.
QueryResult QueryResult::aggregate(const QString& label, double value, const std::optional<QString>& unit)
{
    return {QueryResultType::aggregate, formatValue(value, unit), label, {}};
}

QueryResult QueryResult::list(const QString& heading, std::vector<QueryResultItem> items, const QString& description)
{
    return {QueryResultType::list, heading, description, std::move(items)};
}

// The day is the date that now shows in its own time zone, while both ends are built in local
// time. The end is the last whole second of the day, not the next midnight.
DateTimeRange DateTimeRange::today(const QDateTime& now)
{
    const QDate day = now.date();
    return {QDateTime(day, QTime(0, 0)), QDateTime(day, QTime(23, 59, 59))};
}

// The range runs from the first day of the week to the end of today, not to the end of the week.
DateTimeRange DateTimeRange::thisWeek(const QDateTime& now, Qt::DayOfWeek firstDay)
{
    // By calendar days, so a change of clocks within the week moves nothing.
    const QDate start = ReportWeek::start(now.date(), firstDay);
    return {QDateTime(start, QTime(0, 0)), QDateTime(now.date(), QTime(23, 59, 59))};
}

// On 2025-06-18 this gives 2025-06-01 00:00:00 to 2025-06-18 23:59:59. On the first of a month it
// is the same range as today().
DateTimeRange DateTimeRange::thisMonth(const QDateTime& now)
{
    const QDate first(now.date().year(), now.date().month(), 1);
    return {QDateTime(first, QTime(0, 0)), QDateTime(now.date(), QTime(23, 59, 59))};
}

bool DateTimeRange::contains(const sql::DateTime& when) const
{
    const qint64 us = when.toMicrosSinceEpoch();
    // Both ends belong to the range. They are held in milliseconds and are multiplied by 1000 to
    // compare with the stored microseconds.
    return us >= start.toMSecsSinceEpoch() * 1000 && us <= end.toMSecsSinceEpoch() * 1000;
}

// "show sales today" holds the phrase "sales today" and gives 0.8, while "sales so far today"
// shares its words but not the phrase and gives 0.5. The line must have been through normalised.
double SalesQueryProvider::phraseScore(const QString& t, const QString& phrase)
{
    if (t == phrase) return 1.0;
    if (t.contains(phrase)) return 0.8;
    if (fuzzyMatch(t, phrase)) return 0.5;
    return 0;
}

bool SalesQueryProvider::fuzzyMatch(const QString& t, const QString& phrase)
{
    const QSet<QString> words = longPieces(t);
    const QSet<QString> wanted = longPieces(phrase);
    const qsizetype shared = std::count_if(wanted.begin(), wanted.end(), [&](const QString& w) { return words.contains(w); });
    // At least half of the phrase's long words, rounded up, must occur in the line, in any order:
    // one of two, two of three, two of four. "sales report today" therefore matches "sales for
    // today" with two of its three words.
    return shared >= (wanted.size() + 1) / 2;
}

double SalesQueryProvider::getConfidence(const QString& query) const
{
    // The best phrase's score: a loose match of an early phrase must not hide
    // a later one that the question holds whole ("today's sales").
    const QString t = normalised(query);
    double best = 0;
    for (const Pattern& pattern : patterns()) {
        for (const QString& phrase : pattern.phrases) best = std::max(best, phraseScore(t, phrase));
    }
    // The topic words are a fallback for lines in which no phrase scored, such as "presales",
    // which contains "sales" without having it as a word. They give 0.4, below the 0.5 of a loose
    // match, and questionFor still finds no question for such a line.
    if (best > 0) return best;
    const bool topic = std::any_of(topicWords().begin(), topicWords().end(), [&](const QString& w) { return t.contains(w); });
    return topic ? 0.4 : 0;
}

std::optional<SalesQueryProvider::Question> SalesQueryProvider::questionFor(const QString& query)
{
    const QString t = normalised(query);
    std::optional<Question> best;
    double bestValue = 0;
    for (const Pattern& pattern : patterns()) {
        for (const QString& phrase : pattern.phrases) {
            const double value = phraseScore(t, phrase);
            // The strict comparison keeps the earliest of equal phrases. For "sales" alone, "sales
            // today" gives 0.5 first and later phrases only equal it, so the answer is today's
            // sales. For "best sellers today", that same loose 0.5 is overtaken by the 0.8 of
            // "best seller".
            if (value > bestValue) {
                bestValue = value;
                best = pattern.question;
            }
        }
    }
    // The period is read from the whole line after the choice, since the best-seller phrases name
    // none. An empty best is not equal to the value and goes on to the return below.
    if (best == Question::topProducts) return bestSellersOf(t);
    return best;
}

std::optional<QueryResult> SalesQueryProvider::executeQuery(const QString& query, const SearchContext& context) const
{
    const auto question = questionFor(query);
    // Nullopt tells the caller that no phrase matched; a question that was understood but has no
    // data still gets a result.
    if (!question) return std::nullopt;
    return answer(*question, context);
}

// The switch has no default, so a compiler that checks enum cases can point out a new Question
// left without an answer. A value outside the enum would fall through to the empty result at the
// end.
QueryResult SalesQueryProvider::answer(Question question, const SearchContext& context)
{
    const bool ar = context.arabic;
    switch (question) {
    case Question::salesToday:
        return salesAnswer(context, "Net sales today", "صافي المبيعات اليوم", DateTimeRange::today(context.now));
    case Question::salesThisWeek:
        return salesAnswer(context, "Net sales this week", "صافي المبيعات هذا الأسبوع",
                           DateTimeRange::thisWeek(context.now, context.firstDayOfWeek));
    case Question::salesThisMonth:
        return salesAnswer(context, "Net sales this month", "صافي المبيعات هذا الشهر",
                           DateTimeRange::thisMonth(context.now));
    case Question::orderCountToday:
        return QueryResult::aggregate(assistant::pick(ar, "Number of orders placed today", "عدد الطلبات اليوم"),
                                      orderCount(context, DateTimeRange::today(context.now)));
    case Question::totalOrderCount:
        return QueryResult::aggregate(
            assistant::pick(ar, "Total number of orders in system", "إجمالي عدد الطلبات في النظام"),
            orderCount(context, std::nullopt));
    case Question::pendingOrders: return pendingOrders(context);
    case Question::topCustomers: return topCustomers(context);
    case Question::topProducts:
        return topProducts(context, "Best sellers this month", "الأكثر مبيعاً هذا الشهر", DateTimeRange::thisMonth(context.now));
    case Question::topProductsToday:
        return topProducts(context, "Best sellers today", "الأكثر مبيعاً اليوم", DateTimeRange::today(context.now));
    case Question::topProductsThisWeek:
        return topProducts(context, "Best sellers this week", "الأكثر مبيعاً هذا الأسبوع",
                           DateTimeRange::thisWeek(context.now, context.firstDayOfWeek));
    }
    return {};
}

}  // namespace orvo
