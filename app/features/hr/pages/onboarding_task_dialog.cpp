#include "app/features/hr/pages/onboarding_task_dialog.h"

#include "app/features/hr/pages/recruiting_page_style.h"
#include "app/features/hr/services/employee_service.h"
#include "app/features/hr/services/onboarding_service.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace orvo {

OnboardingTaskDialog::OnboardingTaskDialog(HrServiceContext context, QWidget* parent)
    : HrFormDialog({QStringLiteral("Add Onboarding Task"), QString(), QStringLiteral("Add Task"), QStringLiteral("task")},
                   parent),
      context_(std::move(context))
{
    setObjectName(QStringLiteral("onboardingTaskDialog"));
    employee_ = addChoice(QStringLiteral("employee"), QStringLiteral("Employee *"), QStringLiteral("Select employee"),
                          QStringLiteral("Please select an employee"));
    checklist_ = addChoice(QStringLiteral("checklist"), QStringLiteral("Checklist *"), QStringLiteral("Select checklist"),
                           QStringLiteral("Please select a checklist"));
    title_ = addLineField(QStringLiteral("taskTitle"), QStringLiteral("Task Title *"),
                          QStringLiteral("e.g., Complete paperwork"), [](const QString& text) {
                              return text.trimmed().isEmpty() ? QStringLiteral("Please enter a task title") : QString();
                          });
    category_ = addChoice(QStringLiteral("category"), QStringLiteral("Category"), QString());
    due_ = addLineField(QStringLiteral("dueDate"), QStringLiteral("Due Date"), QStringLiteral("YYYY-MM-DD (optional)"),
                        [](const QString& text) {
                            bool ok = true;
                            (void)RecruitingPageStyle::dayFromText(text, &ok);
                            return ok ? QString() : QStringLiteral("Please enter a date as YYYY-MM-DD");
                        });
    description_ = addTextArea(QStringLiteral("description"), QStringLiteral("Description"),
                               QStringLiteral("Task details (optional)"), 2);

    std::vector<HrChoice> employees;
    for (const Employee& e : EmployeeService(context_).getActiveEmployees()) employees.push_back({e.fullName(), e.id});
    employee_->setChoices(employees);
    employee_->setCurrentIndex(-1);
    std::vector<HrChoice> checklists;
    for (const OnboardingChecklist& c : OnboardingService(context_).getActiveChecklists())
        checklists.push_back({c.name, c.id});
    checklist_->setChoices(checklists);
    checklist_->setCurrentIndex(-1);
    std::vector<HrChoice> categories;
    for (const QString& c : OnboardingTask::categories) categories.push_back({c, c});
    category_->setChoices(categories);
    category_->select(QStringLiteral("HR"));
    setSave([this] { return saveTask(); });
    setErrorText(&HrServiceContext::userErrorText);
}

QString OnboardingTaskDialog::saveTask()
{
    OnboardingTask t;
    t.employeeId = employee_->value().value_or(QString());
    t.checklistId = checklist_->value().value_or(QString());
    t.title = title_->text();
    t.description = description_->toPlainText();
    t.category = category_->value();
    t.dueDate = RecruitingPageStyle::dayFromText(due_->text());
    t.status = QStringLiteral("pending");
    t.sortOrder = 0;
    (void)OnboardingService(context_).createTask(t);
    return QStringLiteral("Task added");
}

}  // namespace orvo

#include "moc_onboarding_task_dialog.cpp"
