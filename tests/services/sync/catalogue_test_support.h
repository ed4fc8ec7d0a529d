// Shared pieces of the catalogue sync tests: the account with every catalogue
// table emptied between tests, devices running the catalogue services with a
// scripted clash resolver, and small local and remote helpers.
#pragma once

#include "base/sqlite/connection.h"
#include "app/services/sync/catalogue_sync_services.h"
#include "tests/services/sync/sync_test_env.h"

#include <QDateTime>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace orvo::test {

inline QString newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

inline qint64 nowSecs()
{
    return QDateTime::currentSecsSinceEpoch();
}

// A resolver that answers from a list (the last answer repeats) and keeps what it was asked.
struct ScriptedResolver {
    std::vector<std::optional<QVariantMap>> answers;
    std::vector<QVariantMap> asked;

    SyncClashResolver resolver()
    {
        return [this](const QVariantMap& info) -> std::optional<QVariantMap> {
            asked.push_back(info);
            if (answers.empty()) return std::nullopt;
            return answers[std::min(asked.size(), answers.size()) - 1];
        };
    }
};

// Runs `work` with the device's catalogue services (contact clashes answered by `resolver`).
inline void withServices(const Device& device, const std::function<void(CatalogueSyncServices&)>& work,
                         const SyncClashResolver& resolver = {})
{
    device.run([&](AppDatabase& db) {
        CatalogueSyncServices services(db, resolver);
        work(services);
    });
}

// A row's three attachment lists (names, contents, types) as one text, for a SELECT of one row.
inline const std::string kAttachmentLists = "attachment_names || ' ' || attachment_data || ' ' || attachment_types";

inline void localExec(const Device& device, const std::string& sql, const sql::Args& args = {})
{
    device.run([&](AppDatabase& db) { db.connection().execute(sql, args); });
}

inline QString localText(const Device& device, const std::string& sql, const sql::Args& args = {})
{
    QString out = QStringLiteral("<none>");
    device.run([&](AppDatabase& db) {
        const auto v = db.connection().queryValue(sql, args);
        if (!v) return;
        if (v->isNull())
            out = QStringLiteral("<null>");
        else if (v->type() == sql::SqlValue::Type::integer)
            out = QString::number(v->integer());
        else
            out = v->text();
    });
    return out;
}

// The signed-in account, with the catalogue tables emptied by reset().
class CatalogueAccount : public SyncAccount {
public:
    void resetCatalogue()
    {
        auto c = connect();
        execute(*c, "TRUNCATE public.contacts, public.groups, public.products, public.product_vendors, "
                    "public.recurring_prices, public.floors, public.sections, public.restaurant_tables, "
                    "public.table_orders, public.expenses, public.product_attribute_groups, "
                    "public.product_attribute_options, public.product_attribute_assignments CASCADE");
    }
};

}  // namespace orvo::test
