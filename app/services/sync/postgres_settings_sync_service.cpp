#include "app/services/sync/postgres_settings_sync_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"
#include "app/services/sync/sync_sql.h"
#include "app/services/sync/sync_values.h"
#include "app/services/sync/watermark_store.h"
#include "app/services/sync/push_mark.h"

#include <QJsonDocument>
#include <QJsonValue>

#include <pqxx/transaction>

#include <stdexcept>

namespace orvo {

namespace {

QString st(const char* text)
{
    return QString::fromUtf8(text);
}

const char* const kPullSelect =
    "SELECT id, company_name, server_name, logo_b64, main_currency, exchange_rate,\n"
    "tax_percentage, show_taxes, tax_included, payment_methods,\n"
    "show_price_in_labels, show_qr_code_in_labels, label_ratio,\n"
    "created_at, updated_at, deleted_at,\n"
    "enable_pos_returns, allow_unreferenced_returns,\n"
    "require_pos_session_before_selling,\n"
    "usd_decimal_places, usd_rounding_increment, lbp_decimal_places,\n"
    "lbp_rounding_increment, round_intermediate_values,\n"
    "show_customer_phone_on_receipt, show_product_item_count_on_receipt\n"
    "FROM settings\n";

// Remote columns sent by the push, in statement order, with the local column they come from.
struct PushColumn {
    const char* remote;
    const char* local;
    const char* cast = "";
};
const PushColumn kPushColumns[] = {
    {"id", "id"},
    {"company_name", "company_name"},
    {"server_name", "server_name"},
    {"logo_b64", "logo"},
    {"main_currency", "main_currency"},
    {"exchange_rate", "exchange_rate", "::numeric"},
    {"tax_percentage", "tax_percentage", "::numeric"},
    {"show_taxes", "show_taxes", "::boolean"},
    {"tax_included", "tax_included", "::boolean"},
    {"payment_methods", "payment_methods", "::jsonb"},
    {"show_price_in_labels", "show_price_in_labels", "::boolean"},
    {"show_qr_code_in_labels", "show_qr_code_in_labels", "::boolean"},
    {"label_ratio", "label_ratio"},
    {"enable_pos_returns", "enable_pos_returns", "::boolean"},
    {"allow_unreferenced_returns", "allow_unreferenced_returns", "::boolean"},
    {"require_pos_session_before_selling", "require_pos_session_before_selling", "::boolean"},
    {"usd_decimal_places", "usd_decimal_places", "::integer"},
    {"usd_rounding_increment", "usd_rounding_increment", "::numeric"},
    {"lbp_decimal_places", "lbp_decimal_places", "::integer"},
    {"lbp_rounding_increment", "lbp_rounding_increment", "::numeric"},
    {"round_intermediate_values", "round_intermediate_values", "::boolean"},
    {"show_customer_phone_on_receipt", "show_customer_phone_on_receipt", "::boolean"},
    {"show_product_item_count_on_receipt", "show_product_item_count_on_receipt", "::boolean"},
    {"deleted_at", "deleted_at", "::timestamptz"},
};

QString pushSql()
{
    QStringList names, values, sets;
    int n = 0;
    for (const PushColumn& c : kPushColumns) {
        names << st(c.remote);
        values << QStringLiteral("$%1%2").arg(++n).arg(st(c.cast));
        if (n > 1) sets << QStringLiteral("%1 = EXCLUDED.%1").arg(st(c.remote));
    }
    sets << QStringLiteral("updated_at = now()");
    return QStringLiteral("INSERT INTO settings (%1)\nVALUES (%2)\nON CONFLICT (id) DO UPDATE SET %3")
        .arg(names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")), sets.join(QStringLiteral(", ")));
}

// A remote real: real stays, numeric text parsed, anything else none.
std::optional<double> real(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return std::nullopt;
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        return v.toDouble();
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const double d = v.toString().toDouble(&ok);
        if (ok) return d;
    }
    return std::nullopt;
}

sql::SqlValue text(const QVariant& v, const char* fallback)
{
    if (!v.isValid() || v.isNull()) return fallback ? sql::SqlValue(st(fallback)) : sql::SqlValue();
    if (v.typeId() != QMetaType::QString) throw std::runtime_error("a text column holds another kind of value");
    return v.toString();
}

sql::SqlValue flag(const QVariant& v, bool fallback)
{
    if (!v.isValid() || v.isNull()) return fallback;
    if (v.typeId() != QMetaType::Bool) throw std::runtime_error("a bool column holds another kind of value");
    return v.toBool();
}

sql::SqlValue integer(const QVariant& v, qint64 fallback)
{
    if (!v.isValid() || v.isNull()) return fallback;
    if (v.typeId() != QMetaType::LongLong) throw std::runtime_error("an integer column holds another kind of value");
    return v.toLongLong();
}

QVariant localValue(const sql::SqlValue& v)
{
    return sync_values::fromLocal(v);
}

}  // namespace

PostgresSettingsSyncService::PostgresSettingsSyncService(AppDatabase& db)
    : HandWrittenSyncService(db, QStringLiteral("settings"),
                             {st("Skipping sync: no user logged in"), st("Settings sync failed"),
                              st("Settings sync failed")})
{
}

QString PostgresSettingsSyncService::_parsePaymentMethods(const QVariant& remote)
{
    if (!remote.isValid() || remote.isNull()) return QStringLiteral("[]");
    if (remote.typeId() == QMetaType::QString) return remote.toString();
    if (remote.typeId() == QMetaType::QVariantList || remote.typeId() == QMetaType::QStringList) {
        const QJsonDocument document(QJsonArray::fromVariantList(remote.toList()));
        return QString::fromUtf8(document.toJson(QJsonDocument::Compact));
    }
    return QStringLiteral("[]");
}

QJsonArray PostgresSettingsSyncService::paymentMethodsList(const QString& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        AppLogger::w(st("Failed to parse payment methods: ") +
                     (error.error != QJsonParseError::NoError ? error.errorString() : st("not a list")));
        return QJsonArray{QStringLiteral("Cash")};
    }
    QJsonArray methods;
    for (const QJsonValue& v : document.array()) {
        if (v.isString())
            methods.append(v.toString());
        else
            methods.append(QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact)).mid(1).chopped(1));
    }
    if (methods.isEmpty()) methods.append(QStringLiteral("Cash"));
    return methods;
}

