/*
 * Stores a "hired" event as a row in the events table. publishEvent wraps insertEvent with error
 * logging, and insertEvent alone suits a caller that runs its own transaction.
 */
#include "app/features/hr/services/hr_event_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"

#include <QUuid>

namespace orvo {

void HrEventService::insertEvent(const QString& employeeId, const HrEventPayload& payload)
{
    AppLogger::i(QStringLiteral("Publishing HR event: ") + HrEvent::hired + QStringLiteral(" for employee ") +
                 employeeId);
    // One clock reading serves both the event and its row, so their times agree.
    const sql::DateTime now = context_.now();
    const HrEvent event(employeeId, QUuid::createUuid().toString(QUuid::WithoutBraces), payload, now);
    context_.database().hrEvents().insert(event.toCompanion(now));
    // Within a caller's transaction this line is logged before the commit, so a rollback can still
    // follow it.
    AppLogger::i(QStringLiteral("Successfully published HR event"));
}

void HrEventService::publishEvent(const QString& employeeId, const HrEventPayload& payload)
{
    try {
        insertEvent(employeeId, payload);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error publishing HR event"), HrServiceContext::safeErrorText(error));
        throw;
    }
}

}  // namespace orvo
