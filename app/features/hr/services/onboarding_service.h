// The onboarding records of employees: checklists (named programmes, active
// or not), the tasks filed under them, and an employee's paperwork as the
// employee page reads it. Reads log a failure and answer empty; writes log
// it and pass it on. UI thread or a worker's own connection.
#pragma once

#include "app/features/hr/models/onboarding_document.h"
#include "app/features/hr/models/onboarding_records.h"
#include "app/features/hr/services/hr_service_context.h"

#include <optional>
#include <vector>

namespace orvo {

class OnboardingService : public HrService {
public:
    using HrService::HrService;

    // Not deleted, oldest created first.
    [[nodiscard]] std::vector<OnboardingDocument> getEmployeeDocuments(const QString& employeeId) const;

    // Live checklists by name; only those whose switch equals `isActive`
    // when given.
    [[nodiscard]] std::vector<OnboardingChecklist> getAllChecklists(std::optional<bool> isActive = std::nullopt) const;
    [[nodiscard]] std::vector<OnboardingChecklist> getActiveChecklists() const { return getAllChecklists(true); }
    // Under a new id when it has none; name trimmed, blank role and
    // description stored as none.
    OnboardingChecklist createChecklist(const OnboardingChecklist& checklist);
    // Rewrites name, role, description and switch of a live checklist,
    // keeping its creation time; false when none has the id.
    bool updateChecklist(const OnboardingChecklist& checklist);
    // Marks it deleted; its tasks stay. False when no row has the id.
    bool deleteChecklist(const QString& id);

    // Live tasks by employee, then their order.
    [[nodiscard]] std::vector<OnboardingTask> getAllTasks() const;
    OnboardingTask createTask(const OnboardingTask& task);
    // "completed" stamps the time and the signed-in user's employee (else
    // none); any other status clears both. Notes stay.
    bool updateTaskStatus(const QString& id, const QString& status);
    bool deleteTask(const QString& id);
};

}  // namespace orvo
