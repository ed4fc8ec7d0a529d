/*
 * Shows the form for adding or editing a job position and saves what it holds. The constructor
 * makes the fields, puts in the stored or default values, and has loadData fill the choice lists
 * from the services before picking the stored entries. The status decides whether the employee
 * field is visible and, on saving, whether an employee is written at all. An empty position_ means
 * a new record throughout. savePosition builds a fresh record from the fields and passes it on
 * with both the update and the create call.
 */
#include "app/features/hr/pages/position_dialog.h"

#include "app/features/hr/pages/hr_page_words.h"
#include "app/features/hr/pages/hr_record_save.h"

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
    // Compares the whole locale name, so anything other than "en" takes the Arabic title and
    // subtitle.
    const bool en = AppLocalizations::of().localeName() == QLatin1String("en");
    if (editing)
        return {en ? HrPageWords()("Edit Position", "تعديل الوظيفة") : QStringLiteral("تعديل المنصب"),
                en ? HrPageWords()("Update position information", "تحديث معلومات الوظيفة") : QStringLiteral("تحديث معلومات المنصب"),
                HrPageWords()("Update", "تحديث"), QStringLiteral("position")};
    return {en ? HrPageWords()("Add Position", "إضافة وظيفة") : QStringLiteral("إضافة منصب"),
            en ? HrPageWords()("Create a new position", "إنشاء وظيفة جديدة") : QStringLiteral("إنشاء منصب جديد"), HrPageWords()("Create", "إنشاء"),
            QStringLiteral("position")};
}

const QString kFteProblem = HrPageWords()("FTE must be a number above 0 and at most 1", "يجب أن تكون نسبة الدوام رقماً أكبر من 0 وحتى 1");

}  // namespace

// Reads an FTE and gives nothing for text it refuses: " 0.5 " gives 0.5 and "1" gives 1, while "",
// "0", "1.5" and "abc" give none. The parse uses the C locale whatever the page's language, so
// "0,5" is refused as well. Both the field's check and savePosition go through here, which keeps
// them to one rule.
std::optional<double> PositionDialog::fteOf(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // One position is at most one full-time post; "inf" and "nan" read as numbers.
    if (!ok || !std::isfinite(value) || !(value > 0.0) || value > 1.0) return std::nullopt;
    return value;
}

// The base class is initialised first, so has_value() is read before position is moved into
// position_.
PositionDialog::PositionDialog(HrServiceContext context, std::optional<Position> position, QWidget* parent)
    : HrFormDialog(positionTexts(position.has_value()), parent), context_(std::move(context)),
      position_(std::move(position))
{
    setObjectName(QStringLiteral("positionDialog"));
    code_ = addLineField(QStringLiteral("positionCode"), HrPageWords()("Position Code", "رمز الوظيفة"), HrPageWords()("e.g., POS-001", "مثال: POS-001"),
                         {}, HrPageWords()("Optional unique identifier", "معرّف فريد (اختياري)"));
    job_ = addChoice(QStringLiteral("positionJob"), HrPageWords()("Job *", "المسمى الوظيفي *"), QString(), HrPageWords()("Job is required", "المسمى الوظيفي مطلوب"),
                     false, HrPageWords()("Select the job this position is for", "اختر المسمى الوظيفي لهذه الوظيفة"));
    department_ = addChoice(QStringLiteral("positionDepartment"), HrPageWords()("Department", "القسم"), QString(), {}, false,
                            HrPageWords()("Optional department assignment", "القسم (اختياري)"));
    status_ = addChoice(QStringLiteral("positionStatus"), HrPageWords()("Status", "الحالة"), QString());
    status_->setChoices({{HrPageWords()("Vacant", "شاغرة"), QStringLiteral("vacant")},
                         {HrPageWords()("Filled", "مشغولة"), QStringLiteral("filled")},
                         {HrPageWords()("On Hold", "معلقة"), QStringLiteral("on_hold")}});
    // The check answers with an empty string when the text is fine and with the message to show
    // when it is not.
    fte_ = addLineField(QStringLiteral("positionFte"), HrPageWords()("FTE (Full-Time Equivalent)", "نسبة الدوام الكامل"),
                        QStringLiteral("1.0"), [](const QString& text) { return fteOf(text) ? QString() : kFteProblem; },
                        HrPageWords()("e.g., 1.0 for full-time, 0.5 for half-time", "مثال: 1.0 للدوام الكامل، 0.5 لنصف الدوام"));
    owner_ = addChoice(QStringLiteral("positionOwner"), HrPageWords()("Budget Owner", "مسؤول الميزانية"), QString(), {}, false,
                       HrPageWords()("Optional budget owner", "مسؤول الميزانية (اختياري)"));
    employee_ = addChoice(QStringLiteral("positionEmployee"), HrPageWords()("Current Employee", "الموظف الحالي"), QString(), {}, false,
                          HrPageWords()("Employee currently in this position", "الموظف الذي يشغل هذه الوظيفة حالياً"));
    code_->setText(position_ ? position_->positionCode.value_or(QString()) : QString());
    fte_->setText(Position::fteText(position_ ? position_->fte : 1.0));
    // The stored status doubles as its own label, for a value that is not among the three choices.
    status_->select(position_ ? position_->status : QStringLiteral("vacant"), position_ ? position_->status : QString());
    loadData();
    // Called by hand because the signal is connected just after, so the selection made above has
    // not reached it.
    showStatus();
    connect(status_, &QComboBox::currentIndexChanged, this, &PositionDialog::showStatus);
    setSave([this] { return savePosition(); });
    setErrorText(&HrServiceContext::userErrorText);
}

