// What the recruiting and onboarding pages share: the status colours, the
// card date texts, and lookups from the loaded employees and applications. Any thread (cards
// are made on a worker).
#pragma once

#include "app/features/hr/models/employee.h"
#include "app/features/hr/models/recruiting_records.h"
#include "app/features/hr/pages/talent_card_style.h"

#include <QHash>

#include <optional>
#include <vector>

namespace orvo::RecruitingPageStyle {

inline const QColor indigo{0x4F, 0x46, 0xE5};

[[nodiscard]] inline QString mediumDate(const sql::DateTime& value)
{
    return TalentCardStyle::mediumDate(value);
}

// The candidate's full name by application id, for the applications whose
// candidate is among `names`.
[[nodiscard]] inline QHash<QString, QString> candidatesByApplication(const std::vector<Application>& applications,
                                                                    const QHash<QString, QString>& names)
{
    QHash<QString, QString> out;
    for (const Application& a : applications)
        if (names.contains(a.candidateId)) out.insert(a.id, names.value(a.candidateId));
    return out;
}

// "2026-03-05" of a stored day, empty for none.
[[nodiscard]] inline QString isoDay(const std::optional<sql::DateTime>& value)
{
    return value ? value->toQDateTime().date().toString(Qt::ISODate) : QString();
}

// The local start of the day typed as "yyyy-MM-dd"; none when blank.
// `ok` turns false for text that is not such a day.
[[nodiscard]] inline std::optional<sql::DateTime> dayFromText(const QString& text, bool* ok = nullptr)
{
    if (ok) *ok = true;
    if (text.trimmed().isEmpty()) return std::nullopt;
    const QDate day = QDate::fromString(text.trimmed(), Qt::ISODate);
    if (!day.isValid()) {
        if (ok) *ok = false;
        return std::nullopt;
    }
    return sql::DateTime::fromQDateTime(day.startOfDay());
}

}  // namespace orvo::RecruitingPageStyle
