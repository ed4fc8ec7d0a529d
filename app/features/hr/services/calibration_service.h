// Calibration sessions: the list, create, update, soft delete and the
// "Mark Complete" status change. Reads log a failure and answer empty;
// create, update and delete log it and pass it on; completing logs it and
// answers false. Stateless over its context; UI thread or a worker's own
// connection.
#pragma once

#include "app/features/hr/models/calibration_session.h"
#include "app/features/hr/services/hr_service_context.h"

#include <vector>

namespace orvo {

class CalibrationService : public HrService {
public:
    using HrService::HrService;

    // Live sessions, newest session date first.
    [[nodiscard]] std::vector<CalibrationSession> getAllCalibrationSessions() const;
    // Stored under a new id when it has none; returns the id.
    QString createCalibrationSession(const CalibrationSession& session);
    // Writes every field of a live session and marks it unpushed; false when
    // no live session has the id. Throws "Calibration session ID is required".
    bool updateCalibrationSession(const CalibrationSession& session);
    // Marks it deleted and unpushed; false when no row has the id.
    bool deleteCalibrationSession(const QString& id);
    // Sets "completed"; false when no row has the id or the write failed.
    [[nodiscard]] bool completeCalibrationSession(const QString& id);
};

}  // namespace orvo
