/*
 * Turns a local invoice and its lines into the SQL text and parameters the server takes. The guard
 * pairs columns with converters to remote text. The caller's plan, together with the column names,
 * decides what the upsert assigns when the row already exists, while a new row takes the full
 * list. Line values come from a callback that fills parameters by position, so its order and the
 * list of names must agree. Columns that differ between accounts are looked up in `have` before a
 * statement names them.
 */
#include "app/services/sync/invoice_push_rows.h"

#include "app/services/remote/named_query.h"
#include "app/services/sync/integer_server_ids.h"
#include "app/services/sync/invoice_sync_columns.h"
#include "app/services/sync/sync_values.h"

#include <optional>
#include <string>
#include <vector>

namespace orvo::invoice_push {

namespace {

namespace ic = invoice_columns;

// A value as a text parameter, as named parameters send it.
std::optional<std::string> param(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) return std::nullopt;
    if (value.typeId() == QMetaType::Bool) return std::string(value.toBool() ? "true" : "false");
    return value.toString().toStdString();
}

}  // namespace

FieldGuard guard(sql::Connection& local)
{
    std::vector<GuardedField> fields;
    for (const ic::Column& col : ic::invoiceColumns()) {
        const QString name = QString::fromLatin1(col.name);
        const ic::Kind kind = col.kind;
        // The kind is copied into the converter, which outlives this loop. upsertDocument binds
        // these columns through the same ic::toRemote, so a change of conversion belongs in both
        // places.
        fields.push_back({name, name, [kind](const QVariant& v) { return sync_values::toRemoteParam(ic::toRemote(v, kind)); }});
    }
    const auto plain = [](const QVariant& v) { return sync_values::toRemoteParam(v); };
    for (const char* name : {"customer_id", "warehouse_id", "order_number"})
        fields.push_back({QString::fromLatin1(name), QString::fromLatin1(name), plain});
    // A document's links to another (the order a quotation was confirmed into,
    // the invoice a return is of) change on rows already on the server: left
    // out, the push never sent them and the next pull wrote the server's none
    // over them. They go up as the server's ids of those documents.
    const auto serverDocument = [&local](const QVariant& v) -> std::optional<std::string> {
        // An absent link and a link whose document has no server id yet both give no value. A
        // local invoice 12 known to the server as 9012 gives "9012", never "12". The connection is
        // captured by reference and must outlive the guard.
        if (v.isNull() || !v.isValid()) return std::nullopt;
        const auto server = integer_ids::serverIdOf(local, QStringLiteral("invoices"), v.toLongLong());
        return server ? std::optional<std::string>(std::to_string(*server)) : std::nullopt;
    };
    for (const char* name : {"original_invoice_id", "confirmed_sales_order_id"})
        fields.push_back({QString::fromLatin1(name), QString::fromLatin1(name), serverDocument});
    return FieldGuard(local, QStringLiteral("invoices"), QStringLiteral("public.invoices"), std::move(fields), true);
}

