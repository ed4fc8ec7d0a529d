/*
 * Keeps the holiday calendar by passing the holidays table to the shared hr_records helpers, which
 * do the logging, the ids and the unpushed marks.
 */
#include "app/features/hr/services/holiday_service.h"

#include "app/data/app_database.h"
#include "app/features/hr/services/hr_records.h"

namespace orvo {

namespace {
// Names the record's kind in the helpers' log lines.
const QString kHoliday = QStringLiteral("holiday");
}

std::vector<Holiday> HolidayService::getAllHolidays() const
{
    return hr_records::read<Holiday>(context_.database().holidays(),
                                     QStringLiteral("WHERE deleted_at IS NULL ORDER BY date"), {},
                                     QStringLiteral("holidays"));
}

Holiday HolidayService::createHoliday(const Holiday& given)
{
    // toCompanion runs on the copy that already has its id, so the stored row and the returned
    // holiday carry the same one.
    return hr_records::createNew(context_, context_.database().holidays(), given, &Holiday::toCompanion, kHoliday);
}

bool HolidayService::updateHoliday(const Holiday& holiday)
{
    // The fields the dialog edits: the day's creation stays as stored.
    const auto row = hr_fields::ownColumns<db::HolidaysCompanion>(holiday);
    // A missing or empty id throws HrRuleError with this text, while an unknown or deleted one
    // gives false.
    return hr_records::update(context_, context_.database().holidays(), row, holiday.id, kHoliday,
                              QStringLiteral("Holiday ID is required"));
}

bool HolidayService::deleteHoliday(const QString& id)
{
    return hr_records::softDelete(context_, context_.database().holidays(), id, kHoliday);
}

}  // namespace orvo
