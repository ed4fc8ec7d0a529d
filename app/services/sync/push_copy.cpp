#include "app/services/sync/push_copy.h"

#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <utility>

#include <pqxx/except>
#include <pqxx/prepared_statement>
#include <pqxx/result>
#include <pqxx/stream_to>
#include <pqxx/subtransaction>

namespace orvo::push_copy {
namespace {

// A cell of a COPY row: the text it holds, or none for NULL.
struct CopyCell {
    const std::optional<std::string>* value = nullptr;
};

}  // namespace
}  // namespace orvo::push_copy

namespace pqxx {
// stream_to writes tuples only; a cell type of our own lets a row of any
// width go through it as a std::array, escaped by the stream itself.
template <>
struct string_traits<orvo::push_copy::CopyCell> {
    static constexpr const char* name() noexcept { return "CopyCell"; }
    static constexpr bool has_null() noexcept { return true; }
    static bool is_null(const orvo::push_copy::CopyCell& cell) { return !cell.value || !*cell.value; }
    static orvo::push_copy::CopyCell null() { return {}; }
    static void from_string(const char[], orvo::push_copy::CopyCell&)
    {
        throw std::logic_error("a COPY cell is written, never read");
    }
    static std::string to_string(const orvo::push_copy::CopyCell& cell) { return **cell.value; }
};
}  // namespace pqxx

