#include "app/services/sync/return_limits.h"

#include "app/models/money_settings.h"
#include "app/services/sync/sync_sql.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace orvo {

namespace {

// The shortest text that reads back as the amount ("10", "10.5").
QString amount(double value)
{
    return QString::number(value, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

// Each return is rounded on its own, so returns taken part by part may pass
// the original's total by a unit of its currency's rounding each, as the
// device's own check allows: without that here, the return of the last unit
// the device accepted is held at the server for the one cent it rounded up.
double roundingAllowance(const QString& currency, qint64 returns)
{
    const MoneySettings money = MoneySettings::current();
    const bool usd = currency == QLatin1String("USD");
    const double unit = std::max(usd ? money.usdRoundingIncrement : money.lbpRoundingIncrement,
                                 std::pow(10.0, -(usd ? money.usdDecimalPlaces : money.lbpDecimalPlaces)));
    // 1e-9: a cent over 10.54 is not over 10.549999999999999.
    return std::max(0.01, unit * double(returns)) + 1e-9;
}

bool live(const SyncRow& line)
{
    const QVariant deleted = line.value(QStringLiteral("deleted_at"));
    return !deleted.isValid() || deleted.isNull() || deleted.toString().isEmpty();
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
    if (!isReturnType(orderType)) return std::nullopt;
    const std::string original = std::to_string(originalRemoteId);
    const std::string self = std::to_string(returnRemoteId);
    // Locked first; the sums are read after the lock, in a statement of their
    // own, so they see a return another device committed while this waited.
    const pqxx::result locked = sync_sql::exec(
        tx, QStringLiteral("SELECT coalesce(total, 0)::float8, coalesce(historical_main_currency, 'USD') FROM public.invoices "
                           "WHERE id = $1::bigint FOR UPDATE"),
        {original});
    if (locked.empty()) return std::nullopt;
    const double originalTotal = locked[0][0].as<double>();
    const pqxx::result refunded = sync_sql::exec(
        tx,
        QStringLiteral("SELECT coalesce(sum(total), 0)::float8, count(*) FROM public.invoices WHERE original_invoice_id = $1::bigint "
                       "AND id <> $2::bigint AND deleted_at IS NULL"),
        {original, self});
    const double left = originalTotal - refunded[0][0].as<double>();
    const QString currency = QString::fromStdString(locked[0][1].as<std::string>());
    if (total > left + roundingAllowance(currency, refunded[0][1].as<long long>() + 1))
        return QStringLiteral("Return total (%1) exceeds what is still refundable on the server (%2)")
            .arg(amount(total), amount(std::max(0.0, left)));
    if (orderType == QLatin1String("creditNote")) return std::nullopt;  // moves no goods

    QHash<QString, qint64> asked;
    QHash<QString, QString> names;
    for (const SyncRow& line : lines) {
        if (!live(line)) continue;
        const QString product = line.value(QStringLiteral("product_id")).toString();
        asked[product] += line.value(QStringLiteral("quantity")).toLongLong();
        names.insert(product, line.value(QStringLiteral("product_name")).toString());
    }
    const bool purchase = orderType == QLatin1String("purchaseReturn");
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
        const qint64 open = r[0][0].as<long long>() - r[0][2].as<long long>();
        if (it.value() > open)
            return QStringLiteral("Return quantity for \"%1\" (%2) exceeds what is still returnable on the server (%3)")
                .arg(names.value(it.key()))
                .arg(it.value())
                .arg(std::max<qint64>(0, open));
        const qint64 received = r[0][1].as<long long>() - r[0][3].as<long long>();
        if (purchase && received < open && it.value() > received)
            return QStringLiteral("Return quantity for \"%1\" (%2) exceeds what was received on the server (%3)")
                .arg(names.value(it.key()))
                .arg(it.value())
                .arg(std::max<qint64>(0, received));
    }
    return std::nullopt;
}

}  // namespace orvo
