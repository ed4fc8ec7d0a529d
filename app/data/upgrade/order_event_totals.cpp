/*
 * Reads the money settings once, then walks the scheduled orders that are not deleted. Each
 * order's JSON items become invoice lines in the main currency, from which two figures are worked
 * out: the plain sum of the line nets and the document's total. The stored total is rewritten only
 * when it equals the first and differs from the second. Totals are stored in USD but compared in
 * the main currency, so amounts are converted on reading and again on writing.
 */
#include "app/data/upgrade/order_event_totals.h"

#include "app/core/app_logger.h"
#include "app/models/document_figures.h"
#include "app/models/invoice_line.h"
#include "app/models/money_settings.h"
#include "base/sqlite/connection.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <optional>
#include <vector>

namespace orvo {

namespace {

// The file's own settings; the start values where a column is empty.
MoneySettings moneyOf(sql::Connection& c)
{
    MoneySettings m;
    const auto rows = c.query("SELECT main_currency, CAST(exchange_rate AS REAL) AS exchange_rate, "
                              "CAST(usd_decimal_places AS REAL) AS usd_decimal_places, "
                              "CAST(usd_rounding_increment AS REAL) AS usd_rounding_increment, "
                              "CAST(lbp_decimal_places AS REAL) AS lbp_decimal_places, "
                              "CAST(lbp_rounding_increment AS REAL) AS lbp_rounding_increment, "
                              "CAST(tax_percentage AS REAL) AS tax_percentage, CAST(tax_included AS REAL) AS tax_included "
                              "FROM settings ORDER BY id LIMIT 1");
    // Without a settings row, the start values of MoneySettings stand as a whole.
    if (rows.empty()) return m;
    const auto& r = rows.front();
    // CAST keeps NULL as NULL, so an empty column is still told apart from a stored 0 and takes
    // the fallback.
    const auto number = [&r](const char* name, double fallback) {
        const sql::SqlValue v = r.value(name);
        return v.isNull() ? fallback : v.real();
    };
    if (r.value("main_currency").type() == sql::SqlValue::Type::text) m.mainCurrency = r.value("main_currency").text();
    m.exchangeRate = number("exchange_rate", m.exchangeRate);
    m.usdDecimalPlaces = int(number("usd_decimal_places", m.usdDecimalPlaces));
    m.usdRoundingIncrement = number("usd_rounding_increment", m.usdRoundingIncrement);
    m.lbpDecimalPlaces = int(number("lbp_decimal_places", m.lbpDecimalPlaces));
    m.lbpRoundingIncrement = number("lbp_rounding_increment", m.lbpRoundingIncrement);
    m.taxPercentage = number("tax_percentage", m.taxPercentage);
    // An empty tax_included reads as 0, that is, tax not included.
    m.taxIncluded = number("tax_included", 0.0) != 0.0;
    return m;
}

bool isUsd(const MoneySettings& m)
{
    // The match is exact: with another code in the settings, amounts are converted by the exchange
    // rate.
    return m.mainCurrency == QLatin1String("USD");
}

// The stored lines in the main currency (their unit prices are kept in USD).
std::optional<std::vector<InvoiceLine>> linesOf(const QString& items, const MoneySettings& m)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(items.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) return std::nullopt;
    std::vector<InvoiceLine> lines;
    for (const QJsonValue& value : doc.array()) {
        const QJsonObject item = value.toObject();
        // One line without a numeric price or quantity rejects the whole order, because a sum over
        // the remaining lines could not be compared with the stored total. An array element that
        // is no object ends here too, as toObject gives an empty one.
        if (!item.value(QStringLiteral("unitPrice")).isDouble() || !item.value(QStringLiteral("quantity")).isDouble())
            return std::nullopt;
        InvoiceLine line;
        const double usd = item.value(QStringLiteral("unitPrice")).toDouble();
        // With a main currency other than USD and a rate of 90000, a unitPrice of 2 becomes
        // 180000.
        line.price = isUsd(m) ? usd : usd * m.exchangeRate;
        // Quantities become whole numbers, halves going away from zero: 2.5 is taken as 3.
        line.quantity = qint64(std::llround(item.value(QStringLiteral("quantity")).toDouble()));
        line.discountPercent = item.value(QStringLiteral("discountPercent")).toDouble(0.0);
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

int OrderEventTotals::run(sql::Connection& c, qint64 now)
{
    const MoneySettings money = moneyOf(c);
    const auto toUsd = [&money](double amount) { return isUsd(money) ? amount : amount / money.exchangeRate; };
    const auto fromUsd = [&money](double usd) { return isUsd(money) ? usd : usd * money.exchangeRate; };
    int changed = 0;
    for (const auto& row : c.query("SELECT id, CAST(ifnull(total, 0) AS REAL) AS total, ifnull(items, '') AS items, "
                                   "CAST(ifnull(order_discount_percent, 0) AS REAL) AS discount FROM order_events "
                                   "WHERE deleted_at IS NULL")) {
        const auto lines = linesOf(row.value("items").text(), money);
        if (!lines || lines->empty()) continue;
        const double discount = row.value("discount").real();
        const DocumentFigures figures =
            DocumentFigures::of(*lines, discount > 0 ? std::optional<double>(discount) : std::nullopt, money);
        // What the earlier release stored: the lines' nets, before the order discount and tax.
        double nets = 0.0;
        for (const InvoiceLine& l : *lines) nets += DocumentFigures::lineNet(money, l.price, double(l.quantity), l.discountPercent);
        // Converting to USD and back can leave a tiny remainder in a double. Rounding both sides
        // by the same money rules is what lets them be compared with == and != below.
        const double stored = money.round(fromUsd(row.value("total").real()));
        // Take line nets of 100 and a document total of 110. A stored 100 is replaced by 110; on
        // the next run 110 no longer equals the nets and is left alone. A stored 95 matches
        // neither figure and stays.
        if (stored != money.round(nets) || stored == figures.total) continue;
        c.execute("UPDATE order_events SET total = ?, updated_at = ?, is_pushed = 0 WHERE id = ?",
                  {toUsd(figures.total), now, row.value("id")});
        ++changed;
    }
    if (changed > 0) AppLogger::i(QStringLiteral("Upgrade: %1 scheduled orders now store their total with tax").arg(changed));
    return changed;
}

}  // namespace orvo
