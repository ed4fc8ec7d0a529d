#include "app/features/hr/pages/position_dialog.h"

#include "app/features/hr/services/employee_service.h"
#include "app/features/hr/services/job_position_service.h"
#include "app/features/hr/services/organization_service.h"
#include "app/l10n/app_localizations.h"

#include <QLineEdit>

#include <cmath>

namespace orvo {

namespace {

// The header in the page's language; the fields stay English in both.
HrFormDialog::Texts positionTexts(bool editing)
{
    const bool en = AppLocalizations::of().localeName() == QLatin1String("en");
    if (editing)
        return {en ? QStringLiteral("Edit Position") : QStringLiteral("تعديل المنصب"),
                en ? QStringLiteral("Update position information") : QStringLiteral("تحديث معلومات المنصب"),
                QStringLiteral("Update"), QStringLiteral("position")};
    return {en ? QStringLiteral("Add Position") : QStringLiteral("إضافة منصب"),
            en ? QStringLiteral("Create a new position") : QStringLiteral("إنشاء منصب جديد"), QStringLiteral("Create"),
            QStringLiteral("position")};
}

const QString kFteProblem = QStringLiteral("FTE must be a number above 0 and at most 1");

}  // namespace

std::optional<double> PositionDialog::fteOf(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // One position is at most one full-time post; "inf" and "nan" read as numbers.
    if (!ok || !std::isfinite(value) || !(value > 0.0) || value > 1.0) return std::nullopt;
    return value;
}

PositionDialog::PositionDialog(HrServiceContext context, std::optional<Position> position, QWidget* parent)
    : HrFormDialog(positionTexts(position.has_value()), parent), context_(std::move(context)),
      position_(std::move(position))
{
    setObjectName(QStringLiteral("positionDialog"));
    code_ = addLineField(QStringLiteral("positionCode"), QStringLiteral("Position Code"), QStringLiteral("e.g., POS-001"),
                         {}, QStringLiteral("Optional unique identifier"));
    job_ = addChoice(QStringLiteral("positionJob"), QStringLiteral("Job *"), QString(), QStringLiteral("Job is required"),
                     false, QStringLiteral("Select the job this position is for"));
    department_ = addChoice(QStringLiteral("positionDepartment"), QStringLiteral("Department"), QString(), {}, false,
                            QStringLiteral("Optional department assignment"));
    status_ = addChoice(QStringLiteral("positionStatus"), QStringLiteral("Status"), QString());
    status_->setChoices({{QStringLiteral("Vacant"), QStringLiteral("vacant")},
                         {QStringLiteral("Filled"), QStringLiteral("filled")},
                         {QStringLiteral("On Hold"), QStringLiteral("on_hold")}});
    fte_ = addLineField(QStringLiteral("positionFte"), QStringLiteral("FTE (Full-Time Equivalent)"),
                        QStringLiteral("1.0"), [](const QString& text) { return fteOf(text) ? QString() : kFteProblem; },
                        QStringLiteral("e.g., 1.0 for full-time, 0.5 for half-time"));
    owner_ = addChoice(QStringLiteral("positionOwner"), QStringLiteral("Budget Owner"), QString(), {}, false,
                       QStringLiteral("Optional budget owner"));
    employee_ = addChoice(QStringLiteral("positionEmployee"), QStringLiteral("Current Employee"), QString(), {}, false,
                          QStringLiteral("Employee currently in this position"));
    code_->setText(position_ ? position_->positionCode.value_or(QString()) : QString());
    fte_->setText(Position::fteText(position_ ? position_->fte : 1.0));
    status_->select(position_ ? position_->status : QStringLiteral("vacant"), position_ ? position_->status : QString());
    loadData();
    showStatus();
    connect(status_, &QComboBox::currentIndexChanged, this, &PositionDialog::showStatus);
    setSave([this] { return savePosition(); });
    setErrorText(&HrServiceContext::userErrorText);
}

void PositionDialog::loadData()
{
    JobPositionService jobs(context_);
    OrganizationService organization(context_);
    EmployeeService employees(context_);
    std::vector<HrChoice> jobChoices;
    for (const auto& job : jobs.getJobCatalog()) jobChoices.push_back({job.title, job.id});
    job_->setChoices(jobChoices);
    std::vector<HrChoice> departments{{QStringLiteral("None"), std::nullopt}};
    for (const auto& unit : organization.getUnitsByType(QStringLiteral("department")))
        departments.push_back({unit.name, unit.id});
    department_->setChoices(departments);
    std::vector<HrChoice> people{{QStringLiteral("None"), std::nullopt}};
    for (const auto& e : employees.getActiveEmployees()) people.push_back({e.fullName(), e.id});
    owner_->setChoices(people);
    employee_->setChoices(people);

    if (!position_) {
        job_->setCurrentIndex(-1);
        department_->select(std::nullopt);
        owner_->select(std::nullopt);
        employee_->select(std::nullopt);
        return;
    }
    // Stored choices the lists no longer hold (a deleted job, an inactive
    // department, someone who left) are kept under their own names.
    auto jobLabel = [&](const QString& id) { const auto j = jobs.getJobById(id); return j ? j->title : id; };
    auto unitLabel = [&](const QString& id) { const auto u = organization.getUnitById(id); return u ? u->name : id; };
    auto personLabel = [&](const QString& id) { const auto e = employees.getEmployeeById(id); return e ? e->fullName() : id; };
    const auto& p = *position_;
    if (p.jobId) job_->select(p.jobId, jobLabel(*p.jobId));
    else job_->setCurrentIndex(-1);
    department_->select(p.departmentId, p.departmentId ? unitLabel(*p.departmentId) : QString());
    owner_->select(p.budgetOwnerId, p.budgetOwnerId ? personLabel(*p.budgetOwnerId) : QString());
    employee_->select(p.currentEmployeeId, p.currentEmployeeId ? personLabel(*p.currentEmployeeId) : QString());
}

void PositionDialog::showStatus()
{
    setFieldVisible(QStringLiteral("positionEmployee"), status_->value() == QLatin1String("filled"));
}

QString PositionDialog::savePosition()
{
    Position position;
    if (position_) {
        position.id = position_->id;
        position.remoteId = position_->remoteId;
        position.locationId = position_->locationId;
    }
    const QString code = code_->text().trimmed();
    position.positionCode = code.isEmpty() ? std::nullopt : std::optional<QString>(code);
    position.jobId = job_->value();
    position.departmentId = department_->value();
    position.status = status_->value().value_or(QStringLiteral("vacant"));
    position.fte = *fteOf(fte_->text());
    position.budgetOwnerId = owner_->value();
    // Only a filled position has someone in it.
    if (position.status == QLatin1String("filled")) position.currentEmployeeId = employee_->value();
    position.updatedAt = context_.now();
    position.isPushed = false;
    JobPositionService jobs(context_);
    if (position.id) {
        if (!jobs.updatePosition(position)) throw HrRuleError(QStringLiteral("it no longer exists"));
        return QStringLiteral("Position updated successfully");
    }
    (void)jobs.createPosition(position);
    return QStringLiteral("Position created successfully");
}

}  // namespace orvo

#include "moc_position_dialog.cpp"
