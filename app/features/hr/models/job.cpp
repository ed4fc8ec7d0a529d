#include "app/features/hr/models/job.h"

namespace orvo {

std::optional<QStringList> Job::splitList(const std::optional<QString>& text)
{
    if (!text || text->isEmpty()) return std::nullopt;
    QStringList items;
    for (const QString& piece : text->split(QLatin1Char(','))) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty()) items << trimmed;
    }
    return items;
}

std::optional<QString> Job::joinList(const std::optional<QStringList>& list)
{
    if (!list) return std::nullopt;
    return list->join(QLatin1Char(','));
}

Job Job::fromData(const db::Job& row)
{
    Job job;
    job.id = row.id;
    job.remoteId = row.remoteId;
    job.jobCode = row.jobCode;
    job.title = row.title;
    job.jobFamily = row.jobFamily;
    job.description = row.description;
    job.requiredSkills = splitList(row.requiredSkills);
    job.typicalCareerProgression = splitList(row.typicalCareerProgression);
    job.updatedAt = row.updatedAt;
    job.deletedAt = row.deletedAt;
    job.isPushed = row.isPushed;
    return job;
}

db::JobsCompanion Job::toCompanion() const
{
    auto c = db::JobsCompanion::insert(id.value_or(QString()), title);
    if (!id) c.id = sql::Value<QString>();
    c.remoteId = remoteId;
    c.jobCode = jobCode;
    c.jobFamily = jobFamily;
    c.description = description;
    c.requiredSkills = joinList(requiredSkills);
    c.typicalCareerProgression = joinList(typicalCareerProgression);
    c.updatedAt = updatedAt;
    c.deletedAt = deletedAt;
    c.isPushed = isPushed;
    return c;
}

Job Job::copyWith(const QString& newId) const
{
    Job copy = *this;
    copy.id = newId;
    return copy;
}

}  // namespace orvo
