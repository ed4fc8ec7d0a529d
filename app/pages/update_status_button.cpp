#include "app/pages/update_status_button.h"

#include "app/services/update/update_check_controller.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include <QPainter>

namespace orvo {

namespace {

// Material Icons code points of the states (outlined forms where there is one).
constexpr char16_t kDownloadIcon = 0xf090;
constexpr char16_t kDownloadingIcon = 0xf001;
constexpr char16_t kInfoOutline = 0xe88f;

}  // namespace

UpdateStatusButton::Look UpdateStatusButton::lookFor(UpdateCheckController::State state, double downloadProgress)
{
    using State = UpdateCheckController::State;
    const AppColors& colors = appColors();
    switch (state) {
    case State::updateAvailable:
        return {QStringLiteral("Update Available - Downloading..."), colors.warning, kDownloadIcon};
    case State::downloading:
        return {QStringLiteral("Downloading Update... %1%").arg(downloadProgress * 100.0, 0, 'f', 1),
                colors.accentPurple, kDownloadingIcon, false, downloadProgress > 0};
    case State::ready:
        return {QStringLiteral("Update Ready - Click to Install"), colors.success, MaterialIcons::systemUpdate, true};
    case State::upToDate: return {QStringLiteral("Up to Date"), colors.success, MaterialIcons::checkCircleOutline};
    case State::currentVersion: return {QStringLiteral("Current Version"), colors.infoLight, kInfoOutline};
    case State::checkFailed: return {QStringLiteral("Version Check Failed"), colors.error, MaterialIcons::errorOutline};
    case State::failed:
        return {QStringLiteral("Update Failed - Click to Check Again"), colors.error, MaterialIcons::errorOutline, true};
    case State::none:
    case State::checking: break;
    }
    return {QStringLiteral("Unknown Status"), AppTheme::current().scheme.primary, MaterialIcons::helpOutline};
}

UpdateStatusButton::UpdateStatusButton(UpdateCheckController* controller, QWidget* parent)
    : QAbstractButton(parent), controller_(controller)
{
    setObjectName(QStringLiteral("updateStatusButton"));
    setFixedSize(kRingSize, kRingSize);
    setFocusPolicy(Qt::TabFocus);
    connect(controller, &UpdateCheckController::stateChanged, this, &UpdateStatusButton::refresh);
    connect(controller, &UpdateCheckController::progressChanged, this, &UpdateStatusButton::refresh);
    connect(this, &QAbstractButton::clicked, this, &UpdateStatusButton::onClicked);
    refresh();
}

void UpdateStatusButton::refresh()
{
    if (!controller_) return;
    look_ = lookFor(controller_->state(), controller_->downloadProgress());
    setToolTip(look_.tooltip);
    setAccessibleName(look_.tooltip);
    setCursor(look_.clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Shown only once a check has produced a state.
    setVisible(controller_->status().has_value());
    update();
}

void UpdateStatusButton::onClicked()
{
    if (!controller_) return;
    using State = UpdateCheckController::State;
    if (controller_->state() == State::ready) controller_->showCard();
    else if (controller_->state() == State::failed) controller_->manualCheck();
}

void UpdateStatusButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    QColor fill = look_.color;
    fill.setAlphaF(0.1);
    QColor border = look_.color;
    border.setAlphaF(0.3);
    const qreal radius = kButtonSize / 2.0 - 0.5;
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    painter.drawEllipse(centre, radius, radius);

    const QPixmap icon = MaterialIcons::pixmap(look_.icon, look_.color, kIconSize, devicePixelRatioF());
    painter.drawPixmap(QPointF(centre.x() - kIconSize / 2.0, centre.y() - kIconSize / 2.0), icon);

    if (!look_.ring || !controller_) return;
    const qreal ring = kRingSize / 2.0 - 1.0;
    const QRectF box(centre.x() - ring, centre.y() - ring, 2 * ring, 2 * ring);
    QColor track = look_.color;
    track.setAlphaF(0.2);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(track, 2));
    painter.drawEllipse(box);
    painter.setPen(QPen(look_.color, 2, Qt::SolidLine, Qt::RoundCap));
    // From twelve o'clock, clockwise.
    painter.drawArc(box, 90 * 16, -int(360 * 16 * controller_->downloadProgress()));
}

}  // namespace orvo

#include "moc_update_status_button.cpp"
