#include "app/services/sync/push_copy.h"

#include <array>
#include <stdexcept>
#include <utility>

#include <pqxx/except>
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

// True when the batch went straight into `table`: none of its ids was there.
bool insertedAsNew(pqxx::dbtransaction& tx, const std::string& table, const std::vector<std::string>& names,
                   const std::vector<std::optional<std::string>>& ids, std::size_t rowCount, const RowSource& source,
                   Ids expected)
{
    if (ids.size() != rowCount || rowCount == 0) return false;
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
    } catch (const pqxx::sql_error&) {
        return false;  // rolled back to the savepoint; the upsert decides
    }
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
    if (insertedAsNew(tx, table, names, ids, rowCount, source, expected)) return;
    // Dropped with the transaction, whichever way it ends.
    tx.exec0("CREATE TEMP TABLE sync_push_batch ON COMMIT DROP AS SELECT " + list + " FROM " + table + " WITH NO DATA");
    writeRows(tx, "sync_push_batch", names, rowCount, source);
    tx.exec0("INSERT INTO " + table + " (" + list + ") SELECT " + list + " FROM sync_push_batch ON CONFLICT (id) DO UPDATE SET " +
             assignments.toStdString());
}

}  // namespace orvo::push_copy
