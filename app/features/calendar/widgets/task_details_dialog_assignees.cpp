// The assignee part of the task details dialog: the pills of the assigned
// contacts and student, the footer's add buttons and the two pickers.
#include "app/features/calendar/services/task_assignees.h"
#include "app/features/calendar/services/task_service.h"
#include "app/features/calendar/widgets/task_assignee_avatar.h"
#include "app/features/calendar/widgets/task_assignee_pill.h"
#include "app/features/calendar/widgets/task_contact_management_dialog.h"
#include "app/features/calendar/widgets/task_details_dialog.h"
#include "app/widgets/flow_layout.h"
#include "app/features/calendar/widgets/task_student_selection_dialog.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace orvo {

namespace {

const QColor kContactGreen(0xFF66BB6A);
const QColor kStudentBlue(0xFF1976D2);
constexpr char16_t kPersonIcon = 0xe7fd;
constexpr char16_t kSchoolIcon = 0xe80c;

// The literal words go through Latin-1 and the exception text through UTF-8, so letters outside
// ASCII in the latter survive. With "Error removing student: " and an exception saying "locked",
// the user reads "Error removing student: locked".
QString failure(const char* what, const std::exception& e)
{
    return QString::fromLatin1(what) + QString::fromUtf8(e.what());
}

}  // namespace

// The pills are a snapshot of `task_` and `studentName_`, so a later change to either shows up
// only after `rebuild`. The section is created without a parent, which leaves its placing and
// ownership to the caller. With nobody assigned it is returned without pills.
QWidget* TaskDetailsDialog::buildAssignedSection()
{
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("assignees"));
    auto* flow = new FlowLayout(section, 6, FlowLayout::Asks::widestItem);
    flow->setContentsMargins(0, 6, 0, 6);
    // Queued: a pill's own signal must not delete it while it is emitted.
    for (const Contact& c : task_.assignedContacts) {
        auto* pill = new TaskAssigneePill(kContactGreen, kPersonIcon, c.name,
                                          TaskAssigneeAvatar::picture(c.image, 18));
        // Copied into the lambda because `c` refers into `task_`, which `reloadTask` may replace
        // before the queued call runs.
        const QString id = c.id.value_or(QString());
        connect(pill, &TaskAssigneePill::removeRequested, this, [this, id] { removeContact(id); }, Qt::QueuedConnection);
        connect(pill, &TaskAssigneePill::tapped, this, &TaskDetailsDialog::openContactManagement, Qt::QueuedConnection);
        flow->addWidget(pill);
    }
    if (task_.assignedStudentId) {
        // "Unknown" stands in while an assigned student has no loaded name; `loadStudentName` sets
        // its own wording for a missing row or a failed read.
        auto* pill = new TaskAssigneePill(kStudentBlue, kSchoolIcon, studentName_.value_or(QStringLiteral("Unknown")));
        connect(pill, &TaskAssigneePill::removeRequested, this, &TaskDetailsDialog::removeStudent, Qt::QueuedConnection);
        connect(pill, &TaskAssigneePill::tapped, this, &TaskDetailsDialog::openStudentSelection, Qt::QueuedConnection);
        flow->addWidget(pill);
    }
    return section;
}

QWidget* TaskDetailsDialog::buildAddButton(char16_t icon, const QString& label, void (TaskDetailsDialog::*action)())
{
    auto* button = new QPushButton(MaterialIcons::icon(icon, kStudentBlue, 18), label);
    button->setObjectName(label);
    button->setCursor(Qt::PointingHandCursor);
    // A pill: a radius past half the height is not drawn at all, and the
    // button's height under the program's sheet was under 32.
    button->setFixedHeight(32);
    // The radius of 15 stays under 16, half the fixed height. Qt reads eight-digit colours with
    // alpha first, so #1F1976D2 is the blue at 31/255, about 12%, and the border's 0x66 is 40%.
    button->setStyleSheet(QStringLiteral("QPushButton{color:#1565C0;background:#1F1976D2;border:1px solid #661976D2;"
                                         "border-radius:15px;padding:0px 12px;font-weight:500;}"));
    connect(button, &QPushButton::clicked, this, action);
    return button;
}

// Keeps `studentName_` in step with `task_`, so it has to run after each replacement of the task.
// A failed read becomes the text on the pill instead of an exception, so it can't stop a reload
// whose task was read well.
void TaskDetailsDialog::loadStudentName()
{
    if (!task_.assignedStudentId) {
        studentName_.reset();
        return;
    }
    try {
        const auto row = TaskAssignees(db_).student(*task_.assignedStudentId);
        studentName_ = row ? TaskAssignees::displayName(*row).trimmed() : QStringLiteral("Unknown Student");
    } catch (const std::exception&) {
        studentName_ = QStringLiteral("Error loading student");
    }
}

