/*
 * Shows one job history entry as a form, in English or Arabic, and turns the form back into a
 * record. The constructor notes the opening time, fills the fields from the given record or from
 * defaults, and gives the base dialog a save callback and an error translator. On saving,
 * currentRecord finds the fields by the names buildFields gave them, so a name changed in one must
 * change in the other. The result then passes through JobHistoryRules before EmployeeService
 * creates or updates the entry.
 */
#include "app/features/hr/pages/employee_job_history_dialog.h"

#include "app/features/hr/pages/hr_page_words.h"

#include "app/features/hr/services/employee_service.h"
#include "app/features/hr/services/job_history_rules.h"
#include "app/features/hr/services/job_position_service.h"
#include "app/features/hr/services/organization_service.h"

#include <QCheckBox>
#include <QHash>
#include <QDateEdit>
#include <QLineEdit>

namespace orvo {

namespace {

HrFormDialog::Texts jobHistoryTexts(bool editing)
{
    const HrPageWords w;
    return {editing ? w("Edit Job History", "تعديل السجل الوظيفي") : w("Add Job History", "إضافة سجل وظيفي"),
            editing ? w("Update job history information", "تحديث معلومات السجل الوظيفي")
                    : w("Create a new job history record", "إنشاء سجل وظيفي جديد"),
            editing ? w("Update", "تحديث") : w("Create", "إنشاء"), QStringLiteral("job history")};
}

// The day is taken after the change to local time: 22:30 UTC on 4 May is 5 May for a user at
// UTC+3.
QDate localDate(const sql::DateTime& value) { return value.toLocal().toQDateTime().date(); }

// The rules answer in English; the dialog and its notice speak the program's language.
QString inLanguage(const QString& english)
{
    const HrPageWords w;
    if (w.english) return english;
    // The keys are the rules' exact English sentences, so a sentence reworded there must be
    // reworded here too, or Arabic users get the English one.
    static const QHash<QString, QString> arabic{
        {QStringLiteral("Please select an employee"), QStringLiteral("يرجى اختيار موظف")},
        {QStringLiteral("Job title is required"), QStringLiteral("المسمى الوظيفي مطلوب")},
        {QStringLiteral("End date cannot be before the effective date"),
         QStringLiteral("لا يمكن أن يكون تاريخ الانتهاء قبل تاريخ السريان")},
        {QStringLiteral("Job history created successfully"), QStringLiteral("تم إنشاء السجل الوظيفي بنجاح")},
        {QStringLiteral("Job history updated successfully"), QStringLiteral("تم تحديث السجل الوظيفي بنجاح")},
        {QStringLiteral("Job history not found: nothing was updated"),
         QStringLiteral("السجل الوظيفي غير موجود: لم يتم تحديث أي شيء")},
    };
    // A text without an entry comes back unchanged, so an error from elsewhere still reaches the
    // user.
    return arabic.value(english, english);
}

}  // namespace

// The base is built first and reads has_value() while record is still whole; only later is it
// moved into record_. openedAt_ asks context_ for the time, so context_ must stay declared before
// it.
EmployeeJobHistoryDialog::EmployeeJobHistoryDialog(HrServiceContext context, std::optional<EmployeeJobHistory> record,
                                                   std::optional<QString> employeeId, QWidget* parent)
    : HrFormDialog(jobHistoryTexts(record.has_value()), parent),
      context_(std::move(context)),
      record_(std::move(record)),
      openedAt_(context_.now())
{
    setObjectName(QStringLiteral("employeeJobHistoryDialog"));
    // Needs record_ and openedAt_, which decide the starting values.
    buildFields(employeeId);
    setSave([this] { return save(); });
    // A message already in Arabic is no key of the table and passes through untouched, so the one
    // save() translates itself is not harmed.
    setErrorText([](const std::exception& error) { return inLanguage(HrServiceContext::userErrorText(error)); });
}

void EmployeeJobHistoryDialog::buildFields(const std::optional<QString>& employeeId)
{
    const HrPageWords w;
    auto* employee = addChoice(QStringLiteral("employee"), w("Employee *", "الموظف *"), w("Select employee", "اختر الموظف"),
                               w("Employee is required", "الموظف مطلوب"));
    std::vector<HrChoice> people;
    for (const auto& e : EmployeeService(context_).getAllEmployees()) people.push_back({e.fullName(), e.id});
    employee->setChoices(people);
    auto* job = addChoice(QStringLiteral("job"), w("Job", "الوظيفة"), w("None", "لا شيء"), {}, false,
                          w("Optional job reference", "مرجع وظيفة (اختياري)"));
    // "None" carries an empty optional, which currentRecord stores as no job at all rather than as
    // an empty id.
    std::vector<HrChoice> jobs{{w("None", "لا شيء"), std::nullopt}};
    for (const auto& j : JobPositionService(context_).getJobCatalog()) jobs.push_back({j.title, j.id});
    job->setChoices(jobs);
    auto* title = addLineField(QStringLiteral("jobTitle"), w("Job Title *", "المسمى الوظيفي *"),
                               w("e.g., Software Engineer", "مثال: مهندس برمجيات"), [w](const QString& text) {
                                   // An empty result means the title is valid; a title of blanks
                                   // alone is refused.
                                   return text.trimmed().isEmpty() ? w("Job title is required", "المسمى الوظيفي مطلوب")
                                                                   : QString();
                               });
    auto* grade = addLineField(QStringLiteral("jobGrade"), w("Job Grade", "الدرجة الوظيفية"), w("e.g., P3, L4", "مثال: P3، L4"));
    auto* department = addChoice(QStringLiteral("department"), w("Department", "القسم"), w("None", "لا شيء"));
    std::vector<HrChoice> units{{w("None", "لا شيء"), std::nullopt}};
    for (const auto& u : OrganizationService(context_).getUnitsByType(QStringLiteral("department")))
        units.push_back({u.name, u.id});
    department->setChoices(units);
    // Fixed from the opening time, so the limit and the defaults agree even if midnight passes
    // while the form is being built.
    const QDate today = localDate(openedAt_);
    auto* effective = addDate(QStringLiteral("effectiveDate"), w("Effective Date *", "تاريخ السريان *"), QDate(2000, 1, 1),
                              today);
    auto* ended = addCheck(QStringLiteral("ended"), w("Position ended", "انتهى المنصب"),
                           w("Leave unticked for current position", "اتركه دون تحديد للمنصب الحالي"));
    auto* end = addDate(QStringLiteral("endDate"), w("End Date", "تاريخ الانتهاء"), QDate(2000, 1, 1), QDate(2100, 1, 1));
    // Day/month/year numbers without leading zeros, as the employee page shows its dates.
    for (QDateEdit* date : {effective, end}) date->setDisplayFormat(QStringLiteral("d/M/yyyy"));
    // toggled fires only when the state changes, so a box that stays unticked never calls this;
    // the last line of buildFields sets the first visibility for that case.
    connect(ended, &QCheckBox::toggled, this, [this](bool on) { setFieldVisible(QStringLiteral("endDate"), on); });
    const QString unlisted = w("(no longer listed)", "(لم يعد مدرجاً)");
    if (record_) {
        employee->select(record_->employeeId, unlisted);
        job->select(record_->jobId, unlisted);
        department->select(record_->departmentId, unlisted);
        title->setText(record_->jobTitle);
        grade->setText(record_->jobGrade.value_or(QString()));
        // A date edit pulls a date below its minimum up to it. For an entry from 1 March 1998 the
        // minimum is lowered first, otherwise the form would show 1 January 2000 and save that.
        effective->setMinimumDate(qMin(QDate(2000, 1, 1), localDate(record_->effectiveDate)));
        effective->setDate(localDate(record_->effectiveDate));
        // A current position has no end date; today waits in the hidden field for the moment the
        // box is ticked.
        end->setDate(record_->endDate ? localDate(*record_->endDate) : today);
        ended->setChecked(record_->endDate.has_value());
    } else {
        if (employeeId) employee->select(*employeeId, unlisted);
        job->select(std::nullopt);
        department->select(std::nullopt);
        effective->setDate(today);
        end->setDate(today);
    }
    setFieldVisible(QStringLiteral("endDate"), ended->isChecked());
}

EmployeeJobHistory EmployeeJobHistoryDialog::currentRecord() const
{
    // Starts from the stored entry, so what the form does not show, such as its id and creation
    // time, survives an edit.
    EmployeeJobHistory r = record_.value_or(EmployeeJobHistory{});
    r.employeeId = findChild<HrChoiceField*>(QStringLiteral("employee"))->value().value_or(QString());
    r.jobId = findChild<HrChoiceField*>(QStringLiteral("job"))->value();
    // The form offers no position, so the entry leaves here without one.
    r.positionId.reset();
    r.departmentId = findChild<HrChoiceField*>(QStringLiteral("department"))->value();
    r.jobTitle = findChild<QLineEdit*>(QStringLiteral("jobTitle"))->text();
    r.jobGrade = findChild<QLineEdit*>(QStringLiteral("jobGrade"))->text();
    const QDate effective = findChild<QDateEdit*>(QStringLiteral("effectiveDate"))->date();
    // An untouched date keeps its time of day: the stored one, or the moment the dialog opened.
    const sql::DateTime initial = record_ ? record_->effectiveDate : openedAt_;
    // Opened at 14:35 on 5 May and left alone, a new entry keeps 14:35; with 3 May picked, the
    // value is built from year, month and day only.
    r.effectiveDate = effective == localDate(initial)
                          ? initial
                          : sql::DateTime::fromLocal(effective.year(), effective.month(), effective.day());
    // The end field holds a date even while hidden, so the tick box decides whether it counts;
    // unticking it clears a stored end date.
    if (findChild<QCheckBox*>(QStringLiteral("ended"))->isChecked()) {
        const QDate end = findChild<QDateEdit*>(QStringLiteral("endDate"))->date();
        r.endDate = sql::DateTime::fromLocal(end.year(), end.month(), end.day());
    } else {
        r.endDate.reset();
    }
    if (!record_) r.createdAt = context_.now();
    r.updatedAt = context_.now();
    // An edit changes the content, so an entry pushed earlier counts as not pushed again.
    r.isPushed = false;
    return r;
}

// The returned text is the success notice. Failures leave as exceptions, worded by the callback
// given to setErrorText.
QString EmployeeJobHistoryDialog::save()
{
    const EmployeeJobHistory record = JobHistoryRules::checked(currentRecord());
    EmployeeService service(context_);
    // An update needs an id to find its row, so a record with a missing or empty id is created
    // instead.
    if (!record_ || !record_->id || record_->id->isEmpty()) {
        (void)service.createEmployeeJobHistory(record);
        return inLanguage(JobHistoryRules::outcomeText(true, true));
    }
    const bool replaced = service.updateEmployeeJobHistory(record);
    // Nothing replaced is a failure the user must see, not a success.
    if (!replaced) throw HrRuleError(inLanguage(JobHistoryRules::outcomeText(false, false)));
    return inLanguage(JobHistoryRules::outcomeText(false, true));
}

}  // namespace orvo

#include "moc_employee_job_history_dialog.cpp"
