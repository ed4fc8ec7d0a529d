#include "app/features/hr/services/job_position_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"

#include <QUuid>

namespace orvo {

std::vector<Job> JobPositionService::getJobCatalog() const
{
    try {
        std::vector<Job> out;
        for (const auto& row : context_.database().jobs().select(QStringLiteral("WHERE deleted_at IS NULL ORDER BY title")))
            out.push_back(Job::fromData(row));
        return out;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting job catalog"), HrServiceContext::safeErrorText(error));
        return {};
    }
}

std::optional<Job> JobPositionService::getJobById(const QString& id) const
{
    try {
        if (auto row = context_.database().jobs().selectOne(QStringLiteral("WHERE id = ?"), {id}))
            return Job::fromData(*row);
        return std::nullopt;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting job ") + id, HrServiceContext::safeErrorText(error));
        return std::nullopt;
    }
}

QString JobPositionService::createJob(const Job& given)
{
    try {
        AppLogger::i(QStringLiteral("Creating job"));
        const Job job =
            given.id && !given.id->isEmpty() ? given : given.copyWith(QUuid::createUuid().toString(QUuid::WithoutBraces));
        context_.database().jobs().insert(job.toCompanion());
        AppLogger::i(QStringLiteral("Successfully created job with ID: ") + *job.id);
        context_.syncAfterWrite();
        return *job.id;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error creating job"), HrServiceContext::safeErrorText(error));
        throw;
    }
}

bool JobPositionService::updateJob(const Job& job)
{
    try {
        if (!job.id) throw HrRuleError(QStringLiteral("Job ID is required"));
        AppLogger::i(QStringLiteral("Updating job ") + *job.id);
        const auto full = job.toCompanion();
        db::JobsCompanion row;
        row.jobCode = full.jobCode;
        row.title = full.title;
        row.jobFamily = full.jobFamily;
        row.description = full.description;
        row.requiredSkills = full.requiredSkills;
        row.typicalCareerProgression = full.typicalCareerProgression;
        row.updatedAt = context_.now();
        row.isPushed = false;
        const bool replaced =
            context_.database().jobs().update(row, QStringLiteral("id = ? AND deleted_at IS NULL"), {*job.id}) > 0;
        if (replaced) {
            AppLogger::i(QStringLiteral("Successfully updated job ") + *job.id);
            context_.syncAfterWrite();
        }
        return replaced;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error updating job"), HrServiceContext::safeErrorText(error));
        throw;
    }
}

std::vector<Position> JobPositionService::selectPositions(const QString& tail, const QString& failure) const
{
    try {
        std::vector<Position> out;
        for (const auto& row : context_.database().positions().select(tail)) out.push_back(Position::fromData(row));
        return out;
    } catch (const std::exception& error) {
        AppLogger::e(failure, HrServiceContext::safeErrorText(error));
        return {};
    }
}

std::vector<Position> JobPositionService::getPositions() const
{
    return selectPositions(QStringLiteral("WHERE deleted_at IS NULL ORDER BY position_code"),
                           QStringLiteral("Error getting positions"));
}

std::vector<Position> JobPositionService::getVacantPositions() const
{
    return selectPositions(QStringLiteral("WHERE status = 'vacant' AND deleted_at IS NULL ORDER BY position_code"),
                           QStringLiteral("Error getting vacant positions"));
}

QHash<QString, QString> JobPositionService::getJobTitles() const
{
    try {
        QHash<QString, QString> titles;
        for (const auto& row : context_.database().connection().query("SELECT id, title FROM jobs"))
            titles.insert(row.valueAt(0).text(), row.valueAt(1).text());
        return titles;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting job titles"), HrServiceContext::safeErrorText(error));
        return {};
    }
}

QString JobPositionService::positionName(const Position& position, const QHash<QString, QString>& jobTitles)
{
    const QString title = position.jobId ? jobTitles.value(*position.jobId) : QString();
    const QString code = position.positionCode.value_or(QString());
    if (!title.isEmpty()) return code.isEmpty() ? title : title + QStringLiteral(" (") + code + QLatin1Char(')');
    return code;
}

QHash<QString, QString> JobPositionService::getPositionNames() const
{
    const auto titles = getJobTitles();
    QHash<QString, QString> names;
    for (const Position& p : getPositions()) {
        if (!p.id) continue;
        const QString name = positionName(p, titles);
        names.insert(*p.id, name.isEmpty() ? QStringLiteral("Unnamed position") : name);
    }
    return names;
}

QString JobPositionService::createPosition(const Position& given)
{
    try {
        AppLogger::i(QStringLiteral("Creating position"));
        const Position position = given.id && !given.id->isEmpty()
                                      ? given
                                      : given.copyWith(QUuid::createUuid().toString(QUuid::WithoutBraces));
        context_.database().positions().insert(position.toCompanion());
        AppLogger::i(QStringLiteral("Successfully created position with ID: ") + *position.id);
        context_.syncAfterWrite();
        return *position.id;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error creating position"), HrServiceContext::safeErrorText(error));
        throw;
    }
}

bool JobPositionService::updatePosition(const Position& position)
{
    try {
        if (!position.id) throw HrRuleError(QStringLiteral("Position ID is required"));
        AppLogger::i(QStringLiteral("Updating position ") + *position.id);
        db::PositionsCompanion row;
        row.positionCode = position.positionCode;
        row.jobId = position.jobId;
        row.departmentId = position.departmentId;
        row.fte = position.fte;
        row.budgetOwnerId = position.budgetOwnerId;
        row.status = position.status;
        row.currentEmployeeId = position.currentEmployeeId;
        row.updatedAt = context_.now();
        row.isPushed = false;
        const bool replaced = context_.database().positions().update(
                                  row, QStringLiteral("id = ? AND deleted_at IS NULL"), {*position.id}) > 0;
        if (replaced) {
            AppLogger::i(QStringLiteral("Successfully updated position ") + *position.id);
            context_.syncAfterWrite();
        }
        return replaced;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error updating position"), HrServiceContext::safeErrorText(error));
        throw;
    }
}

}  // namespace orvo