// Fills the lists before selecting, since a selection needs its entries in place. Errors from the
// services are not caught here and so leave the constructor.
void PositionDialog::loadData()
{
    JobPositionService jobs(context_);
    OrganizationService organization(context_);
    EmployeeService employees(context_);
    std::vector<HrChoice> jobChoices;
    for (const auto& job : jobs.getJobCatalog()) jobChoices.push_back({job.title, job.id});
    job_->setChoices(jobChoices);
    // "None" carries no id, so choosing it clears the department; the people list below starts the
    // same way. The job list has no such entry because a job is required.
    std::vector<HrChoice> departments{{HrPageWords()("None", "لا يوجد"), std::nullopt}};
    for (const auto& unit : organization.getUnitsByType(QStringLiteral("department")))
        departments.push_back({unit.name, unit.id});
    department_->setChoices(departments);
    std::vector<HrChoice> people{{HrPageWords()("None", "لا يوجد"), std::nullopt}};
    for (const auto& e : employees.getActiveEmployees()) people.push_back({e.fullName(), e.id});
    owner_->setChoices(people);
    employee_->setChoices(people);

    if (!position_) {
        // Leaves the job unpicked, so the user has to choose one and does not save the first in
        // the list by accident.
        job_->setCurrentIndex(-1);
        department_->select(std::nullopt);
        owner_->select(std::nullopt);
        employee_->select(std::nullopt);
        return;
    }
    // Stored choices the lists no longer hold (a deleted job, an inactive
    // department, someone who left) are kept under their own names.
    auto jobLabel = [&](const QString& id) { const auto j = jobs.getJobById(id); return j ? j->title : id; };
    // The three lookups fall back to the bare id when the record itself cannot be found, so the
    // stored choice still has a label.
    auto unitLabel = [&](const QString& id) { const auto u = organization.getUnitById(id); return u ? u->name : id; };
    auto personLabel = [&](const QString& id) { const auto e = employees.getEmployeeById(id); return e ? e->fullName() : id; };
    const auto& p = *position_;
    // Labels are looked up just for ids that are set; dereferencing an empty one would be
    // undefined.
    if (p.jobId) job_->select(p.jobId, jobLabel(*p.jobId));
    else job_->setCurrentIndex(-1);
    department_->select(p.departmentId, p.departmentId ? unitLabel(*p.departmentId) : QString());
    owner_->select(p.budgetOwnerId, p.budgetOwnerId ? personLabel(*p.budgetOwnerId) : QString());
    employee_->select(p.currentEmployeeId, p.currentEmployeeId ? personLabel(*p.currentEmployeeId) : QString());
}

// Hides the field without clearing it, so switching from Filled to Vacant and back keeps the
// chosen employee while the dialog is open.
void PositionDialog::showStatus()
{
    setFieldVisible(QStringLiteral("positionEmployee"), status_->value() == QLatin1String("filled"));
}

QString PositionDialog::savePosition()
{
    Position position = hr_fields::underIdentityOf(position_);
    if (position_) {
        // The form has no field for the location, so the stored one is carried over by hand.
        position.locationId = position_->locationId;
    }
    const QString code = code_->text().trimmed();
    // A code that is blank after trimming is stored as no code, not as an empty string.
    position.positionCode = code.isEmpty() ? std::nullopt : std::optional<QString>(code);
    position.jobId = job_->value();
    position.departmentId = department_->value();
    position.status = status_->value().value_or(QStringLiteral("vacant"));
    // Relies on the field's check having passed: fteOf gives nothing for refused text, and that
    // must not be dereferenced.
    position.fte = *fteOf(fte_->text());
    position.budgetOwnerId = owner_->value();
    // Only a filled position has someone in it.
    if (position.status == QLatin1String("filled")) position.currentEmployeeId = employee_->value();
    // The string returned here becomes the result of the save callback set in the constructor.
    return saveRecord(context_, position, &JobPositionService::updatePosition, &JobPositionService::createPosition,
                      HrPageWords()("Position updated successfully", "تم تحديث الوظيفة بنجاح"),
                      HrPageWords()("Position created successfully", "تم إنشاء الوظيفة بنجاح"));
}

}  // namespace orvo

#include "moc_position_dialog.cpp"
