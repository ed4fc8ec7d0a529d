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

class QVBoxLayout;

namespace orvo {

class AppDatabase;

class TaskDetailsDialog : public QDialog {
    Q_OBJECT
public:
    // The questions the actions ask; tests answer them directly.
    struct Prompts {
        // Title, text, confirming button: true when confirmed.
        std::function<bool(const QString&, const QString&, const QString&)> confirm;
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

private:
    void rebuild();
    QWidget* buildHeader();
    QWidget* buildBody();
    QWidget* buildFooter();
    QWidget* buildAttachments();
    void finish(const QString& message, const QColor& colour);

    AppDatabase& db_;
    Task task_;
    std::function<void()> onTaskChanged_;
    Prompts prompts_;
    QVBoxLayout* root_ = nullptr;
};

}  // namespace orvo
