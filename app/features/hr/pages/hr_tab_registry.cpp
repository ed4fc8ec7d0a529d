/*
 * Builds the table that says which tabs the people screen has and how each one looks. A row is
 * written as nested calls: tab() turns texts and bit sets into an item, withIcon() and withPage()
 * take that item by value and hand it back with one field changed, and signedIn() wraps a page
 * maker as the item's builder. buildCategories() gathers the rows in display order and
 * hrTabCategories() keeps the result. Two separate bit sets run through it: `takes` names the
 * shell values a page receives, `controls` the header controls shown above it.
 */
#include "app/features/hr/pages/hr_tab_registry.h"

#include "app/features/hr/pages/accrual_rules_page.h"
#include "app/features/hr/pages/leave_management_page.h"
#include "app/features/hr/pages/pay_records_pages.h"
#include "app/features/hr/pages/payroll_exports_page.h"
#include "app/features/hr/pages/time_attendance_page.h"
#include "app/features/hr/pages/calibration_sessions_page.h"
#include "app/features/hr/pages/career_paths_page.h"
#include "app/features/hr/pages/departments_page.h"
#include "app/features/hr/pages/hr_page_words.h"
#include "app/features/hr/pages/feedback_page.h"
#include "app/features/hr/pages/goals_page.h"
#include "app/features/hr/pages/reviews_page.h"
#include "app/features/hr/pages/skills_page.h"
#include "app/features/hr/pages/succession_plans_page.h"
#include "app/features/hr/pages/talent_pools_page.h"
#include "app/features/hr/pages/talent_profiles_page.h"
#include "app/features/hr/pages/employee_screens.h"
#include "app/features/hr/pages/holidays_page.h"
#include "app/features/hr/pages/hr_record_page.h"
#include "app/features/hr/pages/jobs_page.h"
#include "app/features/hr/pages/positions_page.h"
#include "app/features/hr/pages/applications_page.h"
#include "app/features/hr/pages/interviews_page.h"
#include "app/features/hr/pages/job_requisitions_page.h"
#include "app/features/hr/pages/offers_page.h"
#include "app/features/hr/pages/onboarding_checklists_page.h"
#include "app/features/hr/pages/onboarding_tasks_page.h"
#include "app/l10n/app_localizations.h"

