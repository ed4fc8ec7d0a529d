/*
 * Lists the units of type "department" with their headcounts, using an HrRecordFamily handed to
 * HrRecordPage. The loader joins two results of OrganizationService, the units and a map of counts
 * by unit id, into DepartmentEntry records. The card draws from such an entry, while the dialog
 * receives only its unit.
 */
#include "app/features/hr/pages/departments_page.h"

#include "app/features/hr/pages/department_dialog.h"
#include "app/features/hr/pages/hr_page_words.h"
#include "app/features/hr/pages/hr_record_dialogs.h"
#include "app/features/hr/pages/hr_record_loads.h"
#include "app/features/hr/pages/hr_record_page.h"
#include "app/features/hr/services/organization_service.h"

namespace orvo {

namespace {

struct DepartmentEntry {
    OrganizationalUnit unit;
    int headcount = 0;
};

constexpr char16_t kBusinessIcon = 0xe0af;

}  // namespace

// Only exactly 1 takes the singular in English: 0 gives "0 employees" and 1 gives "1 employee".
// Arabic uses one word for every count.
QString employeeCountText(int count)
{
    const HrPageWords w;
    if (!w.english) return QString::number(count) + QStringLiteral(" موظف");
    return QString::number(count) + (count == 1 ? QStringLiteral(" employee") : QStringLiteral(" employees"));
}

HrRecordPage* makeDepartmentsPage(const HrServiceContext& context)
{
    HrRecordFamily family;
    loadRecords(family, context, [](const HrServiceContext& here) {
        OrganizationService organization(here);
        // Only this type is listed. The dialog can store other types, so a unit whose type is
        // changed there no longer belongs to this list.
        const auto units = organization.getUnitsByType(QStringLiteral("department"));
        // One call brings the counts of all units, which saves a query per department. A unit
        // missing from the map counts as 0.
        const auto counts = organization.getUnitHeadcounts();
        std::vector<QVariant> records;
        records.reserve(units.size());
        for (const auto& unit : units)
            records.push_back(QVariant::fromValue(DepartmentEntry{unit, counts.value(unit.id.value_or(QString()))}));
        return records;
    });
    family.card = [](const QVariant& record) {
        const auto entry = record.value<DepartmentEntry>();
        HrCard card;
        card.title = entry.unit.name;
        card.subtitle = entry.unit.description.value_or(HrPageWords()("Department", "قسم"));
        card.chips = {employeeCountText(entry.headcount)};
        card.icon = kBusinessIcon;
        return card;
    };
    const HrPageWords words;
    family.setEmptyState(0,
                         words("No departments yet", "لا توجد أقسام بعد"),
                         words("Create your first department to get started", "أنشئ أول قسم للبدء"));
    family.orgChartText = words("Org Chart View (Coming soon)", "عرض الهيكل التنظيمي (قريباً)");
    openRecordsIn<DepartmentDialog>(
        family, context, [](const QVariant& record) { return record.value<DepartmentEntry>().unit; }, RecordDialogAdds::no);
    return HrRecordPage::create(std::move(family), QStringLiteral("departmentsPage"));
}

}  // namespace orvo

