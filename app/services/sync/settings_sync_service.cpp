/*
 * Syncs the business's single settings row between the local database and the server's
 * public.settings table. settingsConfig gives the base service the column mapping and two hooks:
 * one corrects the payment methods in an outgoing statement, the other reshapes a pulled row
 * before it is stored. pull() first decides whether this device's untouched defaults must give way
 * to the server's row, then hands over to the base class. Payment methods are held as JSON text,
 * and paymentMethodsList turns whatever arrives into a non-empty list of strings.
 */
#include "app/services/sync/settings_sync_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/tables/settings_tables.h"
#include "app/services/sync/change_tracking.h"
#include "app/services/sync/sync_connection.h"
#include "app/services/sync/sync_refusals.h"
#include "app/services/sync/watermark_store.h"
#include "base/sqlite/connection.h"

#include <QJsonDocument>

#include <pqxx/transaction>

namespace orvo {

namespace {

// The remote list as JSON text, whatever form it came in.
QString methodsText(const QVariant& remote)
{
    if (remote.typeId() == QMetaType::QString) return remote.toString();
    if (remote.typeId() == QMetaType::QVariantList || remote.typeId() == QMetaType::QStringList)
        return QString::fromUtf8(QJsonDocument(QJsonArray::fromVariantList(remote.toList())).toJson(QJsonDocument::Compact));
    // Any other type, a null value included, counts as an empty list, which paymentMethodsList
    // then turns into Cash.
    return QStringLiteral("[]");
}

SyncTableConfig settingsConfig(BaseSyncService* self)
{
    SyncTableConfig c;
    c.localTableName = QStringLiteral("settings");
    c.remoteTable = QStringLiteral("public.settings");
    c.localTable = &db::SettingsTable::info();
    for (const char* name :
         {"id", "company_name", "server_name", "main_currency", "exchange_rate", "tax_percentage", "show_taxes",
          "tax_included", "payment_methods", "show_price_in_labels", "show_qr_code_in_labels", "label_ratio",
          "enable_pos_returns", "allow_unreferenced_returns", "require_pos_session_before_selling", "usd_decimal_places",
          "usd_rounding_increment", "lbp_decimal_places", "lbp_rounding_increment", "round_intermediate_values",
          "show_customer_phone_on_receipt", "show_product_item_count_on_receipt", "updated_at", "deleted_at"})
        c.columns << SyncColumn{QString::fromLatin1(name), QString::fromLatin1(name)};
    c.columns << SyncColumn{QStringLiteral("logo_b64"), QStringLiteral("logo")};
    c.base64Columns = QSet<QString>{QStringLiteral("logo")};
    c.dateColumns = QSet<QString>{QStringLiteral("updated_at"), QStringLiteral("deleted_at")};
    c.onPushRecordError = SyncRefusals::setAsideHook(c.localTableName);
    // The position found here (8 with the list above) also indexes the push statement's params, so
    // those must follow the column order. The search has no end check: payment_methods must stay
    // among the columns.
    int methodsAt = 0;
    while (c.columns[methodsAt].local != QLatin1String("payment_methods")) ++methodsAt;
    c.buildPushSql = [self, methodsAt](const SyncRow& row, const SyncRow& fks) {
        PushStatement statement = self->_buildPushSql(row, fks);
        // The JSON column takes only JSON: what is none, empty or unreadable goes as [].
        if (!QJsonDocument::fromJson(statement.params.value(methodsAt).toString().toUtf8()).isArray())
            statement.params[methodsAt] = QStringLiteral("[]");
        return statement;
    };
    c.mapRemoteRow = [](const SyncRow& pulled) -> std::optional<SyncRow> {
        SyncRow row = pulled;
        // The business has one settings row: whatever the server numbers it, it is row 1 here.
        row.insert(QStringLiteral("id"), qint64(1));
        // Stored as a clean list of strings: a pulled null becomes ["Cash"], and ["Cash",5]
        // becomes ["Cash","5"].
        const QString methods = QString::fromUtf8(
            QJsonDocument(SettingsSyncService::paymentMethodsList(methodsText(pulled.value(QStringLiteral("payment_methods")))))
                .toJson(QJsonDocument::Compact));
        row.insert(QStringLiteral("payment_methods"), methods);
        // Empty logo bytes are stored as null, so that no logo has one form here.
        if (row.value(QStringLiteral("logo")).toByteArray().isEmpty()) row.insert(QStringLiteral("logo"), QVariant());
        return row;
    };
    return c;
}

// Opens a connection of its own, apart from the one the pull uses. A failed query throws out of
// pull() before the local row is touched.
bool businessHasSettings()
{
    const auto remote = SyncConnection::open();
    pqxx::read_transaction tx(*remote);
    const bool found = !tx.exec("SELECT 1 FROM public.settings LIMIT 1").empty();
    tx.commit();
    return found;
}

}  // namespace

// The push hook keeps this pointer and calls through it later, so the config must not outlive the
// service.
SettingsSyncService::SettingsSyncService(AppDatabase& db)
    : BaseSyncService(db, QStringLiteral("settings"), settingsConfig(this))
{
}

void SettingsSyncService::pull()
{
    // A device that never pulled its settings holds a new file's defaults: the
    // business's row, where there is one, replaces them.
    if (SyncConnection::signedInDatabase() && !WatermarkStore(db(), entityName()).read() && businessHasSettings()) {
        // With the row marked sent and its queued changes dropped, the defaults no longer count as
        // edits waiting to be pushed. Once a watermark is recorded this is skipped, so later edits
        // stay queued.
        auto& c = db().connection();
        c.execute("UPDATE settings SET is_pushed = 1 WHERE id = 1");
        c.execute("DELETE FROM sync_changes WHERE table_name = 'settings'");
    }
    BaseSyncService::pull();
}

QJsonArray SettingsSyncService::paymentMethodsList(const QString& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    // Empty text fails to parse too, so it ends as Cash with a warning, while a valid [] reaches
    // the same default silently below.
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        AppLogger::w(QStringLiteral("Failed to parse payment methods: ") +
                     (error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("not a list")));
        return QJsonArray{QStringLiteral("Cash")};
    }
    QJsonArray methods;
    for (const QJsonValue& v : document.array()) {
        // An entry that is not a string is kept as its JSON text. QJsonDocument takes only an
        // array or object, so the value is wrapped in a list and the brackets cut off again: 5
        // gives [5], then "5".
        if (v.isString())
            methods.append(v.toString());
        else
            methods.append(QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact)).mid(1).chopped(1));
    }
    if (methods.isEmpty()) methods.append(QStringLiteral("Cash"));
    return methods;
}

}  // namespace orvo

#include "moc_settings_sync_service.cpp"
