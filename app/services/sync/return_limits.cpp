/*
 * Locks the original's server row, then weighs a return by money, by line and by product, and the
 * first limit passed ends the check with its reason. A credit note stops after the money. Local
 * rows and server rows are both built into lines by one helper with one rounding, so that equal
 * lines compare as equal. The other returns are read from the server without the return being
 * pushed, so pushing it again does not count it twice. The caller has to write the return in the
 * same transaction, while the lock still holds.
 */
#include "app/services/sync/return_limits.h"

#include "app/models/money_settings.h"
#include "app/models/return_line_share.h"
#include "app/services/sync/sync_sql.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace orvo {

namespace {

// The shortest text that reads back as the amount ("10", "10.5").
QString amount(double value)
{
    // The two fixed decimals guarantee a point, so the pattern stops there: "100.00" becomes "100"
    // and "10.50" becomes "10.5". On a bare "100" it would strip the zeros down to "1".
    return QString::number(value, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

// Each return is rounded on its own, so returns taken part by part may pass
// the original's total by a unit of its currency's rounding each, as the
// device's own check allows: without that here, the return of the last unit
// the device accepted is held at the server for the one cent it rounded up.
double roundingAllowance(const QString& currency, qint64 returns)
{
    // The settings are read afresh on each call, and any currency other than USD takes the LBP
    // ones.
    const MoneySettings money = MoneySettings::current();
    const bool usd = currency == QLatin1String("USD");
    // The coarser of the rounding increment and the last decimal place is the unit: an increment
    // of 0.05 with two places gives 0.05, an increment of 0 with two places gives 0.01. Three
    // returns at 0.05 may then pass the total by 0.15, and the allowance never falls below 0.01.
    const double unit = std::max(usd ? money.usdRoundingIncrement : money.lbpRoundingIncrement,
                                 std::pow(10.0, -(usd ? money.usdDecimalPlaces : money.lbpDecimalPlaces)));
    // 1e-9: a cent over 10.54 is not over 10.549999999999999.
    return std::max(0.01, unit * double(returns)) + 1e-9;
}

// A deletion mark that is absent, null or empty text counts as live, so a row that came without
// the column still takes part in the checks.
bool live(const SyncRow& line)
{
    const QVariant deleted = line.value(QStringLiteral("deleted_at"));
    return !deleted.isValid() || deleted.isNull() || deleted.toString().isEmpty();
}

// A line as the server keeps it: the price to six places, the discount to two.
InvoiceLine lineOf(const QString& product, double price, double discount, const QString& options, qint64 quantity)
{
    InvoiceLine line;
    line.product.id = product;
    // A local price may carry more places than the server's: 10 / 3 becomes 3.333333 here, as it
    // reads back from the server. Without this a return line would not match the line it copies.
    line.price = std::round(price * 1e6) / 1e6;
    line.discountPercent = std::round(discount * 1e2) / 1e2;
    // Blank options stay unset, so a null on the server, read as empty text, and an empty local
    // value give the same line.
    if (!options.trimmed().isEmpty()) line.attributeOptions = options;
    line.quantity = quantity;
    return line;
}

// Reads by position, so the order has to stay that of kLineColumns: product, price, discount,
// options, quantity. Only the options can arrive as null there, hence their default.
std::vector<InvoiceLine> linesOf(const pqxx::result& rows)
{
    std::vector<InvoiceLine> lines;
    for (const auto& row : rows)
        lines.push_back(lineOf(QString::fromStdString(row[0].as<std::string>()), row[1].as<double>(),
                               row[2].as<double>(), QString::fromStdString(row[3].as<std::string>("")),
                               row[4].as<long long>()));
    return lines;
}

// Columns an older account may lack are read through the row's JSON form.
const char* const kLineColumns =
    "coalesce(l.product_id::text, ''), coalesce(l.price, 0)::float8, "
    "coalesce((to_jsonb(l) ->> 'discount_percent')::float8, 0), to_jsonb(l) ->> 'attribute_options', "
    "coalesce(l.quantity, 0)::bigint";

// Each line of the return comes out of the line of the original it copies
// (product, price, discount and options), after what the other returns took:
// one product sold on two lines at two prices is returned line by line.
std::optional<QString> lineRoomExceeded(pqxx::transaction_base& tx, const std::string& original,
                                        const std::string& self, const std::vector<SyncRow>& lines)
{
    const std::vector<InvoiceLine> sold = linesOf(sync_sql::exec(
        tx,
        QStringLiteral("SELECT %1 FROM public.invoice_lines l WHERE l.invoice_id = $1::bigint AND l.deleted_at IS NULL "
                       "ORDER BY l.id")
            .arg(QLatin1String(kLineColumns)),
        {original}));
    // Lines of every other live document that names this original, read after the caller locked
    // the original's row.
    const std::vector<InvoiceLine> earlier = linesOf(sync_sql::exec(
        tx,
        QStringLiteral("SELECT %1 FROM public.invoice_lines l JOIN public.invoices i ON i.id = l.invoice_id "
                       "WHERE i.original_invoice_id = $1::bigint AND i.id <> $2::bigint AND i.deleted_at IS NULL "
                       "AND l.deleted_at IS NULL ORDER BY l.id")
            .arg(QLatin1String(kLineColumns)),
        {original, self}));
    // Runs parallel to the sold lines: room[i] is what may still come back of sold[i]. With 5 sold
    // and 3 of them placed on that line by earlier returns, 2 remain. A negative sold quantity
    // counts as no room.
    std::vector<qint64> room;
    for (const InvoiceLine& line : sold) room.push_back(std::max<qint64>(0, line.quantity));
    const ReturnLineShare taken = ReturnLineShare::of(sold, earlier, room, true);
    for (std::size_t i = 0; i < room.size(); ++i) room[i] -= taken.placed[i];

    // Filled together after the skip of deleted rows, so names[r] belongs to asked[r] even when
    // the rows had gaps.
    std::vector<InvoiceLine> asked;
    QStringList names;
    for (const SyncRow& row : lines) {
        if (!live(row)) continue;
        asked.push_back(lineOf(row.value(QStringLiteral("product_id")).toString(),
                               row.value(QStringLiteral("price")).toDouble(),
                               row.value(QStringLiteral("discount_percent")).toDouble(),
                               row.value(QStringLiteral("attribute_options")).toString(),
                               row.value(QStringLiteral("quantity")).toLongLong()));
        names << row.value(QStringLiteral("product_name")).toString();
    }
    // Tries the first line, then the first two, and so on, so that the first group that does not
    // fit points at the line to name. With room for 2 and two matching lines of 1 and 2, the first
    // group fits; the second asks for 3, and the reason names the second line with 3 against 2.
    for (std::size_t r = 0; r < asked.size(); ++r) {
        const std::vector<InvoiceLine> upTo(asked.begin(), asked.begin() + std::ptrdiff_t(r) + 1);
        if (ReturnLineShare::of(sold, upTo, room, false).unplaced == 0) continue;
        // The figures of the reason cover all the sold lines this one copies and all the matching
        // return lines up to it, not the single line alone, since lines that are alike draw on the
        // same room.
        qint64 left = 0;
        for (std::size_t i = 0; i < sold.size(); ++i)
            if (ReturnLineShare::copies(asked[r], sold[i])) left += room[i];
        qint64 quantity = 0;
        for (const InvoiceLine& line : upTo)
            if (ReturnLineShare::copies(line, asked[r])) quantity += line.quantity;
        return QStringLiteral("Return quantity for \"%1\" (%2) exceeds what is still returnable on the server (%3)")
            .arg(names[qsizetype(r)])
            .arg(quantity)
            .arg(left);
    }
    return std::nullopt;
}

}  // namespace

bool ReturnLimits::isReturnType(const QString& orderType)
{
    return orderType == QLatin1String("salesReturn") || orderType == QLatin1String("purchaseReturn") ||
           orderType == QLatin1String("creditNote");
}

std::optional<QString> ReturnLimits::exceeded(pqxx::transaction_base& tx, qint64 originalRemoteId, qint64 returnRemoteId,
                                              const QString& orderType, double total, const std::vector<SyncRow>& lines)
{
    // Other document types leave here without locking anything.
    if (!isReturnType(orderType)) return std::nullopt;
    const std::string original = std::to_string(originalRemoteId);
    const std::string self = std::to_string(returnRemoteId);
    // Locked first; the sums are read after the lock, in a statement of their
    // own, so they see a return another device committed while this waited.
    const pqxx::result locked = sync_sql::exec(
        tx, QStringLiteral("SELECT coalesce(total, 0)::float8, coalesce(historical_main_currency, 'USD') FROM public.invoices "
                           "WHERE id = $1::bigint FOR UPDATE"),
        {original});
    // With no original on the server there is nothing to measure against, so no limit applies.
    if (locked.empty()) return std::nullopt;
    const double originalTotal = locked[0][0].as<double>();
    // A sum without grouping gives one row even when there is no other return, so the first row
    // can be read unchecked: 0 refunded, 0 returns.
    const pqxx::result refunded = sync_sql::exec(
        tx,
        QStringLiteral("SELECT coalesce(sum(total), 0)::float8, count(*) FROM public.invoices WHERE original_invoice_id = $1::bigint "
                       "AND id <> $2::bigint AND deleted_at IS NULL"),
        {original, self});
    const double left = originalTotal - refunded[0][0].as<double>();
    const QString currency = QString::fromStdString(locked[0][1].as<std::string>());
    // The count gains one for the return being pushed, which is rounded too. With a total of 100,
    // one earlier return of 60 and a unit of 0.01, the allowance is 0.02: 40.02 may go up, 40.03
    // is held.
    if (total > left + roundingAllowance(currency, refunded[0][1].as<long long>() + 1))
        return QStringLiteral("Return total (%1) exceeds what is still refundable on the server (%2)")
            .arg(amount(total), amount(std::max(0.0, left)));
    if (orderType == QLatin1String("creditNote")) return std::nullopt;  // moves no goods
    if (auto reason = lineRoomExceeded(tx, original, self, lines)) return reason;

    // Summed per product, so two lines of 2 and 3 of one product are weighed as 5. Lines without a
    // product share the empty key, which the query matches by reading a null product as empty
    // text.
    QHash<QString, qint64> asked;
    QHash<QString, QString> names;
    for (const SyncRow& line : lines) {
        if (!live(line)) continue;
        const QString product = line.value(QStringLiteral("product_id")).toString();
        asked[product] += line.value(QStringLiteral("quantity")).toLongLong();
        names.insert(product, line.value(QStringLiteral("product_name")).toString());
    }
    const bool purchase = orderType == QLatin1String("purchaseReturn");
    // The hash has no fixed order, so when several products are over their limit, which one the
    // reason names is not settled.
    for (auto it = asked.constBegin(); it != asked.constEnd(); ++it) {
        const pqxx::result r = sync_sql::exec(
            tx,
            QStringLiteral(
                "SELECT (SELECT coalesce(sum(quantity), 0) FROM public.invoice_lines WHERE invoice_id = $1::bigint "
                "AND deleted_at IS NULL AND coalesce(product_id::text, '') = $3)::bigint, "
                "(SELECT coalesce(sum(received_quantity), 0) FROM public.invoice_lines WHERE invoice_id = $1::bigint "
                "AND deleted_at IS NULL AND coalesce(product_id::text, '') = $3)::bigint, "
                "(SELECT coalesce(sum(l.quantity), 0) FROM public.invoice_lines l JOIN public.invoices i ON i.id = l.invoice_id "
                "WHERE i.original_invoice_id = $1::bigint AND i.id <> $2::bigint AND i.deleted_at IS NULL "
                "AND l.deleted_at IS NULL AND coalesce(l.product_id::text, '') = $3)::bigint, "
                "(SELECT coalesce(sum(l.quantity), 0) FROM public.invoice_lines l JOIN public.invoices i ON i.id = l.invoice_id "
                "WHERE i.original_invoice_id = $1::bigint AND i.id <> $2::bigint AND i.deleted_at IS NULL "
                "AND i.order_type = 'purchaseReturn' AND l.deleted_at IS NULL "
                "AND coalesce(l.product_id::text, '') = $3)::bigint"),
            {original, self, it.key().toStdString()});
        // Columns 0 and 2 are the quantity on the original and what the other returns took of any
        // type: 10 sold and 4 returned leave 6 open.
        const qint64 open = r[0][0].as<long long>() - r[0][2].as<long long>();
        if (it.value() > open)
            return QStringLiteral("Return quantity for \"%1\" (%2) exceeds what is still returnable on the server (%3)")
                .arg(names.value(it.key()))
                .arg(it.value())
                .arg(std::max<qint64>(0, open));
        // Only purchase returns are taken off the received quantity, from column 3.
        const qint64 received = r[0][1].as<long long>() - r[0][3].as<long long>();
        // Goods ordered but not yet received cannot go back. With 6 open, 7 received and 4 already
        // sent back, 3 is the limit, so a return of 5 passes the check above and is held here.
        // Where received is not below open, the check above already covers it.
        if (purchase && received < open && it.value() > received)
            return QStringLiteral("Return quantity for \"%1\" (%2) exceeds what was received on the server (%3)")
                .arg(names.value(it.key()))
                .arg(it.value())
                .arg(std::max<qint64>(0, received));
    }
    return std::nullopt;
}

}  // namespace orvo
