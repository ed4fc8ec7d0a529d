/*
 * Edits an organisational unit and its place in the hierarchy, and stores it through
 * OrganizationService. The constructor creates the fields and fills the plain ones, then loadData
 * fills the parent and manager pickers, which need the services. The parent picker is where the
 * hierarchy is kept free of loops, since units that would close one are never offered.
 * saveDepartment collects the fields into a unit and passes it on, with "None" in a picker
 * arriving as an empty optional.
 */
#include "app/features/hr/pages/department_dialog.h"

#include "app/features/hr/pages/hr_page_words.h"
#include "app/features/hr/pages/hr_record_save.h"

#include "app/features/hr/services/employee_service.h"
#include "app/features/hr/services/organization_service.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace orvo {

namespace {

HrFormDialog::Texts textsFor(bool editing)
{
    if (editing)
        return {HrPageWords()("Edit Department", "تعديل القسم"), HrPageWords()("Update department information", "تحديث معلومات القسم"),
                HrPageWords()("Update", "تحديث"), QStringLiteral("department")};
    return {HrPageWords()("Add Department", "إضافة قسم"), HrPageWords()("Create a new department", "إنشاء قسم جديد"), HrPageWords()("Create", "إنشاء"),
            QStringLiteral("department")};
}

// Gives a unit as its name with the type in brackets, such as "Sales (department)". English shows
// the type as stored. Otherwise "department" becomes "Department" before label() is asked, the
// same form the type picker uses. The empty check comes first because at(0) needs at least one
// character.
QString unitLabel(const OrganizationalUnit& unit)
{
    const HrPageWords words;
    const QString type = words.english || unit.type.isEmpty() ? unit.type : words.label(unit.type.at(0).toUpper() + unit.type.mid(1));
    return unit.name + QStringLiteral(" (") + type + QLatin1Char(')');
}

// Trimming removes the joining space when one name is empty: "" and "Ali" give "Ali", not " Ali".
QString managerLabel(const Employee& e) { return (e.firstName + QLatin1Char(' ') + e.lastName).trimmed(); }

}  // namespace

// loadData comes last because it works on parent_ and manager_, which must exist by then. It
// queries the services before the constructor returns, so the dialog opens with its pickers
// filled.
DepartmentDialog::DepartmentDialog(HrServiceContext context, std::optional<OrganizationalUnit> unit, QWidget* parent)
    : HrFormDialog(textsFor(unit.has_value()), parent), context_(std::move(context)), unit_(std::move(unit))
{
    setObjectName(QStringLiteral("departmentDialog"));
    name_ = addLineField(QStringLiteral("departmentName"), HrPageWords()("Department Name *", "اسم القسم *"),
                         HrPageWords()("e.g., Human Resources, IT, Sales", "مثال: الموارد البشرية، تقنية المعلومات، المبيعات"), [](const QString& text) {
                             return text.trimmed().isEmpty() ? HrPageWords()("Department name is required", "اسم القسم مطلوب") : QString();
                         });
    type_ = addChoice(QStringLiteral("departmentType"), HrPageWords()("Type *", "النوع *"), QString(),
                      HrPageWords()("Type is required", "النوع مطلوب"));
    std::vector<HrChoice> types;
    // at(0) assumes that no entry of OrganizationalUnit::types is empty. The capitalised form
    // serves only the label; the value stays as stored.
    for (const QString& type : OrganizationalUnit::types) types.push_back({HrPageWords().label(type.at(0).toUpper() + type.mid(1)), type});
    type_->setChoices(types);
    parent_ = addChoice(QStringLiteral("departmentParent"), HrPageWords()("Parent Unit", "الوحدة الأم"),
                        HrPageWords()("Select parent unit (optional)", "اختر الوحدة الأم (اختياري)"));
    manager_ = addChoice(QStringLiteral("departmentManager"), HrPageWords()("Manager", "المدير"),
                         HrPageWords()("Select manager (optional)", "اختر المدير (اختياري)"));
    description_ = addTextArea(QStringLiteral("departmentDescription"), HrPageWords()("Description", "الوصف"),
                               HrPageWords()("Optional description of the department", "وصف القسم (اختياري)"));
    name_->setText(unit_ ? unit_->name : QString());
    description_->setPlainText(unit_ ? unit_->description.value_or(QString()) : QString());
    type_->select(unit_ ? unit_->type : QStringLiteral("department"));
    setSave([this] { return saveDepartment(); });
    setErrorText(&HrServiceContext::userErrorText);
    loadData();
}

// In both pickers the choices are set first and the stored value is selected after, so that the
// selection is matched against the finished list.
void DepartmentDialog::loadData()
{
    OrganizationService organization(context_);
    const std::optional<QString> ownId = unit_ ? unit_->id : std::nullopt;
    // The unit itself and everything below it would make a loop.
    QSet<QString> excluded;
    // For a unit A with B below it and C below B, the set is {A, B, C}; putting A under C would
    // give the chain A, C, B, A. A new unit has no id and nothing below it, so nothing is
    // excluded.
    if (ownId) excluded = organization.getDescendantIds(*ownId) << *ownId;
    // "None" carries an empty optional as its value. It is an ordinary choice, and it is how a
    // user detaches a unit from its parent.
    std::vector<HrChoice> parents{{HrPageWords()("None", "لا يوجد"), std::nullopt}};
    for (const auto& unit : organization.getOrgChart())
        if (unit.id && !excluded.contains(*unit.id)) parents.push_back({unitLabel(unit), unit.id});
    parent_->setChoices(parents);

    std::vector<HrChoice> managers{{HrPageWords()("None", "لا يوجد"), std::nullopt}};
    EmployeeService employees(context_);
    for (const auto& e : employees.getActiveEmployees()) managers.push_back({managerLabel(e), e.id});
    manager_->setChoices(managers);

    // The stored parent may be absent from the list above, so its label is fetched by id and
    // passed to select(). If that look-up finds nothing either, the label stays empty but the id
    // is still handed over.
    const auto parentId = unit_ ? unit_->parentId : std::nullopt;
    QString parentLabel;
    if (parentId)
        if (const auto stored = organization.getUnitById(*parentId)) parentLabel = unitLabel(*stored);
    parent_->select(parentId, parentLabel);
    // The list holds active employees only, so a manager who is no longer active is found through
    // getEmployeeById and still appears by name.
    const auto managerId = unit_ ? unit_->managerId : std::nullopt;
    QString shownManager;
    if (managerId)
        if (const auto stored = employees.getEmployeeById(*managerId)) shownManager = managerLabel(*stored);
    manager_->select(managerId, shownManager);
}

QString DepartmentDialog::saveDepartment()
{
    OrganizationalUnit unit = hr_fields::underIdentityOf(unit_);
    if (unit_) {
        // The form does not show whether a unit is active, so an edit copies the stored flag. A
        // new unit keeps what the record starts with.
        unit.isActive = unit_->isActive;
    }
    unit.name = name_->text().trimmed();
    unit.type = type_->value().value_or(QString());
    // An empty optional is assigned as it is, so choosing "None" clears a stored parent. The
    // manager works the same way.
    unit.parentId = parent_->value();
    unit.managerId = manager_->value();
    unit.description = trimmedOrNone(description_->toPlainText());
    return saveRecord(context_, unit, &OrganizationService::updateUnit, &OrganizationService::createUnit,
                      HrPageWords()("Department updated successfully", "تم تحديث القسم بنجاح"),
                      HrPageWords()("Department created successfully", "تم إنشاء القسم بنجاح"));
}

}  // namespace orvo

#include "moc_department_dialog.cpp"
