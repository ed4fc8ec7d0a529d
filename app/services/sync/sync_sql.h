// Statement helpers shared by the sync engine's sources: positional remote
// parameters, local rows as engine rows, local ids bound by their kind.
#pragma once

#include "app/data/sqlite/result_row.h"
#include "app/services/sync/sync_records.h"
#include "app/services/sync/sync_values.h"

#include <pqxx/prepared_statement>
#include <pqxx/result>
#include <pqxx/transaction_base>

#include <optional>
#include <string>
#include <vector>

namespace orvo::sync_sql {

using RemoteParams = std::vector<std::optional<std::string>>;

inline pqxx::result exec(pqxx::transaction_base& tx, const QString& sql, const RemoteParams& params = {})
{
    std::vector<const char*> pointers;
    pointers.reserve(params.size());
    for (const auto& p : params) pointers.push_back(p ? p->c_str() : nullptr);
    return tx.exec_params(sql.toStdString(), pqxx::prepare::make_dynamic_params(pointers));
}

inline RemoteParams remoteParams(const QVariantList& values)
{
    RemoteParams params;
    params.reserve(values.size());
    for (const QVariant& v : values) params.push_back(sync_values::toRemoteParam(v));
    return params;
}

inline SyncRow toSyncRow(const sql::ResultRow& row)
{
    SyncRow out;
    for (int i = 0; i < row.size(); ++i) out.insert(row.nameAt(i), sync_values::fromLocal(row.valueAt(i)));
    return out;
}

// An id bound as an integer when it is one, else as text.
inline sql::SqlValue localId(const QVariant& id)
{
    if (id.typeId() == QMetaType::LongLong || id.typeId() == QMetaType::Int) return sql::SqlValue(id.toLongLong());
    return sql::SqlValue(id.toString());
}

inline QString upper(const QString& entity) { return entity.toUpper(); }

}  // namespace orvo::sync_sql
