/*
 * Interview rows are read and written through the hr_records helpers, except in scheduling, which
 * touches two tables and so runs a transaction of its own. That path asks ApplicationService for
 * the application's open stage, inserts the interview, moves the stage if needed, commits and only
 * then logs. The edit, the completion and the cancellation each change one row by its id and leave
 * the application alone.
 */
#include "app/features/hr/services/interview_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/hr/services/application_service.h"
#include "app/features/hr/services/hr_records.h"
#include "app/features/hr/services/recruiting_values.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"

#include <QUuid>

namespace orvo {

const char* const InterviewService::kApplicationClosed =
    "This application is already hired or rejected: it takes no interview";

std::vector<Interview> InterviewService::getAllInterviews() const
{
    return hr_records::read<Interview>(context_.database().interviews(),
                                       QStringLiteral("WHERE deleted_at IS NULL ORDER BY scheduled_date DESC"), {},
                                       QStringLiteral("all interviews"));
}

Interview InterviewService::scheduleInterview(const QString& applicationId, const InterviewFields& fields)
{
    // The stage check sits inside the try block, so a refusal for a closed application is caught,
    // logged and passed on like a database error.
    try {
        const sql::DateTime now = context_.now();
        auto& connection = context_.database().connection();
        // Opened before the stage is read, so the check, the insert and the stage move form one
        // unit. An exception before commit() leaves neither the interview nor the move behind.
        sql::Transaction transaction(connection);
        // The dialog lists open applications only; another device may have
        // closed one since.
        const QString stage = ApplicationService(context_).openStage(applicationId, kApplicationClosed);
        // insert() takes the required columns and the optional ones are set on the row below. The
        // id is made here because the log line and the read-back both need it.
        auto row = db::InterviewsCompanion::insert(QUuid::createUuid().toString(QUuid::WithoutBraces), applicationId,
                                                   fields.scheduledDate, fields.interviewType, fields.interviewerId);
        row.location = recruiting::trimmedOrNone(fields.location);
        row.status = QStringLiteral("scheduled");
        row.createdAt = now;
        row.updatedAt = now;
        // Marks the row as not yet pushed, so the sync still has it to send.
        row.isPushed = false;
        context_.database().interviews().insert(row);
        // A second interview for an application already at "interview" adds a row but writes no
        // stage.
        const bool moves = stage != QLatin1String("interview");
        if (moves) (void)ApplicationService(context_).writeStage(applicationId, QStringLiteral("interview"), std::nullopt);
        transaction.commit();
        // Logged after the commit, so the log does not report an interview that was rolled back.
        AppLogger::i(QStringLiteral("Scheduled interview ") + row.id.value());
        if (moves)
            AppLogger::i(QStringLiteral("Updated application ") + applicationId + QStringLiteral(" to stage interview"));
        // Read back by id, so the caller gets what the table holds and not the companion filled
        // above.
        return Interview::fromData(
            *context_.database().interviews().selectOne(QStringLiteral("WHERE id = ?"), {row.id.value()}));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error scheduling interview"), HrServiceContext::safeErrorText(error));
        throw;
    }
}

bool InterviewService::updateInterview(const QString& id, const InterviewFields& fields)
{
    // The values are bound by position and must keep the order of the question marks: type,
    // interviewer, location, date. A location of only spaces is stored as none. Status, feedback
    // and rating are not named here, so an edit leaves them as they are.
    return hr_records::set(context_, context_.database().interviews(), id,
                           QStringLiteral("interview_type = ?, interviewer_id = ?, location = ?, scheduled_date = ?"),
                           {fields.interviewType, fields.interviewerId,
                            recruiting::orNull(recruiting::trimmedOrNone(fields.location)), fields.scheduledDate},
                           QStringLiteral("Updated interview"), hr_records::Rows::live);
}

bool InterviewService::completeInterview(const QString& id, const std::optional<QString>& feedback,
                                         std::optional<int> rating)
{
    // All three values are written on each call, so completing without feedback or a rating
    // replaces what an earlier call stored. An absent rating goes in as an empty SqlValue, not as
    // a score of 0.
    return hr_records::set(context_, context_.database().interviews(), id,
                           QStringLiteral("status = 'completed', feedback = ?, rating = ?, completed_at = ?"),
                           {recruiting::orNull(feedback), rating ? sql::SqlValue(*rating) : sql::SqlValue(),
                            context_.now()},
                           QStringLiteral("Completed interview"));
}

bool InterviewService::cancelInterview(const QString& id)
{
    // The text has no placeholder, hence the empty value list. The date, the interviewer and the
    // application's stage stay as they were.
    return hr_records::set(context_, context_.database().interviews(), id, QStringLiteral("status = 'cancelled'"), {},
                           QStringLiteral("Cancelled interview"));
}

}  // namespace orvo
