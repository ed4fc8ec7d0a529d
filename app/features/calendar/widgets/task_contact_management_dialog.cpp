#include "app/features/calendar/widgets/task_contact_management_dialog.h"

#include "app/features/calendar/services/task_assignees.h"
#include "app/features/calendar/services/task_service.h"
#include "app/features/calendar/widgets/task_assignee_avatar.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace orvo {

TaskContactManagementDialog::TaskContactManagementDialog(AppDatabase& db, Task task, std::vector<Contact> contacts,
                                                         QWidget* parent)
    : QDialog(parent), db_(db), task_(std::move(task)), contacts_(std::move(contacts))
{
    setWindowTitle(QStringLiteral("Manage Contacts"));
    resize(360, 460);
    auto* v = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Manage Contacts"));
    title->setStyleSheet(QStringLiteral("font-size:18px;font-weight:600;"));
    v->addWidget(title);
    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("search"));
    search_->setPlaceholderText(QStringLiteral("Search contacts..."));
    search_->addAction(MaterialIcons::icon(0xe8b6, QColor(0xFF757575)), QLineEdit::LeadingPosition);
    connect(search_, &QLineEdit::textChanged, this, &TaskContactManagementDialog::fill);
    v->addWidget(search_);
    rows_ = new QWidget;
    rowLayout_ = new QVBoxLayout(rows_);
    rowLayout_->setContentsMargins(0, 0, 0, 0);
    rowLayout_->setSpacing(0);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(rows_);
    v->addWidget(scroll, 1);
    empty_ = new QLabel;
    empty_->setObjectName(QStringLiteral("emptyText"));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setWordWrap(true);
    empty_->setStyleSheet(QStringLiteral("color:#757575;padding:24px;"));
    v->addWidget(empty_);
    auto* done = new QPushButton(QStringLiteral("Done"));
    done->setObjectName(QStringLiteral("done"));
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(done);
    v->addLayout(buttons);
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
    tick->setObjectName(QStringLiteral("contact:") + id);
    tick->setChecked(assigned(id));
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
    while (QLayoutItem* item = rowLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QString text = search_->text();
    const QString lowered = text.toLower();
    int shown = 0;
    for (const Contact& c : contacts_) {
        if (!TaskAssignees::managerMatches(c, lowered)) continue;
        rowLayout_->addWidget(row(c));
        ++shown;
    }
    rowLayout_->addStretch(1);
    empty_->setText(text.isEmpty() ? QStringLiteral("No contacts available")
                                   : QStringLiteral("No contacts found for \"%1\"").arg(text));
    empty_->setVisible(shown == 0);
}

void TaskContactManagementDialog::syncTicks()
{
    for (QCheckBox* tick : rows_->findChildren<QCheckBox*>()) {
        const QSignalBlocker quiet(tick);
        tick->setChecked(assigned(tick->objectName().mid(8)));
    }
}

void TaskContactManagementDialog::setTicked(const QString& contactId, bool on)
{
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
        changed_ = true;
    } catch (const std::exception& e) {
        // The tick would otherwise claim a link the file does not hold.
        task_.assignedContacts = before;
        EnhancedSnackBar::showError(this, QStringLiteral("Error updating contacts: ") + QString::fromUtf8(e.what()));
    }
    syncTicks();
}

QStringList TaskContactManagementDialog::shownNames() const
{
    QStringList names;
    for (const QLabel* l : rows_->findChildren<QLabel*>(QStringLiteral("contactName")))
        names << l->text();
    return names;
}

QString TaskContactManagementDialog::emptyText() const
{
    return empty_->isVisibleTo(this) ? empty_->text() : QString();
}

}  // namespace orvo

#include "moc_task_contact_management_dialog.cpp"
