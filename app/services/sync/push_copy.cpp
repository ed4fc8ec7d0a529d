#include "app/services/sync/push_copy.h"

#include <array>
#include <stdexcept>
#include <utility>

#include <pqxx/stream_to>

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

}  // namespace

void upsert(pqxx::transaction_base& tx, const QString& remoteTable, const QStringList& columns,
            const QString& assignments, std::size_t rowCount, const RowSource& source)
{
    const int width = int(columns.size());
    if (width < 1 || width > kMaxColumns) throw std::invalid_argument("push_copy: unsupported row width");
    const std::string list = columns.join(QStringLiteral(", ")).toStdString();
    const std::string table = remoteTable.toStdString();
    // Dropped with the transaction, whichever way it ends.
    tx.exec0("CREATE TEMP TABLE sync_push_batch ON COMMIT DROP AS SELECT " + list + " FROM " + table + " WITH NO DATA");
    std::vector<std::string> names;
    names.reserve(columns.size());
    for (const QString& c : columns) names.push_back(c.toStdString());
    {
        pqxx::stream_to copy(tx, "sync_push_batch", names);
        const RowWriter write = kRowWriters[std::size_t(width - 1)];
        TextRow row(static_cast<std::size_t>(width));
        for (std::size_t i = 0; i < rowCount; ++i) {
            source(i, row);
            write(copy, row);
        }
        copy.complete();
    }
    tx.exec0("INSERT INTO " + table + " (" + list + ") SELECT " + list + " FROM sync_push_batch ON CONFLICT (id) DO UPDATE SET " +
             assignments.toStdString());
}

}  // namespace orvo::push_copy
