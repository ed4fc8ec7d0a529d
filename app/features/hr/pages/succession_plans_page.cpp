/*
 * Fills one HrRecordFamily with callbacks and hands it to HrRecordPage::create, which makes the
 * page. The load joins each plan with its position's name and its candidate's name into a
 * PlanEntry. The callbacks for search, filter, grouping, card, editing and deletion unpack that
 * same PlanEntry from a QVariant, so they need no further reads to show names. Only the delete
 * step goes back to the service, through its own copy of the context.
 */
#include "app/features/hr/pages/succession_plans_page.h"

#include "app/features/hr/pages/hr_page_words.h"
#include "app/features/hr/pages/hr_record_dialogs.h"

#include "app/features/hr/pages/hr_record_loads.h"
#include "app/features/hr/pages/hr_record_page.h"
#include "app/features/hr/pages/succession_plan_dialog.h"
#include "app/features/hr/pages/talent_card_style.h"
#include "app/features/hr/services/employee_service.h"
#include "app/features/hr/services/job_position_service.h"
#include "app/features/hr/services/succession_service.h"

#include <QHash>

#include <cmath>

namespace orvo {

namespace {

// A missing candidate stays empty here so that each reader picks its own fallback: "Unknown
// Candidate" on the card, "Unknown" in the delete question, nothing in the search. The position's
// fallback is put in at load instead.
struct PlanEntry {
    SuccessionPlan plan;
    QString positionName;
    std::optional<QString> candidateName;
};

// A status outside the three tested ones takes the blue search look, so a new status needs its own
// line here to stand out.
std::pair<char16_t, QColor> planLook(const QString& status)
{
    if (status == QLatin1String("developing")) return {0xe8e5, TalentCardStyle::amber};  // trending_up
    if (status == QLatin1String("ready")) return {0xe86c, TalentCardStyle::green};  // check_circle
    if (status == QLatin1String("not_ready")) return {0xe002, TalentCardStyle::red};  // warning
    return {0xe8b6, TalentCardStyle::blue};  // search (person search)
}

// Lower bounds are inclusive and tested from the top: 80 is green, 79.9 and 60 are amber, 59.9 is
// red.
QColor scoreColor(double score)
{
    if (score >= 80) return TalentCardStyle::green;
    if (score >= 60) return TalentCardStyle::amber;
    return TalentCardStyle::red;
}

}  // namespace

HrRecordPage* makeSuccessionPlansPage(const HrServiceContext& context)
{
    HrRecordFamily family;
    loadRecords(family, context, [](const HrServiceContext& here) {
        const JobPositionService jobs(here);
        QHash<QString, QString> jobTitles;
        // Job titles come first because the position names below are built from them. A job
        // without an id is skipped, as no position could point to it.
        for (const Job& j : jobs.getJobCatalog()) 
            if (j.id) jobTitles.insert(*j.id, j.title);
        QHash<QString, QString> positions;
        for (const Position& p : jobs.getPositions()) {
            std::optional<QString> title;
            // The title stays empty both for a position without a job and for a job id that the
            // catalog lacks.
            if (p.jobId && jobTitles.contains(*p.jobId)) title = jobTitles.value(*p.jobId);
            const QString id = p.id.value_or(QString());
            positions.insert(id, successionPositionName(id, title, p.positionCode));
        }
        const QHash<QString, QString> names = Employee::namesById(EmployeeService(here).getAllEmployees());
        return asEntries(SuccessionService(here).getAllSuccessionPlans(), [&](SuccessionPlan& p) {
            // The plan is moved into the entry first, so the lookups below must read entry.plan
            // and no longer p.
            PlanEntry entry{std::move(p), QString(), std::nullopt};
            entry.positionName = positions.value(entry.plan.positionId, HrPageWords()("Unknown Position", "وظيفة غير معروفة"));
            const auto it = names.constFind(entry.plan.candidateId);
            // The iterator tells an id that was not found from an employee whose name is an empty
            // text.
            if (it != names.constEnd()) entry.candidateName = *it;
            return entry;
        });
    });
    // The readiness level is searched as stored, not as the label the card shows.
    family.searchTexts = [](const QVariant& record) {
        const auto e = record.value<PlanEntry>();
        return QStringList{e.positionName, e.candidateName.value_or(QString()),
                           e.plan.readinessLevel.value_or(QString())};
    };
    family.matchesFilter = [](const QVariant& record, const QString& filter) {
        return record.value<PlanEntry>().plan.status == filter;
    };
    // Grouped by id, not by name, so two positions with the same name keep separate headings and
    // counts.
    family.groupOf = [](const QVariant& record) { return record.value<PlanEntry>().plan.positionId; };
    // Any record can name the group, since all its plans share one position id.
    family.groupTitle = [](const QVariant& first, int count) {
        return first.value<PlanEntry>().positionName + QStringLiteral("   ·   ") + QString::number(count) +
               (count == 1 ? HrPageWords()(" candidate", " مرشح") : HrPageWords()(" candidates", " مرشحين"));
    };
    family.card = [](const QVariant& record) {
        const auto e = record.value<PlanEntry>();
        const SuccessionPlan& p = e.plan;
        const auto [icon, color] = planLook(p.status);
        HrCard card;
        card.title = e.candidateName.value_or(HrPageWords()("Unknown Candidate", "مرشح غير معروف"));
        QStringList parts;
        // The score depends on the level: a plan with a score but no level shows no percentage.
        if (p.readinessLevel) {
            parts << HrPageWords().label(*p.readinessLevel);
            if (p.readinessScore) {
                // Cut, not rounded, so that text and colour agree: 79.9 reads 79% in amber, where
                // rounding would show 80%, a green score.
                card.chips << QString::number(std::trunc(*p.readinessScore), 'f', 0) + QStringLiteral("%");
                card.chipColor = scoreColor(*p.readinessScore);
            }
        }
        if (p.targetDate) parts << HrPageWords()("Target: ", "الهدف: ") + TalentCardStyle::mediumDate(*p.targetDate);
        card.subtitle = parts.join(QStringLiteral("  ·  "));
        card.icon = icon;
        card.accent = color;
        card.badge = HrPageWords().label(SuccessionPlan::statusLabel(p.status));
        card.badgeColor = color;
        card.badgeBesideTitle = true;  // the candidate's name, then the plan's status
        return card;
    };
    family.setEmptyState(0xe8f9,  // work (briefcase)
                         HrPageWords()("No succession plans found", "لا توجد خطط تعاقب"),
                         HrPageWords()("Plan for key position transitions", "خطط لانتقالات الوظائف الرئيسية"),
                         HrPageWords()("Add Succession Plan", "إضافة خطة تعاقب"));
    openRecordsIn<SuccessionPlanDialog>(
        family, context, [](const QVariant& record) { return record.value<PlanEntry>().plan; });
    family.deletion = HrDeletion{
        HrPageWords()("Delete Succession Plan", "حذف خطة التعاقب"),
        [](const QVariant& record) {
            const auto e = record.value<PlanEntry>();
            const HrPageWords w;
            return w("Are you sure you want to delete the succession plan for \"", "هل أنت متأكد أنك تريد حذف خطة التعاقب لـ \"") +
                   e.positionName + w("\" with candidate \"", "\" مع المرشح \"") +
                   e.candidateName.value_or(w("Unknown", "غير معروف")) + w("\"?", "\"؟");
        },
        [context](const QVariant& record) {
            // A plan without an id returns false before the service is reached. The context is
            // captured by value because this callback outlives the function's reference parameter.
            const auto p = record.value<PlanEntry>().plan;
            return p.id && SuccessionService(context).deleteSuccessionPlan(*p.id);
        },
        QString()};
    return HrRecordPage::create(std::move(family), QStringLiteral("successionPlansPage"));
}

}  // namespace orvo
