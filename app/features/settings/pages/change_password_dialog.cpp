#include "app/features/settings/pages/change_password_dialog.h"

#include "app/core/app_logger.h"
#include "app/features/settings/widgets/settings_page_layout.h"
#include "app/l10n/app_localizations.h"
#include "app/pages/busy_spinner.h"
#include "app/pages/login_failure_text.h"
#include "app/providers/auth_provider.h"
#include "app/theme/app_theme.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/modal_barrier.h"
#include "app/widgets/text_look.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvo {

std::optional<QString> ChangePasswordDialog::firstBrokenRule(const QString& current, const QString& newPassword,
                                                             const QString& confirmation, bool english)
{
    const auto t = [english](const char* en, const char* ar) { return QString::fromUtf8(english ? en : ar); };
    if (current.trimmed().isEmpty()) return t("Please enter your current password", "الرجاء إدخال كلمة المرور الحالية");
    if (newPassword.trimmed().isEmpty()) return t("Please enter a new password", "الرجاء إدخال كلمة مرور جديدة");
    if (newPassword.size() < 6)
        return t("New password must be at least 6 characters long", "يجب أن تكون كلمة المرور الجديدة 6 أحرف على الأقل");
    if (newPassword != confirmation) return t("New passwords do not match", "كلمتا المرور الجديدتان غير متطابقتين");
    if (current == newPassword)
        return t("New password must be different from current password",
                 "يجب أن تكون كلمة المرور الجديدة مختلفة عن الحالية");
    return std::nullopt;
}

ChangePasswordDialog* ChangePasswordDialog::open(QWidget* over, AuthProvider* auth, std::function<void()> onSuccess)
{
    const bool english = AppLocalizations::of(over).localeName() == QLatin1String("en");
    auto* dialog = new ChangePasswordDialog(auth, std::move(onSuccess), english);
    dialog->barrier_ = new ModalBarrier(over->window(), dialog, QSize(460, 420), {});
    dialog->barrier_->installEventFilter(dialog);
    return dialog;
}

ChangePasswordDialog::ChangePasswordDialog(AuthProvider* auth, std::function<void()> onSuccess, bool english)
    : auth_(auth), onSuccess_(std::move(onSuccess)), english_(english)
{
    const ThemeData& theme = AppTheme::current();
    setObjectName(QStringLiteral("changePasswordDialog"));
    setLayoutDirection(english ? Qt::LeftToRight : Qt::RightToLeft);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(0);
    auto* titleRow = new QHBoxLayout;
    auto* lock = new QLabel(this);
    lock->setPixmap(MaterialIcons::pixmap(MaterialIcons::lock, theme.scheme.primary, 22, devicePixelRatioF()));
    lock->setFixedSize(40, 40);
    lock->setAlignment(Qt::AlignCenter);
    lock->setObjectName(QStringLiteral("passwordDialogLock"));
    QColor tint = theme.scheme.primary;
    tint.setAlphaF(0.12);
    lock->setStyleSheet(QStringLiteral("QLabel#passwordDialogLock { background:%1; border-radius:8px; }")
                            .arg(tint.name(QColor::HexArgb)));
    titleRow->addWidget(lock);
    auto* title = makeHeading(tr2("Change Password", "تغيير كلمة المرور"), 18, this);
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);
    column->addSpacing(12);
    auto* intro = makeWrappedText(tr2("Enter your current password and choose a new password.",
                                      "أدخل كلمة المرور الحالية واختر كلمة مرور جديدة."),
                                  13, QFont::Normal, theme.colors.textSecondary, this);
    column->addWidget(intro);
    column->addSpacing(20);
    const QString labels[3] = {tr2("Current Password", "كلمة المرور الحالية"), tr2("New Password", "كلمة المرور الجديدة"),
                               tr2("Confirm New Password", "تأكيد كلمة المرور الجديدة")};
    for (int i = 0; i < 3; ++i) {
        auto* field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("passwordField%1").arg(i));
        field->setPlaceholderText(labels[i]);
        field->setEchoMode(QLineEdit::Password);
        auto* eye = field->addAction(MaterialIcons::icon(MaterialIcons::visibilityOff, theme.colors.textSecondary, 18),
                                     QLineEdit::TrailingPosition);
        connect(eye, &QAction::triggered, field, [field, eye, color = theme.colors.textSecondary] {
            const bool show = field->echoMode() == QLineEdit::Password;
            field->setEchoMode(show ? QLineEdit::Normal : QLineEdit::Password);
            eye->setIcon(MaterialIcons::icon(show ? MaterialIcons::visibility : MaterialIcons::visibilityOff, color, 18));
        });
        fields_[i] = field;
        if (i > 0) column->addSpacing(16);
        column->addWidget(field);
    }
    connect(fields_[2], &QLineEdit::returnPressed, this, [this] {
        if (!loading_) handleChangePassword();
    });
    auto* spinner = new BusySpinner(24, this);
    spinner_ = spinner;
    spinner_->hide();
    column->addSpacing(16);
    column->addWidget(spinner_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(tr2("Cancel", "إلغاء"), this);
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    cancel_->setFlat(true);
    cancel_->setProperty("variant", QStringLiteral("text"));
    change_ = new QPushButton(tr2("Change Password", "تغيير كلمة المرور"), this);
    change_->setObjectName(QStringLiteral("changePasswordButton"));
    change_->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;font-weight:600;padding:8px 16px;"
                                          "border-radius:6px;border:none}QPushButton:disabled{opacity:0.6}")
                               .arg(theme.scheme.primary.name(), theme.scheme.onPrimary.name()));
    buttons->addWidget(cancel_);
    buttons->addWidget(change_);
    column->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, [this] {
        if (barrier_) barrier_->close({});
    });
    connect(change_, &QPushButton::clicked, this, &ChangePasswordDialog::handleChangePassword);
}

