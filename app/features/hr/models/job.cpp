/*
 * Converts a job between its stored row and the in-memory record. The shared field helpers carry
 * the plain columns, while the two list columns are split after reading and joined before writing.
 */
#include "app/features/hr/models/job.h"

namespace orvo {

std::optional<QStringList> Job::splitList(const std::optional<QString>& text)
{
    if (!text || text->isEmpty()) return std::nullopt;
    QStringList items;
    for (const QString& piece : text->split(QLatin1Char(','))) {
        const QString trimmed = piece.trimmed();
        // Blank pieces are dropped, so text of only commas and spaces gives a present but empty
        // list, not nullopt.
        if (!trimmed.isEmpty()) items << trimmed;
    }
    return items;
}

std::optional<QString> Job::joinList(const std::optional<QStringList>& list)
{
    if (!list) return std::nullopt;
    // Items must be free of commas, since splitList would cut them in two; an empty list becomes
    // empty text, which reads back as no list.
    return list->join(QLatin1Char(','));
}

Job Job::fromData(const db::Job& row)
{
    Job job = hr_fields::fromRow<Job>(row);
    job.requiredSkills = splitList(row.requiredSkills);
    job.typicalCareerProgression = splitList(row.typicalCareerProgression);
    return job;
}

db::JobsCompanion Job::toCompanion() const
{
    auto c = hr_fields::toCompanion<db::JobsCompanion>(*this);
    c.requiredSkills = joinList(requiredSkills);
    c.typicalCareerProgression = joinList(typicalCareerProgression);
    return c;
}

}  // namespace orvo
