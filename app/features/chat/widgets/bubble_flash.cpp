#include "app/features/chat/widgets/bubble_flash.h"

#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace orvo {

BubbleFlash::BubbleFlash(QObject* parent) : QObject(parent)
{
    animation_ = new QVariantAnimation(this);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (configuring_) return;  // a new start or end value, not a step
        const double v = value.toDouble();
        // Pulsing, the value runs 0..2 and the level goes up and down with it.
        level_ = fading_ ? v : 1.0 - std::abs(v - 1.0);
        emit changed();
    });
    connect(animation_, &QVariantAnimation::finished, this, [this] {
        level_ = 0;
        emit changed();
    });
    end_ = new QTimer(this);
    end_->setSingleShot(true);
    end_->setInterval(runMs);
    connect(end_, &QTimer::timeout, this, &BubbleFlash::fadeOut);
}

void BubbleFlash::start()
{
    animation_->stop();
    configuring_ = true;
    animation_->setStartValue(0.0);
    animation_->setEndValue(2.0);
    animation_->setDuration(2 * halfCycleMs);
    animation_->setLoopCount(-1);
    configuring_ = false;
    fading_ = false;
    level_ = 0;
    animation_->start();
    end_->start();
}

void BubbleFlash::stop()
{
    end_->stop();
    animation_->stop();
    fading_ = false;
    if (level_ == 0) return;
    level_ = 0;
    emit changed();
}

bool BubbleFlash::isRunning() const { return animation_->state() == QAbstractAnimation::Running; }

// From where the pulse stands back to nothing, at the pulse's own pace.
void BubbleFlash::fadeOut()
{
    const double from = level_;
    animation_->stop();
    if (from <= 0) {
        level_ = 0;
        emit changed();
        return;
    }
    configuring_ = true;
    animation_->setStartValue(from);
    animation_->setEndValue(0.0);
    animation_->setDuration(std::max(1, int(std::lround(from * halfCycleMs))));
    animation_->setLoopCount(1);
    configuring_ = false;
    fading_ = true;
    animation_->start();
}

}  // namespace orvo
