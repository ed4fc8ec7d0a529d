#include "app/features/hr/services/career_path_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"

#include <QUuid>

namespace orvo {

std::vector<CareerPath> CareerPathService::getAllCareerPaths() const
{
    try {
        std::vector<CareerPath> out;
        for (const auto& row :
             context_.database().careerPaths().select(QStringLiteral("WHERE deleted_at IS NULL ORDER BY from_job_id")))
            out.push_back(CareerPath::fromData(row));
        return out;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting all career paths"), HrServiceContext::safeErrorText(error));
        return {};
    }
}

CareerPath CareerPathService::createCareerPath(const CareerPath& given)
{
    try {
        AppLogger::i(QStringLiteral("Creating career path from job ") + given.fromJobId + QStringLiteral(" to ") +
                     given.toJobId);
        const CareerPath path =
            given.id && !given.id->isEmpty() ? given : given.copyWith(QUuid::createUuid().toString(QUuid::WithoutBraces));
        context_.database().careerPaths().insert(path.toCompanion());
        AppLogger::i(QStringLiteral("Successfully created career path with ID: ") + *path.id);
        context_.syncAfterWrite();
        return path;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error creating career path"), HrServiceContext::safeErrorText(error));
        throw;
    }
}

bool CareerPathService::updateCareerPath(const CareerPath& path)
{
    try {
        if (!path.id || path.id->isEmpty()) throw HrRuleError(QStringLiteral("Career path ID is required"));
        AppLogger::i(QStringLiteral("Updating career path ") + *path.id);
        auto row = path.toCompanion();
        row.id = sql::Value<QString>();
        row.deletedAt = sql::Value<std::optional<sql::DateTime>>();
        row.updatedAt = context_.now();
        row.isPushed = false;
        const bool replaced = context_.database().careerPaths().update(
                                  row, QStringLiteral("id = ? AND deleted_at IS NULL"), {*path.id}) > 0;
        if (replaced) {
            AppLogger::i(QStringLiteral("Successfully updated career path ") + *path.id);
            context_.syncAfterWrite();
        }
        return replaced;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error updating career path"), HrServiceContext::safeErrorText(error));
        throw;
    }
}

}  // namespace orvo
