/*
 * Shows the users who can become a group's admin and saves the assignment or removal through
 * service_. loadUsers() fetches the rows on a worker and switches a stack between a busy page, an
 * error page with "Retry" and the list. The flags isLoading_ and isSaving_ with selectedUserId_
 * decide what can be pressed, so refreshButtons() has to follow a change to any of them. Assigning
 * answers later while removing answers at once; on success both accept the dialog, on failure both
 * leave it open. Answers that arrive after closing are dropped by means of closed_.
 */
#include "app/features/nursery/widgets/group_admin_selection_dialog.h"
#include "app/features/nursery/widgets/dialog_parts.h"

#include "app/data/app_database.h"
#include "app/core/app_logger.h"
#include "app/services/remote/postgres_service.h"
#include "app/theme/app_theme.h"
#include "app/utils/while_alive.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"
#include "base/workers/worker_pool.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace orvo {

namespace {

// The values are used as indexes into stack_, so the pages must be inserted in this order.
enum Page { loadingPage, errorPage, listPage };

QLabel* currentLine(const QString& name, QWidget* parent)
{
    // The label shows rich text, so the name is escaped; otherwise a name containing "<" could be
    // read as a tag and partly vanish.
    auto* label = new QLabel(QStringLiteral("Current: <b>%1</b>").arg(name.toHtmlEscaped()), parent);
    label->setObjectName(QStringLiteral("currentAdmin"));
    return label;
}

}  // namespace

// The selection starts on the current admin, so that row comes up ticked and "Assign" stays
// disabled until another user is chosen. Without a current admin nothing is ticked.
GroupAdminSelectionDialog::GroupAdminSelectionDialog(qint64 groupId, std::optional<QString> currentAdminUserId,
                                                     std::optional<QString> currentAdminUsername, AppDatabase& db,
                                                     BusinessUsersSource users, QWidget* parent)
    : QDialog(parent),
      groupId_(groupId),
      currentAdminUserId_(std::move(currentAdminUserId)),
      currentAdminUsername_(std::move(currentAdminUsername)),
      db_(db),
      service_(db, users),
      users_(std::move(users)),
      selectedUserId_(currentAdminUserId_)
{
    setWindowTitle(QStringLiteral("Assign Group Admin"));
    setObjectName(QStringLiteral("groupAdminSelectionDialog"));
    setMinimumWidth(420);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Assign Group Admin"), this);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600;"));
    layout->addWidget(title);

    stack_ = new QStackedWidget(this);
    auto* busy = new QProgressBar(stack_);
    // A range of 0 to 0 makes the bar a moving busy sign, as the look-up reports no progress.
    busy->setRange(0, 0);
    busy->setFixedHeight(80);
    busy->setTextVisible(false);
    stack_->insertWidget(loadingPage, busy);
    stack_->insertWidget(errorPage, buildError());
    stack_->insertWidget(listPage, buildList());
    layout->addWidget(stack_);

    auto* buttons = new QHBoxLayout;
    remove_ = new QPushButton(QStringLiteral("Remove"), this);
    remove_->setObjectName(QStringLiteral("removeButton"));
    remove_->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().scheme.error.name()));
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    assign_ = new QPushButton(QStringLiteral("Assign"), this);
    assign_->setObjectName(QStringLiteral("assignButton"));
    assign_->setDefault(true);
    buttons->addWidget(remove_);
    buttons->addStretch();
    buttons->addWidget(cancel_);
    buttons->addWidget(assign_);
    layout->addLayout(buttons);
    connect(remove_, &QPushButton::clicked, this, &GroupAdminSelectionDialog::removeAdmin);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(assign_, &QPushButton::clicked, this, &GroupAdminSelectionDialog::assignAdmin);
    // Has to come last: it switches stack_ and calls refreshButtons(), which uses the list and all
    // three buttons.
    loadUsers();
}

// Empty without an admin. An admin whose name is not known appears by id, for example "User ID:
// 42".
QString GroupAdminSelectionDialog::currentAdminName() const
{
    if (!currentAdminUserId_) return {};
    return currentAdminUsername_ ? *currentAdminUsername_ : QStringLiteral("User ID: ") + *currentAdminUserId_;
}

