// Applications of candidates (employees) for job requisitions: the lists,
// creation and the stage change. The stage change also runs inside a
// caller's transaction (interviews and offers move the stage with their own
// write). Reads log a failure and answer empty; writes log it and pass it
// on. Stateless over its context; UI thread or a worker's own connection.
#pragma once

#include "app/features/hr/models/recruiting_records.h"
#include "app/features/hr/services/hr_service_context.h"

#include <optional>
#include <vector>

namespace orvo {

class ApplicationService : public HrService {
public:
    using HrService::HrService;

    // Live applications, newest first.
    [[nodiscard]] std::vector<Application> getAllApplications() const;
    [[nodiscard]] std::optional<Application> getApplicationById(const QString& id) const;

    // At "applied", staged now; notes and link trimmed, none when blank.
    Application createApplication(const QString& candidateId, const QString& requisitionId,
                                  const std::optional<QString>& notes, const std::optional<QString>& resumeUrl);
    // Writes the stage, stamps `stageDate`; `notes` given (empty included)
    // replaces the stored notes, none keeps them. False when no row has the
    // id. Logs and asks for the sync after the write.
    bool updateApplicationStage(const QString& id, const QString& stage,
                                const std::optional<QString>& notes = std::nullopt);
    // The same write without log or sync, for a caller's open transaction.
    [[nodiscard]] int writeStage(const QString& id, const QString& stage, const std::optional<QString>& notes);
    // HrRuleError unless a live application has the id and is neither hired
    // nor rejected (`closed`, the refusal's words); answers its stage.
    [[nodiscard]] QString openStage(const QString& id, const char* closed) const;
};

}  // namespace orvo
