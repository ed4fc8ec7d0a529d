// One task in a modal dialog: a header tinted with the task's colour and its
// status, information rows (date and time, duration, priority, category,
// assignees, series), the description arranged as free lines and change
// records newest first, the attachments with a download button each, and
// the footer's actions (cancel, postpone, delete, complete). In English
// whatever the language. Writes go through TaskService and TaskActions;
// `onTaskChanged` runs after each successful change. UI thread.
#pragma once

#include "app/features/calendar/models/task.h"

#include <QDialog>

#include <functional>

#include <optional>

class QVBoxLayout;

namespace orvo {

class AppDatabase;
class TaskContactManagementDialog;
class TaskStudentSelectionDialog;

class TaskDetailsDialog : public QDialog {
    Q_OBJECT
public:
    // The questions the actions ask; tests answer them directly.
    struct Prompts {
        // Title, text, confirming button, refusing button: true when confirmed.
        std::function<bool(const QString&, const QString&, const QString&, const QString&)> confirm;
        // "single", "series" or empty when dismissed.
        std::function<QString()> deleteScope;
        // The new start, or an invalid one when dismissed.
        std::function<QDateTime(const QDateTime& initial)> newStart;
    };

    TaskDetailsDialog(AppDatabase& db, Task task, std::function<void()> onTaskChanged, QWidget* parent = nullptr);
    void setPrompts(Prompts prompts) { prompts_ = std::move(prompts); }

    [[nodiscard]] const Task& currentTask() const { return task_; }
    // Runs the footer action of that tooltip ("Delete Task", "Mark Complete", ...).
    void runAction(const QString& tooltip);
    // The attachment at `index` saved into `folder` (the documents folder by
    // default) under a free name; answers the path, empty on a failure (shown).
    QString downloadAttachment(int index, const QString& folder = {});

    // Assignees. Each write is stored at once; the shown task then follows
    // its row and `onTaskChanged` runs. A failed write is shown and changes
    // nothing on screen. The two pickers open without waiting and are
    // answered (null when their list could not be read).
    TaskContactManagementDialog* showContactManagementDialog();
    TaskStudentSelectionDialog* showStudentSelectionDialog();
    void removeContact(const QString& contactId);
    void removeStudent();
    // The assigned student's name as its pill shows it; none without one.
    [[nodiscard]] const std::optional<QString>& studentName() const { return studentName_; }

private:
    void rebuild();
    QWidget* buildHeader();
    QWidget* buildBody();
    QWidget* buildFooter();
    QWidget* buildAttachments();
    QWidget* buildAssignedSection();
    QWidget* buildAddButton(char16_t icon, const QString& label, void (TaskDetailsDialog::*action)());
    void openContactManagement() { (void)showContactManagementDialog(); }
    void openStudentSelection() { (void)showStudentSelectionDialog(); }
    void chooseStudent(TaskStudentSelectionDialog* picker, qint64 studentId);
    void loadStudentName();
    // Re-reads the shown task (contents left unread); throws on a failed read.
    void reloadTask();
    void changed();
    // An assignee change: `write` (if any), then the task re-read and the change told; a failure of either is
    // shown after `failureWords` and tells nothing.
    void writeAndReload(const char* failureWords, const std::function<void()>& write = {});
    void finish(const QString& message, const QColor& colour);

    AppDatabase& db_;
    Task task_;
    std::function<void()> onTaskChanged_;
    Prompts prompts_;
    QVBoxLayout* root_ = nullptr;
    std::optional<QString> studentName_;
};

}  // namespace orvo
