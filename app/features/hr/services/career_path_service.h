// Career paths: the list, create and update (this program never deletes
// one). Reads log a failure and answer empty; writes log it and pass it on.
// Stateless over its context; UI thread or a worker's own connection.
#pragma once

#include "app/features/hr/models/career_path.h"
#include "app/features/hr/services/hr_service_context.h"

#include <vector>

namespace orvo {

class CareerPathService : public HrService {
public:
    using HrService::HrService;

    // Live paths by from-job id.
    [[nodiscard]] std::vector<CareerPath> getAllCareerPaths() const;
    // Stored under a new id when it has none; returns it with its id.
    CareerPath createCareerPath(const CareerPath& path);
    // Writes every field of a live path and marks it unpushed; false when no
    // live path has the id.
    bool updateCareerPath(const CareerPath& path);
};

}  // namespace orvo