void upsertDocument(pqxx::work& tx, const SyncRow& inv, const ServerNames& ids, const FieldGuard::Plan& plan,
                    const QSet<QString>& have)
{
    // The id has to stay first, because names.mid(1) below drops exactly that entry from the
    // columns to update.
    QStringList names{QStringLiteral("id"), QStringLiteral("customer_id"), QStringLiteral("warehouse_id"),
                      QStringLiteral("original_invoice_id"), QStringLiteral("confirmed_sales_order_id")};
    // Naming a column the account's table lacks would fail the whole statement, so it joins the
    // list only when probed. The same flag decides the bind further down, and the two must stay
    // paired.
    const bool withSubscription = have.contains(QStringLiteral("invoices.subscription_id"));
    if (withSubscription) names << QStringLiteral("subscription_id");
    // The till's number of the document, where the account's table has it.
    const bool withNumber = have.contains(QStringLiteral("invoices.order_number"));
    if (withNumber) names << QStringLiteral("order_number");
    const bool withRenewal = withSubscription && have.contains(QStringLiteral("invoices.renewal_period"));
    if (withRenewal) names << QStringLiteral("renewal_period");
    names << ic::names(ic::invoiceColumns());
    const QStringList updates =
        FieldGuard::assignments(plan, names.mid(1), QStringLiteral("public.invoices"), QStringLiteral("@sync_edits_new"));
    // The second join puts the @ between names: id and customer_id become "@id, @customer_id".
    // With nothing to assign, an existing server row is left as it is and only a new document is
    // written.
    NamedQuery upsert{QStringLiteral("INSERT INTO public.invoices (%1) VALUES (@%2) ON CONFLICT (id) %3")
                          .arg(names.join(QStringLiteral(", ")), names.join(QStringLiteral(", @")),
                               updates.isEmpty() ? QStringLiteral("DO NOTHING")
                                                 : QStringLiteral("DO UPDATE SET ") + updates.join(QStringLiteral(", ")))};
    if (!plan.edits.empty()) upsert.bind(QStringLiteral("sync_edits_new"), QString::fromStdString(plan.edits));
    // Links between documents and the id itself come from `ids`, since local and server numbers
    // differ. Customer and warehouse ids are the same on both sides and go up straight from the
    // row.
    upsert.bind(QStringLiteral("id"), ids.id)
        .bind(QStringLiteral("customer_id"), inv.value(QStringLiteral("customer_id")))
        .bind(QStringLiteral("warehouse_id"), inv.value(QStringLiteral("warehouse_id")))
        .bind(QStringLiteral("original_invoice_id"), ids.original)
        .bind(QStringLiteral("confirmed_sales_order_id"), ids.confirmed);
    if (withSubscription) upsert.bind(QStringLiteral("subscription_id"), ids.subscription);
    if (withNumber) upsert.bind(QStringLiteral("order_number"), inv.value(QStringLiteral("order_number")));
    if (withRenewal)
        upsert.bind(QStringLiteral("renewal_period"), ic::toRemote(inv.value(QStringLiteral("renewal_period")), ic::Kind::date));
    for (const ic::Column& col : ic::invoiceColumns())
        upsert.bind(QString::fromLatin1(col.name), ic::toRemote(inv.value(QString::fromLatin1(col.name)), col.kind));
    upsert.exec(tx);
}

child_tables::ChildColumns lineColumns(const SyncRow& inv, const QSet<QString>& have)
{
    const std::vector<ic::Column> columns = ic::lineColumns(have);
    child_tables::ChildColumns out;
    out.names << QStringLiteral("product_id") << QStringLiteral("warehouse_id") << ic::names(columns);
    // Values are pushed in the order of out.names: product, warehouse, then the probed columns. A
    // name added without its value in the same place would shift those after it. The columns and
    // the document's warehouse are captured by copy because the callback is used after this
    // function returns.
    out.values = [columns, warehouse = inv.value(QStringLiteral("warehouse_id"))](const SyncRow& l,
                                                                                    sync_sql::RemoteParams& params) {
        const QVariant lineWarehouse = l.value(QStringLiteral("warehouse_id"));
        params.push_back(param(l.value(QStringLiteral("product_id"))));
        params.push_back(param(lineWarehouse.isNull() ? warehouse : lineWarehouse));
        for (const ic::Column& col : columns) {
            const QString name = QString::fromLatin1(col.name);
            QVariant v = ic::toRemote(l.value(name), col.kind);
            // A missing discount or cost goes up as 0 and a missing product name as empty text; in
            // Qt 6 a variant holding a null QString is not itself null, so param does not turn it
            // into NULL. Other missing values do go up as NULL.
            if (v.isNull() && (name == QLatin1String("discount_percent") || name == QLatin1String("cost"))) v = 0.0;
            if (v.isNull() && name == QLatin1String("product_name")) v = QString();
            params.push_back(param(v));
        }
    };
    return out;
}

}  // namespace orvo::invoice_push