std::optional<QDateTime> PostgresSettingsSyncService::_getLastPullWatermark() const
{
    try {
        return watermarks().last(WatermarkStore::Kind::pull);
    } catch (const std::exception& error) {
        AppLogger::w(st("Failed to get last pull watermark: ") + QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

std::optional<QDateTime> PostgresSettingsSyncService::_getLastPushWatermark() const
{
    try {
        return watermarks().last(WatermarkStore::Kind::push);
    } catch (const std::exception& error) {
        AppLogger::w(st("Failed to get last push watermark: ") + QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

void PostgresSettingsSyncService::_setLastPullWatermark(const QDateTime& value)
{
    setWatermark(true, value);
}

void PostgresSettingsSyncService::_setLastPushWatermark(const QDateTime& value)
{
    setWatermark(false, value);
}

void PostgresSettingsSyncService::setWatermark(bool pull, const QDateTime& value)
{
    // The other watermark is carried over: writing one never clears the other.
    try {
        const auto row = watermarks().read();
        const QString text = sync_values::watermarkText(value);
        if (pull)
            watermarks().writeWithRetry(WatermarkStore::Kind::pull, text, row ? row->lastPushedAt : std::nullopt);
        else
            watermarks().writeWithRetry(WatermarkStore::Kind::push, row ? row->lastPulledAt : std::nullopt, text);
    } catch (const std::exception& error) {
        AppLogger::e(st(pull ? "Failed to set last pull watermark: " : "Failed to set last push watermark: ") +
                     QString::fromUtf8(error.what()));
    }
}

void PostgresSettingsSyncService::_pull(const ProgressCallback& onProgress)
{
    AppLogger::i(st("=== STARTING SETTINGS PULL ==="));
    const auto watermark = _getLastPullWatermark();
    AppLogger::i(st("Last pull watermark: ") +
                 (watermark ? sync_values::watermarkText(*watermark) : QStringLiteral("null")));
    // A device that never synced its settings takes the business's row whole.
    const bool adoptRemote = !watermarks().read().has_value();
    const auto remote = openTenantConnection();
    AppLogger::i(st("=== BUILDING PULL QUERY ==="));
    QString filter;
    sync_sql::RemoteParams params;
    if (watermark) {
        AppLogger::i(st("Applied filter: settings modified or deleted since last pull"));
        filter = QStringLiteral("WHERE (updated_at > $1 OR deleted_at > $1)\n");
        params.push_back(sync_values::watermarkText(*watermark).toStdString());
    } else {
        AppLogger::i(st("No filter applied: will pull all settings (first sync)"));
    }
    pqxx::result rows;
    {
        pqxx::read_transaction tx(*remote);
        rows = sync_sql::exec(tx, st(kPullSelect) + filter + QStringLiteral("ORDER BY updated_at ASC\nLIMIT %1").arg(kPullLimit),
                              params);
    }
    const int n = int(rows.size());
    std::optional<QDateTime> latest;
    if (n > 0) {
        AppLogger::i(QStringLiteral("Starting to pull %1 settings from remote").arg(n));
        if (onProgress) onProgress(SyncOperation::pull, 0, n, std::nullopt, st("Starting pull operation..."));
    }
    for (int k = 1; k <= n; ++k) {
        try {
            const pqxx::row& row = rows[k - 1];
            applyRow(row, adoptRemote);
            const auto updated = sync_values::parseRemoteDate(sync_values::fromRemote(row[14]));
            if (updated && (!latest || *updated > *latest)) latest = updated;
            if (onProgress) onProgress(SyncOperation::pull, k, n, st("Settings"), st("Pulled settings from remote"));
            AppLogger::i(QStringLiteral("Successfully pulled settings (ID: %1)").arg(QString::fromUtf8(row[0].c_str())));
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Failed to process settings row %1").arg(k), error);
        }
    }
    if (latest) {
        _setLastPullWatermark(*latest);
        AppLogger::i(st("Updated pull watermark to: ") + sync_values::watermarkText(*latest));
    }
    AppLogger::i(st("=== SETTINGS PULL COMPLETED ==="));
}

bool PostgresSettingsSyncService::applyRow(const pqxx::row& row, bool adoptRemote)
{
    QVariantList v;
    for (const auto& field : row) v << sync_values::fromRemote(field);
    const auto remoteUpdated = sync_values::parseRemoteDate(v[14]);
    const qint64 updatedSecs = (remoteUpdated ? *remoteUpdated : QDateTime::currentDateTimeUtc()).toSecsSinceEpoch();

    sql::Transaction transaction(db().connection());
    const auto local = db().connection().query("SELECT is_pushed, updated_at FROM settings WHERE id = 1");
    if (!adoptRemote && !local.empty() && local.front().value(QStringLiteral("is_pushed")).integer() == 0) {
        // An edit made here and not pushed yet (also one made after this
        // device's own last push, whose copy comes back stamped by the server).
        const sql::SqlValue localUpdated = local.front().value(QStringLiteral("updated_at"));
        if (sync_values::unsentLocalEditWins(sync_values::localDate(sync_values::fromLocal(localUpdated)),
                                             QDateTime::fromSecsSinceEpoch(updatedSecs, Qt::UTC))) {
            AppLogger::i(st("Kept the local settings edit that is newer than the remote row; it is pushed next"));
            return false;
        }
    }
    QByteArray logo;
    bool hasLogo = false;
    if (v[3].typeId() == QMetaType::QString && !v[3].toString().isEmpty()) {
        const auto decoded =
            QByteArray::fromBase64Encoding(v[3].toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (decoded) {
            logo = *decoded;
            hasLogo = true;
            AppLogger::i(QStringLiteral("Pulled logo data: %1 bytes").arg(logo.size()));
        } else {
            AppLogger::w(st("Failed to decode logo base64: invalid base64 text"));
        }
    }
    const QString methods = QString::fromUtf8(
        QJsonDocument(paymentMethodsList(_parsePaymentMethods(v[9]))).toJson(QJsonDocument::Compact));
    const sql::Args args = {text(v[1], "My Company"),
                            text(v[2], "Administrator"),
                            hasLogo ? sql::SqlValue(logo) : sql::SqlValue(),
                            text(v[4], "USD"),
                            real(v[5]).value_or(1.0),
                            real(v[6]).value_or(10.0),
                            flag(v[7], true),
                            flag(v[8], false),
                            methods,
                            flag(v[10], true),
                            flag(v[11], true),
                            text(v[12], "52:26"),
                            flag(v[16], false),
                            flag(v[17], false),
                            flag(v[18], false),
                            integer(v[19], 2),
                            real(v[20]).value_or(0.01),
                            integer(v[21], 0),
                            real(v[22]).value_or(1000.0),
                            flag(v[23], true),
                            flag(v[24], true),
                            flag(v[25], true),
                            updatedSecs};
    // Row 1 only; the default warehouse, the deletion time and the display columns stay.
    db().connection().execute(
        "INSERT INTO settings (id, company_name, server_name, logo, main_currency, exchange_rate, tax_percentage, "
        "show_taxes, tax_included, payment_methods, show_price_in_labels, show_qr_code_in_labels, label_ratio, "
        "enable_pos_returns, allow_unreferenced_returns, require_pos_session_before_selling, usd_decimal_places, "
        "usd_rounding_increment, lbp_decimal_places, lbp_rounding_increment, round_intermediate_values, "
        "show_customer_phone_on_receipt, show_product_item_count_on_receipt, updated_at, is_pushed) "
        "VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1) "
        "ON CONFLICT (id) DO UPDATE SET company_name = excluded.company_name, server_name = excluded.server_name, "
        "logo = excluded.logo, main_currency = excluded.main_currency, exchange_rate = excluded.exchange_rate, "
        "tax_percentage = excluded.tax_percentage, show_taxes = excluded.show_taxes, "
        "tax_included = excluded.tax_included, payment_methods = excluded.payment_methods, "
        "show_price_in_labels = excluded.show_price_in_labels, "
        "show_qr_code_in_labels = excluded.show_qr_code_in_labels, label_ratio = excluded.label_ratio, "
        "enable_pos_returns = excluded.enable_pos_returns, "
        "allow_unreferenced_returns = excluded.allow_unreferenced_returns, "
        "require_pos_session_before_selling = excluded.require_pos_session_before_selling, "
        "usd_decimal_places = excluded.usd_decimal_places, "
        "usd_rounding_increment = excluded.usd_rounding_increment, "
        "lbp_decimal_places = excluded.lbp_decimal_places, "
        "lbp_rounding_increment = excluded.lbp_rounding_increment, "
        "round_intermediate_values = excluded.round_intermediate_values, "
        "show_customer_phone_on_receipt = excluded.show_customer_phone_on_receipt, "
        "show_product_item_count_on_receipt = excluded.show_product_item_count_on_receipt, "
        "updated_at = excluded.updated_at, is_pushed = 1",
        args);
    transaction.commit();
    return true;
}

void PostgresSettingsSyncService::_push(const ProgressCallback& onProgress)
{
    AppLogger::i(st("=== STARTING SETTINGS PUSH ==="));
    const auto watermark = _getLastPushWatermark();
    AppLogger::i(st("Last push watermark: ") +
                 (watermark ? sync_values::watermarkText(*watermark) : QStringLiteral("null")));
    // Only an unpushed row goes up: re-sending a row the server holds would
    // stamp it newer there and make every device pull it again.
    const auto rows = db().connection().query("SELECT * FROM settings ORDER BY id");
    if (rows.size() > 1) throw std::runtime_error("The settings table holds more than one row");
    const bool dirty = rows.size() == 1 && rows.front().value(QStringLiteral("is_pushed")).integer() == 0;
    AppLogger::i(QStringLiteral("Query executed: found %1 settings matching filter criteria").arg(dirty ? 1 : 0));
    if (!dirty) {
        AppLogger::i(st("No local settings to push - all settings are up to date"));
        return;
    }
    const sql::ResultRow& row = rows.front();
    const auto remote = openTenantConnection();
    if (onProgress) onProgress(SyncOperation::push, 0, 1, std::nullopt, st("Starting push operation..."));
    try {
        sync_sql::RemoteParams params;
        for (const PushColumn& c : kPushColumns) {
            const QString local = st(c.local);
            QVariant value = localValue(row.value(local));
            if (local == QLatin1String("id")) value = qint64(1);
            if (local == QLatin1String("logo") && value.typeId() == QMetaType::QByteArray) {
                const QByteArray bytes = value.toByteArray();
                value = QString::fromLatin1(bytes.toBase64());
                AppLogger::i(QStringLiteral("Pushing logo data: %1 bytes, base64 length: %2")
                                 .arg(bytes.size())
                                 .arg(value.toString().size()));
            }
            if (local == QLatin1String("payment_methods")) {
                // The JSON column takes only JSON: what is none, empty or unreadable goes as [].
                const QJsonDocument stored = QJsonDocument::fromJson(value.toString().toUtf8());
                value = stored.isArray() ? value.toString() : QStringLiteral("[]");
            }
            if (local == QLatin1String("deleted_at")) {
                const auto deleted = sync_values::localDate(value);
                params.push_back(deleted ? sync_values::toRemoteParam(*deleted) : std::nullopt);
                continue;
            }
            params.push_back(sync_values::toRemoteParam(value));
        }
        {
            pqxx::work tx(*remote);
            sync_sql::exec(tx, pushSql(), params);
            tx.commit();
        }
        // Marked only if nobody edited the row while it was on its way.
        const sql::SqlValue updated = row.value(QStringLiteral("updated_at"));
        push_mark::markIfUnchanged(db().connection(), QStringLiteral("settings"), row);
        if (onProgress) onProgress(SyncOperation::push, 1, 1, st("Settings"), st("Pushed settings to remote"));
        AppLogger::i(st("Successfully pushed settings (ID: 1)"));
        if (const auto stamp = sync_values::localDate(sync_values::fromLocal(updated))) {
            _setLastPushWatermark(*stamp);
            AppLogger::i(st("Updated push watermark to: ") + sync_values::watermarkText(*stamp));
        }
    } catch (const std::exception& error) {
        AppLogger::e(st("Failed to push settings row 1"), error);
    }
    AppLogger::i(st("=== SETTINGS PUSH COMPLETED ==="));
}

}  // namespace orvo

#include "moc_postgres_settings_sync_service.cpp"
