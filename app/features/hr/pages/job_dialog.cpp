/*
 * Builds the form for one job and turns its fields back into a Job. The constructor lays out the
 * fields, fills them from the given job when there is one, and registers saveJob as the save
 * action. saveJob reads the fields again and hands the result to saveRecord with both the update
 * and the create call. job_ tells the two cases apart: with a value the dialog edits, without one
 * it adds. shownList and listOf carry the two lists to and from comma-separated text.
 */
#include "app/features/hr/pages/job_dialog.h"

#include "app/features/hr/pages/hr_page_words.h"
#include "app/features/hr/pages/hr_record_save.h"

#include "app/features/hr/services/job_position_service.h"
#include "app/l10n/app_localizations.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace orvo {

namespace {

// The header in the page's language; the fields stay English in both.
HrFormDialog::Texts jobTexts(bool editing)
{
    // Only the exact name "en" selects the English pair; every other locale name takes the fixed
    // Arabic texts, which are worded differently from the Arabic handed to HrPageWords.
    const bool en = AppLocalizations::of().localeName() == QLatin1String("en");
    if (editing)
        return {en ? HrPageWords()("Edit Job", "تعديل المسمى الوظيفي") : QStringLiteral("تعديل الوظيفة"),
                en ? HrPageWords()("Update job information", "تحديث معلومات المسمى الوظيفي") : QStringLiteral("تحديث معلومات الوظيفة"),
                HrPageWords()("Update", "تحديث"), QStringLiteral("job")};
    return {en ? HrPageWords()("Add Job", "إضافة مسمى وظيفي") : QStringLiteral("إضافة وظيفة"),
            en ? HrPageWords()("Create a new job in the catalog", "إنشاء مسمى وظيفي جديد في الدليل") : QStringLiteral("إنشاء وظيفة جديدة في الكتالوج"),
            HrPageWords()("Create", "إنشاء"), QStringLiteral("job")};
}

// An absent list and an empty one both show as blank text, so listOf gives none for either when
// the field is saved untouched.
QString shownList(const std::optional<QStringList>& list) { return list ? list->join(QStringLiteral(", ")) : QString(); }

}  // namespace

std::optional<QStringList> JobDialog::listOf(const QString& text)
{
    // Tested before the split so that a blank field gives none and not an empty list: "  " ends
    // here, while ", ," passes this line and comes out as an empty list.
    if (text.trimmed().isEmpty()) return std::nullopt;
    // May be an empty list (only commas), stored as empty text.
    return Job::splitList(text).value_or(QStringList());
}

// The base class is initialized before the members, so has_value() is read while job still holds
// what was passed in; the move into job_ comes after.
JobDialog::JobDialog(HrServiceContext context, std::optional<Job> job, QWidget* parent)
    : HrFormDialog(jobTexts(job.has_value()), parent), context_(std::move(context)), job_(std::move(job))
{
    setObjectName(QStringLiteral("jobDialog"));
    code_ = addLineField(QStringLiteral("jobCode"), HrPageWords()("Job Code", "رمز المسمى الوظيفي"), HrPageWords()("e.g., HR-MGR-001", "مثال: HR-MGR-001"), {},
                         HrPageWords()("Optional unique identifier for the job", "معرّف فريد للمسمى الوظيفي (اختياري)"));
    title_ = addLineField(QStringLiteral("jobTitle"), HrPageWords()("Job Title *", "المسمى الوظيفي *"),
                          HrPageWords()("e.g., Human Resources Manager", "مثال: مدير الموارد البشرية"), [](const QString& text) {
                              // An empty result accepts the title. The trim matches the one in
                              // saveJob, so a title of blanks alone is refused here instead of
                              // being stored as empty text.
                              return text.trimmed().isEmpty() ? HrPageWords()("Job title is required", "المسمى الوظيفي مطلوب") : QString();
                          });
    family_ = addLineField(QStringLiteral("jobFamily"), HrPageWords()("Job Family", "العائلة الوظيفية"),
                           HrPageWords()("e.g., Management, Technical, Administrative", "مثال: إدارية، تقنية، إدارية مساندة"), {},
                           HrPageWords()("Optional category or family for grouping jobs", "فئة أو عائلة لتجميع المسميات (اختياري)"));
    description_ = addTextArea(QStringLiteral("jobDescription"), HrPageWords()("Description", "الوصف"),
                               HrPageWords()("Brief description of the job role", "وصف موجز للدور الوظيفي"), 4);
    skills_ = addTextArea(QStringLiteral("jobSkills"), HrPageWords()("Required Skills", "المهارات المطلوبة"),
                          HrPageWords()("e.g., Communication, Leadership, Project Management", "مثال: التواصل، القيادة، إدارة المشاريع"), 2,
                          HrPageWords()("Comma-separated list of required skills", "قائمة بالمهارات المطلوبة مفصولة بفواصل"));
    progression_ = addTextArea(QStringLiteral("jobProgression"), HrPageWords()("Typical Career Progression", "التقدم الوظيفي المعتاد"),
                               HrPageWords()("e.g., Junior Developer, Senior Developer, Tech Lead", "مثال: مطور مبتدئ، مطور أول، قائد تقني"), 2,
                               HrPageWords()("Comma-separated list of typical career path positions", "قائمة بوظائف المسار المعتاد مفصولة بفواصل"));
    // When adding, the fields stay blank. When editing, absent optional values show as empty text.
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
    // All six form values are then set from the fields, emptied ones too, so clearing a field and
    // saving replaces the earlier value instead of keeping it.
    Job job = hr_fields::underIdentityOf(job_);
    job.jobCode = trimmedOrNone(code_->text());
    job.title = title_->text().trimmed();
    job.jobFamily = trimmedOrNone(family_->text());
    job.description = trimmedOrNone(description_->toPlainText());
    job.requiredSkills = listOf(skills_->toPlainText());
    job.typicalCareerProgression = listOf(progression_->toPlainText());
    return saveRecord(context_, job, &JobPositionService::updateJob, &JobPositionService::createJob,
                      HrPageWords()("Job updated successfully", "تم تحديث المسمى الوظيفي بنجاح"),
                      HrPageWords()("Job created successfully", "تم إنشاء المسمى الوظيفي بنجاح"));
}

}  // namespace orvo

#include "moc_job_dialog.cpp"