QString ChangePasswordDialog::tr2(const char* english, const char* arabic) const
{
    return QString::fromUtf8(english_ ? english : arabic);
}

bool ChangePasswordDialog::eventFilter(QObject* watched, QEvent* event)
{
    // While the change runs neither a click outside nor Escape closes the dialog.
    const bool escape = (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) &&
                        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
    if (watched == barrier_ && loading_ && (event->type() == QEvent::MouseButtonPress || escape)) return true;
    return QFrame::eventFilter(watched, event);
}

void ChangePasswordDialog::setLoading(bool loading)
{
    loading_ = loading;
    for (QLineEdit* f : fields_) f->setEnabled(!loading);
    change_->setEnabled(!loading);
    cancel_->setEnabled(!loading);
    spinner_->setVisible(loading);
}

QString ChangePasswordDialog::spoken(const QString& serverAnswer) const
{
    // The server answers in English; the dialog speaks its page's language.
    return loginFailureText(serverAnswer, AppLocalizations::of(this));
}

void ChangePasswordDialog::handleChangePassword()
{
    const QString current = fields_[0]->text();
    const QString wanted = fields_[1]->text();
    if (const auto broken = firstBrokenRule(current, wanted, fields_[2]->text(), english_)) {
        EnhancedSnackBar::showWarning(this, *broken);
        return;
    }
    setLoading(true);
    QPointer<ChangePasswordDialog> self = this;
    try {
        auth_->changePassword(current, wanted, this, [self](const LoginResult& result) {
            if (!self) return;
            if (result.success) {
                auto done = std::move(self->onSuccess_);
                // A part of the change that failed (the messaging account) is said over the window.
                QPointer<QWidget> window = self->barrier_ ? self->barrier_->parentWidget() : nullptr;
                const std::optional<QString> note =
                    result.message ? std::optional(self->spoken(*result.message)) : std::nullopt;
                if (self->barrier_) self->barrier_->close(true);
                if (done) done();
                if (note && window) EnhancedSnackBar::showWarning(window, *note, std::chrono::milliseconds(6000));
                return;
            }
            self->setLoading(false);
            EnhancedSnackBar::showError(self, result.message ? self->spoken(*result.message)
                                                             : self->tr2("Failed to change password",
                                                                         "فشل في تغيير كلمة المرور"));
        });
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error changing password"), error);
        setLoading(false);
        EnhancedSnackBar::showError(this, QStringLiteral("Error changing password: ") + QString::fromUtf8(error.what()));
    }
}

}  // namespace orvo

#include "moc_change_password_dialog.cpp"
