#include "app/pages/update_presenter.h"

#include "app/l10n/app_localizations.h"
#include "app/pages/install_wait_dialog.h"
#include "app/pages/update_card.h"
#include "app/services/update/update_check_controller.h"
#include "app/widgets/enhanced_snack_bar.h"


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
    const auto preparing = [this] {
        const bool arabic = AppLocalizations::of(view_).localeName() == QLatin1String("ar");
        return QString::fromUtf8(arabic ? kPreparingInstallArabic : kPreparingInstall);
    };
    install_.follow(controller, this, view_, QStringLiteral("updateInstallDialog"), preparing,
                    [this] { return controller_ && controller_->installing(); });
}

void UpdatePresenter::showCard()
{
    if (!controller_) return;
    auto* card = new UpdateCard(view_, controller_->latestInstallerFileName().value_or(QString()));
    connect(card, &UpdateCard::installRequested, this, [this] {
        if (controller_) controller_->installUpdate();
    });
}

}  // namespace orvo

#include "moc_update_presenter.cpp"
