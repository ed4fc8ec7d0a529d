/*
 * Takes the snapshot, switches the theme beneath it, then fades the snapshot to nothing; a hidden
 * or empty root just gets the switch.
 */
#include "app/widgets/theme_cross_fade.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QWidget>

namespace orvo {

void ThemeCrossFade::run(QWidget* root, const std::function<void()>& apply)
{
    if (!root || !root->isVisible() || root->size().isEmpty()) {
        apply();
        return;
    }
    auto* picture = new QLabel(root);
    picture->setObjectName(QStringLiteral("themeCrossFade"));
    // Grabbed before apply() runs, as afterwards the old look could no longer be captured.
    picture->setPixmap(root->grab());
    picture->setGeometry(root->rect());
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    picture->show();
    picture->raise();
    apply();
    // Effect and animation both hang on the picture, so its deleteLater, or root's own end
    // mid-fade, frees everything.
    auto* effect = new QGraphicsOpacityEffect(picture);
    picture->setGraphicsEffect(effect);
    auto* fade = new QPropertyAnimation(effect, "opacity", picture);
    fade->setDuration(kDurationMs);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    QObject::connect(fade, &QPropertyAnimation::finished, picture, &QObject::deleteLater);
    fade->start();
}

}  // namespace orvo