void TaskDetailsDialog::reloadTask()
{
    auto fresh = TaskService(db_).getListedTask(task_.id);
    // Without a row the dialog keeps the task it shows, and since nothing is thrown
    // `writeAndReload` still goes on to `changed`.
    if (!fresh) return;
    // The order matters: the name is looked up from the new task's student id, and `rebuild` then
    // draws from both.
    task_ = std::move(*fresh);
    loadStudentName();
    rebuild();
}

void TaskDetailsDialog::changed()
{
    if (onTaskChanged_) onTaskChanged_();
}

// `write` and the re-read share one try, so when the write succeeds and the re-read fails, the
// stored change stays but the screen keeps the old task.
void TaskDetailsDialog::writeAndReload(const char* failureWords, const std::function<void()>& write)
{
    try {
        if (write) write();
        reloadTask();
    } catch (const std::exception& e) {
        EnhancedSnackBar::showError(this, failure(failureWords, e));
        return;
    }
    // Outside the try, so an exception from the callback isn't shown as a failed write.
    changed();
}

void TaskDetailsDialog::removeContact(const QString& contactId)
{
    // Capturing by reference works because `write` runs before `writeAndReload` returns, and
    // `contactId` is used before the rebuild that replaces the pills.
    writeAndReload("Error removing contact: ", [&] { TaskService(db_).removeContactFromTask(task_.id, contactId); });
}

void TaskDetailsDialog::removeStudent()
{
    writeAndReload("Error removing student: ", [&] { TaskAssignees(db_).clearStudent(task_.id); });
}

TaskContactManagementDialog* TaskDetailsDialog::showContactManagementDialog()
{
    std::vector<Contact> contacts;
    try {
        contacts = TaskAssignees(db_).allContacts();
    } catch (const std::exception& e) {
        EnhancedSnackBar::showError(this, failure("Error loading contacts: ", e));
        return nullptr;
    }
    auto* manager = new TaskContactManagementDialog(db_, task_, std::move(contacts), this);
    // Qt deletes the dialog through the event loop after closing, so `manager` is still alive when
    // the `finished` handler asks it for `changed`. The pointer answered to the caller is good
    // only until then.
    manager->setAttribute(Qt::WA_DeleteOnClose);
    connect(manager, &QDialog::finished, this, [this, manager] {
        // The ticks are stored as made, so however the list closes the shown
        // task follows them: the actions write it back whole, links included.
        if (manager->changed()) writeAndReload("Error updating task: ");
    });
    manager->open();
    return manager;
}

TaskStudentSelectionDialog* TaskDetailsDialog::showStudentSelectionDialog()
{
    std::vector<db::Student> students;
    try {
        students = TaskAssignees(db_).allStudents();
    } catch (const std::exception& e) {
        EnhancedSnackBar::showError(this, failure("Error loading students: ", e));
        return nullptr;
    }
    auto* picker = new TaskStudentSelectionDialog(std::move(students), task_.assignedStudentId, this);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    // Choosing a row doesn't close the picker; `chooseStudent` does so once the assignment is
    // stored.
    connect(picker, &TaskStudentSelectionDialog::chosen, this,
            [this, picker](qint64 id) { chooseStudent(picker, id); });
    picker->open();
    return picker;
}

// Stores the assignment first, then closes the picker, then refreshes this dialog. A failure in
// the first step leaves the picker open and the shown task untouched.
void TaskDetailsDialog::chooseStudent(TaskStudentSelectionDialog* picker, qint64 studentId)
{
    // Turns null if the picker is destroyed while the update runs, and the close below is then
    // skipped.
    const QPointer<TaskStudentSelectionDialog> guard(picker);
    try {
        // From the stored task: the shown one may miss an edit stored since it was read.
        TaskService service(db_);
        service.updateTask(service.currentTask(task_.id).copyWith({.assignedStudentId = studentId}));
    } catch (const std::exception& e) {
        // The picker stays open so the user can try again or cancel.
        EnhancedSnackBar::showError(picker, failure("Error assigning student: ", e));
        return;
    }
    if (guard) guard->close();
    // No `write` is passed because the assignment is already stored; this only re-reads the task
    // and tells the change.
    writeAndReload("Error updating task: ");
}

}  // namespace orvo
