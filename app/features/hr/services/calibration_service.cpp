#include "app/features/hr/services/calibration_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"

#include <QUuid>

namespace orvo {

std::vector<CalibrationSession> CalibrationService::getAllCalibrationSessions() const
{
    try {
        std::vector<CalibrationSession> out;
        for (const auto& row : context_.database().calibrationSessions().select(
                 QStringLiteral("WHERE deleted_at IS NULL ORDER BY session_date DESC")))
            out.push_back(CalibrationSession::fromData(row));
        return out;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting all calibration sessions"), HrServiceContext::safeErrorText(error));
        return {};
    }
}

QString CalibrationService::createCalibrationSession(const CalibrationSession& given)
{
    try {
        AppLogger::i(QStringLiteral("Creating calibration session: ") + given.name);
        const CalibrationSession session = given.id && !given.id->isEmpty()
                                               ? given
                                               : given.copyWith(QUuid::createUuid().toString(QUuid::WithoutBraces));
        context_.database().calibrationSessions().insert(session.toCompanion(context_.now()));
        AppLogger::i(QStringLiteral("Successfully created calibration session with ID: ") + *session.id);
        context_.syncAfterWrite();
        return *session.id;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error creating calibration session"), HrServiceContext::safeErrorText(error));
        throw;
    }
}

bool CalibrationService::updateCalibrationSession(const CalibrationSession& session)
{
    try {
        if (!session.id || session.id->isEmpty())
            throw HrRuleError(QStringLiteral("Calibration session ID is required"));
        AppLogger::i(QStringLiteral("Updating calibration session ") + *session.id);
        auto row = session.toCompanion(context_.now());
        row.updatedAt = context_.now();
        row.isPushed = false;
        // A session deleted meanwhile (by sync) stays deleted.
        row.deletedAt = sql::Value<std::optional<sql::DateTime>>();
        const bool replaced = context_.database().calibrationSessions().update(
                                  row, QStringLiteral("id = ? AND deleted_at IS NULL"), {*session.id}) > 0;
        if (replaced) {
            AppLogger::i(QStringLiteral("Successfully updated calibration session ") + *session.id);
            context_.syncAfterWrite();
        }
        return replaced;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error updating calibration session"), HrServiceContext::safeErrorText(error));
        throw;
    }
}

bool CalibrationService::deleteCalibrationSession(const QString& id)
{
    try {
        AppLogger::i(QStringLiteral("Deleting calibration session ") + id);
        const sql::DateTime now = context_.now();
        const int changed = context_.database().connection().execute(
            "UPDATE calibration_sessions SET deleted_at = ?, updated_at = ?, is_pushed = 0 WHERE id = ?",
            {now, now, id});
        if (changed == 0) return false;
        AppLogger::i(QStringLiteral("Successfully deleted calibration session ") + id);
        context_.syncAfterWrite();
        return true;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error deleting calibration session ") + id, HrServiceContext::safeErrorText(error));
        throw;
    }
}

bool CalibrationService::completeCalibrationSession(const QString& id)
{
    try {
        const int changed = context_.database().connection().execute(
            "UPDATE calibration_sessions SET status = 'completed', updated_at = ?, is_pushed = 0 WHERE id = ?",
            {context_.now(), id});
        if (changed == 0) return false;
        AppLogger::i(QStringLiteral("Calibration session ") + id + QStringLiteral(" marked as completed"));
        context_.syncAfterWrite();
        return true;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error completing calibration session"), HrServiceContext::safeErrorText(error));
        return false;
    }
}

}  // namespace orvo
