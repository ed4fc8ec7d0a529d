/*
 * Shows the contacts with a tick each and writes every change of a tick straight to the task. The
 * dialog works on its own copies of the task and the contacts, and the task's copy decides which
 * rows are ticked. A change goes from the checkbox to setTicked(), which alters the copy, writes
 * through TaskService, restores the copy if that throws, and then brings the visible ticks in
 * line. Typing in the search field rebuilds the rows from the same copies, so ticks survive a
 * search.
 */
#include "app/features/calendar/widgets/task_contact_management_dialog.h"
#include "app/l10n/program_language.h"

#include "app/features/calendar/services/task_assignees.h"
#include "app/features/calendar/services/task_service.h"
#include "app/features/calendar/widgets/task_assignee_avatar.h"
#include "app/features/calendar/widgets/searchable_list_frame.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvo {

TaskContactManagementDialog::TaskContactManagementDialog(AppDatabase& db, Task task, std::vector<Contact> contacts,
                                                         QWidget* parent)
    : QDialog(parent), db_(db), task_(std::move(task)), contacts_(std::move(contacts))
{
    auto* done = new QPushButton(inProgramLanguage("Done", "تم"));
    done->setObjectName(QStringLiteral("done"));
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    list_ = SearchableListFrame::build(this, inProgramLanguage("Manage Contacts", "إدارة جهات الاتصال"),
                                       inProgramLanguage("Search contacts...", "ابحث في جهات الاتصال..."), done);
    connect(list_.search, &QLineEdit::textChanged, this, &TaskContactManagementDialog::fill);
    fill();
}

bool TaskContactManagementDialog::assigned(const QString& contactId) const
{
    return std::any_of(task_.assignedContacts.begin(), task_.assignedContacts.end(),
                       [&](const Contact& c) { return c.id == contactId; });
}

QWidget* TaskContactManagementDialog::row(const Contact& contact)
{
    const QString id = contact.id.value_or(QString());
    auto* line = new QWidget;
    auto* h = new QHBoxLayout(line);
    h->setContentsMargins(4, 4, 4, 4);
    auto* tick = new QCheckBox;
    // The id travels in the object name: syncTicks() cuts off the 8 characters of "contact:", so
    // "contact:c7" gives "c7". A new prefix needs a new length there.
    tick->setObjectName(QStringLiteral("contact:") + id);
    tick->setChecked(assigned(id));
    tick->setAccessibleName(contact.name);
    // Connected after setChecked(), so that giving the row its first state does not call
    // setTicked() and write to the database.
    connect(tick, &QCheckBox::toggled, this, [this, id](bool on) { setTicked(id, on); });
    h->addWidget(tick);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* name = new QLabel(contact.name);
    name->setObjectName(QStringLiteral("contactName"));
    texts->addWidget(name);
    if (contact.position && !contact.position->isEmpty()) {
        auto* position = new QLabel(*contact.position);
        position->setStyleSheet(QStringLiteral("color:#757575;font-size:12px;"));
        texts->addWidget(position);
    }
    h->addLayout(texts, 1);
    auto* avatar = new QLabel;
    avatar->setPixmap(
        TaskAssigneeAvatar::of(contact.image, TaskAssignees::initial(contact.name), QColor(0xFF66BB6A), 32));
    h->addWidget(avatar);
    return line;
}

void TaskContactManagementDialog::fill()
{
    list_.refill(contacts_, &TaskAssignees::managerMatches, [this](const Contact& item) { return row(item); }, "contacts");
}

void TaskContactManagementDialog::syncTicks()
{
    for (QCheckBox* tick : list_.rows->findChildren<QCheckBox*>()) {
        // Without the blocker setChecked() would emit toggled, and setTicked() would write again
        // for a change the user did not make.
        const QSignalBlocker quiet(tick);
        tick->setChecked(assigned(tick->objectName().mid(8)));
    }
}

void TaskContactManagementDialog::setTicked(const QString& contactId, bool on)
{
    // The whole list is kept because an untick takes out every entry with this id, and a failed
    // write must bring them all back in their old places.
    const auto before = task_.assignedContacts;
    auto& shown = task_.assignedContacts;
    if (on) {
        const auto found = std::find_if(contacts_.begin(), contacts_.end(), [&](const Contact& c) { return c.id == contactId; });
        if (found != contacts_.end()) shown.push_back(*found);
    } else {
        shown.erase(std::remove_if(shown.begin(), shown.end(), [&](const Contact& c) { return c.id == contactId; }),
                    shown.end());
    }
    try {
        TaskService service(db_);
        if (on) service.addContactToTask(task_.id, contactId);
        else service.removeContactFromTask(task_.id, contactId);
        // Reached only when the write returned. A later failure leaves it true, since the earlier
        // write still stands.
        changed_ = true;
    } catch (const std::exception& e) {
        // The tick would otherwise claim a link the file does not hold.
        task_.assignedContacts = before;
        EnhancedSnackBar::showError(this, QStringLiteral("Error updating contacts: ") + QString::fromUtf8(e.what()));
    }
    // Needed after a success too: when setTicked() is called directly and not by the checkbox, the
    // row's tick has yet to follow.
    syncTicks();
}

QStringList TaskContactManagementDialog::shownNames() const
{
    QStringList names;
    for (const QLabel* l : list_.rows->findChildren<QLabel*>(QStringLiteral("contactName")))
        names << l->text();
    return names;
}

QString TaskContactManagementDialog::emptyText() const
{
    // isVisibleTo() tells whether the label would show if the dialog did, so the answer also holds
    // before the dialog is opened.
    return list_.empty->isVisibleTo(this) ? list_.empty->text() : QString();
}

}  // namespace orvo

#include "moc_task_contact_management_dialog.cpp"
