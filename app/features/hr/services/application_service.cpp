/*
 * Reads applications through the shared hr_records helpers but writes them with its own insert and
 * UPDATE statements. An application starts at "applied" and then moves through writeStage, which
 * updateApplicationStage wraps with logging. writeStage does not look at the current stage, so a
 * caller that must not move a closed application calls openStage first. Each write clears the
 * pushed mark.
 */
#include "app/features/hr/services/application_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/hr/services/hr_records.h"
#include "app/features/hr/services/recruiting_values.h"
#include "base/sqlite/connection.h"

#include <QUuid>

namespace orvo {

std::vector<Application> ApplicationService::getAllApplications() const
{
    return hr_records::read<Application>(context_.database().applications(),
                                         QStringLiteral("WHERE deleted_at IS NULL ORDER BY created_at DESC"), {},
                                         QStringLiteral("all applications"));
}

std::optional<Application> ApplicationService::getApplicationById(const QString& id) const
{
    return hr_records::byId<Application>(context_.database().applications(), id, QStringLiteral("application"),
                                         hr_records::Rows::live);
}

Application ApplicationService::createApplication(const QString& candidateId, const QString& requisitionId,
                                                  const std::optional<QString>& notes,
                                                  const std::optional<QString>& resumeUrl)
{
    try {
        // One clock reading serves all the stamps, so the stage date equals the creation time
        // exactly.
        const sql::DateTime now = context_.now();
        // insert takes the requisition before the candidate, the reverse of this method's order.
        // All are strings, so the compiler would not notice a swap.
        auto row = db::ApplicationsCompanion::insert(QUuid::createUuid().toString(QUuid::WithoutBraces), requisitionId,
                                                     candidateId);
        row.stage = QStringLiteral("applied");
        row.stageDate = now;
        row.stageUpdatedById = std::optional<QString>();
        row.notes = recruiting::trimmedOrNone(notes);
        row.resumeUrl = recruiting::trimmedOrNone(resumeUrl);
        row.createdAt = now;
        row.updatedAt = now;
        row.isPushed = false;
        context_.database().applications().insert(row);
        AppLogger::i(QStringLiteral("Created application ") + row.id.value());
        // Read back by the id made above, so the caller gets the row as stored.
        return Application::fromData(
            *context_.database().applications().selectOne(QStringLiteral("WHERE id = ?"), {row.id.value()}));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error creating application"), HrServiceContext::safeErrorText(error));
        throw;
    }
}

int ApplicationService::writeStage(const QString& id, const QString& stage, const std::optional<QString>& notes)
{
    const sql::DateTime now = context_.now();
    // Leaving notes out of the SET list is what keeps the stored ones, hence two statements. The
    // bound values must follow the order of the question marks, with `now` given twice.
    if (notes)
        return context_.database().connection().execute(
            "UPDATE applications SET stage = ?, stage_date = ?, stage_updated_by_id = NULL, notes = ?, "
            "updated_at = ?, is_pushed = 0 WHERE id = ?",
            {stage, now, *notes, now, id});
    return context_.database().connection().execute(
        "UPDATE applications SET stage = ?, stage_date = ?, stage_updated_by_id = NULL, updated_at = ?, "
        "is_pushed = 0 WHERE id = ?",
        {stage, now, now, id});
}

QString ApplicationService::openStage(const QString& id, const char* closed) const
{
    // No value at all means no live row and is refused; a row whose stage is NULL counts as open
    // and answers an empty string.
    const auto stage = context_.database().connection().queryValue(
        "SELECT stage FROM applications WHERE id = ? AND deleted_at IS NULL", {id});
    if (!stage) throw HrRuleError(QStringLiteral("it no longer exists"));
    const QString text = stage->isNull() ? QString() : stage->text();
    if (text == QLatin1String("hired") || text == QLatin1String("rejected")) throw HrRuleError(QString::fromLatin1(closed));
    return text;
}

bool ApplicationService::updateApplicationStage(const QString& id, const QString& stage,
                                                const std::optional<QString>& notes)
{
    try {
        // writeStage answers the number of rows changed; 0 means the id matched nothing, and no
        // update is logged.
        if (writeStage(id, stage, notes) == 0) return false;
        AppLogger::i(QStringLiteral("Updated application ") + id + QStringLiteral(" to stage ") + stage);
        return true;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error updating application stage"), HrServiceContext::safeErrorText(error));
        throw;
    }
}

}  // namespace orvo
