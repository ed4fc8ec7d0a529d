// The job catalogue (and, as they come, positions): the live jobs by title,
// one job, and the two writes of the job dialog. Reads log a failure and
// answer empty; writes log it and pass it on. Stateless over its context;
// UI thread.
#pragma once

#include "app/features/hr/models/job.h"
#include "app/features/hr/services/hr_service_context.h"

#include <optional>
#include <vector>

namespace orvo {

class JobPositionService {
public:
    explicit JobPositionService(HrServiceContext context) : context_(std::move(context)) {}

    // Not deleted, by title.
    [[nodiscard]] std::vector<Job> getJobCatalog() const;
    // Deleted or not.
    [[nodiscard]] std::optional<Job> getJobById(const QString& id) const;

    // Stored under a new id when it has none; returns the id. A code another
    // job has is refused by the file.
    QString createJob(const Job& job);
    // Writes what the dialog edits and marks the row unpushed; the sync
    // columns stay. False when no live job has the id.
    bool updateJob(const Job& job);

private:
    HrServiceContext context_;
};

}  // namespace orvo
