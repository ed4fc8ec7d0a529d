// The job catalogue and the positions: the live jobs by title, one job, the
// live positions by code, every job's title, and the writes of the job and
// position dialogs. Reads log a failure and
// answer empty; writes log it and pass it on. Stateless over its context;
// UI thread.
#pragma once

#include "app/features/hr/models/job.h"
#include "app/features/hr/models/position.h"
#include "app/features/hr/services/hr_service_context.h"

#include <QHash>

#include <optional>
#include <vector>

namespace orvo {

class JobPositionService : public HrService {
public:
    using HrService::HrService;

    // Not deleted, by title.
    [[nodiscard]] std::vector<Job> getJobCatalog() const;
    // Deleted or not.
    [[nodiscard]] std::optional<Job> getJobById(const QString& id) const;

    // Not deleted, by code (positions without one first).
    [[nodiscard]] std::vector<Position> getPositions() const;
    // Exactly "vacant", not deleted, by code.
    [[nodiscard]] std::vector<Position> getVacantPositions() const;
    // Every job's title by id, deleted jobs included: one read for a list
    // of positions.
    [[nodiscard]] QHash<QString, QString> getJobTitles() const;
    // What a position is called on screen: its job's title with the code in
    // brackets ("Teacher (POS-001)"), the title alone without a code, the
    // code alone without a known job, empty with neither.
    [[nodiscard]] static QString positionName(const Position& position, const QHash<QString, QString>& jobTitles);
    // Every live position's name by id ("Unnamed position" for one without
    // job or code), in one read of each table.
    [[nodiscard]] QHash<QString, QString> getPositionNames() const;

    // Stored under a new id when it has none; returns the id. A code another
    // job has is refused by the file.
    QString createJob(const Job& job);
    // Writes what the dialog edits and marks the row unpushed; the sync
    // columns stay. False when no live job has the id.
    bool updateJob(const Job& job);

    QString createPosition(const Position& position);
    // Writes what the dialog edits; the sync's columns and the location stay.
    // False when no live position has the id.
    bool updatePosition(const Position& position);

private:
    [[nodiscard]] std::vector<Position> selectPositions(const QString& tail, const QString& what) const;
};

}  // namespace orvo