// Built once and filled later: loadUsers() sets the message on failure. The current admin is shown
// here as well, since the list that would mark that user is not available.
QWidget* GroupAdminSelectionDialog::buildError()
{
    auto* page = new QWidget(stack_);
    auto* v = new QVBoxLayout(page);
    auto* icon = glyphLabel(page, 0xe2c1, AppTheme::current().colors.textSecondary, 40);  // cloud_off
    icon->setAlignment(Qt::AlignCenter);
    v->addWidget(icon);
    errorText_ = new QLabel(page);
    errorText_->setObjectName(QStringLiteral("errorText"));
    errorText_->setAlignment(Qt::AlignCenter);
    errorText_->setWordWrap(true);
    v->addWidget(errorText_);
    if (currentAdminUserId_) v->addWidget(currentLine(currentAdminName(), page), 0, Qt::AlignCenter);
    auto* retry = new QPushButton(MaterialIcons::icon(0xe5d5, AppTheme::current().colors.textSecondary, 18),
                                  QStringLiteral("Retry"), page);
    connect(retry, &QPushButton::clicked, this, &GroupAdminSelectionDialog::loadUsers);
    v->addWidget(retry, 0, Qt::AlignCenter);
    return page;
}

// The current admin's line is made only if there is one at construction. Both the empty text and
// the list are always created, and showUsers() shows one of the two.
QWidget* GroupAdminSelectionDialog::buildList()
{
    auto* page = new QWidget(stack_);
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    if (currentAdminUserId_) {
        auto* row = new QHBoxLayout;
        auto* icon = glyphLabel(page, 0xe7fd, AppTheme::current().colors.textSecondary, 18);  // person
        row->addWidget(icon);
        row->addWidget(currentLine(currentAdminName(), page), 1);
        v->addLayout(row);
        auto* divider = new QFrame(page);
        divider->setFrameShape(QFrame::HLine);
        v->addWidget(divider);
    }
    emptyText_ = new QLabel(QStringLiteral("No users found"), page);
    emptyText_->setObjectName(QStringLiteral("noUsers"));
    emptyText_->setAlignment(Qt::AlignCenter);
    v->addWidget(emptyText_);
    list_ = new QListWidget(page);
    list_->setObjectName(QStringLiteral("userList"));
    list_->setMaximumHeight(300);
    v->addWidget(list_);
    return page;
}

void GroupAdminSelectionDialog::loadUsers()
{
    isLoading_ = true;
    isOffline_ = false;
    stack_->setCurrentIndex(loadingPage);
    refreshButtons();
    // The continuation may run after the dialog is gone, so it holds a guarded pointer. The worker
    // gets its own copy of users_ and does not touch the dialog.
    QPointer<GroupAdminSelectionDialog> self(this);
    // The look-up blocks on the network: a worker, answering back here.
    whileAlive(this, QtConcurrent::run(orvo::workerPool(), [source = users_]() -> std::pair<QList<QVariantMap>, std::optional<QString>> {
        // A failure is turned into the second half of the pair, so one continuation handles both
        // outcomes. An empty list without an error is a success and leads to "No users found".
        try {
            return {source(), std::nullopt};
        } catch (const std::exception& error) {
            return {{}, QString::fromUtf8(error.what())};
        }
    })).then([self](const std::pair<QList<QVariantMap>, std::optional<QString>>& answer) {
        // Closing only hides a dialog, and the object may live on, so the pointer alone is not
        // enough to tell that nobody is waiting for the answer.
        if (!self || self->closed_) return;
        self->isLoading_ = false;
        if (answer.second) {
            AppLogger::e(QStringLiteral("Error loading users for admin selection"), *answer.second);
            self->isOffline_ = true;
            self->errorText_->setText(QStringLiteral("Unable to load users from server. You may be offline."));
            self->stack_->setCurrentIndex(errorPage);
        } else {
            self->userRows_ = answer.first;
            self->showUsers();
        }
        self->refreshButtons();
    });
}

// Rebuilds all rows from userRows_, both after loading and after each selection, so tick, bold
// text and highlight come from selectedUserId_ alone.
void GroupAdminSelectionDialog::showUsers()
{
    list_->clear();
    emptyText_->setVisible(userRows_.isEmpty());
    list_->setVisible(!userRows_.isEmpty());
    for (const QVariantMap& user : userRows_) {
        const QString id = user.value(QStringLiteral("id")).toString();
        auto* item = new QListWidgetItem(list_);
        auto* row = new QWidget(list_);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(6, 2, 6, 2);
        auto* radio = new QRadioButton(user.value(QStringLiteral("username")).toString(), row);
        radio->setObjectName(QStringLiteral("user_") + id);
        // Each radio sits in its own row widget, where Qt's automatic exclusion would not reach
        // the other rows. With it off, a click on the ticked radio would untick it; the rebuild in
        // selectUser() puts the tick back.
        radio->setAutoExclusive(false);
        // An empty selectedUserId_ equals no id, not even an empty one, so no row is ticked before
        // a choice.
        radio->setChecked(selectedUserId_ == id);
        if (selectedUserId_ == id) radio->setStyleSheet(QStringLiteral("font-weight: 600;"));
        connect(radio, &QRadioButton::clicked, this, [this, id] { selectUser(id); });
        h->addWidget(radio, 1);
        if (currentAdminUserId_ == id) {
            auto* badge = new QLabel(QStringLiteral("CURRENT"), row);
            badge->setStyleSheet(QStringLiteral("font-size: 10px; font-weight: 600; padding: 1px 6px; "
                                                "border-radius: 6px; background: %1; color: white;")
                                     .arg(AppTheme::current().scheme.primary.name()));
            h->addWidget(badge);
        }
        // The item does not take its height from the widget set on it, so without this hint the
        // rows could be cut off.
        item->setSizeHint(row->sizeHint());
        item->setData(Qt::UserRole, id);
        list_->setItemWidget(item, row);
        if (selectedUserId_ == id) item->setSelected(true);
        row->setEnabled(!isSaving_);
    }
    if (list_->selectedItems().isEmpty()) list_->setCurrentRow(-1);
    connect(list_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { selectUser(item->data(Qt::UserRole).toString()); }, Qt::UniqueConnection);
    stack_->setCurrentIndex(listPage);
}

