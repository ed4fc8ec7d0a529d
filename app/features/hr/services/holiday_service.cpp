#include "app/features/hr/services/holiday_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"

#include <QUuid>

namespace orvo {

std::vector<Holiday> HolidayService::getAllHolidays() const
{
    try {
        std::vector<Holiday> out;
        for (const auto& row :
             context_.database().holidays().select(QStringLiteral("WHERE deleted_at IS NULL ORDER BY date")))
            out.push_back(Holiday::fromData(row));
        return out;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting holidays"), HrServiceContext::safeErrorText(error));
        return {};
    }
}

Holiday HolidayService::createHoliday(const Holiday& given)
{
    try {
        AppLogger::i(QStringLiteral("Creating holiday"));
        const Holiday holiday = given.id && !given.id->isEmpty()
                                    ? given
                                    : given.copyWith(QUuid::createUuid().toString(QUuid::WithoutBraces));
        context_.database().holidays().insert(holiday.toCompanion());
        AppLogger::i(QStringLiteral("Successfully created holiday with ID: ") + *holiday.id);
        context_.syncAfterWrite();
        return holiday;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error creating holiday"), HrServiceContext::safeErrorText(error));
        throw;
    }
}

bool HolidayService::updateHoliday(const Holiday& holiday)
{
    try {
        if (!holiday.id) throw HrRuleError(QStringLiteral("Holiday ID is required"));
        AppLogger::i(QStringLiteral("Updating holiday ") + *holiday.id);
        db::HolidaysCompanion row;
        row.name = holiday.name;
        row.date = holiday.date;
        row.isRecurring = holiday.isRecurring;
        row.description = holiday.description;
        row.isPaid = holiday.isPaid;
        row.updatedAt = context_.now();
        row.isPushed = false;
        const bool replaced = context_.database().holidays().update(
                                  row, QStringLiteral("id = ? AND deleted_at IS NULL"), {*holiday.id}) > 0;
        if (replaced) {
            AppLogger::i(QStringLiteral("Successfully updated holiday ") + *holiday.id);
            context_.syncAfterWrite();
        }
        return replaced;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error updating holiday"), HrServiceContext::safeErrorText(error));
        throw;
    }
}

bool HolidayService::deleteHoliday(const QString& id)
{
    try {
        const sql::DateTime now = context_.now();
        const int changed = context_.database().connection().execute(
            "UPDATE holidays SET deleted_at = ?, updated_at = ?, is_pushed = 0 WHERE id = ?", {now, now, id});
        if (changed == 0) return false;
        AppLogger::i(QStringLiteral("Deleted holiday ") + id);
        context_.syncAfterWrite();
        return true;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error deleting holiday ") + id, HrServiceContext::safeErrorText(error));
        throw;
    }
}

}  // namespace orvo
