// The "Account" category: whether the user is signed in to the remote
// account, its database and role, the password change and sign-out. It shows
// and asks; AuthProvider does the work. Nothing to save. UI thread.
#pragma once

#include "app/features/settings/pages/settings_category_page.h"
#include "app/features/settings/pages/settings_services.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace orvo {

class AuthProvider;

struct AccountSettingsOptions {
    AuthProvider* auth = nullptr;
    // The signed-in account database; empty: the account server's.
    std::function<std::optional<QString>()> dbname;
    // Whether the user owns that database; empty: the account server's.
    std::function<bool()> isMainUser;
};

class AccountSettingsPage : public QWidget, public SettingsCategoryPage {
    Q_OBJECT
public:
    AccountSettingsPage(SettingsServices services, AccountSettingsOptions options, const SettingsPageContext& context,
                        QWidget* parent = nullptr);

    void reload() override;

    [[nodiscard]] QPushButton* changePasswordButton() const { return changePassword_; }
    [[nodiscard]] QPushButton* logoutButton() const { return logout_; }
    [[nodiscard]] QStringList statusTexts() const;

    void showChangePasswordDialog();
    void handleLogout();

private:
    void rebuild();
    [[nodiscard]] QWidget* buildStatusCard(bool signedIn, const std::optional<QString>& dbname);
    // The column of a card that offers one action: `intro` on top.
    static QVBoxLayout* actionCardColumn(QWidget* content, QLabel* intro);
    [[nodiscard]] QWidget* buildPasswordCard(bool signedIn);
    [[nodiscard]] QWidget* buildSignOutCard(bool signedIn);
    [[nodiscard]] QWidget* statusItem(const QString& label, const QString& value, const QColor* dot);
    [[nodiscard]] QString tr2(const char* english, const char* arabic) const;

    SettingsServices services_;
    AccountSettingsOptions options_;
    SettingsPageContext context_;
    bool english_ = true;
    QVBoxLayout* column_ = nullptr;
    QWidget* status_ = nullptr;
    QPushButton* changePassword_ = nullptr;
    QPushButton* logout_ = nullptr;
};

}  // namespace orvo