// Ignored while saving, so the choice on screen stays the one being saved. The buttons are
// refreshed because "Assign" depends on how the selection compares with the current admin.
void GroupAdminSelectionDialog::selectUser(const QString& userId)
{
    if (isSaving_) return;
    selectedUserId_ = userId;
    showUsers();
    refreshButtons();
}

void GroupAdminSelectionDialog::refreshButtons()
{
    remove_->setVisible(currentAdminUserId_.has_value() && !isSaving_);
    cancel_->setEnabled(!isSaving_);
    // With current admin "7", selecting "7" keeps the button off and "9" turns it on. Without an
    // admin, any selected id differs from the empty value and turns it on.
    assign_->setEnabled(!isLoading_ && !isSaving_ && selectedUserId_ && selectedUserId_ != currentAdminUserId_);
    assign_->setText(isSaving_ ? QStringLiteral("…") : QStringLiteral("Assign"));
    list_->setEnabled(!isSaving_);
}

// isSaving_ is set before the request starts, so a second press returns at the first line until
// the answer arrives.
void GroupAdminSelectionDialog::assignAdmin()
{
    if (!selectedUserId_ || isSaving_) return;
    isSaving_ = true;
    refreshButtons();
    QPointer<GroupAdminSelectionDialog> self(this);
    // The message should outlast this dialog, which closes on success, so it goes on the parent.
    // The parent may be destroyed during the wait, hence the guarded pointer and the fallback to
    // the dialog.
    QPointer<QWidget> host(parentWidget());
    const bool offline = isOffline_;
    whileAlive(this, service_.assignGroupAdmin(groupId_, *selectedUserId_, this)).then([self, host, offline](bool assigned) {
        if (!self || self->closed_) return;
        QWidget* where = host ? host.data() : self.data();
        if (assigned) {
            if (offline) {
                EnhancedSnackBar::showWarning(where, QStringLiteral("Group admin assigned (will sync when online)"),
                                              std::chrono::hours(1));
            } else {
                EnhancedSnackBar::showSuccessOnceDurable(where, self->db_.connection().whenDurable(),
                                                         QStringLiteral("Group admin assigned successfully"));
            }
            self->accept();
            return;
        }
        // Shown on the dialog itself, which stays open with the selection intact. Clearing
        // isSaving_ before the refresh is what makes the buttons usable for another try.
        EnhancedSnackBar::showError(self, QStringLiteral("Failed to assign group admin"));
        self->isSaving_ = false;
        self->refreshButtons();
    });
}

// The service answers with a plain bool here, so the whole step runs in one go and needs no
// guarded pointers, unlike assignAdmin().
void GroupAdminSelectionDialog::removeAdmin()
{
    if (isSaving_) return;
    isSaving_ = true;
    refreshButtons();
    if (service_.removeGroupAdmin(groupId_)) {
        EnhancedSnackBar::showSuccessOnceDurable(parentWidget() ? parentWidget() : this, db_.connection().whenDurable(),
                                                 QStringLiteral("Group admin removed successfully"));
        accept();
        return;
    }
    EnhancedSnackBar::showError(this, QStringLiteral("Failed to remove group admin"));
    isSaving_ = false;
    refreshButtons();
}

// accept() and reject() both end here, so this one override covers every way of finishing the
// dialog. The flag is set before the base class emits its signals, so it already holds when their
// handlers run.
void GroupAdminSelectionDialog::done(int result)
{
    closed_ = true;
    QDialog::done(result);
}

}  // namespace orvo

#include "moc_group_admin_selection_dialog.cpp"
