// The columns the invoice sync exchanges and how a value crosses: remote
// NUMERIC arrives as text, unusable values take the local defaults, dates go
// up in UTC. Line columns that older account tables lack are probed once a
// step and left out of both directions, so a local value they hold is kept.
#pragma once

#include "app/services/sync/sync_sql.h"
#include "app/services/sync/sync_values.h"

#include <QSet>
#include <QStringList>

#include <pqxx/connection>
#include <pqxx/transaction>

#include <cmath>
#include <string>
#include <vector>

namespace orvo::invoice_columns {

// Keeps one fixed list of document columns and one of line columns, with the conversions their
// values go through in each direction. A caller probes the server once, hands the resulting set to
// lineColumns and works with the filtered list from there; names gives any such list as plain
// column names in the same order. toLocal chooses its conversion by the column's Kind and turns to
// fallback for nulls and unusable numbers, while toRemote needs the Kind alone. The two lists are
// static and built on first use; nothing else is remembered between calls.
enum class Kind { text, real, integer, boolean, date };
struct Column {
    const char* name;
    Kind kind;
    bool optional = false;  // older account tables may lack it
};

// Shared by both directions; the customer, warehouse, references and subscription are mapped apart.
inline const std::vector<Column>& invoiceColumns()
{
    static const std::vector<Column> columns{
        {"date", Kind::date},           {"subtotal", Kind::real},
        {"tax", Kind::real},            {"total", Kind::real},
        {"order_type", Kind::text},     {"payment_status", Kind::text},
        {"payment_method", Kind::text}, {"amount_paid", Kind::real},
        {"historical_tax_percentage", Kind::real}, {"historical_tax_included", Kind::boolean},
        {"historical_main_currency", Kind::text},  {"historical_exchange_rate", Kind::real},
        {"order_discount_percent", Kind::real},    {"cancellation_reason", Kind::text},
        {"preparation_status", Kind::text},        {"notes", Kind::text},
        {"scheduled_date", Kind::date},            {"deleted_at", Kind::date}};
    return columns;
}

inline const std::vector<Column>& allLineColumns()
{
    // An entry marked true must also stand in probe's IN list. Otherwise probe never reports it,
    // and lineColumns leaves it out even where the server has it.
    static const std::vector<Column> columns{
        {"product_barcode", Kind::text},  {"product_name", Kind::text},
        {"quantity", Kind::integer},      {"received_quantity", Kind::integer, true},
        {"price", Kind::real},            {"taxes", Kind::real},
        {"discount_percent", Kind::real}, {"line_total", Kind::real},
        {"cost", Kind::real, true},       {"historical_tax_percentage", Kind::real},
        {"historical_tax_included", Kind::boolean}, {"historical_main_currency", Kind::text},
        {"historical_exchange_rate", Kind::real},   {"notes", Kind::text, true},
        {"attribute_options", Kind::text, true},    {"deleted_at", Kind::date}};
    return columns;
}

// "table.column" of the optional columns the account's tables have.
inline QSet<QString> probe(pqxx::connection& remote)
{
    pqxx::work tx(remote);
    QSet<QString> have;
    // The key carries the table name because notes is asked about in both tables: "invoices.notes"
    // says nothing about "invoice_lines.notes".
    for (const auto& r : sync_sql::exec(tx, QStringLiteral(
                                                "SELECT table_name || '.' || column_name FROM information_schema.columns "
                                                "WHERE table_schema = 'public' AND table_name IN ('invoices', 'invoice_lines') "
                                                "AND column_name IN ('subscription_id', 'notes', 'cost', "
                                                "'attribute_options', 'received_quantity', 'order_number', 'sync_edits', "
                                                "'renewal_period')")))
        have.insert(QString::fromUtf8(r[0].c_str()));
    tx.commit();
    return have;
}

inline std::vector<Column> lineColumns(const QSet<QString>& have)
{
    std::vector<Column> out;
    // Required columns pass without a look at the set. With have holding just
    // "invoice_lines.cost", the result has cost but not received_quantity, notes or
    // attribute_options.
    for (const Column& c : allLineColumns())
        if (!c.optional || have.contains(QStringLiteral("invoice_lines.") + QString::fromLatin1(c.name))) out.push_back(c);
    return out;
}

// What a remote value missing or unusable becomes locally.
inline sql::SqlValue fallback(const Column& column)
{
    const std::string n(column.name);
    // The named columns are tested before the general rule for reals below, which would otherwise
    // turn a missing exchange rate into 0.0 instead of 1.0.
    if (n == "historical_tax_percentage") return sql::SqlValue(10.0);
    if (n == "historical_exchange_rate") return sql::SqlValue(1.0);
    if (n == "historical_main_currency") return sql::SqlValue(QStringLiteral("USD"));
    if (n == "quantity") return sql::SqlValue(qint64(1));
    if (n == "received_quantity") return sql::SqlValue(qint64(0));
    if (n == "order_type") return sql::SqlValue(QStringLiteral("posOrder"));
    if (n == "payment_status") return sql::SqlValue(QStringLiteral("unpaid"));
    if (n == "historical_tax_included") return sql::SqlValue(false);
    // order_discount_percent is the one real column that stays null, as do the texts and dates not
    // named above.
    if (column.kind == Kind::real && n != "order_discount_percent") return sql::SqlValue(0.0);
    return sql::SqlValue();
}

inline sql::SqlValue toLocal(const pqxx::field& f, const Column& column)
{
    if (f.is_null()) return fallback(column);
    const QVariant value = sync_values::fromRemote(f);
    switch (column.kind) {
    case Kind::date: {
        const auto d = sync_values::parseRemoteDate(value);
        // Dates are stored as whole seconds since the epoch; text that does not parse as a date
        // becomes null.
        return d ? sql::SqlValue(qint64(d->toSecsSinceEpoch())) : sql::SqlValue();
    }
    case Kind::boolean: {
        // PostgreSQL writes booleans as "t" and "f". Other text than the three accepted forms
        // reads as false; the column's default applies to null only.
        const QString t = QString::fromUtf8(f.c_str());
        return sql::SqlValue(t == QLatin1String("t") || t == QLatin1String("true") || t == QLatin1String("1"));
    }
    case Kind::real:
    case Kind::integer: {
        const auto number = sync_values::parseNumericValue(value);
        if (!number) return fallback(column);
        if (column.kind == Kind::real) return sql::SqlValue(number->toDouble());
        // Past any whole number this side holds: as unusable as text.
        const double whole = std::trunc(number->toDouble());
        // Truncation goes toward zero, so "2.9" gives 2 and "-2.9" gives -2. The bound lies below
        // the qint64 limit of about 9.22e18, which keeps the cast defined: a quantity of 1e19
        // becomes the default 1, and a NaN fails the comparison and takes the default too.
        return std::fabs(whole) < 9.0e18 ? sql::SqlValue(qint64(whole)) : fallback(column);
    }
    default: return sql::SqlValue(QString::fromUtf8(f.c_str()));
    }
}

inline QVariant toRemote(const QVariant& local, Kind kind)
{
    if (local.isNull()) return {};
    switch (kind) {
    case Kind::date: {
        const auto d = sync_values::localDate(local);
        return d ? QVariant(d->toUTC()) : QVariant();
    }
    case Kind::boolean: return QVariant(local.toLongLong() != 0);
    // Drops a fraction toward zero as toLocal does, so 2.9 goes up as 2.
    case Kind::integer: return QVariant(qlonglong(std::trunc(local.toDouble())));
    default: return local;
    }
}

inline QStringList names(const std::vector<Column>& columns)
{
    QStringList out;
    for (const Column& c : columns) out << QString::fromLatin1(c.name);
    return out;
}

}  // namespace orvo::invoice_columns
