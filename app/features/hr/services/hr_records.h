// What the people services share for a table of records that sync: the live
// rows read as records, a record stored under a new id, an edit of a live
// record and the soft delete. Reads log a failure and answer none (a page
// shows an empty list rather than failing); writes log it and pass it on
// (a commit asks for the sync by itself). Logs name the record's kind
// and id, never what a user typed. On the context's connection's thread.
#pragma once

#include "app/core/app_logger.h"
#include "app/features/hr/services/hr_service_context.h"
#include "base/sqlite/table.h"

#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace orvo::hr_records {

// The rows of `SELECT ... FROM table <tail>` as records; `what` names them in
// the log line of a failure ("Error getting <what>").
template <class Record, class Table>
[[nodiscard]] std::vector<Record> read(const Table& table, const QString& tail, const sql::Args& args,
                                       const QString& what)
{
    try {
        std::vector<Record> out;
        table.forEach(tail, args, [&out](const typename Table::RowType& row) { out.push_back(Record::fromData(row)); });
        return out;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting ") + what, HrServiceContext::safeErrorText(error));
        return {};
    }
}

// Which rows a read or a change by id may meet.
enum class Rows { any, live };

// The record with the id (`live`: not deleted).
template <class Record, class Table>
[[nodiscard]] std::optional<Record> byId(const Table& table, const QString& id, const QString& noun, Rows rows = Rows::any)
{
    try {
        const QString tail = rows == Rows::live ? QStringLiteral("WHERE id = ? AND deleted_at IS NULL")
                                                : QStringLiteral("WHERE id = ?");
        if (auto row = table.selectOne(tail, {id})) return Record::fromData(*row);
        return std::nullopt;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting %1 %2").arg(noun, id), HrServiceContext::safeErrorText(error));
        return std::nullopt;
    }
}

// The record as given, or under a new id when it has none.
template <class Record>
[[nodiscard]] Record withId(const Record& given)
{
    return given.id && !given.id->isEmpty() ? given
                                            : given.copyWith(QUuid::createUuid().toString(QUuid::WithoutBraces));
}

// Stores the row of the new record `id`; `about` names what it belongs to
// by ids (" for position <id>").
template <class Table>
void create(const HrServiceContext& context, Table& table, const typename Table::CompanionType& row, const QString& id,
            const QString& noun, const QString& about = {})
{
    try {
        AppLogger::i(QStringLiteral("Creating ") + noun + about);
        table.insert(row);
        AppLogger::i(QStringLiteral("Successfully created %1 with ID: %2").arg(noun, id));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error creating ") + noun, HrServiceContext::safeErrorText(error));
        throw;
    }
}

// Stores `given` under a new id when it has none, its row made by
// `toRow(record)`; answers the record with its id.
template <class Table, class Record, class ToRow>
Record createNew(const HrServiceContext& context, Table& table, const Record& given, ToRow&& toRow,
                 const QString& noun, const QString& about = {})
{
    const Record record = withId(given);
    create(context, table, std::invoke(toRow, record), *record.id, noun, about);
    return record;
}

// Writes the present columns of `row` over the live record `id`, marked
// changed and unsent; never its key or its deletion, so one a sync deleted
// meanwhile stays deleted. Throws HrRuleError(`missingId`) without an id;
// false when no live record has it.
template <class Table>
bool update(const HrServiceContext& context, Table& table, typename Table::CompanionType row,
            const std::optional<QString>& id, const QString& noun, const QString& missingId)
{
    try {
        if (!id || id->isEmpty()) throw HrRuleError(missingId);
        AppLogger::i(QStringLiteral("Updating %1 %2").arg(noun, *id));
        row.id = decltype(row.id){};
        row.deletedAt = decltype(row.deletedAt){};
        row.updatedAt = context.now();
        row.isPushed = false;
        const bool replaced = table.update(row, QStringLiteral("id = ? AND deleted_at IS NULL"), {*id}) > 0;
        if (replaced) {
            AppLogger::i(QStringLiteral("Successfully updated %1 %2").arg(noun, *id));
        }
        return replaced;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error updating ") + noun, HrServiceContext::safeErrorText(error));
        throw;
    }
}

// Sets `assignments` ("status = 'completed'", with `?` for `args`) on the
// record `id`, marked changed and unsent, and logs `done` ("Completed
// interview") with the id; false when no row (`live`: no live row) has it.
bool set(const HrServiceContext& context, const sql::TableBase& table, const QString& id, const QString& assignments,
         const sql::Args& args, const QString& done, Rows rows = Rows::any);
// Marks the record deleted and unsent; false when no row has the id.
bool softDelete(const HrServiceContext& context, const sql::TableBase& table, const QString& id, const QString& noun);

}  // namespace orvo::hr_records
