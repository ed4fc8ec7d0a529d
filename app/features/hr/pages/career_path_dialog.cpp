/*
 * Lets the user define a step from one job to another and stores it through CareerPathService. The
 * constructor builds the fields, gives both job pickers the same catalogue, and then selects the
 * stored values or the defaults for a new path. savePath checks the pair of jobs before it builds
 * the record, and reports a broken rule by throwing HrRuleError. The callback given to
 * setErrorText turns such an exception into the text shown to the user.
 */
#include "app/features/hr/pages/career_path_dialog.h"

#include "app/features/hr/pages/hr_page_words.h"
#include "app/features/hr/pages/hr_record_save.h"

#include "app/features/hr/services/career_path_service.h"
#include "app/features/hr/services/job_position_service.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace orvo {

namespace {

HrFormDialog::Texts careerPathTexts(bool editing)
{
    return {editing ? HrPageWords()("Edit Career Path", "تعديل المسار الوظيفي") : HrPageWords()("Add Career Path", "إضافة مسار وظيفي"),
            editing ? HrPageWords()("Update career path information", "تحديث معلومات المسار الوظيفي") : HrPageWords()("Define a career progression path", "حدد مسار تقدم وظيفي"),
            editing ? HrPageWords()("Update", "تحديث") : HrPageWords()("Create", "إنشاء"), QStringLiteral("career path")};
}

}  // namespace

// path is tested in the base initialiser, before it is moved into path_. From then on path_ alone
// tells an edit from a new record. The job catalogue is read here directly, so its cost falls on
// opening the dialog.
CareerPathDialog::CareerPathDialog(HrServiceContext context, std::optional<CareerPath> path, QWidget* parent)
    : HrFormDialog(careerPathTexts(path.has_value()), parent), context_(std::move(context)), path_(std::move(path))
{
    setObjectName(QStringLiteral("careerPathDialog"));
    fromJob_ = addChoice(QStringLiteral("fromJob"), HrPageWords()("From Job *", "من الوظيفة *"), QString(),
                         HrPageWords()("From job is required", "الوظيفة المصدر مطلوبة"), false, HrPageWords()("Source job position", "الوظيفة المصدر"));
    toJob_ = addChoice(QStringLiteral("toJob"), HrPageWords()("To Job *", "إلى الوظيفة *"), QString(),
                       HrPageWords()("To job is required", "الوظيفة الهدف مطلوبة"), false, HrPageWords()("Target job position", "الوظيفة المستهدفة"));
    type_ = addChoice(QStringLiteral("pathType"), HrPageWords()("Path Type *", "نوع المسار *"), QString());
    timeframe_ = addLineField(QStringLiteral("timeframe"), HrPageWords()("Typical Timeframe", "المدة المعتادة"),
                              HrPageWords()("e.g., 6-12 months, 1-2 years", "مثال: 6-12 شهراً، 1-2 سنة"));
    requirements_ = addTextArea(QStringLiteral("requirements"), HrPageWords()("Requirements", "المتطلبات"),
                                HrPageWords()("Skills, experience, or qualifications needed", "المهارات أو الخبرة أو المؤهلات المطلوبة"), 3);
    description_ = addTextArea(QStringLiteral("pathDescription"), HrPageWords()("Description", "الوصف"),
                               HrPageWords()("Additional details about this career path", "تفاصيل إضافية عن هذا المسار الوظيفي"), 4);

    std::vector<HrChoice> jobs;
    for (const Job& job : JobPositionService(context_).getJobCatalog()) jobs.push_back({job.title, job.id});
    // Both pickers hold every catalogue job, so the same job can be picked on both sides. No
    // picker reacts to the other; savePath is what refuses the pair.
    fromJob_->setChoices(jobs);
    toJob_->setChoices(jobs);
    std::vector<HrChoice> types;
    // The visible label is translated while the value stays the stored type, so the language in
    // use never reaches the saved record.
    for (const QString& t : CareerPath::pathTypes) types.push_back({HrPageWords().label(CareerPath::typeLabel(t)), t});
    type_->setChoices(types);

    if (path_) {
        // A job that left the catalogue stays the choice, never the first job.
        fromJob_->select(path_->fromJobId, HrPageWords()("Unknown Job", "مسمى غير معروف"));
        toJob_->select(path_->toJobId, HrPageWords()("Unknown Job", "مسمى غير معروف"));
        // A stored type outside CareerPath::pathTypes is shown under its raw name, so opening and
        // saving an old record does not turn it into another type.
        type_->select(path_->pathType, path_->pathType);
        timeframe_->setText(path_->typicalTimeframe.value_or(QString()));
        requirements_->setPlainText(path_->requirements.value_or(QString()));
        description_->setPlainText(path_->description.value_or(QString()));
    } else {
        // Clears both job choices, so a new path never starts with a job the user did not pick.
        // Only the type has a default.
        fromJob_->setCurrentIndex(-1);
        toJob_->setCurrentIndex(-1);
        type_->select(QStringLiteral("promotion"));
    }
    setSave([this] { return savePath(); });
    setErrorText([](const std::exception& error) { return HrPageWords().failure(error); });
}

// Runs as the save callback. Both rule checks stand before saveRecord, so a refused pair writes
// nothing.
QString CareerPathDialog::savePath()
{
    const auto from = fromJob_->value();
    const auto to = toJob_->value();
    // Also guards the dereferences that follow: from and to are optionals, and reading an empty
    // one is undefined.
    if (!from || !to) throw HrRuleError(HrPageWords()("Please select both from and to jobs", "يرجى اختيار الوظيفتين المصدر والهدف"));
    // The ids are compared, not the titles. Two catalogue jobs both titled "Analyst" with
    // different ids form a valid path, while one job picked twice is refused.
    if (*from == *to) throw HrRuleError(HrPageWords()("From job and to job must be different", "يجب أن تختلف الوظيفة المصدر عن الوظيفة الهدف"));
    CareerPath p = hr_fields::underIdentityOf(path_);
    if (!path_) {
        // Only a new path is stamped with the current time, taken from the context's clock.
        // Stamping on every save would replace the creation time of an edited path.
        p.createdAt = context_.now();
    }
    p.fromJobId = *from;
    p.toJobId = *to;
    // The fallback is the same type the form preselects for a new path, so the two should be
    // changed together.
    p.pathType = type_->value().value_or(QStringLiteral("promotion"));
    p.typicalTimeframe = trimmedOrNone(timeframe_->text());
    p.requirements = trimmedOrNone(requirements_->toPlainText());
    p.description = trimmedOrNone(description_->toPlainText());
    // Receives the update and the create function along with a success message for each, so one
    // call serves both uses of the dialog.
    return saveRecord(context_, p, &CareerPathService::updateCareerPath, &CareerPathService::createCareerPath,
                      HrPageWords()("Career path updated successfully", "تم تحديث المسار الوظيفي بنجاح"),
                      HrPageWords()("Career path created successfully", "تم إنشاء المسار الوظيفي بنجاح"));
}

}  // namespace orvo

#include "moc_career_path_dialog.cpp"
