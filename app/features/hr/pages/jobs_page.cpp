/*
 * Sets up the job catalogue tab by filling an HrRecordFamily with loader, search texts, card
 * builder and wording, then handing it to HrRecordPage. The records are plain Job values, so
 * search, card and dialog each unpack the same type.
 */
#include "app/features/hr/pages/jobs_page.h"

#include "app/features/hr/pages/hr_record_dialogs.h"
#include "app/features/hr/pages/hr_record_loads.h"
#include "app/features/hr/pages/hr_record_page.h"
#include "app/features/hr/pages/job_dialog.h"
#include "app/features/hr/services/job_position_service.h"
#include "app/l10n/app_localizations.h"

namespace orvo {

namespace {

constexpr char16_t kWorkIcon = 0xe8f9;
constexpr int kShownSkills = 2;

}  // namespace

HrRecordPage* makeJobsPage(const HrServiceContext& context)
{
    // Read once when the page is made; the texts built from it below keep that language for the
    // life of the page.
    const bool english = AppLocalizations::of().localeName() == QLatin1String("en");
    auto tr = [english](const char* en, const char* ar) { return QString::fromUtf8(english ? en : ar); };
    HrRecordFamily family;
    loadRecords(family, context,
                [](const HrServiceContext& here) { return asRecords(JobPositionService(here).getJobCatalog()); });
    family.searchTexts = [](const QVariant& record) {
        const auto job = record.value<Job>();
        return QStringList{job.title, job.jobCode.value_or(QString()), job.jobFamily.value_or(QString()),
                           job.description.value_or(QString())};
    };
    // Captured by value in the card builder, which is called after this function has returned.
    const QString plainFamily = tr("Job", "وظيفة");
    family.card = [plainFamily](const QVariant& record) {
        const auto job = record.value<Job>();
        HrCard card;
        card.title = job.title;
        // The fallback covers an absent family only; one stored as empty text is shown as it is.
        card.subtitle = job.jobFamily.value_or(plainFamily);
        card.badge = job.jobCode.value_or(QString());
        card.badgeBesideTitle = true;  // the code names the job; the skills take the trailing end
        // Takes the first two skills: of three, the third is not shown, and a shorter list is used
        // whole.
        card.chips = job.requiredSkills.value_or(QStringList()).mid(0, kShownSkills);
        card.icon = kWorkIcon;
        return card;
    };
    family.emptyIcon = kWorkIcon;
    family.emptyTitle = tr("No jobs yet", "لا توجد وظائف بعد");
    family.editTip = tr("Edit", "تعديل");
    family.emptyHint = tr("Create your first job to get started", "أنشئ أول وظيفة للبدء");
    const QString noMatch = tr("No jobs found matching ", "لم يتم العثور على وظائف مطابقة لـ ");
    const QString tryAgain = tr("Try a different search term", "جرب مصطلح بحث مختلف");
    // Puts the search in quotes, so "nurse" gives: No jobs found matching "nurse".
    family.noMatchTexts = [noMatch, tryAgain](const QString& search) {
        return std::make_pair(noMatch + QLatin1Char('"') + search + QLatin1Char('"'), tryAgain);
    };
    // Has to come before the move below, since it still works on family.
    openRecordsIn<JobDialog>(
        family, context, [](const QVariant& record) { return record.value<Job>(); }, RecordDialogAdds::no);
    return HrRecordPage::create(std::move(family), QStringLiteral("jobsPage"));
}

}  // namespace orvo
