#include "app/features/settings/pages/account_settings_page.h"

#include "app/features/settings/pages/change_password_dialog.h"
#include "app/features/settings/widgets/settings_icons.h"
#include "app/features/settings/widgets/settings_page_layout.h"
#include "app/pages/sign_out_sync_dialog.h"
#include "app/features/settings/widgets/highlightable_settings_card.h"
#include "app/features/settings/widgets/settings_row.h"
#include "app/l10n/app_localizations.h"
#include "app/providers/auth_provider.h"
#include "app/services/remote/postgres_service.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/modal_barrier.h"
#include "app/widgets/text_look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvo {

AccountSettingsPage::AccountSettingsPage(SettingsServices services, AccountSettingsOptions options,
                                         const SettingsPageContext& context, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), options_(std::move(options)), context_(context)
{
    setObjectName(QStringLiteral("accountSettingsPage"));
    PostgresService& account = services_.account;
    if (!options_.dbname) options_.dbname = [&account] { return account.dbname(); };
    if (!options_.isMainUser) options_.isMainUser = [&account] { return account.isMainUser(); };
    column_ = fillPageWithScrollingColumn(this).column;
    column_->setSpacing(0);
    reload();
}

QString AccountSettingsPage::tr2(const char* english, const char* arabic) const
{
    return QString::fromUtf8(english_ ? english : arabic);
}

void AccountSettingsPage::reload()
{
    english_ = AppLocalizations::of(this).localeName() == QLatin1String("en");
    setLayoutDirection(readingDirection(services_.locale));
    rebuild();
}

void AccountSettingsPage::rebuild()
{
    clearColumnLater(column_);
    const std::optional<QString> dbname = options_.dbname();
    const bool signedIn = dbname.has_value();
    column_->addWidget(new SettingsRow({buildStatusCard(signedIn, dbname), buildPasswordCard(signedIn)}));
    column_->addWidget(buildSignOutCard(signedIn));
    column_->addStretch(1);
}

QWidget* AccountSettingsPage::statusItem(const QString& label, const QString& value, const QColor* dot)
{
    const ThemeData& theme = AppTheme::current();
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("statusItem"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    auto* name = new QLabel(label, row);
    TextLook::apply(name, 13, QFont::Normal, theme.colors.textSecondary);
    layout->addWidget(name);
    layout->addStretch(1);
    if (dot) {
        auto* mark = new QFrame(row);
        mark->setFixedSize(8, 8);
        mark->setStyleSheet(QStringLiteral("background:%1;border-radius:4px").arg(dot->name()));
        layout->addWidget(mark);
    }
    auto* text = new QLabel(value, row);
    text->setObjectName(QStringLiteral("statusValue"));
    text->setTextFormat(Qt::PlainText);  // the account's database name, as the server gives it
    TextLook::apply(text, 13, QFont::DemiBold, theme.scheme.onSurface);
    layout->addWidget(text);
    return row;
}

QWidget* AccountSettingsPage::buildStatusCard(bool signedIn, const std::optional<QString>& dbname)
{
    const ThemeData& theme = AppTheme::current();
    auto* content = new QWidget;
    status_ = content;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    if (signedIn) {
        column->addWidget(statusItem(tr2("Status", "الحالة"), tr2("Signed in", "مسجل الدخول"), &theme.colors.success));
        column->addWidget(statusItem(tr2("Database", "قاعدة البيانات"),
                                     dbname->isEmpty() ? tr2("Unknown", "غير معروف") : *dbname, nullptr));
        column->addWidget(statusItem(tr2("Role", "الدور"),
                                     options_.isMainUser() ? tr2("Owner", "المالك") : tr2("Member", "عضو"), nullptr));
    } else {
        column->addWidget(statusItem(tr2("Status", "الحالة"), tr2("Not signed in", "غير مسجل الدخول"), &theme.colors.warning));
        auto* hint = makeWrappedText(tr2("Sign in to sync your data across devices and access advanced features.",
                                         "سجّل الدخول لمزامنة بياناتك عبر الأجهزة والوصول إلى الميزات المتقدمة."),
                                     12, QFont::Normal, theme.colors.textSecondary, content);
        column->addWidget(hint);
    }
    return new HighlightableSettingsCard(
        {tr2("Account Status", "حالة الحساب"), MaterialIcons::person, context_.highlightNotifier, {}, false}, content);
}

QVBoxLayout* AccountSettingsPage::actionCardColumn(QWidget* content, QLabel* intro)
{
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(intro);
    return column;
}

QWidget* AccountSettingsPage::buildPasswordCard(bool signedIn)
{
    const ThemeData& theme = AppTheme::current();
    auto* content = new QWidget;
    QVBoxLayout* column =
        actionCardColumn(content, makeWrappedText(tr2("Update your password for both PostgreSQL and Supabase accounts.",
                                                      "قم بتحديث كلمة المرور لحسابات PostgreSQL و Supabase."),
                                                  13, QFont::Normal, theme.colors.textSecondary, content));
    changePassword_ = new QPushButton(MaterialIcons::icon(SettingsIcons::key, theme.scheme.onPrimary, 18),
                                      tr2("Change Password", "تغيير كلمة المرور"), content);
    changePassword_->setObjectName(QStringLiteral("changePasswordButton"));
    changePassword_->setEnabled(signedIn);
    changePassword_->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;font-weight:600;padding:10px;"
                                                  "border-radius:8px;border:none}QPushButton:disabled{background:%3}")
                                       .arg(theme.scheme.primary.name(), theme.scheme.onPrimary.name(),
                                            theme.colors.border.name()));
    connect(changePassword_, &QPushButton::clicked, this, &AccountSettingsPage::showChangePasswordDialog);
    column->addWidget(changePassword_);
    if (!signedIn) {
        auto* info = new QLabel(tr2("Sign in to change your password.", "سجّل الدخول لتغيير كلمة المرور."), content);
        info->setObjectName(QStringLiteral("infoBox"));
        info->setWordWrap(true);
        QColor tint = theme.colors.warning;
        tint.setAlphaF(0.12f);
        info->setStyleSheet(QStringLiteral("QLabel{background:%1;border:1px solid %2;border-radius:8px;padding:10px}")
                                .arg(tint.name(QColor::HexArgb), theme.colors.warning.name()));
        column->addWidget(info);
    }
    return new HighlightableSettingsCard(
        {tr2("Change Password", "تغيير كلمة المرور"), MaterialIcons::lock, context_.highlightNotifier, {}, false}, content);
}

