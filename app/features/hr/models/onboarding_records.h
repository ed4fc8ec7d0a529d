// Onboarding checklists and the tasks filed under them, as the onboarding
// service hands them around: the stored row plus its questions. Values; any
// thread.
#pragma once

#include "app/data/tables/people_recruiting_tables.h"
#include "app/features/hr/models/hr_record_fields.h"

#include <QString>
#include <QStringList>

namespace orvo {

struct OnboardingChecklist : db::OnboardingChecklist {
    [[nodiscard]] static OnboardingChecklist fromData(const db::OnboardingChecklist& row)
    {
        return hr_fields::fromBaseRow<OnboardingChecklist>(row);
    }
};

struct OnboardingTask : db::OnboardingTask {
    static inline const QStringList categories = {QStringLiteral("HR"),    QStringLiteral("IT"),
                                                  QStringLiteral("Manager"), QStringLiteral("Legal"),
                                                  QStringLiteral("Training"), QStringLiteral("Other")};
    [[nodiscard]] static OnboardingTask fromData(const db::OnboardingTask& row)
    {
        return hr_fields::fromBaseRow<OnboardingTask>(row);
    }
    [[nodiscard]] bool isCompleted() const { return status == QLatin1String("completed"); }
    // Stored "overdue", or not completed and due on a calendar day before
    // today's: a task due today is not overdue yet.
    [[nodiscard]] bool isOverdue(const sql::DateTime& now) const;
    // The badge of the stored status: "Done", "In Progress", "Overdue", else "Pending".
    [[nodiscard]] static QString statusLabel(const QString& status);
};

}  // namespace orvo
