// The details dialog's contact list: every contact with a tick, searchable
// by name, position, company and e-mail. A tick links the contact to the
// task at once and an untick removes every assignment of it; a write that
// fails is shown and its tick put back. "Done" accepts; `changed()` says
// whether any write went through, so the opener knows to reload. English
// only. UI thread; owned by the details dialog (deleted on close).
#pragma once

#include "app/features/calendar/models/task.h"

#include "app/features/calendar/widgets/searchable_list_frame.h"

#include <QDialog>

#include <vector>

namespace orvo {

class AppDatabase;

class TaskContactManagementDialog : public QDialog {
    Q_OBJECT
public:
    TaskContactManagementDialog(AppDatabase& db, Task task, std::vector<Contact> contacts, QWidget* parent = nullptr);

    [[nodiscard]] const Task& shownTask() const { return task_; }
    [[nodiscard]] bool changed() const { return changed_; }
    // What a tick or an untick of the contact's row does.
    void setTicked(const QString& contactId, bool on);
    // The names listed now, in order, and the text shown when none is.
    [[nodiscard]] QStringList shownNames() const;
    [[nodiscard]] QString emptyText() const;

private:
    void fill();
    void syncTicks();
    [[nodiscard]] bool assigned(const QString& contactId) const;
    QWidget* row(const Contact& contact);

    AppDatabase& db_;
    Task task_;
    std::vector<Contact> contacts_;
    bool changed_ = false;
    SearchableListFrame list_;
};

}  // namespace orvo
