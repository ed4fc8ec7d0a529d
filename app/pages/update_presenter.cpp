#include "app/pages/update_presenter.h"

#include "app/l10n/app_localizations.h"
#include "app/pages/install_wait_dialog.h"
#include "app/pages/update_card.h"
#include "app/services/update/update_check_controller.h"
#include "app/widgets/enhanced_snack_bar.h"

#include <QDialog>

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
    installDialog_ = openInstallWaitDialog(view_, QStringLiteral("updateInstallDialog"),
                                           QString::fromUtf8(arabic ? kPreparingInstallArabic : kPreparingInstall),
                                           [this] { return controller_ && controller_->installing(); });
}

void UpdatePresenter::closeInstallDialog()
{
    closeInstallWaitDialog(installDialog_);
}

}  // namespace orvo

#include "moc_update_presenter.cpp"
