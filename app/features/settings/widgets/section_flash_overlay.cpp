/*
 * Covers a frame with a child widget that repaints on each change of its flash. The frame owns
 * both the overlay and the flash, and an event filter on the frame keeps the overlay at its size.
 */
#include "app/features/settings/widgets/section_flash_overlay.h"

#include "app/features/settings/widgets/section_flash.h"
#include "app/features/settings/widgets/wave_highlight_painter.h"
#include "app/theme/app_theme.h"

#include <QEvent>
#include <QPainter>
#include <QVariant>

namespace orvo {

SectionFlashOverlay::SectionFlashOverlay(QWidget* frame, const QString& title, SettingsHighlightNotifier* notifier)
    : QWidget(frame)
{
    setObjectName(QStringLiteral("sectionFlashOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    flash_ = new SectionFlash(title, notifier, frame);
    connect(flash_, &SectionFlash::changed, this, qOverload<>(&QWidget::update));
    frame->installEventFilter(this);
    setGeometry(frame->rect());
    raise();
}

QList<SectionFlashOverlay*> SectionFlashOverlay::attachAll(QWidget* page, SettingsHighlightNotifier* notifier)
{
    QList<SectionFlashOverlay*> made;
    // The list is complete before the first overlay is made, so new overlays are not visited; a
    // missing property reads as an empty text and is passed over.
    for (QWidget* w : page->findChildren<QWidget*>()) {
        const QString id = w->property("highlightId").toString();
        if (!id.isEmpty()) made << new SectionFlashOverlay(w, id, notifier);
    }
    return made;
}

bool SectionFlashOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        raise();
    }
    // The frame still has to handle its own resize.
    return false;
}

void SectionFlashOverlay::paintEvent(QPaintEvent*)
{
    if (!flash_->isFlashing()) return;
    QPainter p(this);
    const QColor accent = AppTheme::current().scheme.primary;
    const double i = flash_->intensity();
    QColor edge = accent;
    // Strength 1 gives an opaque edge and 0.5 gives 0.8; the edge stays at 0.6 or more until the
    // flash ends.
    edge.setAlphaF(static_cast<float>(0.6 + 0.4 * i));
    p.fillRect(isRightToLeft() ? QRect(width() - 4, 0, 4, height()) : QRect(0, 0, 4, height()), edge);
    if (flash_->waveProgress() > 0) WaveHighlightPainter::paint(p, size(), accent, flash_->waveProgress(), i);
}

}  // namespace orvo

#include "moc_section_flash_overlay.cpp"
