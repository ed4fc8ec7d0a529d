// The column-by-column copies between a people record and its stored row and
// companion, so that each record names its columns once. The sync columns
// (id, remoteId, createdAt, updatedAt, deletedAt, isPushed) are copied here
// wherever the record has them; a record lists its own columns in a static
//     template <class A, class B, class F> static void eachField(A& a, B& b, F&& f)
// that calls f(a.column, b.column) for every column it keeps as stored (same
// name on the record, the row and the companion); a column it converts stays
// its own code. Any thread.
#pragma once

#include "base/sqlite/date_time.h"
#include "base/sqlite/value.h"

#include <QString>

#include <optional>
#include <type_traits>

namespace orvo::hr_fields {

namespace detail {

template <class T>
inline constexpr bool isOptional = false;
template <class T>
inline constexpr bool isOptional<std::optional<T>> = true;

// Every column: the sync ones the record has, then its own.
template <class A, class B, class F>
void eachColumn(A& a, B& b, F&& f)
{
    f(a.id, b.id);
    if constexpr (requires { a.remoteId; }) f(a.remoteId, b.remoteId);
    if constexpr (requires { a.createdAt; }) f(a.createdAt, b.createdAt);
    if constexpr (requires { a.updatedAt; }) f(a.updatedAt, b.updatedAt);
    if constexpr (requires { a.deletedAt; }) f(a.deletedAt, b.deletedAt);
    if constexpr (requires { a.isPushed; }) f(a.isPushed, b.isPushed);
    std::remove_const_t<A>::eachField(a, b, f);
}

// Writes a record's value into a companion's slot. An optional value whose
// column takes no null is written when it has one; without one, a time
// column gets `now` where it is given and any other stays absent.
struct ToSlot {
    const std::optional<sql::DateTime>& now;

    template <class From, class Column>
    void operator()(const From& from, sql::Value<Column>& to) const
    {
        if constexpr (isOptional<From> && !isOptional<Column>) {
            if (from) to = *from;
            else if constexpr (std::is_same_v<Column, sql::DateTime>) {
                if (now) to = *now;
            }
        } else {
            to = from;
        }
    }
};

}  // namespace detail

// The record of a stored row: its sync columns and every column its eachField
// names.
template <class Record, class Row>
[[nodiscard]] Record fromRow(const Row& row)
{
    Record record;
    detail::eachColumn(record, row, [](auto& to, const auto& from) { to = from; });
    return record;
}

// The companion that stores the record: its sync columns and every column
// its eachField names present (an id not yet given stays absent; a stamp the
// record lacks is `now` where it is given).
template <class Companion, class Record>
[[nodiscard]] Companion toCompanion(const Record& record, const std::optional<sql::DateTime>& now = std::nullopt)
{
    Companion companion;
    detail::eachColumn(record, companion, detail::ToSlot{now});
    return companion;
}

// The companion of the record's own columns only (those its eachField names),
// for an edit that leaves the sync columns to the service.
template <class Companion, class Record>
[[nodiscard]] Companion ownColumns(const Record& record)
{
    Companion companion;
    const std::optional<sql::DateTime> noNow;
    Record::eachField(record, companion, detail::ToSlot{noNow});
    return companion;
}

// The record that is the stored row plus its questions (derives from it).
template <class Record, class Row>
[[nodiscard]] Record fromBaseRow(const Row& row)
{
    Record record;
    static_cast<Row&>(record) = row;
    return record;
}

// A new record under `stored`'s identity when there is one: its id, remote
// id and creation time (where the record keeps one); all else at defaults.
template <class Record>
[[nodiscard]] Record underIdentityOf(const std::optional<Record>& stored)
{
    Record record;
    if (!stored) return record;
    record.id = stored->id;
    record.remoteId = stored->remoteId;
    if constexpr (requires { record.createdAt; }) record.createdAt = stored->createdAt;
    return record;
}

// The record under another id, all else the same.
template <class Record>
[[nodiscard]] Record withId(Record record, const QString& newId)
{
    record.id = newId;
    return record;
}

}  // namespace orvo::hr_fields
