/*
 * Builds a form for one new onboarding task and stores it through OnboardingService. The
 * constructor lays out the fields, fills the choices from the active employees and checklists, and
 * hands the base dialog its save and error callbacks. On a save, saveTask() gathers the fields
 * into an OnboardingTask and returns the success text. Each choice pairs a shown label with a
 * stored value, so what is saved does not depend on the page's language.
 */
#include "app/features/hr/pages/onboarding_task_dialog.h"

#include "app/features/hr/pages/hr_page_words.h"

#include "app/features/hr/pages/recruiting_page_style.h"
#include "app/features/hr/services/employee_service.h"
#include "app/features/hr/services/onboarding_service.h"


#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>

namespace orvo {

OnboardingTaskDialog::OnboardingTaskDialog(HrServiceContext context, QWidget* parent)
    : HrFormDialog({HrPageWords()("Add Onboarding Task", "إضافة مهمة تأهيل"), QString(), HrPageWords()("Add Task", "إضافة مهمة"), QStringLiteral("task")},
                   parent),
      context_(std::move(context))
{
    setObjectName(QStringLiteral("onboardingTaskDialog"));
    employee_ = addChoice(QStringLiteral("employee"), HrPageWords()("Employee *", "الموظف *"), HrPageWords()("Select employee", "اختر الموظف"),
                          HrPageWords()("Please select an employee", "يرجى اختيار موظف"));
    checklist_ = addChoice(QStringLiteral("checklist"), HrPageWords()("Checklist *", "قائمة المراجعة *"), HrPageWords()("Select checklist", "اختر قائمة المراجعة"),
                           HrPageWords()("Please select a checklist", "يرجى اختيار قائمة مراجعة"));
    title_ = addLineField(QStringLiteral("taskTitle"), HrPageWords()("Task Title *", "عنوان المهمة *"),
                          HrPageWords()("e.g., Complete paperwork", "مثال: إكمال الأوراق"), [](const QString& text) {
                              // The check returns the error text, and an empty string means the
                              // title is fine. Trimming first makes a title of three spaces count
                              // as missing.
                              return text.trimmed().isEmpty() ? HrPageWords()("Please enter a task title", "يرجى إدخال عنوان المهمة") : QString();
                          });
    category_ = addChoice(QStringLiteral("category"), HrPageWords()("Category", "الفئة"), QString());
    due_ = addLineField(QStringLiteral("dueDate"), HrPageWords()("Due Date", "تاريخ الاستحقاق"), HrPageWords()("Select date", "اختر التاريخ"));
    pairFields(QStringLiteral("category"), QStringLiteral("dueDate"));
    // Today comes from the context's clock and is read once, when the dialog is built. It is the
    // first day on offer, and the calendar starts a week later: built on 3 March, it starts at 10
    // March.
    const QDate today = context_.now().toQDateTime().date();
    dueBox_ = new HrDayBox(due_, {HrPageWords()("Due Date", "تاريخ الاستحقاق"), HrPageWords()("Clear", "مسح"), today,
                                  today.addDays(7),
                                  [](const QDate& day) { return HrPageWords().day(day, QStringLiteral("MMM d, yyyy")); }});
    description_ = addTextArea(QStringLiteral("description"), HrPageWords()("Description", "الوصف"),
                               HrPageWords()("Task details (optional)", "تفاصيل المهمة (اختياري)"), 2);

    std::vector<HrChoice> employees;
    for (const Employee& e : EmployeeService(context_).getActiveEmployees()) employees.push_back({e.fullName(), e.id});
    employee_->setChoices(employees);
    // Index -1 leaves nothing chosen, so the user has to name the employee instead of saving a
    // preset one by mistake.
    employee_->setCurrentIndex(-1);
    std::vector<HrChoice> checklists;
    for (const OnboardingChecklist& c : OnboardingService(context_).getActiveChecklists())
        checklists.push_back({c.name, c.id});
    checklist_->setChoices(checklists);
    checklist_->setCurrentIndex(-1);
    std::vector<HrChoice> categories;
    for (const QString& c : OnboardingTask::categories) categories.push_back({HrPageWords().label(c), c});
    category_->setChoices(categories);
    // Selected by stored value, not by label, so it works in both languages; it has to match an
    // entry of OnboardingTask::categories.
    category_->select(QStringLiteral("HR"));
    setSave([this] { return saveTask(); });
    setErrorText([](const std::exception& error) { return HrPageWords().failure(error); });
    setFailurePrefix(HrPageWords()("Error creating task: ", "خطأ في إنشاء المهمة: "));
}

QString OnboardingTaskDialog::saveTask()
{
    OnboardingTask t;
    t.employeeId = employee_->value().value_or(QString());
    t.checklistId = checklist_->value().value_or(QString());
    t.title = title_->text();
    t.description = description_->toPlainText();
    t.category = category_->value();
    // Without a picked day the task keeps no due date. A picked one is stored as the first moment
    // of that day in local time.
    if (const auto due = dueBox_->day()) t.dueDate = sql::DateTime::fromQDateTime(due->startOfDay());
    t.status = QStringLiteral("pending");
    t.sortOrder = 0;
    (void)OnboardingService(context_).createTask(t);
    return HrPageWords()("Task added", "تمت إضافة المهمة");
}

}  // namespace orvo

#include "moc_onboarding_task_dialog.cpp"
