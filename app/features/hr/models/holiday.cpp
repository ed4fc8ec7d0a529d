/*
 * Copies a holiday from its row, into its companion and under a new id, column by column.
 */
#include "app/features/hr/models/holiday.h"

namespace orvo {

Holiday Holiday::fromData(const db::Holiday& row)
{
    Holiday h;
    h.id = row.id;
    h.remoteId = row.remoteId;
    h.name = row.name;
    h.date = row.date;
    h.isRecurring = row.isRecurring;
    h.description = row.description;
    h.isPaid = row.isPaid;
    h.updatedAt = row.updatedAt;
    h.deletedAt = row.deletedAt;
    h.isPushed = row.isPushed;
    return h;
}

db::HolidaysCompanion Holiday::toCompanion() const
{
    auto c = db::HolidaysCompanion::insert(id.value_or(QString()), name, date);
    // Undoes the empty id that insert was given for a holiday not yet created, leaving the slot
    // absent.
    if (!id) c.id = sql::Value<QString>();
    c.remoteId = remoteId;
    c.isRecurring = isRecurring;
    c.description = description;
    c.isPaid = isPaid;
    c.updatedAt = updatedAt;
    c.deletedAt = deletedAt;
    c.isPushed = isPushed;
    return c;
}

Holiday Holiday::copyWith(const QString& newId) const
{
    Holiday copy = *this;
    // Everything but the id stays, including the remote id and the pushed flag.
    copy.id = newId;
    return copy;
}

}  // namespace orvo
