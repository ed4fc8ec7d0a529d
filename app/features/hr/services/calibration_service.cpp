/*
 * Runs calibration sessions through the shared hr_records helpers, each method adding the table,
 * the SQL text and the wording. Converting a session to a row needs the current time, so create
 * and update take it from the context. Completion alone turns an exception into false.
 */
#include "app/features/hr/services/calibration_service.h"

#include "app/data/app_database.h"
#include "app/features/hr/services/hr_records.h"

namespace orvo {

namespace {
const QString kCalibrationSession = QStringLiteral("calibration session");
}

std::vector<CalibrationSession> CalibrationService::getAllCalibrationSessions() const
{
    return hr_records::read<CalibrationSession>(context_.database().calibrationSessions(),
                                                QStringLiteral("WHERE deleted_at IS NULL ORDER BY session_date DESC"),
                                                {}, QStringLiteral("all calibration sessions"));
}

QString CalibrationService::createCalibrationSession(const CalibrationSession& given)
{
    // createNew calls its converter with the session alone, so the lambda supplies the time.
    const auto toRow = [this](const CalibrationSession& session) { return session.toCompanion(context_.now()); };
    const CalibrationSession session =
        hr_records::createNew(context_, context_.database().calibrationSessions(), given, toRow, kCalibrationSession);
    // Taken from the returned session, since `given` may have no id.
    return *session.id;
}

bool CalibrationService::updateCalibrationSession(const CalibrationSession& session)
{
    return hr_records::update(context_, context_.database().calibrationSessions(), session.toCompanion(context_.now()),
                              session.id, kCalibrationSession, QStringLiteral("Calibration session ID is required"));
}

bool CalibrationService::deleteCalibrationSession(const QString& id)
{
    return hr_records::softDelete(context_, context_.database().calibrationSessions(), id, kCalibrationSession);
}

bool CalibrationService::completeCalibrationSession(const QString& id)
{
    try {
        // The status is written into the SQL text, so nothing is bound. The earlier status is not
        // checked, and completing twice writes the same value again.
        return hr_records::set(context_, context_.database().calibrationSessions(), id,
                               QStringLiteral("status = 'completed'"), {},
                               QStringLiteral("Completed calibration session"));
    } catch (const std::exception&) {
        return false;  // logged where it failed; the page keeps the session open
    }
}

}  // namespace orvo
