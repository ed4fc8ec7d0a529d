// A push batch sent as one COPY into a temporary table typed as the remote
// table, then one upsert from it: the server reads COPY text several times
// faster than the same values as typed array literals. Blocking; runs in the
// caller's remote transaction (a refused value or row fails the statement,
// and with it that transaction).
#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <pqxx/dbtransaction>

namespace orvo::push_copy {

// Widest row the COPY path writes; wider tables keep the array upsert.
inline constexpr int kMaxColumns = 64;

// One row's values in `columns` order, as the server's text input reads them; nullopt is NULL.
using TextRow = std::vector<std::optional<std::string>>;

// Fills `row` (one entry per column) with the values of row `index` of a batch.
using RowSource = std::function<void(std::size_t index, TextRow& row)>;

// Upserts `rowCount` rows taken from `source`, in order, into `remoteTable`
// keyed by id; `assignments` is the ON CONFLICT update list ("title =
// excluded.title, ..."). Each row is taken as it is written to the stream.
// A batch whose `ids` (the rows' id texts, in order) the table holds none of
// is COPYed straight into it, inside a savepoint; should that fail (a row
// written meanwhile, a table that takes no COPY, a refused value), the batch
// goes through the temporary table and the upsert. `Ids::unseen` (the first
// push of a table from this device: rows the server has not had from it)
// tries that COPY without asking the table for the ids first; a row it holds
// all the same fails the COPY and sends the batch the upsert's way.
enum class Ids { maybeThere, unseen };
void upsert(pqxx::dbtransaction& tx, const QString& remoteTable, const QStringList& columns,
            const QString& assignments, const std::vector<std::optional<std::string>>& ids, std::size_t rowCount,
            const RowSource& source, Ids expected = Ids::maybeThere);

// What a guarded row is based on, and the edit record it carries.
struct RowGuard {
    std::optional<qint64> mark;  // accepted while the server row's mark is this
    std::optional<qint64> xmin;  // or below this (the device had pulled every mark below)
    std::optional<std::string> edits;  // JSON merged into the row's sync_edits
    std::optional<std::string> keep;   // text[] of remote columns an update leaves alone
};

// The server id text and change mark of each row a guarded push stored.
using Accepted = std::vector<std::pair<std::string, qint64>>;

// A guarded batch: a row the server does not have is inserted; a row it has
// is updated only while its change mark is the one the row is based on
// (`guards`, one per row); any other row is left as the server has it and
// missing from the answer, for the caller to merge. `columns` include "id".
// A batch none of whose ids the table holds is COPYed straight in, as upsert() does;
// a batch none of whose rows has a mark or xmin to be based on is only inserted
// (a row the server has already is missing from the answer, as above).
[[nodiscard]] Accepted guardedUpsert(pqxx::dbtransaction& tx, const QString& remoteTable, const QStringList& columns,
                                     const std::vector<std::optional<std::string>>& ids, std::size_t rowCount,
                                     const RowSource& source, const std::vector<RowGuard>& guards, Ids expected);

}  // namespace orvo::push_copy
