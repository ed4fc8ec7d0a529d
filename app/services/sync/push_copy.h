// A push batch sent as one COPY into a temporary table typed as the remote
// table, then one upsert from it: the server reads COPY text several times
// faster than the same values as typed array literals. Blocking; runs in the
// caller's remote transaction (a refused value or row fails the statement,
// and with it that transaction).
#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

#include <pqxx/transaction_base>

namespace orvo::push_copy {

// Widest row the COPY path writes; wider tables keep the array upsert.
inline constexpr int kMaxColumns = 64;

// One row's values in `columns` order, as the server's text input reads them; nullopt is NULL.
using TextRow = std::vector<std::optional<std::string>>;

// Upserts `rows` into `remoteTable` keyed by id; `assignments` is the
// ON CONFLICT update list ("title = excluded.title, ...").
void upsert(pqxx::transaction_base& tx, const QString& remoteTable, const QStringList& columns,
            const QString& assignments, const std::vector<TextRow>& rows);

}  // namespace orvo::push_copy
