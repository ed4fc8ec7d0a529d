#include "app/features/hr/pages/employee_job_history_dialog.h"

#include "app/features/hr/services/employee_service.h"
#include "app/features/hr/services/job_history_rules.h"
#include "app/features/hr/services/job_position_service.h"
#include "app/features/hr/services/organization_service.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>

namespace orvo {

namespace {

HrFormDialog::Texts jobHistoryTexts(bool editing)
{
    return {editing ? QStringLiteral("Edit Job History") : QStringLiteral("Add Job History"),
            editing ? QStringLiteral("Update job history information") : QStringLiteral("Create a new job history record"),
            editing ? QStringLiteral("Update") : QStringLiteral("Create"), QStringLiteral("job history")};
}

QDate localDate(const sql::DateTime& value) { return value.toLocal().toQDateTime().date(); }

}  // namespace

EmployeeJobHistoryDialog::EmployeeJobHistoryDialog(HrServiceContext context, std::optional<EmployeeJobHistory> record,
                                                   std::optional<QString> employeeId, QWidget* parent)
    : HrFormDialog(jobHistoryTexts(record.has_value()), parent),
      context_(std::move(context)),
      record_(std::move(record)),
      openedAt_(context_.now())
{
    setObjectName(QStringLiteral("employeeJobHistoryDialog"));
    buildFields(employeeId);
    setSave([this] { return save(); });
}

void EmployeeJobHistoryDialog::buildFields(const std::optional<QString>& employeeId)
{
    auto* employee = addChoice(QStringLiteral("employee"), QStringLiteral("Employee *"),
                               QStringLiteral("Select employee"), QStringLiteral("Employee is required"));
    std::vector<HrChoice> people;
    for (const auto& e : EmployeeService(context_).getAllEmployees()) people.push_back({e.fullName(), e.id});
    employee->setChoices(people);
    auto* job = addChoice(QStringLiteral("job"), QStringLiteral("Job"), QStringLiteral("None"), {}, false,
                          QStringLiteral("Optional job reference"));
    std::vector<HrChoice> jobs{{QStringLiteral("None"), std::nullopt}};
    for (const auto& j : JobPositionService(context_).getJobCatalog()) jobs.push_back({j.title, j.id});
    job->setChoices(jobs);
    auto* title = addLineField(QStringLiteral("jobTitle"), QStringLiteral("Job Title *"),
                               QStringLiteral("e.g., Software Engineer"), [](const QString& text) {
                                   return text.trimmed().isEmpty() ? QStringLiteral("Job title is required")
                                                                   : QString();
                               });
    auto* grade = addLineField(QStringLiteral("jobGrade"), QStringLiteral("Job Grade"), QStringLiteral("e.g., P3, L4"));
    auto* department = addChoice(QStringLiteral("department"), QStringLiteral("Department"), QStringLiteral("None"));
    std::vector<HrChoice> units{{QStringLiteral("None"), std::nullopt}};
    for (const auto& u : OrganizationService(context_).getUnitsByType(QStringLiteral("department")))
        units.push_back({u.name, u.id});
    department->setChoices(units);
    const QDate today = localDate(openedAt_);
    auto* effective = addDate(QStringLiteral("effectiveDate"), QStringLiteral("Effective Date *"), QDate(2000, 1, 1),
                              today);
    auto* ended = addCheck(QStringLiteral("ended"), QStringLiteral("Position ended"),
                           QStringLiteral("Leave unticked for current position"));
    auto* end = addDate(QStringLiteral("endDate"), QStringLiteral("End Date"), QDate(2000, 1, 1), QDate(2100, 1, 1));
    // Day/month/year numbers without leading zeros, as the employee page shows its dates.
    for (QDateEdit* date : {effective, end}) date->setDisplayFormat(QStringLiteral("d/M/yyyy"));
    connect(ended, &QCheckBox::toggled, this, [this](bool on) { setFieldVisible(QStringLiteral("endDate"), on); });
    const QString unlisted = QStringLiteral("(no longer listed)");
    if (record_) {
        employee->select(record_->employeeId, unlisted);
        job->select(record_->jobId, unlisted);
        department->select(record_->departmentId, unlisted);
        title->setText(record_->jobTitle);
        grade->setText(record_->jobGrade.value_or(QString()));
        effective->setMinimumDate(qMin(QDate(2000, 1, 1), localDate(record_->effectiveDate)));
        effective->setDate(localDate(record_->effectiveDate));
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
    EmployeeJobHistory r = record_.value_or(EmployeeJobHistory{});
    r.employeeId = findChild<HrChoiceField*>(QStringLiteral("employee"))->value().value_or(QString());
    r.jobId = findChild<HrChoiceField*>(QStringLiteral("job"))->value();
    r.positionId.reset();
    r.departmentId = findChild<HrChoiceField*>(QStringLiteral("department"))->value();
    r.jobTitle = findChild<QLineEdit*>(QStringLiteral("jobTitle"))->text();
    r.jobGrade = findChild<QLineEdit*>(QStringLiteral("jobGrade"))->text();
    const QDate effective = findChild<QDateEdit*>(QStringLiteral("effectiveDate"))->date();
    // An untouched date keeps its time of day: the stored one, or the moment the dialog opened.
    const sql::DateTime initial = record_ ? record_->effectiveDate : openedAt_;
    r.effectiveDate = effective == localDate(initial)
                          ? initial
                          : sql::DateTime::fromLocal(effective.year(), effective.month(), effective.day());
    if (findChild<QCheckBox*>(QStringLiteral("ended"))->isChecked()) {
        const QDate end = findChild<QDateEdit*>(QStringLiteral("endDate"))->date();
        r.endDate = sql::DateTime::fromLocal(end.year(), end.month(), end.day());
    } else {
        r.endDate.reset();
    }
    if (!record_) r.createdAt = context_.now();
    r.updatedAt = context_.now();
    r.isPushed = false;
    return r;
}

QString EmployeeJobHistoryDialog::save()
{
    const EmployeeJobHistory record = JobHistoryRules::checked(currentRecord());
    EmployeeService service(context_);
    if (!record_ || !record_->id || record_->id->isEmpty()) {
        (void)service.createEmployeeJobHistory(record);
        return JobHistoryRules::outcomeText(true, true);
    }
    const bool replaced = service.updateEmployeeJobHistory(record);
    // Nothing replaced is a failure the user must see, not a success.
    if (!replaced) throw HrRuleError(JobHistoryRules::outcomeText(false, false));
    return JobHistoryRules::outcomeText(false, true);
}

}  // namespace orvo

#include "moc_employee_job_history_dialog.cpp"