QWidget* AccountSettingsPage::buildSignOutCard(bool signedIn)
{
    const ThemeData& theme = AppTheme::current();
    auto* content = new QWidget;
    auto* text = new QLabel(tr2("Sign out of your account. Your local data will be preserved.", "تسجيل الخروج من حسابك"),
                            content);
    TextLook::apply(text, 13, QFont::Normal, theme.colors.textSecondary);
    QVBoxLayout* column = actionCardColumn(content, text);
    logout_ = new QPushButton(MaterialIcons::icon(SettingsIcons::logout, signedIn ? theme.colors.error : theme.colors.border, 18),
                              tr2("Logout", "تسجيل الخروج"), content);
    logout_->setObjectName(QStringLiteral("logoutButton"));
    logout_->setEnabled(signedIn);
    // Signed out, nothing about it is red: a red label read as a live button.
    logout_->setStyleSheet(QStringLiteral("QPushButton{background:transparent;color:%1;border:1px solid %1;border-radius:8px;padding:8px 16px}"
                                          "QPushButton:disabled{border-color:%2;color:%3}")
                               .arg(theme.colors.error.name(), theme.colors.border.name(), theme.colors.textSecondary.name()));
    connect(logout_, &QPushButton::clicked, this, &AccountSettingsPage::handleLogout);
    column->addWidget(logout_, 0, Qt::AlignLeading);
    return new HighlightableSettingsCard({tr2("Sign Out", "تسجيل الخروج"), SettingsIcons::logout, context_.highlightNotifier,
                                          theme.colors.error, true},
                                         content);
}

QStringList AccountSettingsPage::statusTexts() const
{
    QStringList out;
    for (const QLabel* l : status_->findChildren<QLabel*>(QStringLiteral("statusValue"))) out << l->text();
    return out;
}

void AccountSettingsPage::showChangePasswordDialog()
{
    if (!options_.auth) return;
    QPointer<AccountSettingsPage> self = this;
    ChangePasswordDialog::open(this, options_.auth, [self] {
        if (self)
            EnhancedSnackBar::showSuccess(self, self->tr2("Password changed successfully", "تم تغيير كلمة المرور بنجاح"));
    });
}

void AccountSettingsPage::handleLogout()
{
    const ThemeData& theme = AppTheme::current();
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("logoutDialog"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(24, 20, 24, 16);
    auto* title = makeHeading(tr2("Logout", "تسجيل الخروج"), 18, box);
    column->addWidget(title);
    column->addWidget(new QLabel(tr2("Are you sure you want to logout?", "هل أنت متأكد من تسجيل الخروج؟"), box));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(tr2("Cancel", "إلغاء"), box);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setProperty("variant", QStringLiteral("text"));
    auto* confirm = new QPushButton(tr2("Logout", "تسجيل الخروج"), box);
    confirm->setObjectName(QStringLiteral("confirmLogoutButton"));
    confirm->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:6px;"
                                          "padding:8px 16px}")
                               .arg(readableTone(theme.colors.error, Qt::white).name()));
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    column->addLayout(buttons);
    QPointer<AccountSettingsPage> self = this;
    auto* barrier = new ModalBarrier(window(), box, QSize(400, 180), [self](const QVariant& result) {
        if (!self || !result.toBool() || !self->options_.auth) return;
        // Once confirmed, unsent rows go up before the session ends.
        SignOutSyncDialog::run(self->window(), self->services_.signOutSync, [self] {
            if (self && self->options_.auth) self->options_.auth->logout();
        });
    });
    connect(cancel, &QPushButton::clicked, barrier, [barrier] { barrier->close(false); });
    connect(confirm, &QPushButton::clicked, barrier, [barrier] { barrier->close(true); });
}

}  // namespace orvo

#include "moc_account_settings_page.cpp"