namespace orvo::push_copy {
namespace {

using RowWriter = void (*)(pqxx::stream_to&, const TextRow&);

template <std::size_t N>
void writeRow(pqxx::stream_to& stream, const TextRow& row)
{
    std::array<CopyCell, N> cells;
    for (std::size_t i = 0; i < N; ++i) cells[i].value = &row[i];
    stream << cells;
}

template <std::size_t... I>
constexpr std::array<RowWriter, sizeof...(I)> rowWriters(std::index_sequence<I...>)
{
    return {&writeRow<I + 1>...};
}

constexpr auto kRowWriters = rowWriters(std::make_index_sequence<kMaxColumns>{});

// Streams the rows into `table`, each made text as it is written.
void writeRows(pqxx::transaction_base& tx, const std::string& table, const std::vector<std::string>& names,
               std::size_t rowCount, const RowSource& source)
{
    pqxx::stream_to copy(tx, table, names);
    const RowWriter write = kRowWriters[names.size() - 1];
    TextRow row(names.size());
    for (std::size_t i = 0; i < rowCount; ++i) {
        source(i, row);
        write(copy, row);
    }
    copy.complete();
}

// One array literal of the ids: {"a","b"}.
std::string idArray(const std::vector<std::optional<std::string>>& ids)
{
    std::string out = "{";
    for (const auto& id : ids) {
        if (out.size() > 1) out += ',';
        out += '"';
        for (const char c : *id) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        out += '"';
    }
    return out + '}';
}

// Tables the server refused a COPY into (row-level security refuses one to
// every role but the owner's, so a user's COPY of every batch failed only
// after its rows were written out): their batches go the upsert's way at once.
struct CopyRefusals {
    std::mutex mutex;
    std::set<std::string> tables;
};

CopyRefusals& copyRefusals()
{
    static CopyRefusals instance;
    return instance;
}

bool copyRefused(const std::string& table)
{
    auto& refusals = copyRefusals();
    std::lock_guard lock(refusals.mutex);
    return refusals.tables.count(table) > 0;
}

// True when the batch went straight into `table`: none of its ids was there.
bool insertedAsNew(pqxx::dbtransaction& tx, const std::string& table, const std::vector<std::string>& names,
                   const std::vector<std::optional<std::string>>& ids, std::size_t rowCount, const RowSource& source,
                   Ids expected)
{
    if (ids.size() != rowCount || rowCount == 0 || copyRefused(table)) return false;
    for (const auto& id : ids)
        if (!id) return false;
    try {
        pqxx::subtransaction direct(tx, "sync_push_new");
        // The array's type is the id column's, as the comparison infers it.
        if (expected == Ids::maybeThere &&
            !direct.exec_params("SELECT 1 FROM " + table + " WHERE id = ANY($1) LIMIT 1", idArray(ids)).empty())
            return false;
        writeRows(direct, table, names, rowCount, source);
        direct.commit();
        return true;
    } catch (const pqxx::feature_not_supported&) {
        auto& refusals = copyRefusals();
        std::lock_guard lock(refusals.mutex);
        refusals.tables.insert(table);
        return false;  // rolled back to the savepoint; this table's batches take the upsert from now on
    } catch (const pqxx::sql_error&) {
        return false;  // rolled back to the savepoint; the upsert decides
    }
}

// The batch table's rows inserted as they are, when none of their ids is on
// the server: a plain insert costs the server less than one that leaves rows
// already there alone and answers each row's id (about 15 against 17 ms for
// 2,000 rows). A row already there rolls the savepoint back and the caller's
// insert decides.
std::optional<Accepted> insertedFresh(pqxx::dbtransaction& tx, const std::string& table, const std::string& list,
                                      const std::vector<std::optional<std::string>>& ids, std::size_t rowCount)
{
    if (ids.size() != rowCount || rowCount == 0) return std::nullopt;
    for (const auto& id : ids)
        if (!id) return std::nullopt;
    qint64 mark = 0;
    try {
        pqxx::subtransaction fresh(tx, "sync_push_fresh");
        // Every row of one transaction carries its id as the mark, asked in
        // the insert's round trip: the sender's time is the push's pace.
        mark = fresh.exec1("INSERT INTO " + table + " (" + list + ") SELECT " + list +
                           " FROM sync_push_batch; SELECT pg_current_xact_id()::text::bigint")[0]
                   .as<long long>();
        fresh.commit();
    } catch (const pqxx::unique_violation&) {
        return std::nullopt;
    }
    Accepted accepted;
    accepted.reserve(rowCount);
    for (const auto& id : ids) accepted.emplace_back(*id, mark);
    return accepted;
}

// Batches of at most this many rows go up in one statement with bound
// values, not COPYed into a temporary table: for the one sale of a run every
// few seconds, the temporary table's catalogue rows (made, then dropped at
// commit) were most of what the server did for the run, and each step a round
// trip of its own.
constexpr std::size_t kBoundRowsAtMost = 16;

// Each table's column types, read once per database and process: a bound
// value is cast to its column's type without the type's modifier, so the
// insert checks a length or rounds a scale as COPY does (a cast to varchar(n)
// would cut the value).
struct ColumnTypes {
    std::mutex mutex;
    std::map<std::string, std::map<std::string, std::string>> byTable;
};

std::map<std::string, std::string> columnTypes(pqxx::transaction_base& tx, const std::string& table)
{
    static ColumnTypes known;
    const std::string key = tx.conn().dbname() + std::string("|") + table;
    {
        std::lock_guard lock(known.mutex);
        if (const auto found = known.byTable.find(key); found != known.byTable.end()) return found->second;
    }
    std::map<std::string, std::string> types;
    // Without its modifier a char or bit type means one character or bit, which a
    // cast would cut to: such a column keeps its batches on the temporary table.
    for (const auto& row : tx.exec_params("SELECT a.attname::text, format_type(a.atttypid, NULL) FROM pg_attribute a "
                                          "WHERE a.attrelid = $1::regclass AND a.attnum > 0 AND NOT a.attisdropped "
                                          "AND a.atttypid NOT IN ('bpchar'::regtype, 'bit'::regtype, "
                                          "'bpchar[]'::regtype, 'bit[]'::regtype)",
                                          table))
        types.emplace(row[0].c_str(), row[1].c_str());
    std::lock_guard lock(known.mutex);
    known.byTable[key] = types;
    return types;
}

// The batch as a statement's leading "WITH sync_push_batch (...) AS (VALUES
// ...)", so the statements written for the temporary table read it alike;
// `extraTypes` are the types of the names after the table's own columns.
struct BoundBatch {
    std::string with;
    std::vector<TextRow> rows;
    std::vector<CopyCell> cells;
};

BoundBatch boundBatch(pqxx::transaction_base& tx, const std::string& table, const std::vector<std::string>& names,
                      const std::vector<std::string>& extraTypes, std::size_t rowCount, const RowSource& source)
{
    const auto types = columnTypes(tx, table);
    const std::size_t own = names.size() - extraTypes.size();
    std::vector<std::string> casts;
    for (std::size_t c = 0; c < names.size(); ++c) {
        if (c >= own) {
            casts.push_back(extraTypes[c - own]);
            continue;
        }
        casts.push_back(types.at(names[c]));
    }
    BoundBatch batch;
    batch.with = "WITH sync_push_batch (";
    for (std::size_t c = 0; c < names.size(); ++c) batch.with += (c ? ", " : "") + names[c];
    batch.with += ") AS (VALUES ";
    batch.rows.assign(rowCount, TextRow(names.size()));
    int parameter = 0;
    for (std::size_t r = 0; r < rowCount; ++r) {
        source(r, batch.rows[r]);
        batch.rows[r].resize(names.size());
        batch.with += r ? ", (" : "(";
        for (std::size_t c = 0; c < names.size(); ++c)
            batch.with += (c ? ", $" : "$") + std::to_string(++parameter) + "::" + casts[c];
        batch.with += ")";
    }
    batch.with += ") ";
    for (const TextRow& row : batch.rows)
        for (const auto& value : row) batch.cells.push_back(CopyCell{&value});
    return batch;
}

// Whether a batch of `rowCount` rows goes up bound: a small one whose every
// column the table's types name (a quoted name keeps the temporary table).
bool goesBound(pqxx::transaction_base& tx, const std::string& table, const std::vector<std::string>& names,
               std::size_t rowCount)
{
    if (rowCount == 0 || rowCount > kBoundRowsAtMost) return false;
    const auto types = columnTypes(tx, table);
    return std::all_of(names.begin(), names.end(), [&](const std::string& n) { return types.count(n) > 0; });
}

pqxx::result execBound(pqxx::transaction_base& tx, const BoundBatch& batch, const std::string& statement)
{
    return tx.exec_params(batch.with + statement, pqxx::prepare::make_dynamic_params(batch.cells));
}

}  // namespace

void upsert(pqxx::dbtransaction& tx, const QString& remoteTable, const QStringList& columns,
            const QString& assignments, const std::vector<std::optional<std::string>>& ids, std::size_t rowCount,
            const RowSource& source, Ids expected)
{
    const int width = int(columns.size());
    if (width < 1 || width > kMaxColumns) throw std::invalid_argument("push_copy: unsupported row width");
    const std::string list = columns.join(QStringLiteral(", ")).toStdString();
    const std::string table = remoteTable.toStdString();
    std::vector<std::string> names;
    names.reserve(columns.size());
    for (const QString& c : columns) names.push_back(c.toStdString());
    const std::string insert = "INSERT INTO " + table + " (" + list + ") SELECT " + list +
                               " FROM sync_push_batch ON CONFLICT (id) DO UPDATE SET " + assignments.toStdString();
    if (goesBound(tx, table, names, rowCount)) {
        execBound(tx, boundBatch(tx, table, names, {}, rowCount, source), insert);
        return;
    }
    if (insertedAsNew(tx, table, names, ids, rowCount, source, expected)) return;
    // Dropped with the transaction, whichever way it ends.
    tx.exec0("CREATE TEMP TABLE sync_push_batch ON COMMIT DROP AS SELECT " + list + " FROM " + table + " WITH NO DATA");
    writeRows(tx, "sync_push_batch", names, rowCount, source);
    tx.exec0(insert);
}

namespace {

// The row source with the guard's four columns after the row's own.
RowSource guardedSource(const RowSource& source, const std::vector<RowGuard>& guards, std::size_t width)
{
    return [&source, &guards, width](std::size_t index, TextRow& row) {
        row.resize(width);
        source(index, row);
        row.resize(width + 4);
        const RowGuard& g = guards[index];
        row[width] = g.mark ? std::optional<std::string>(std::to_string(*g.mark)) : std::nullopt;
        row[width + 1] = g.xmin ? std::optional<std::string>(std::to_string(*g.xmin)) : std::nullopt;
        row[width + 2] = g.edits;
        row[width + 3] = g.keep;
    };
}

}  // namespace

Accepted guardedUpsert(pqxx::dbtransaction& tx, const QString& remoteTable, const QStringList& columns,
                       const std::vector<std::optional<std::string>>& ids, std::size_t rowCount,
                       const RowSource& source, const std::vector<RowGuard>& guards, Ids expected)
{
    const int width = int(columns.size());
    if (width < 1 || width + 4 > kMaxColumns) throw std::invalid_argument("push_copy: unsupported row width");
    const std::string table = remoteTable.toStdString();
    std::vector<std::string> names;
    for (const QString& c : columns) names.push_back(c.toStdString());
    Accepted accepted;
    const bool bound = goesBound(tx, table, names, rowCount);
    if (!bound && insertedAsNew(tx, table, names, ids, rowCount, source, expected)) {
        // Every row of one transaction carries its id as the mark.
        const qint64 mark = tx.exec1("SELECT pg_current_xact_id()::text::bigint")[0].as<long long>();
        accepted.reserve(rowCount);
        for (const auto& id : ids) accepted.emplace_back(*id, mark);
        return accepted;
    }
    const std::string list = columns.join(QStringLiteral(", ")).toStdString();
    // Rows based on nothing the server has (a device's first push, new rows)
    // can only be inserted: an update of a row they meet is refused anyway and
    // merged by the caller, so they go up without the guard's columns, in one
    // insert that leaves any row already there as it is.
    const bool insertOnly = std::all_of(guards.begin(), guards.end(), [](const RowGuard& g) { return !g.mark && !g.xmin; });
    if (insertOnly) {
        const std::string insert = "INSERT INTO " + table + " (" + list + ") SELECT " + list +
                                   " FROM sync_push_batch ON CONFLICT (id) DO NOTHING RETURNING id::text, sync_xid";
        pqxx::result result;
        if (bound) {
            result = execBound(tx, boundBatch(tx, table, names, {}, rowCount, source), insert);
        } else {
            tx.exec0("CREATE TEMP TABLE sync_push_batch ON COMMIT DROP AS SELECT " + list + " FROM " + table + " WITH NO DATA");
            writeRows(tx, "sync_push_batch", names, rowCount, source);
            if (auto fresh = insertedFresh(tx, table, list, ids, rowCount)) return std::move(*fresh);
            result = tx.exec(insert);
        }
        accepted.reserve(result.size());
        for (const auto& row : result) accepted.emplace_back(row[0].c_str(), row[1].as<long long>());
        return accepted;
    }
    std::vector<std::string> withGuard = names;
    for (const char* extra : {"sync_base_mark", "sync_base_xmin", "sync_new_edits", "sync_keep"}) withGuard.emplace_back(extra);
    std::optional<BoundBatch> boundRows;
    if (bound) {
        boundRows = boundBatch(tx, table, withGuard, {"bigint", "bigint", "jsonb", "text[]"}, rowCount,
                               guardedSource(source, guards, std::size_t(width)));
    } else {
        tx.exec0("CREATE TEMP TABLE sync_push_batch ON COMMIT DROP AS SELECT " + list + ", NULL::bigint AS sync_base_mark, "
                 "NULL::bigint AS sync_base_xmin, NULL::jsonb AS sync_new_edits, NULL::text[] AS sync_keep FROM " + table +
                 " WITH NO DATA");
        writeRows(tx, "sync_push_batch", withGuard, rowCount, guardedSource(source, guards, std::size_t(width)));
    }
    QStringList sets;
    for (const QString& c : columns) {
        if (c == QLatin1String("id")) continue;
        sets << QStringLiteral("%1 = CASE WHEN b.sync_keep IS NOT NULL AND '%1' = ANY(b.sync_keep) THEN t.%1 ELSE b.%1 END").arg(c);
    }
    sets << QStringLiteral("sync_edits = CASE WHEN b.sync_new_edits IS NULL THEN t.sync_edits "
                           "ELSE coalesce(t.sync_edits, '{}'::jsonb) || b.sync_new_edits END");
    const std::string sql =
        std::string(boundRows ? ", " : "WITH ") + "up AS (UPDATE " + table + " AS t SET " + sets.join(QStringLiteral(", ")).toStdString() +
        " FROM sync_push_batch b WHERE t.id = b.id AND (t.sync_xid = b.sync_base_mark OR t.sync_xid < b.sync_base_xmin)"
        " RETURNING t.id::text AS id, t.sync_xid), "
        "ins AS (INSERT INTO " + table + " (" + list + ") SELECT " + list + " FROM sync_push_batch b WHERE NOT EXISTS "
        "(SELECT 1 FROM " + table + " x WHERE x.id = b.id) ON CONFLICT (id) DO NOTHING RETURNING id::text AS id, sync_xid) "
        "SELECT id, sync_xid FROM up UNION ALL SELECT id, sync_xid FROM ins";
    const pqxx::result result = boundRows ? execBound(tx, *boundRows, sql) : tx.exec(sql);
    accepted.reserve(result.size());
    for (const auto& row : result) accepted.emplace_back(row[0].c_str(), row[1].as<long long>());
    return accepted;
}

}  // namespace orvo::push_copy
