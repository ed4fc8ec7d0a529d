/*
 * Lists, creates and updates career paths through the shared hr_records helpers. The list is
 * sorted by starting job, so paths from one job stand together, in no set order among themselves.
 */
#include "app/features/hr/services/career_path_service.h"

#include "app/data/app_database.h"
#include "app/features/hr/services/hr_records.h"

namespace orvo {

namespace {
const QString kCareerPath = QStringLiteral("career path");
}

std::vector<CareerPath> CareerPathService::getAllCareerPaths() const
{
    return hr_records::read<CareerPath>(context_.database().careerPaths(),
                                        QStringLiteral("WHERE deleted_at IS NULL ORDER BY from_job_id"), {},
                                        QStringLiteral("all career paths"));
}

CareerPath CareerPathService::createCareerPath(const CareerPath& given)
{
    // Jobs A and B add " from job A to B" to the wording; both ids are filled in by one arg call.
    return hr_records::createNew(context_, context_.database().careerPaths(), given, &CareerPath::toCompanion,
                                 kCareerPath, QStringLiteral(" from job %1 to %2").arg(given.fromJobId, given.toJobId));
}

bool CareerPathService::updateCareerPath(const CareerPath& path)
{
    return hr_records::update(context_, context_.database().careerPaths(), path.toCompanion(), path.id, kCareerPath,
                              QStringLiteral("Career path ID is required"));
}

}  // namespace orvo
