#include "app/pages/update_presenter.h"

#include "app/l10n/app_localizations.h"
#include "app/pages/busy_spinner.h"
#include "app/pages/update_card.h"
#include "app/services/update/update_check_controller.h"
#include "app/widgets/enhanced_snack_bar.h"

#include <QBoxLayout>
#include <QDialog>
#include <QLabel>

namespace orvo {

UpdatePresenter::UpdatePresenter(UpdateCheckController* controller, QWidget* view)
    : QObject(view), controller_(controller), view_(view)
{
    using Notice = UpdateCheckController::Notice;
    const auto duration = EnhancedSnackBar::Duration(UpdateCheckController::kNoticeMs);
    connect(controller, &UpdateCheckController::cardRequested, this, &UpdatePresenter::showCard);
    connect(controller, &UpdateCheckController::notice, this, [this, duration](Notice kind, const QString& text) {
        if (kind == Notice::error) EnhancedSnackBar::showError(view_, text, duration);
        else EnhancedSnackBar::showSuccess(view_, text, {}, {}, duration);
    });
    connect(controller, &UpdateCheckController::installStarted, this, &UpdatePresenter::openInstallDialog);
    connect(controller, &UpdateCheckController::installFailed, this, [this](const QString& message) {
        closeInstallDialog();
        EnhancedSnackBar::showError(view_, message);
    });
    connect(controller, &UpdateCheckController::installLeftToUser, this,
            [this](const QString&, const QString& message) {
                closeInstallDialog();
                EnhancedSnackBar::showSuccess(view_, message, {}, {}, EnhancedSnackBar::Duration(10000));
            });
}

void UpdatePresenter::showCard()
{
    if (!controller_) return;
    auto* card = new UpdateCard(view_, controller_->latestInstallerFileName().value_or(QString()));
    connect(card, &UpdateCard::installRequested, this, [this] {
        if (controller_) controller_->installUpdate();
    });
}

void UpdatePresenter::openInstallDialog()
{
    closeInstallDialog();
    const bool arabic = AppLocalizations::of(view_).localeName() == QLatin1String("ar");
    auto* dialog = new QDialog(view_, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog->setObjectName(QStringLiteral("updateInstallDialog"));
    dialog->setModal(true);
    auto* row = new QHBoxLayout(dialog);
    row->setContentsMargins(24, 24, 24, 24);
    row->setSpacing(16);
    row->addWidget(new BusySpinner(28, dialog));
    auto* label = new QLabel(QString::fromUtf8(arabic ? kPreparingInstallArabic : kPreparingInstall), dialog);
    label->setProperty("role", QStringLiteral("dialogContent"));
    row->addWidget(label);
    // Escape does not dismiss it: only the end of the install step closes it.
    connect(dialog, &QDialog::rejected, dialog, [dialog, this] {
        if (installDialog_ == dialog && controller_ && controller_->installing()) dialog->show();
    });
    installDialog_ = dialog;
    dialog->open();
}

void UpdatePresenter::closeInstallDialog()
{
    if (!installDialog_) return;
    QDialog* dialog = installDialog_;
    installDialog_ = nullptr;
    dialog->hide();
    dialog->deleteLater();
}

}  // namespace orvo

#include "moc_update_presenter.cpp"
