// How a record page's family reads its records: on the page's worker, over
// the worker's own connection to the context's database file.
#pragma once

#include "app/features/hr/pages/hr_record_family.h"
#include "app/features/hr/services/hr_service_context.h"

#include <QVariant>

#include <utility>
#include <vector>

namespace orvo {

// Sets the family to load `read(here)`: `here` is `context` over the worker's
// connection. `read` runs on the worker.
template <class Read>
void loadRecords(HrRecordFamily& family, const HrServiceContext& context, Read read)
{
    family.databasePath = context.databasePath();
    family.load = [context, read = std::move(read)](AppDatabase* db) { return read(context.withDatabase(*db)); };
}

// Each of `items` as a record, in order.
template <class T>
[[nodiscard]] std::vector<QVariant> asRecords(std::vector<T> items)
{
    std::vector<QVariant> records;
    records.reserve(items.size());
    for (T& item : items) records.push_back(QVariant::fromValue(std::move(item)));
    return records;
}

// Each of `items` as the record `make(item)` makes of it (an entry holding
// it with what the page looks up), in order.
template <class T, class Make>
[[nodiscard]] std::vector<QVariant> asEntries(std::vector<T> items, Make make)
{
    std::vector<QVariant> records;
    records.reserve(items.size());
    for (T& item : items) records.push_back(QVariant::fromValue(make(item)));
    return records;
}

}  // namespace orvo