namespace orvo {

// Only the exact locale name "en" selects English; under another name the Arabic is used where
// there is one. The empty check comes first so that a text such as "Career Paths", given in
// English alone, still shows something under Arabic.
QString HrText::in(const AppLocalizations& l) const
{
    if (arabic.isEmpty() || l.localeName() == QLatin1String("en")) return english;
    return arabic;
}

// An empty result means the tab names no action at all, as with Attendance and Payslips. The
// language is chosen at each call, so the table itself holds nothing tied to the current locale.
std::optional<QString> HrTabItem::getActionLabel(const AppLocalizations& l) const
{
    if (!actionLabel) return std::nullopt;
    return actionLabel->in(l);
}

namespace {

// Both literals are read as UTF-8, which the Arabic ones need: read as Latin-1, each byte would
// become a character of its own. Leaving out the second argument gives an empty Arabic text, which
// HrText::in() answers with the English.
HrText t(const char* english, const char* arabic = "")
{
    return HrText{QString::fromUtf8(english), QString::fromUtf8(arabic)};
}

// This is set up while the program's static objects are being constructed, so hrTabCategories()
// must not be called from another file's static initializer: the order between files is not fixed,
// and this text might not exist yet.
const HrText kAllStatus = t("All Status", "جميع الحالات");

// Makes the options of a status menu, with the catch-all entry in front. The pair {"pending",
// "Pending"} becomes an option whose value is "pending", whose English label is "Pending" and
// whose Arabic is whatever arabicLabel() gives for "Pending".
std::vector<HrFilterOption> statusOptions(std::initializer_list<std::pair<const char*, const char*>> rest)
{
    // The value "all" must stay the same string as the default filter that tab() sets, or the
    // default would name an option the menu does not have.
    std::vector<HrFilterOption> options{{QStringLiteral("all"), kAllStatus}};
    // The statuses read in Arabic as the cards' badges do.
    for (const auto& [value, label] : rest)
        options.push_back({QString::fromUtf8(value), HrText{QString::fromUtf8(label), arabicLabel(QString::fromUtf8(label))}});
    return options;
}

// Each control is a bit of its own, so a row can join several with `|`. The `takes` flags are
// plain unsigned numbers too, so swapping the two arguments of tab() would compile without
// complaint and give wrong flags.
enum Controls : unsigned { none = 0, search = 1, plainFilter = 2, filterMenu = 4, exportButton = 8, viewToggle = 16 };

// Fills an item from one row of the table, leaving the plus icon and an empty builder for
// withIcon() and withPage() to replace. As an example, `search | filterMenu` is 1 + 4 = 5: the
// search bit is set, 5 & 6 is 4 and so shows the filter, while 5 & 8 and 5 & 16 are zero and leave
// export and the view toggle hidden.
HrTabItem tab(HrText label, unsigned takes, std::optional<HrText> action, const char* key, unsigned controls,
              std::vector<HrFilterOption> options = {})
{
    HrTabItem item;
    item.label = std::move(label);
    item.takes = takes;
    item.actionLabel = std::move(action);
    // A null key leaves actionKey without a value, which is different from holding an empty
    // string. The check is needed before the conversion because QString::fromLatin1 turns a null
    // pointer into a string, and the optional would then count as set.
    if (key) item.actionKey = QString::fromLatin1(key);
    item.showSearch = controls & search;
    // Either filter bit shows the filter control. The rows with filterMenu also pass a list of
    // options; those with plainFilter pass none and so get no default filter.
    item.showFilter = controls & (plainFilter | filterMenu);
    item.showExport = controls & exportButton;
    item.showViewToggle = controls & viewToggle;
    // This has to run before the options are moved into the item on the next line, since a
    // moved-from vector can no longer be relied on to say whether there were any. A list given to
    // tab() must therefore include an option with the value "all".
    if (!options.empty()) item.defaultFilter = QStringLiteral("all");
    item.filterOptions = std::move(options);
    return item;
}

// A page over the signed-in business's file, whose context the shell hands it.
template <class Make>
HrTabItem::Builder signedIn(Make make)
{
    // Nothing is made while the table is built; a page comes into being when the builder is called
    // with a context. The stated return type turns a maker's own page type, such as the
    // HrRecordPage of makeInterviewsPage, into the base pointer that Builder promises.
    return [make](const HrServiceContext& context) -> HrTabPage* { return make(context); };
}

// Replaces the default plus glyph. It works on its own copy of the item, so it can wrap a tab()
// call directly and be wrapped by withPage() in turn.
HrTabItem withIcon(HrTabItem item, char16_t icon)
{
    item.actionIcon = icon;
    return item;
}

// An item that does not pass through here keeps an empty builder, and calling an empty
// std::function throws. Whoever reads the table must test the builder first; Documents is the tab
// that has none.
HrTabItem withPage(HrTabItem item, HrTabItem::Builder builder)
{
    item.builder = std::move(builder);
    return item;
}

// These masks describe what the page receives, not what the header shows, so a searchable tab
// needs both takesSearch here and the `search` control in its row.
constexpr unsigned kSearchRefresh = takesSearch | takesOnRefresh;
constexpr unsigned kSearchFilterRefresh = takesSearch | takesFilter | takesOnRefresh;
// Without takesOnRefresh, as Goals, Skills and Profiles are declared.
constexpr unsigned kSearchFilter = takesSearch | takesFilter;

// The order of the push_back calls is the order of the categories, and the order within each
// braced list is the order of the tabs. Elements of a braced list are const, so the vector copies
// them even when they were moved into the list; that cost is paid once.
std::vector<HrTabCategory> buildCategories()
{
    // Dashboard and Employees share this text and the key "add_employee", so their buttons name
    // the same action. A change to one key should be made to both.
    const auto addEmployee = t("Add Employee", "إضافة موظف");
    std::vector<HrTabCategory> c;
    // Two header controls occur in this category alone: Employees shows the export button and
    // Departments the view toggle, the latter together with takesOrgChart.
    c.push_back({t("Core", "الأساسية"), QColor(0x8B, 0x5C, 0xF6), {
        withPage(withIcon(tab(t("Dashboard", "لوحة التحكم"), takesOnViewEmployee | takesRefreshKey, addEmployee,
                              "add_employee", none),
                          kHrPersonAddIcon),
                 signedIn(EmployeeScreens::makeDashboardPage)),
        withPage(withIcon(tab(t("Employees", "الموظفون"), takesSearch | takesOnViewEmployee | takesRefreshKey,
                              addEmployee, "add_employee", search | plainFilter | exportButton),
                          kHrPersonAddIcon),
                 signedIn(EmployeeScreens::makeEmployeesPage)),
        withPage(withIcon(tab(t("Departments", "الأقسام"), takesOrgChart | takesOnRefresh,
                              t("Add Department", "إضافة قسم"), "add_department", viewToggle),
                          kHrBuildingAddIcon),
                 signedIn(makeDepartmentsPage)),
        withPage(tab(t("Jobs", "الوظائف"), kSearchRefresh, t("Add Job", "إضافة وظيفة"), "add_job", search),
                 signedIn(makeJobsPage)),
        withPage(tab(t("Positions", "المناصب"), kSearchRefresh, t("Add Position", "إضافة منصب"), "add_position",
                     search),
                 signedIn(makePositionsPage)),
    }});
    // Attendance and Leave take none of the shell's values and show no header controls. Attendance
    // passes neither a label nor a key, so it has no action either.
    c.push_back({t("Time", "الوقت"), QColor(0x10, 0xB9, 0x81), {
        withPage(tab(t("Attendance", "الحضور"), takesNothing, std::nullopt, nullptr, none),
                 signedIn(makeTimeAttendancePage)),
        withPage(tab(t("Leave", "الإجازات"), takesNothing, t("Request Leave", "طلب إجازة"), "request_leave", none),
                 signedIn(makeLeaveManagementPage)),
        withPage(tab(t("Holidays", "العطلات"), kSearchRefresh, t("Add Holiday", "إضافة عطلة"), "add_holiday", search),
                 signedIn(makeHolidaysPage)),
        withPage(tab(t("Accrual Rules", "قواعد الاستحقاق"), kSearchRefresh,
                     t("Add Accrual Rule", "إضافة قاعدة استحقاق"), "add_accrual_rule", search),
                 signedIn(makeAccrualRulesPage)),
    }});
    c.push_back({t("Payroll", "الرواتب"), QColor(0xF5, 0x9E, 0x0B), {
        withPage(tab(t("Payslips", "قسائم الرواتب"), takesSearch, std::nullopt, nullptr, search),
                 signedIn(makePayslipsPage)),
        withPage(tab(t("Benefits", "المزايا"), takesSearch, t("Add Benefit", "إضافة ميزة"), nullptr, search),
                 signedIn(makeBenefitsPage)),
        withPage(tab(t("Payroll Exports", "تصدير الرواتب"), kSearchFilterRefresh, t("Create Export", "إنشاء تصدير"),
                     "add_payroll_export", search | filterMenu,
                     statusOptions({{"pending", "Pending"}, {"exported", "Exported"}, {"confirmed", "Confirmed"},
                                    {"error", "Error"}})),
                 signedIn(makePayrollExportsPage)),
    }});
    // These labels bring their own Arabic instead of going through arabicLabel(). Only the label
    // is translated; the value is the same in both languages. The vector is moved into its tab
    // below and must not be read after that.
    std::vector<HrFilterOption> goalOptions{{QStringLiteral("all"), kAllStatus},
                                            {QStringLiteral("active"), t("Active", "نشط")},
                                            {QStringLiteral("completed"), t("Completed", "مكتمل")},
                                            {QStringLiteral("cancelled"), t("Cancelled", "ملغي")}};
    c.push_back({t("Performance", "الأداء"), QColor(0xEF, 0x44, 0x44), {
        withPage(tab(t("Goals", "الأهداف"), kSearchFilter, t("Add Goal", "إضافة هدف"), "add_goal",
                     search | filterMenu, std::move(goalOptions)),
                 signedIn(makeGoalsPage)),
        withPage(tab(t("Reviews", "التقييمات"), takesSearch, t("New Review", "تقييم جديد"), "add_review",
                     search | plainFilter),
                 signedIn(makeReviewsPage)),
        withPage(tab(t("Feedback", "الملاحظات"), takesSearch, t("Give Feedback", "إعطاء ملاحظات"), "add_feedback",
                     search),
                 signedIn(makeFeedbackPage)),
        withPage(tab(t("Calibration Sessions", "جلسات المعايرة"), kSearchFilterRefresh, t("Add Session", "إضافة جلسة"),
                     "add_calibration_session", search | filterMenu,
                     statusOptions({{"scheduled", "Scheduled"}, {"in_progress", "In Progress"},
                                    {"completed", "Completed"}, {"cancelled", "Cancelled"}})),
                 signedIn(makeCalibrationSessionsPage)),
    }});
    // The values here are capitalised and may hold a space, as in "Soft Skills", unlike the
    // lower-case status values of the other menus. They are identifiers as well, so rewording a
    // label must leave its value alone.
    std::vector<HrFilterOption> skillOptions{{QStringLiteral("all"), t("All Categories", "جميع الفئات")},
                                             {QStringLiteral("Technical"), t("Technical", "تقني")},
                                             {QStringLiteral("Soft Skills"), t("Soft Skills", "مهارات ناعمة")},
                                             {QStringLiteral("Leadership"), t("Leadership", "قيادة")},
                                             {QStringLiteral("Management"), t("Management", "إدارة")}};
    // The values are numbers kept as text, and the labels present them as lower bounds: "3.0"
    // stands behind "3.0+ Potential".
    std::vector<HrFilterOption> potentialOptions{{QStringLiteral("all"), t("All Potentials", "جميع الإمكانيات")},
                                                 {QStringLiteral("3.0"), t("3.0+ Potential", "إمكانية 3.0+")},
                                                 {QStringLiteral("4.0"), t("4.0+ Potential", "إمكانية 4.0+")}};
    // Documents is put together ahead of its category because tab() has no argument for fixedText.
    // The field must be set before the item is moved into the list below.
    HrTabItem documents = withIcon(tab(t("Documents", "المستندات"), takesNothing, t("Upload Document", "رفع مستند"),
                                       "upload_document", search),
                                   kHrUploadIcon);
    documents.fixedText = t("Documents (Phase 2)");
    c.push_back({t("Talent", "المواهب"), QColor(0x06, 0xB6, 0xD4), {
        withPage(tab(t("Skills", "المهارات"), kSearchFilter, t("Add Skill", "إضافة مهارة"), "add_skill",
                     search | filterMenu, std::move(skillOptions)),
                 signedIn(makeSkillsPage)),
        withPage(tab(t("Profiles", "الملفات الشخصية"), kSearchFilter, t("New Profile", "ملف شخصي جديد"), "add_profile",
                     search | filterMenu, std::move(potentialOptions)),
                 signedIn(makeTalentProfilesPage)),
        withPage(tab(t("Career Paths"), kSearchRefresh, t("Add Career Path"), "add_career_path", search),
                 signedIn(makeCareerPathsPage)),
        withPage(tab(t("Talent Pools", "مجموعات المواهب"), kSearchRefresh, t("Add Talent Pool", "إضافة مجموعة مواهب"),
                     "add_talent_pool", search),
                 signedIn(makeTalentPoolsPage)),
        withPage(tab(t("Succession Plans", "خطط التعاقب"), kSearchFilterRefresh,
                     t("Add Succession Plan", "إضافة خطة تعاقب"), "add_succession_plan", search | filterMenu,
                     statusOptions({{"identified", "Identified"}, {"developing", "Developing"}, {"ready", "Ready"},
                                    {"not_ready", "Not Ready"}})),
                 signedIn(makeSuccessionPlansPage)),
        std::move(documents),
    }});
    c.push_back({t("Onboarding", "التأهيل"), QColor(0x14, 0xB8, 0xA6), {
        withPage(tab(t("Checklists", "قوائم المراجعة"), kSearchRefresh, t("Add Checklist", "إضافة قائمة"),
                     "add_onboarding_checklist", search),
                 signedIn(makeOnboardingChecklistsPage)),
        withPage(tab(t("Tasks", "المهام"), kSearchFilterRefresh, t("Add Task", "إضافة مهمة"), "add_onboarding_task",
                     search | filterMenu,
                     statusOptions({{"pending", "Pending"}, {"in_progress", "In Progress"}, {"completed", "Completed"}})),
                 signedIn(makeOnboardingTasksPage)),
    }});
    // The four recruiting tabs share one shape: search, filter and refresh values, a search box,
    // and a status menu with "all" in front. Applications, for instance, lists six statuses and so
    // offers seven options.
    c.push_back({t("Recruiting", "التوظيف"), QColor(0xEC, 0x48, 0x99), {
        withPage(tab(t("Job Requisitions", "طلبات التوظيف"), kSearchFilterRefresh, t("Add Requisition", "إضافة طلب"),
                     "add_job_requisition", search | filterMenu,
                     statusOptions({{"draft", "Draft"}, {"pending_approval", "Pending Approval"}, {"open", "Open"},
                                    {"filled", "Filled"}, {"cancelled", "Cancelled"}})),
                 signedIn(makeJobRequisitionsPage)),
        withPage(tab(t("Applications", "الطلبات"), kSearchFilterRefresh, t("Add Application", "إضافة طلب تقديم"),
                     "add_application", search | filterMenu,
                     statusOptions({{"applied", "Applied"}, {"screening", "Screening"}, {"interview", "Interview"},
                                    {"offer", "Offer"}, {"hired", "Hired"}, {"rejected", "Rejected"}})),
                 signedIn(makeApplicationsPage)),
        withPage(tab(t("Interviews", "المقابلات"), kSearchFilterRefresh, t("Schedule Interview", "جدولة مقابلة"),
                     "add_interview", search | filterMenu,
                     statusOptions({{"scheduled", "Scheduled"}, {"completed", "Completed"}, {"cancelled", "Cancelled"},
                                    {"no_show", "No Show"}})),
                 signedIn(makeInterviewsPage)),
        withPage(tab(t("Offers", "العروض"), kSearchFilterRefresh, t("Add Offer", "إضافة عرض"), "add_offer",
                     search | filterMenu,
                     statusOptions({{"pending", "Pending"}, {"extended", "Extended"}, {"accepted", "Accepted"},
                                    {"declined", "Declined"}, {"withdrawn", "Withdrawn"}})),
                 signedIn(makeOffersPage)),
    }});
    return c;
}

}  // namespace

// A local static is constructed once, on the first call, and lives until the program ends, so
// references to its categories and tabs stay valid. Texts are held in both languages, which means
// that a language switch needs no rebuild.
const std::vector<HrTabCategory>& hrTabCategories()
{
    static const std::vector<HrTabCategory> categories = buildCategories();
    return categories;
}

}  // namespace orvo
