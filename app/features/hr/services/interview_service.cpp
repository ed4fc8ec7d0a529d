#include "app/features/hr/services/interview_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/hr/services/application_service.h"
#include "app/features/hr/services/recruiting_values.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"

#include <QUuid>

namespace orvo {

std::vector<Interview> InterviewService::getAllInterviews() const
{
    try {
        std::vector<Interview> out;
        for (const auto& row : context_.database().interviews().select(
                 QStringLiteral("WHERE deleted_at IS NULL ORDER BY scheduled_date DESC")))
            out.push_back(Interview::fromData(row));
        return out;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting all interviews"), HrServiceContext::safeErrorText(error));
        return {};
    }
}

Interview InterviewService::scheduleInterview(const QString& applicationId, const InterviewFields& fields)
{
    try {
        const sql::DateTime now = context_.now();
        auto& connection = context_.database().connection();
        sql::Transaction transaction(connection);
        auto row = db::InterviewsCompanion::insert(QUuid::createUuid().toString(QUuid::WithoutBraces), applicationId,
                                                   fields.scheduledDate, fields.interviewType, fields.interviewerId);
        row.location = recruiting::trimmedOrNone(fields.location);
        row.status = QStringLiteral("scheduled");
        row.createdAt = now;
        row.updatedAt = now;
        row.isPushed = false;
        context_.database().interviews().insert(row);
        const auto stage = connection.queryValue("SELECT stage FROM applications WHERE id = ?", {applicationId});
        const bool moves = stage && stage->text() != QLatin1String("interview");
        if (moves) (void)ApplicationService(context_).writeStage(applicationId, QStringLiteral("interview"), std::nullopt);
        transaction.commit();
        AppLogger::i(QStringLiteral("Scheduled interview ") + row.id.value());
        if (moves)
            AppLogger::i(QStringLiteral("Updated application ") + applicationId + QStringLiteral(" to stage interview"));
        context_.syncAfterWrite();
        return Interview::fromData(
            *context_.database().interviews().selectOne(QStringLiteral("WHERE id = ?"), {row.id.value()}));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error scheduling interview"), HrServiceContext::safeErrorText(error));
        throw;
    }
}

bool InterviewService::updateInterview(const QString& id, const InterviewFields& fields)
{
    try {
        const int changed = context_.database().connection().execute(
            "UPDATE interviews SET interview_type = ?, interviewer_id = ?, location = ?, scheduled_date = ?, "
            "updated_at = ?, is_pushed = 0 WHERE id = ? AND deleted_at IS NULL",
            {fields.interviewType, fields.interviewerId, recruiting::orNull(recruiting::trimmedOrNone(fields.location)), fields.scheduledDate,
             context_.now(), id});
        if (changed == 0) return false;
        AppLogger::i(QStringLiteral("Updated interview ") + id);
        context_.syncAfterWrite();
        return true;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error updating interview"), HrServiceContext::safeErrorText(error));
        throw;
    }
}

bool InterviewService::completeInterview(const QString& id, const std::optional<QString>& feedback,
                                         std::optional<int> rating)
{
    try {
        const sql::DateTime now = context_.now();
        const int changed = context_.database().connection().execute(
            "UPDATE interviews SET status = 'completed', feedback = ?, rating = ?, completed_at = ?, updated_at = ?, "
            "is_pushed = 0 WHERE id = ?",
            {recruiting::orNull(feedback), rating ? sql::SqlValue(*rating) : sql::SqlValue(), now, now, id});
        if (changed == 0) return false;
        AppLogger::i(QStringLiteral("Completed interview ") + id);
        context_.syncAfterWrite();
        return true;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error completing interview"), HrServiceContext::safeErrorText(error));
        throw;
    }
}

bool InterviewService::cancelInterview(const QString& id)
{
    try {
        const int changed = context_.database().connection().execute(
            "UPDATE interviews SET status = 'cancelled', updated_at = ?, is_pushed = 0 WHERE id = ?",
            {context_.now(), id});
        if (changed == 0) return false;
        AppLogger::i(QStringLiteral("Cancelled interview ") + id);
        context_.syncAfterWrite();
        return true;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error cancelling interview"), HrServiceContext::safeErrorText(error));
        throw;
    }
}

}  // namespace orvo
