// The open tasks of one contact in a modal list: a card per task (colour
// bar, title, date and time, priority badge); a tap closes the list and
// opens the task's details through the page registry. The list is loaded
// when it opens and not refreshed while open. UI thread.
#pragma once

#include "app/data/tables/planning_tables.h"
#include "app/models/contact.h"

#include <QColor>
#include <QDialog>

#include <functional>
#include <vector>

namespace orvo {

class AppDatabase;

class ContactTasksDialog : public QDialog {
    Q_OBJECT
public:
    ContactTasksDialog(const QString& contactName, std::vector<db::Task> tasks, bool localized,
                       std::function<void()> onChanged, QWidget* parent = nullptr);

    // Loads the contact's open tasks (one entry per link) and shows the list,
    // or "No open tasks for <name>"; `localized` false keeps the list's texts
    // English (the contacts page's copy).
    static ContactTasksDialog* open(QWidget* page, AppDatabase& db, const Contact& contact, bool localized,
                                    std::function<void()> onChanged);
    [[nodiscard]] static QColor accent();
    [[nodiscard]] static QColor priorityColor(const std::optional<QString>& priority);

private:
    QWidget* buildCard(const db::Task& task);

    std::function<void()> onChanged_;
};

}  // namespace orvo
