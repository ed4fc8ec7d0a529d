/*
 * Turns stored sync conflicts about warehouse_stock into records and readable sentences. Both
 * public readers go through select, which fetches conflicts from SyncConflictStore, looks up the
 * product name and parses the kept and the lost value with readValue. The raw values travel along
 * in the record, so sentence can still show something when parsing gave nothing. markSeen writes
 * back by the conflict id each record carries.
 */
#include "app/features/warehouse/services/stock_count_records.h"

#include "app/services/sync/sync_conflict_store.h"

#include <QLocale>
#include <QRegularExpression>

namespace orvo {

namespace {

QString isolated(const QString& text)
{
    // Names and figures keep their own direction inside an Arabic sentence.
    return QChar(0x2068) + text + QChar(0x2069);
}

// An invalid time gives an empty string, which sentence uses to leave out the brackets as well.
QString when(const QDateTime& at, bool arabic)
{
    if (!at.isValid()) return {};
    const QLocale locale(arabic ? QLocale::Arabic : QLocale::English);
    return locale.toString(at.toLocalTime(), QLocale::ShortFormat);
}

QString figure(const std::optional<qint64>& n, const QString& raw)
{
    return n ? QString::number(*n) : raw;
}

}  // namespace

// The pattern is anchored, so the whole trimmed text has to match: "counted 27 (from 8)" gives 27
// and 8. With other text both fields stay empty and figure falls back to the raw value.
StockCountRecords::Value StockCountRecords::readValue(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^counted (-?\\d+) \\(from (-?\\d+)\\)$"));
    const auto m = form.match(text.trimmed());
    if (!m.hasMatch()) return {};
    return {m.captured(1).toLongLong(), m.captured(2).toLongLong()};
}

QString StockCountRecord::sentence(bool arabic) const
{
    const QString name = isolated(productName.isEmpty() ? productId : productName);
    const QString by = isolated(countedBy.isEmpty() ? (arabic ? QStringLiteral("جهاز آخر") : QStringLiteral("another device")) : countedBy);
    const QString lostBy =
        isolated(replacedBy.isEmpty() ? (arabic ? QStringLiteral("جهاز آخر") : QStringLiteral("another device")) : replacedBy);
    const QString at = when(countedAt, arabic);
    const QString lostAt = when(replacedAt, arabic);
    const QString a = isolated(figure(counted, keptValue));
    const QString b = isolated(figure(replaced, lostValue));
    QString text = arabic ? QStringLiteral("%1: عدّ %2 على %3 %4 هو المخزون الآن؛ عدّ %5 على %6 %7 استُبدل به.")
                          : QStringLiteral("%1: %2 counted on %3 %4 is the stock now; the count of %5 on %6 %7 was replaced.");
    // One arg call with all the values fills the places in a single pass, so a product name that
    // contains "%2" is not expanded again.
    text = text.arg(name, a, by, at.isEmpty() ? QString() : QStringLiteral("(") + isolated(at) + QStringLiteral(")"), b,
                    lostBy, lostAt.isEmpty() ? QString() : QStringLiteral("(") + isolated(lostAt) + QStringLiteral(")"));
    if (countedFrom && replacedFrom && *countedFrom == *replacedFrom) {
        text += arabic ? QStringLiteral(" كلاهما عُدّ من %1.").arg(isolated(QString::number(*countedFrom)))
                       : QStringLiteral(" Both counted from %1.").arg(*countedFrom);
    }
    // A missing time leaves two spaces side by side in the sentence; simplified joins them into
    // one.
    return text.simplified();
}

std::vector<StockCountRecord> StockCountRecords::select(const QString& productId, bool unseenOnly, int limit) const
{
    std::vector<StockCountRecord> out;
    const SyncConflictStore store(c_);
    std::vector<SyncConflict> conflicts;
    // An empty productId means every product. That path filters by table and seen flag only after
    // the fetch, so it asks for four times the limit: 200 conflicts for a limit of 50.
    if (!productId.isEmpty())
        conflicts = unseenOnly ? store.unseenForRow(QStringLiteral("warehouse_stock"), productId)
                               : store.forRow(QStringLiteral("warehouse_stock"), productId);
    else
        for (SyncConflict& c : store.all(limit * 4))
            if (c.table == QLatin1String("warehouse_stock") && (!unseenOnly || !c.seen)) conflicts.push_back(std::move(c));
    for (const SyncConflict& c : conflicts) {
        if (int(out.size()) >= limit) break;
        StockCountRecord r;
        r.id = c.id;
        r.productId = c.rowId;
        const auto name = c_.queryValue("SELECT name FROM products WHERE id = ?", {c.rowId});
        // Without a product row the name stays empty, and sentence shows the product id in its
        // place.
        if (name && !name->isNull()) r.productName = name->text();
        const Value kept = readValue(c.keptValue);
        const Value lost = readValue(c.lostValue);
        r.counted = kept.counted;
        r.countedFrom = kept.from;
        r.replaced = lost.counted;
        r.replacedFrom = lost.from;
        r.countedBy = c.keptDevice;
        r.replacedBy = c.lostDevice;
        // Only the kept count borrows the time the conflict was recorded; the replaced count keeps
        // an invalid time when its own is unknown.
        r.countedAt = c.keptAt.isValid() ? c.keptAt : c.recordedAt;
        r.replacedAt = c.lostAt;
        r.seen = c.seen;
        r.keptValue = c.keptValue;
        r.lostValue = c.lostValue;
        out.push_back(std::move(r));
    }
    return out;
}

std::vector<StockCountRecord> StockCountRecords::forProduct(const QString& productId, bool unseenOnly) const
{
    // select would read an empty id as every product, so it is stopped here.
    if (productId.isEmpty()) return {};
    return select(productId, unseenOnly, 1000);
}

std::vector<StockCountRecord> StockCountRecords::all(bool unseenOnly, int limit) const
{
    return select({}, unseenOnly, limit);
}

void StockCountRecords::markSeen(const std::vector<StockCountRecord>& records)
{
    SyncConflictStore store(c_);
    for (const StockCountRecord& r : records) store.markSeen(r.id);
}

}  // namespace orvo
