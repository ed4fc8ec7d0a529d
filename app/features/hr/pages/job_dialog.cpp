#include "app/features/hr/pages/job_dialog.h"

#include "app/features/hr/services/job_position_service.h"
#include "app/l10n/app_localizations.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace orvo {

namespace {

// The header in the page's language; the fields stay English in both.
HrFormDialog::Texts jobTexts(bool editing)
{
    const bool en = AppLocalizations::of().localeName() == QLatin1String("en");
    if (editing)
        return {en ? QStringLiteral("Edit Job") : QStringLiteral("تعديل الوظيفة"),
                en ? QStringLiteral("Update job information") : QStringLiteral("تحديث معلومات الوظيفة"),
                QStringLiteral("Update"), QStringLiteral("job")};
    return {en ? QStringLiteral("Add Job") : QStringLiteral("إضافة وظيفة"),
            en ? QStringLiteral("Create a new job in the catalog") : QStringLiteral("إنشاء وظيفة جديدة في الكتالوج"),
            QStringLiteral("Create"), QStringLiteral("job")};
}

std::optional<QString> blankAsNone(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

QString shownList(const std::optional<QStringList>& list) { return list ? list->join(QStringLiteral(", ")) : QString(); }

}  // namespace

std::optional<QStringList> JobDialog::listOf(const QString& text)
{
    if (text.trimmed().isEmpty()) return std::nullopt;
    // May be an empty list (only commas), stored as empty text.
    return Job::splitList(text).value_or(QStringList());
}

JobDialog::JobDialog(HrServiceContext context, std::optional<Job> job, QWidget* parent)
    : HrFormDialog(jobTexts(job.has_value()), parent), context_(std::move(context)), job_(std::move(job))
{
    setObjectName(QStringLiteral("jobDialog"));
    code_ = addLineField(QStringLiteral("jobCode"), QStringLiteral("Job Code"), QStringLiteral("e.g., HR-MGR-001"), {},
                         QStringLiteral("Optional unique identifier for the job"));
    title_ = addLineField(QStringLiteral("jobTitle"), QStringLiteral("Job Title *"),
                          QStringLiteral("e.g., Human Resources Manager"), [](const QString& text) {
                              return text.trimmed().isEmpty() ? QStringLiteral("Job title is required") : QString();
                          });
    family_ = addLineField(QStringLiteral("jobFamily"), QStringLiteral("Job Family"),
                           QStringLiteral("e.g., Management, Technical, Administrative"), {},
                           QStringLiteral("Optional category or family for grouping jobs"));
    description_ = addTextArea(QStringLiteral("jobDescription"), QStringLiteral("Description"),
                               QStringLiteral("Brief description of the job role"), 4);
    skills_ = addTextArea(QStringLiteral("jobSkills"), QStringLiteral("Required Skills"),
                          QStringLiteral("e.g., Communication, Leadership, Project Management"), 2,
                          QStringLiteral("Comma-separated list of required skills"));
    progression_ = addTextArea(QStringLiteral("jobProgression"), QStringLiteral("Typical Career Progression"),
                               QStringLiteral("e.g., Junior Developer, Senior Developer, Tech Lead"), 2,
                               QStringLiteral("Comma-separated list of typical career path positions"));
    if (job_) {
        code_->setText(job_->jobCode.value_or(QString()));
        title_->setText(job_->title);
        family_->setText(job_->jobFamily.value_or(QString()));
        description_->setPlainText(job_->description.value_or(QString()));
        skills_->setPlainText(shownList(job_->requiredSkills));
        progression_->setPlainText(shownList(job_->typicalCareerProgression));
    }
    setSave([this] { return saveJob(); });
    setErrorText(&HrServiceContext::userErrorText);
}

QString JobDialog::saveJob()
{
    Job job;
    if (job_) {
        job.id = job_->id;
        job.remoteId = job_->remoteId;
    }
    job.jobCode = blankAsNone(code_->text());
    job.title = title_->text().trimmed();
    job.jobFamily = blankAsNone(family_->text());
    job.description = blankAsNone(description_->toPlainText());
    job.requiredSkills = listOf(skills_->toPlainText());
    job.typicalCareerProgression = listOf(progression_->toPlainText());
    job.updatedAt = context_.now();
    job.isPushed = false;
    JobPositionService jobs(context_);
    if (job.id) {
        if (!jobs.updateJob(job)) throw HrRuleError(QStringLiteral("it no longer exists"));
        return QStringLiteral("Job updated successfully");
    }
    (void)jobs.createJob(job);
    return QStringLiteral("Job created successfully");
}

}  // namespace orvo

#include "moc_job_dialog.cpp"
