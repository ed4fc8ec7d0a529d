/*
 * Builds the page that lists onboarding tasks by filling an HrRecordFamily with callbacks and
 * handing it to a new HrRecordPage. The loader reads employees, checklists and tasks, joins them
 * in memory and packs each task into a TaskEntry, so search, filter, headings and cards work from
 * the loaded record without asking a service again. Adding, completing and deleting go through
 * OnboardingService. The tick box and the card's menu switch a task between completed and pending
 * by the same rule.
 */
#include "app/features/hr/pages/onboarding_tasks_page.h"

#include "app/features/hr/pages/hr_page_words.h"

#include "app/features/hr/pages/hr_card_moves.h"
#include "app/features/hr/pages/hr_record_loads.h"
#include "app/features/hr/pages/hr_record_page.h"
#include "app/features/hr/pages/onboarding_task_dialog.h"
#include "app/features/hr/pages/recruiting_page_style.h"
#include "app/features/hr/services/employee_service.h"
#include "app/features/hr/services/onboarding_service.h"

namespace orvo {

namespace {

// One task with what its card and heading need, worked out at load time. It travels inside a
// QVariant, and record.value<TaskEntry>() gives each callback its own copy.
struct TaskEntry {
    OnboardingTask task;
    QString employeeName;  // empty when the employee is not listed
    QString initial;  // "?" when unknown
    QString checklistName;  // empty when the checklist is not listed
    bool overdue = false;  // as of the load
    int groupDone = 0;  // the employee's tasks done and in all
    int groupTotal = 0;
};

// Compares the stored status exactly; pending and unlisted statuses fall through to amber. A
// pending task past its due day stays amber here.
QColor taskColor(const QString& status)
{
    using namespace TalentCardStyle;
    if (status == QLatin1String("completed")) return green;
    if (status == QLatin1String("in_progress")) return blue;
    if (status == QLatin1String("overdue")) return red;
    return amber;
}

// Compares in lower case, so "HR" and "hr" both give violet; an unlisted category gets grey.
QColor categoryColor(const QString& category)
{
    const QString c = category.toLower();
    if (c == QLatin1String("hr")) return TalentCardStyle::violet;
    if (c == QLatin1String("it")) return TalentCardStyle::blue;
    if (c == QLatin1String("manager")) return TalentCardStyle::amber;
    if (c == QLatin1String("legal")) return TalentCardStyle::red;
    return TalentCardStyle::grey;
}

HrCard taskCard(const TaskEntry& e)
{
    const OnboardingTask& t = e.task;
    HrCard card;
    card.title = t.title;
    QStringList parts;
    // A late due day reads on a red line of its own (the tick box holds the leading place).
    const QString due = t.dueDate ? HrPageWords()("Due: ", "الاستحقاق: ") + RecruitingPageStyle::mediumDate(*t.dueDate) : QString();
    // The due day appears in one place only: as the alert when the task was overdue at load,
    // otherwise first in the subtitle.
    if (e.overdue && t.dueDate) card.alert = due;
    else if (t.dueDate) parts << due;
    if (!e.checklistName.isEmpty()) parts << e.checklistName;
    card.subtitle = parts.join(QStringLiteral("  ·  "));
    if (t.category) {
        card.chips << HrPageWords().label(*t.category);
        card.chipColor = categoryColor(*t.category);
        card.chipsBelowSubtitle = true;  // the category under the title, the status beside it
    }
    // The badge keeps the stored status.
    card.badge = HrPageWords().label(OnboardingTask::statusLabel(t.status));
    card.badgeColor = taskColor(t.status);
    card.badgeBesideTitle = true;
    card.muted = t.isCompleted();
    card.struck = t.isCompleted();
    // The tick box, leading the card: ticking completes the task, clearing it makes it pending again.
    card.canComplete = !t.id.isEmpty();
    // Icon, colour and tip follow the same isCompleted() test as family.complete, so the tip names
    // the change a click makes.
    card.completeIcon = t.isCompleted() ? 0xe834 : 0xe835;  // check_box, check_box_outline_blank
    card.completeColor = t.isCompleted() ? TalentCardStyle::green : TalentCardStyle::grey;
    card.completeTip = t.isCompleted() ? HrPageWords()("Mark as Pending", "تعيين كمعلق") : HrPageWords()("Mark as Done", "تعيين كمنجز");
    return card;
}

}  // namespace

HrRecordPage* makeOnboardingTasksPage(const HrServiceContext& context)
{
    HrRecordFamily family;
    loadRecords(family, context, [](const HrServiceContext& here) {
        OnboardingService service(here);
        // Lookups by id, filled once, so naming a task's employee and checklist takes no query per
        // task.
        QHash<QString, Employee> employees;
        for (Employee& e : EmployeeService(here).getAllEmployees()) employees.insert(e.id, std::move(e));
        QHash<QString, QString> checklists;
        for (const OnboardingChecklist& c : service.getAllChecklists()) checklists.insert(c.id, c.name);
        const auto tasks = service.getAllTasks();
        QHash<QString, std::pair<int, int>> counts;
        for (const OnboardingTask& t : tasks) {
            // A new employee starts at 0 of 0, and the binding is a reference, so the increments
            // land in the hash. Three tasks with one completed end as 1 of 3.
            auto& [done, total] = counts[t.employeeId];
            done += t.isCompleted() ? 1 : 0;
            ++total;
        }
        // Read once, so all tasks are judged overdue against the same moment.
        const sql::DateTime now = here.now();
        std::vector<QVariant> records;
        for (const OnboardingTask& t : tasks) {
            // An unknown checklist id gives an empty name, which taskCard() leaves out. The "?"
            // stays when the employee is not found or has no first name.
            TaskEntry e{t, {}, QStringLiteral("?"), checklists.value(t.checklistId), t.isOverdue(now), 0, 0};
            if (const auto found = employees.constFind(t.employeeId); found != employees.constEnd()) {
                e.employeeName = found->fullName();
                if (!found->firstName.isEmpty()) e.initial = found->firstName.left(1).toUpper();
            }
            // This needs the second pass, because the totals are complete only after the first.
            // They cover all loaded tasks, whatever search or filter is set.
            std::tie(e.groupDone, e.groupTotal) = counts.value(t.employeeId);
            records.push_back(QVariant::fromValue(e));
        }
        return records;
    });
    family.searchTexts = [](const QVariant& record) {
        const auto e = record.value<TaskEntry>();
        return QStringList{e.task.title, e.task.description.value_or(QString()), e.task.category.value_or(QString()),
                           e.employeeName};
    };
    // Matches the stored status exactly: a pending task past its due day is found under pending,
    // although its card carries the alert.
    family.matchesFilter = [](const QVariant& record, const QString& filter) {
        return record.value<TaskEntry>().task.status == filter;
    };
    // Groups by id, not name, so two employees with the same name keep separate headings.
    family.groupOf = [](const QVariant& record) { return record.value<TaskEntry>().task.employeeId; };
    // Any record of the group would do, since they all carry the same name and counts. With 2 of 5
    // tasks completed, the heading ends in "2/5".
    family.groupTitle = [](const QVariant& first, int) {
        const auto e = first.value<TaskEntry>();
        return QStringLiteral("%1    %2/%3")
            .arg(e.employeeName.isEmpty() ? HrPageWords()("Unknown Employee", "موظف غير معروف") : e.employeeName)
            .arg(e.groupDone)
            .arg(e.groupTotal);
    };
    family.groupLetter = [](const QVariant& first) { return first.value<TaskEntry>().initial; };
    family.card = [](const QVariant& record) { return taskCard(record.value<TaskEntry>()); };
    family.completeLeads = true;
    family.setEmptyState(0xe065,  // checklist
                         HrPageWords()("No onboarding tasks found", "لا توجد مهام تأهيل"),
                         HrPageWords()("Create tasks to track employee onboarding progress", "أنشئ مهاماً لمتابعة تأهيل الموظفين"),
                         HrPageWords()("Add Task", "إضافة مهمة"));
    family.emptyAction = [context](QWidget* parent) -> std::optional<QString> {
        OnboardingTaskDialog dialog(context, parent);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.successMessage();
    };
    family.deletion = HrDeletion{
        HrPageWords()("Delete Task", "حذف المهمة"),
        [](const QVariant& record) {
            const auto e = record.value<TaskEntry>();
            const HrPageWords w;
            return w("Are you sure you want to delete \"", "هل أنت متأكد أنك تريد حذف \"") + e.task.title +
                   w("\" for ", "\" الخاصة بـ ") + (e.employeeName.isEmpty() ? w("Unknown", "غير معروف") : e.employeeName) +
                   w("?", "؟");
        },
        [context](const QVariant& record) { return OnboardingService(context).deleteTask(record.value<TaskEntry>().task.id); },
        QString()};  // the card's going says it
    family.complete = [context](const QVariant& record) {
        // Binding the reference to a member of the temporary entry keeps that entry alive until
        // the function returns.
        const OnboardingTask& task = record.value<TaskEntry>().task;
        return OnboardingService(context).updateTaskStatus(
            task.id, task.isCompleted() ? QStringLiteral("pending") : QStringLiteral("completed"));
    };
    family.completeFailedMessage = HrCardMoves::goneMessage;
    // The family is moved into the page, so its callbacks have to be set before this line.
    auto* page = new HrRecordPage(std::move(family));
    page->setObjectName(QStringLiteral("onboardingTasksPage"));
    HrCardMoves::attach(page, [context](const QVariant& record) -> std::vector<HrCardMove> {
        // The menu action runs after this function has returned, so it captures copies of the id
        // and the next status instead of referring to the local task.
        const OnboardingTask task = record.value<TaskEntry>().task;
        const QString next = task.isCompleted() ? QStringLiteral("pending") : QStringLiteral("completed");
        return {{task.isCompleted() ? HrPageWords()("Mark as Pending", "تعيين كمعلق") : HrPageWords()("Mark as Done", "تعيين كمنجز"), std::nullopt,
                 [context, id = task.id, next](QWidget*) -> std::optional<QString> {
                     if (!OnboardingService(context).updateTaskStatus(id, next)) return HrCardMoves::goneMessage;
                     return QString();
                 }}};
    });
    return page;
}

}  // namespace orvo
