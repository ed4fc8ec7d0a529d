// Picks the user account that administers a class, or removes the admin.
// Lists the business's accounts (read on a worker), marks the current admin,
// and writes through StudentGroupService. Closes accepted after a write that
// succeeded; a failed write keeps it open with the selection. Answers that
// arrive after it closed change nothing. English only. UI thread; modal,
// owned by its parent.
#pragma once

#include "app/features/nursery/services/student_group_service.h"

#include <QDialog>
#include <QList>
#include <QVariantMap>

#include <optional>

class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QWidget;

namespace orvo {

class GroupAdminSelectionDialog : public QDialog {
    Q_OBJECT
public:
    GroupAdminSelectionDialog(qint64 groupId, std::optional<QString> currentAdminUserId,
                              std::optional<QString> currentAdminUsername, AppDatabase& db,
                              BusinessUsersSource users, QWidget* parent = nullptr);

    void loadUsers();
    void selectUser(const QString& userId);
    void assignAdmin();
    void removeAdmin();

    [[nodiscard]] bool isLoading() const { return isLoading_; }
    [[nodiscard]] bool isSaving() const { return isSaving_; }
    [[nodiscard]] std::optional<QString> selectedUserId() const { return selectedUserId_; }
    // "Current: <name>", or "User ID: <id>" without a user name; empty without an admin.
    [[nodiscard]] QString currentAdminName() const;

protected:
    void done(int result) override;

private:
    QWidget* buildError();
    QWidget* buildList();
    void showUsers();
    void refreshButtons();

    qint64 groupId_;
    std::optional<QString> currentAdminUserId_;
    std::optional<QString> currentAdminUsername_;
    AppDatabase& db_;
    StudentGroupService service_;
    BusinessUsersSource users_;

    QList<QVariantMap> userRows_;
    bool isLoading_ = true;
    bool isSaving_ = false;
    bool isOffline_ = false;
    bool closed_ = false;
    std::optional<QString> selectedUserId_;

    QStackedWidget* stack_ = nullptr;
    QLabel* errorText_ = nullptr;
    QLabel* emptyText_ = nullptr;
    QListWidget* list_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* assign_ = nullptr;
};

}  // namespace orvo
