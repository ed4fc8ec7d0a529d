/*
 * Builds the Goals tab by filling an HrRecordFamily with callbacks and handing it to HrRecordPage.
 * The load callback pairs each goal with its employee's name in a GoalEntry, which the search,
 * filter and card callbacks then unpack. The card turns the goal's progress into a percentage text
 * and a bar, and its status into a coloured badge.
 */
#include "app/features/hr/pages/goals_page.h"

#include "app/features/hr/models/hr_labels.h"
#include "app/features/hr/pages/hr_page_words.h"
#include "app/features/hr/pages/hr_record_loads.h"
#include "app/features/hr/pages/hr_record_page.h"
#include "app/features/hr/pages/talent_card_style.h"
#include "app/features/hr/services/employee_service.h"
#include "app/features/hr/services/goal_service.h"

#include <QHash>

#include <cmath>

namespace orvo {

namespace {

struct GoalEntry {
    Goal goal;
    QString employeeName;  // empty when the employee is not in the active list
};

// Case is ignored, so "Active" and "active" are both green. Any status other than active and
// completed is grey, cancelled included.
QColor goalStatusColor(const QString& status)
{
    const QString s = status.toLower();
    if (s == QLatin1String("active")) return TalentCardStyle::green;
    if (s == QLatin1String("completed")) return TalentCardStyle::violet;
    return TalentCardStyle::grey;
}

// The status in capitals, or its Arabic word; compared without regard to case like the colour.
QString goalStatusText(const HrPageWords& words, const QString& status)
{
    // English shows the stored status itself in capitals. The Arabic table has lower-case keys, so
    // the status is lowered before the lookup.
    if (words.english) return status.toUpper();
    return hr_labels::labelOf(status.toLower(), {{"active", "نشط"}, {"completed", "مكتمل"}, {"cancelled", "ملغي"}},
                              status.toUpper());
}

}  // namespace

HrRecordPage* makeGoalsPage(const HrServiceContext& context)
{
    const HrPageWords words;
    HrRecordFamily family;
    loadRecords(family, context, [](const HrServiceContext& here) {
        const QHash<QString, QString> names = Employee::namesById(EmployeeService(here).getActiveEmployees());
        std::vector<QVariant> records;
        for (Goal& g : GoalService(here).getActiveEmployeesGoals()) {
            // The name is fetched before the goal is moved into the entry, since the move may
            // empty g.employeeId.
            const QString name = names.value(g.employeeId);
            records.push_back(QVariant::fromValue(GoalEntry{std::move(g), name}));
        }
        return records;
    });
    family.searchTexts = [](const QVariant& record) {
        const auto e = record.value<GoalEntry>();
        return QStringList{e.goal.title, e.goal.description.value_or(QString()), e.employeeName};
    };
    family.matchesFilter = [](const QVariant& record, const QString& filter) {
        // Compares the status exactly as stored, case included, unlike the badge's colour and
        // text.
        return record.value<GoalEntry>().goal.status == filter;
    };
    family.card = [context, words](const QVariant& record) {
        const Goal g = record.value<GoalEntry>().goal;
        HrCard card;
        card.title = g.title;
        // The text rounds to a whole number while the bar below keeps the fraction: 62.5 reads
        // "63% complete" and fills 0.625 of the bar.
        QString line = QString::number(std::lround(g.progressPercentage())) + words("% complete    ", "% مكتمل    ") +
                       TalentCardStyle::shortDate(g.startDate) + QStringLiteral(" - ") +
                       TalentCardStyle::shortDate(g.endDate);
        // On an Arabic page the progress leads and a stored text closes the line.
        if (g.description && !g.description->isEmpty())
            line = words.english ? *g.description + words.separator() + line : line + words.separator() + *g.description;
        card.subtitle = line;
        card.icon = 0xe153;  // flag
        card.accent = TalentCardStyle::violet;
        card.badge = goalStatusText(words, g.status);
        card.badgeColor = goalStatusColor(g.status);
        // The bar takes a share of one, hence the division by 100. Its colour is the pace, green
        // on track and amber otherwise, measured against the context's clock each time the card is
        // built; this is why the callback keeps a copy of the context.
        card.bars.emplace_back(g.progressPercentage() / 100.0,
                               g.isOnTrack(context.now()) ? TalentCardStyle::green : TalentCardStyle::amber);
        return card;
    };
    family.setEmptyState(0xe153, words("No goals found", "لم يتم العثور على أهداف"));
    return HrRecordPage::create(std::move(family), QStringLiteral("goalsPage"));
}

}  // namespace orvo
