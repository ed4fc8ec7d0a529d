/*
 * Serves the job and position dialogs: lists go through hr_records with a fixed WHERE tail, and
 * writes turn the model into a companion row first. Position names are put together in memory from
 * two reads, the titles of the jobs and the live positions, so no query runs per position. An
 * update first copies the model's own columns and then adjusts single fields, and that order
 * matters.
 */
#include "app/features/hr/services/job_position_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/hr/services/hr_records.h"
#include "base/sqlite/connection.h"


namespace orvo {

namespace {
const QString kJob = QStringLiteral("job");
const QString kPosition = QStringLiteral("position");
}  // namespace

std::vector<Job> JobPositionService::getJobCatalog() const
{
    return hr_records::read<Job>(context_.database().jobs(), QStringLiteral("WHERE deleted_at IS NULL ORDER BY title"),
                                 {}, QStringLiteral("job catalog"));
}

std::optional<Job> JobPositionService::getJobById(const QString& id) const
{
    return hr_records::byId<Job>(context_.database().jobs(), id, kJob);
}

QString JobPositionService::createJob(const Job& given)
{
    // createNew hands back the stored record, whose id is set even when the given job had none.
    return *hr_records::createNew(context_, context_.database().jobs(), given, &Job::toCompanion, kJob).id;
}

bool JobPositionService::updateJob(const Job& job)
{
    // The fields the dialog edits; the job's code history and times stay.
    auto row = hr_fields::ownColumns<db::JobsCompanion>(job);
    // The two lists are stored as joined text, so they are set after ownColumns has filled the
    // rest of the row.
    row.requiredSkills = Job::joinList(job.requiredSkills);
    row.typicalCareerProgression = Job::joinList(job.typicalCareerProgression);
    return hr_records::update(context_, context_.database().jobs(), row, job.id, kJob, QStringLiteral("Job ID is required"));
}

std::vector<Position> JobPositionService::selectPositions(const QString& tail, const QString& what) const
{
    // No values are bound here, so a caller must pass a complete tail without placeholders. The
    // second text names the read for the log.
    return hr_records::read<Position>(context_.database().positions(), tail, {}, what);
}

std::vector<Position> JobPositionService::getPositions() const
{
    return selectPositions(QStringLiteral("WHERE deleted_at IS NULL ORDER BY position_code"),
                           QStringLiteral("positions"));
}

std::vector<Position> JobPositionService::getVacantPositions() const
{
    return selectPositions(QStringLiteral("WHERE status = 'vacant' AND deleted_at IS NULL ORDER BY position_code"),
                           QStringLiteral("vacant positions"));
}

QHash<QString, QString> JobPositionService::getJobTitles() const
{
    try {
        QHash<QString, QString> titles;
        // There is no deleted_at filter, so a live position that still points at a deleted job
        // keeps its title on screen.
        for (const auto& row : context_.database().connection().query("SELECT id, title FROM jobs"))
            titles.insert(row.valueAt(0).text(), row.valueAt(1).text());
        return titles;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting job titles"), HrServiceContext::safeErrorText(error));
        // A failure drops the titles gathered so far, and position names then fall back to the
        // codes.
        return {};
    }
}

QString JobPositionService::positionName(const Position& position, const QHash<QString, QString>& jobTitles)
{
    // value() gives an empty string for an unknown id, so a position without a job and one whose
    // job is missing from the map are named the same way.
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
        // A position without an id has no key to be looked up by, so it is left out.
        if (!p.id) continue;
        const QString name = positionName(p, titles);
        // The placeholder is added here and not in positionName, whose callers can still tell an
        // empty name from a real one.
        names.insert(*p.id, name.isEmpty() ? QStringLiteral("Unnamed position") : name);
    }
    return names;
}

QString JobPositionService::createPosition(const Position& given)
{
    const Position position =
        hr_records::createNew(context_, context_.database().positions(), given, &Position::toCompanion, kPosition);
    return *position.id;
}

bool JobPositionService::updatePosition(const Position& position)
{
    // What the dialog edits: the position's location stays as stored.
    auto row = hr_fields::ownColumns<db::PositionsCompanion>(position);
    // ownColumns has filled the location from the given position. A default-constructed field
    // counts as not set, so the update leaves that column out. This must come after ownColumns.
    row.locationId = decltype(row.locationId){};
    return hr_records::update(context_, context_.database().positions(), row, position.id, kPosition,
                              QStringLiteral("Position ID is required"));
}

}  // namespace orvo
