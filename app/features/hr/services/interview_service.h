// Interviews of applications: the list, scheduling (with the application's
// move to "interview" in the same transaction), the edit of what the dialog
// shows, completion and cancellation. Reads log a failure and answer empty;
// writes log it and pass it on. Stateless over its context; UI thread or a
// worker's own connection.
#pragma once

#include "app/features/hr/models/recruiting_records.h"
#include "app/features/hr/services/hr_service_context.h"

#include <optional>
#include <vector>

namespace orvo {

struct InterviewFields {
    QString interviewType;
    QString interviewerId;
    std::optional<QString> location;  // trimmed; none when blank
    sql::DateTime scheduledDate;
};

class InterviewService : public HrService {
public:
    using HrService::HrService;

    // Live interviews, latest date first.
    [[nodiscard]] std::vector<Interview> getAllInterviews() const;

    // Stores a "scheduled" interview and moves its application to
    // "interview" unless it is there; both or neither. HrRuleError for an
    // application that is gone ("it no longer exists") or hired or rejected
    // (kApplicationClosed).
    Interview scheduleInterview(const QString& applicationId, const InterviewFields& fields);
    // Writes type, interviewer, location and date of a live interview;
    // false when none has the id.
    bool updateInterview(const QString& id, const InterviewFields& fields);
    bool completeInterview(const QString& id, const std::optional<QString>& feedback, std::optional<int> rating);
    bool cancelInterview(const QString& id);

    static const char* const kApplicationClosed;
};

}  // namespace orvo
