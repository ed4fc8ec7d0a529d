/*
 * Adds up chosen documents into report points, and breaks an opened group down into sub-groups.
 * groupedReport picks the way by grouping: dates go through an ordered map, products and
 * categories add up lines, contacts, payment methods and order types add up whole documents, and
 * orders get a point each. drillValue gives the text a point is opened by; as a ParentFilter in a
 * path, that text is tested by matches and, for single lines, by lineSatisfies. Labels are built
 * and matched through the same helpers, such as categoryLabel and dateKey, so a changed label text
 * has to change on both sides. No state outlives a call.
 */
#include "app/features/reports/services/report_grouping.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <functional>
#include <map>

namespace orvo {

namespace {

const QString kUncategorized = QStringLiteral("Uncategorized");
const QString kUnknownMethod = QStringLiteral("Unknown");

// Grouping and matching both call this, so lines without a category can be opened under the same
// label they were added up under. A category really named "Uncategorized" shares that group.
QString categoryLabel(const ReportLine& line)
{
    return line.category.value_or(kUncategorized);
}

QString methodLabel(const ReportDocument& d)
{
    return d.paymentMethod.value_or(kUnknownMethod);
}

QString subtitleOf(const ReportDocument& d)
{
    return d.customerName + QStringLiteral(" • ") + d.dayKey();
}

// Points keyed by label in order of first appearance.
class PointBuilder {
public:
    // The reference is good until the next call: a new label may grow the vector and move its
    // points.
    SalesDataPoint& at(const QString& label)
    {
        const auto found = index_.constFind(label);
        if (found != index_.cend()) return points_[*found];
        // The size before the push is the position the new point is about to take, so this has to
        // come first.
        index_.insert(label, points_.size());
        points_.push_back(SalesDataPoint{label, 0.0, 0, std::nullopt, std::nullopt});
        return points_.back();
    }
    // Called once, last: the sort leaves the positions in index_ stale and the points are moved
    // out. Equal values keep their order of first appearance.
    [[nodiscard]] std::vector<SalesDataPoint> largestFirst()
    {
        std::stable_sort(points_.begin(), points_.end(),
                         [](const SalesDataPoint& a, const SalesDataPoint& b) { return a.value > b.value; });
        return std::move(points_);
    }

private:
    QHash<QString, std::size_t> index_;
    std::vector<SalesDataPoint> points_;
};

// One step per document. A return lowers the value but still raises the count: a sale of 100 and a
// return of 30 under one label give 70 and a count of 2.
SalesReport byDocumentLabel(const std::vector<ReportDocument>& documents, const QString& title,
                            const std::function<QString(const ReportDocument&)>& labelOf)
{
    PointBuilder points;
    for (const auto& d : documents) {
        SalesDataPoint& p = points.at(labelOf(d));
        p.value += d.signedNetUsd();
        p.count += 1;
    }
    return {title, points.largestFirst()};
}

// One step per line, so a document with lines in three categories adds to three points, and the
// count is in units rather than documents.
SalesReport byLineLabel(const std::vector<ReportDocument>& documents, const QString& title,
                        const std::function<QString(const ReportLine&)>& labelOf)
{
    PointBuilder points;
    for (const auto& d : documents) {
        for (const auto& line : d.lines) {
            SalesDataPoint& p = points.at(labelOf(line));
            p.value += d.signedLineUsd(line);
            // Signed like the amount: a returned unit is no unit sold.
            p.count += d.signedQuantity(line);
        }
    }
    return {title, points.largestFirst()};
}

// Sorts pointers, which spares copying documents with their lines; they point into the caller's
// vector, which must stay unchanged meanwhile. Documents of the same second keep the order they
// came in.
SalesReport orderReport(const std::vector<ReportDocument>& documents)
{
    std::vector<const ReportDocument*> newestFirst;
    newestFirst.reserve(documents.size());
    for (const auto& d : documents) newestFirst.push_back(&d);
    std::stable_sort(newestFirst.begin(), newestFirst.end(),
                     [](const ReportDocument* a, const ReportDocument* b) { return a->dateSecs > b->dateSecs; });
    SalesReport report{QStringLiteral("Individual Orders"), {}};
    report.dataPoints.reserve(newestFirst.size());
    for (const ReportDocument* d : newestFirst) {
        double cost = 0.0;
        for (const auto& line : d->lines) cost += d->signedLineCostUsd(line);
        // The count is the document's units, with its sign. The id goes along so that drillValue
        // can name this very document instead of its number.
        report.dataPoints.push_back(SalesDataPoint{QStringLiteral("#") + d->number(), d->signedNetUsd(),
                                                   d->lineQuantitySum() * static_cast<qint64>(d->sign()),
                                                   subtitleOf(*d), cost, d->id});
    }
    return report;
}

// Product and category belong to a line, the other groupings to the whole document.
// nestedBreakdown decides by this whether to add up lines or documents.
bool isLineCondition(ReportGroupBy groupBy)
{
    return groupBy == ReportGroupBy::product || groupBy == ReportGroupBy::category;
}

// One line has to meet all product and category conditions at once: for product Tea under category
// Drinks, a Tea line filed under Food fails even when another line is a drink. Conditions on the
// document are passed over here, and an empty path accepts the line.
bool lineSatisfies(const ReportLine& line, const std::vector<ParentFilter>& path)
{
    for (const auto& c : path) {
        if (c.groupBy == ReportGroupBy::product && line.productName != c.value) return false;
        if (c.groupBy == ReportGroupBy::category && categoryLabel(line) != c.value) return false;
    }
    return true;
}

}  // namespace

// The "order_" prefix is what matches recognises; change it in both places.
QString ReportGrouping::orderValue(qint64 documentId)
{
    return QStringLiteral("order_%1").arg(documentId);
}

QString ReportGrouping::drillValue(const SalesDataPoint& point)
{
    return point.documentId ? orderValue(*point.documentId) : point.label;
}

// An order's key already is its order_<id>. For other groupings the key has the grouping's name in
// front, which matches would not find, so the label is used.
QString ReportGrouping::drillValue(const NestedBreakdownItem& item)
{
    return item.groupBy == ReportGroupBy::order ? item.key : item.label;
}

// groupedReport labels order types with these texts while the nested breakdown uses orderTypeName;
// matches accepts either. The last kind returns after the switch, so there is a result on every
// path.
QString ReportGrouping::orderTypeLabel(OrderType type)
{
    switch (type) {
    case OrderType::posOrder: return QStringLiteral("POS Order");
    case OrderType::salesOrder: return QStringLiteral("Sales Order");
    case OrderType::purchaseOrder: return QStringLiteral("Purchase Order");
    case OrderType::quotation: return QStringLiteral("Quotation");
    case OrderType::subscriptionOrder: return QStringLiteral("Subscription Order");
    case OrderType::deliveryOrder: return QStringLiteral("Delivery Order");
    case OrderType::salesReturn: return QStringLiteral("Sales Return");
    case OrderType::purchaseReturn: return QStringLiteral("Purchase Return");
    case OrderType::creditNote: return QStringLiteral("Credit Note");
    case OrderType::stockAdjustment: break;
    }
    return QStringLiteral("Stock Adjustment");
}

// Adding 6 before the whole division rounds up: 4 March 2024 is 63 days after 1 January, 69 / 7
// gives week 9; 2 January would give 7 / 7, week 1.
int ReportGrouping::weekNumber(const QDate& weekStart)
{
    const qint64 days = QDate(weekStart.year(), 1, 1).daysTo(weekStart);
    return static_cast<int>((days + 6) / 7);
}

QDate ReportGrouping::periodStart(const QDate& day, ReportPeriod period)
{
    switch (period) {
    // Qt counts Monday as 1 and Sunday as 7, so report weeks start on Monday whatever the
    // language: Sunday 3 March 2024 goes back 6 days to 26 February.
    case ReportPeriod::weekly: return day.addDays(-(day.dayOfWeek() - 1));
    case ReportPeriod::monthly: return QDate(day.year(), day.month(), 1);
    case ReportPeriod::yearly: return QDate(day.year(), 1, 1);
    case ReportPeriod::daily:
    case ReportPeriod::custom: break;
    }
    return day;
}

QString ReportGrouping::dateKey(const QDate& day, ReportPeriod period)
{
    switch (period) {
    case ReportPeriod::weekly: {
        // Year and number are both taken from the week's Monday, so a week across New Year keeps
        // one key: 1 January 2025 belongs to Monday 30 December 2024, 364 days into its year, and
        // reads "2024-W52". This is not the ISO week number.
        const QDate start = periodStart(day, period);
        return QStringLiteral("%1-W%2").arg(start.year()).arg(weekNumber(start));
    }
    case ReportPeriod::monthly:
        // Padded to two digits, "2024-03", which daysOf relies on when it compares a parsed
        // month's key with the text.
        return QStringLiteral("%1-%2").arg(day.year()).arg(day.month(), 2, 10, QLatin1Char('0'));
    case ReportPeriod::yearly: return QString::number(day.year());
    case ReportPeriod::daily:
    case ReportPeriod::custom: break;
    }
    return QStringLiteral("%1-%2-%3")
        .arg(day.year())
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

// Points come out oldest first, not largest first as in the other groupings, and a period without
// documents gets no point.
SalesReport ReportGrouping::dateReport(const std::vector<ReportDocument>& documents, ReportPeriod period)
{
    // Keyed by the period's start, so 2024-W9 comes before 2024-W10.
    std::map<QDate, SalesDataPoint> byStart;
    QHash<QDate, QDate> startOfDay;  // documents share few days
    for (const auto& d : documents) {
        auto known = startOfDay.constFind(d.day);
        // The period's start is worked out once per distinct day; later documents of that day take
        // it from the hash.
        if (known == startOfDay.cend()) known = startOfDay.insert(d.day, periodStart(d.day, period));
        auto [it, added] = byStart.try_emplace(*known);
        SalesDataPoint& p = it->second;
        // Set once, by the period's first document: every day of one period gives the same key.
        if (added) p.label = dateKey(d.day, period);
        p.value += d.signedNetUsd();
        p.count += 1;
    }
    SalesReport report{QStringLiteral("Sales by ") + reportPeriodName(period), {}};
    report.dataPoints.reserve(byStart.size());
    // The map runs in ascending order of its dates, so no sort is needed. The keys are dropped;
    // the label stands for them.
    for (auto& [start, point] : byStart) report.dataPoints.push_back(std::move(point));
    return report;
}

// The documents are taken as already filtered: from the filters this reads the grouping and, for
// dates, the period. Order is handled after the switch.
SalesReport ReportGrouping::groupedReport(const std::vector<ReportDocument>& documents,
                                          const SalesReportFilters& filters)
{
    switch (filters.groupBy) {
    case ReportGroupBy::date: return dateReport(documents, filters.period);
    case ReportGroupBy::product:
        return byLineLabel(documents, QStringLiteral("Sales by Product"),
                           [](const ReportLine& l) { return l.productName; });
    case ReportGroupBy::category:
        return byLineLabel(documents, QStringLiteral("Sales by Category"), categoryLabel);
    case ReportGroupBy::contact:
        return byDocumentLabel(documents, QStringLiteral("Sales by Customer"),
                               [](const ReportDocument& d) { return d.customerName; });
    case ReportGroupBy::paymentMethod:
        return byDocumentLabel(documents, QStringLiteral("Sales by Payment Method"), methodLabel);
    case ReportGroupBy::orderType:
        return byDocumentLabel(documents, QStringLiteral("Sales by Order Type"),
                               [](const ReportDocument& d) { return orderTypeLabel(d.kind); });
    case ReportGroupBy::order: break;
    }
    return orderReport(documents);
}

bool ReportGrouping::matches(const ReportDocument& d, ReportGroupBy groupBy, const QString& value,
                             ReportPeriod period)
{
    switch (groupBy) {
    // The day's key is accepted besides the period's because date sub-groups are days in every
    // period: in a monthly report both "2024-03" and "2024-03-05" match a document of 5 March.
    case ReportGroupBy::date: return value == dateKey(d.day, period) || value == d.dayKey();
    case ReportGroupBy::product:
        return std::any_of(d.lines.begin(), d.lines.end(), [&](const ReportLine& l) { return l.productName == value; });
    case ReportGroupBy::category:
        return std::any_of(d.lines.begin(), d.lines.end(),
                           [&](const ReportLine& l) { return categoryLabel(l) == value; });
    case ReportGroupBy::contact: return d.customerName == value;
    case ReportGroupBy::paymentMethod: return methodLabel(d) == value;
    case ReportGroupBy::orderType: return value == orderTypeName(d.kind) || value == orderTypeLabel(d.kind);
    case ReportGroupBy::order: break;
    }
    // An order's drill-down value names the document (its number may be
    // another day's order's too); a typed "#12" or "12" is a number or an id.
    if (value.startsWith(QLatin1String("order_"))) return value == orderValue(d.id);
    // The number is compared before the id, each for this document alone, so "#12" can match one
    // document by its number and another by its id.
    if (value == QStringLiteral("#") + d.number() || value == d.number()) return true;
    // Built once and kept, as matches runs for each document and condition.
    static const QRegularExpression orderNumber(QStringLiteral("^#?(\\d+)$"));
    const auto match = orderNumber.match(value);
    // Compared as text, so leading zeros count: "#012" does not match id 12.
    return match.hasMatch() && match.captured(1) == QString::number(d.id);
}

// Must cover every day that matches would accept for the same label, or documents would be lost to
// a caller that narrows its range by it. Text that fits no form, such as "2024-W9", gives none,
// which means unknown and not empty.
std::optional<std::pair<QDate, QDate>> ReportGrouping::daysOf(const QString& value, ReportPeriod period)
{
    // A label matches by its period's key or by a day's key (matches); a
    // parsed date whose key gives the label back stands for all it matches.
    const QDate day = QDate::fromString(value, QStringLiteral("yyyy-MM-dd"));
    // Tried first and for every period, as matches takes a day's key in all of them. Comparing the
    // key with the text turns down spellings that parse but are not labels.
    if (day.isValid() && dateKey(day, ReportPeriod::daily) == value) return std::pair{day, day};
    if (period == ReportPeriod::monthly) {
        const QDate first = QDate::fromString(value, QStringLiteral("yyyy-MM"));
        // The missing day parses as the 1st; a month on, less a day, is the month's last:
        // "2024-02" gives 1 to 29 February.
        if (first.isValid() && dateKey(first, period) == value) return std::pair{first, first.addMonths(1).addDays(-1)};
    }
    if (period == ReportPeriod::yearly) {
        const QDate first = QDate::fromString(value, QStringLiteral("yyyy"));
        if (first.isValid() && dateKey(first, period) == value) return std::pair{first, QDate(first.year(), 12, 31)};
    }
    return std::nullopt;
}

namespace {

// Sub-groups keyed by label, each counting its distinct documents.
class ItemBuilder {
public:
    explicit ItemBuilder(ReportGroupBy groupBy) : groupBy_(groupBy) {}

    // Finds or creates the sub-group and counts the document; value and quantity are left to the
    // caller. The reference holds until the next call, which may grow the vector.
    NestedBreakdownItem& add(const QString& label, qint64 documentId)
    {
        auto found = index_.constFind(label);
        if (found == index_.cend()) {
            found = index_.insert(label, items_.size());
            NestedBreakdownItem item;
            item.key = reportGroupByName(groupBy_) + QLatin1Char('_') + label;
            item.label = label;
            item.groupBy = groupBy_;
            items_.push_back(std::move(item));
            // Grows in step with items_, so that one position serves both the item and its set of
            // document ids.
            documents_.emplace_back();
        }
        // Called once per line, so a document with three lines in one category would otherwise
        // count three times.
        if (!documents_[*found].contains(documentId)) {
            documents_[*found].insert(documentId);
            items_[*found].count += 1;
        }
        return items_[*found];
    }
    // Last call on the builder: sorting parts the items from their id sets and from index_, and
    // the items are moved out.
    [[nodiscard]] std::vector<NestedBreakdownItem> largestFirst()
    {
        std::stable_sort(items_.begin(), items_.end(),
                         [](const NestedBreakdownItem& a, const NestedBreakdownItem& b) { return a.value > b.value; });
        return std::move(items_);
    }

private:
    ReportGroupBy groupBy_;
    QHash<QString, std::size_t> index_;
    std::vector<NestedBreakdownItem> items_;
    std::vector<QSet<qint64>> documents_;
};

QString documentLabel(const ReportDocument& d, ReportGroupBy groupBy)
{
    switch (groupBy) {
    case ReportGroupBy::contact: return d.customerName;
    case ReportGroupBy::paymentMethod: return methodLabel(d);
    // The type's name, not the label the top report shows; matches knows both.
    case ReportGroupBy::orderType: return orderTypeName(d.kind);
    default: break;
    }
    return d.dayKey();  // a date sub-group is a day, whatever the period
}

// Used when amounts are added up by line. A grouping by contact or day then still takes its label
// from the document, as when the customers of one product are listed.
QString lineLabel(const ReportDocument& d, const ReportLine& line, ReportGroupBy groupBy)
{
    switch (groupBy) {
    case ReportGroupBy::product: return line.productName;
    case ReportGroupBy::category: return categoryLabel(line);
    default: break;
    }
    return documentLabel(d, groupBy);
}

// When the path names a product or category, an order shows just the lines that satisfy it: opened
// from Tea, an order with Tea at 10 and Cake at 5 shows 10. Otherwise it shows its whole net
// amount.
std::vector<NestedBreakdownItem> orderItems(const std::vector<const ReportDocument*>& documents,
                                            const std::vector<ParentFilter>& path, bool lineConditions)
{
    std::vector<NestedBreakdownItem> items;
    for (const ReportDocument* d : documents) {
        NestedBreakdownItem item;
        item.key = ReportGrouping::orderValue(d->id);
        item.label = QStringLiteral("#") + d->number();
        item.count = 1;
        item.subtitle = subtitleOf(*d);
        item.groupBy = ReportGroupBy::order;
        item.date = QDateTime::fromSecsSinceEpoch(d->dateSecs);
        if (lineConditions) {
            for (const auto& line : d->lines) {
                if (!lineSatisfies(line, path)) continue;
                item.value += d->signedLineUsd(line);
                item.quantity += d->signedQuantity(line);
            }
        } else {
            item.value = d->signedNetUsd();
            item.quantity = d->lineQuantitySum() * static_cast<qint64>(d->sign());
        }
        items.push_back(std::move(item));
    }
    // Newest first. The date is dereferenced without a check, which holds because the loop above
    // sets it on each item.
    std::stable_sort(items.begin(), items.end(),
                     [](const NestedBreakdownItem& a, const NestedBreakdownItem& b) { return *a.date > *b.date; });
    return items;
}

}  // namespace

// Takes one of three ways: a list of orders, sums of whole documents, or sums of lines as soon as
// the path or the secondary grouping is about lines. An empty path takes all documents; from the
// filters, the period alone is read.
std::vector<NestedBreakdownItem> ReportGrouping::nestedBreakdown(const std::vector<ReportDocument>& documents,
                                                                 const SalesReportFilters& filters,
                                                                 const std::vector<ParentFilter>& path,
                                                                 ReportGroupBy secondary)
{
    const bool lineConditions =
        std::any_of(path.begin(), path.end(), [](const ParentFilter& c) { return isLineCondition(c.groupBy); });
    // With skipLineConditions, product and category conditions are left for lineSatisfies to test
    // line by line.
    const auto matchesWhole = [&](const ReportDocument& d, bool skipLineConditions) {
        return std::all_of(path.begin(), path.end(), [&](const ParentFilter& c) {
            return (skipLineConditions && isLineCondition(c.groupBy)) || matches(d, c.groupBy, c.value, filters.period);
        });
    };
    if (secondary == ReportGroupBy::order) {
        std::vector<const ReportDocument*> taken;
        for (const auto& d : documents) {
            if (matchesWhole(d, false)) taken.push_back(&d);
        }
        return orderItems(taken, path, lineConditions);
    }
    ItemBuilder items(secondary);
    // Nothing here concerns single lines, so the document's own net amount is used rather than a
    // sum over its lines.
    if (!lineConditions && !isLineCondition(secondary)) {
        for (const auto& d : documents) {
            if (!matchesWhole(d, false)) continue;
            NestedBreakdownItem& item = items.add(documentLabel(d, secondary), d.id);
            item.value += d.signedNetUsd();
            item.quantity += d.lineQuantitySum() * static_cast<qint64>(d.sign());
        }
        return items.largestFirst();
    }
    // Conditions on the document are tested once, before its lines. A document with no satisfying
    // line adds nothing and is not counted.
    for (const auto& d : documents) {
        if (!matchesWhole(d, true)) continue;
        for (const auto& line : d.lines) {
            if (!lineSatisfies(line, path)) continue;
            NestedBreakdownItem& item = items.add(lineLabel(d, line, secondary), d.id);
            item.value += d.signedLineUsd(line);
            item.quantity += d.signedQuantity(line);
            // The latest line with a category names it; a line without one leaves the earlier
            // subtitle in place.
            if (secondary == ReportGroupBy::product && line.category) item.subtitle = line.category;
        }
    }
    return items.largestFirst();
}

}  // namespace orvo
