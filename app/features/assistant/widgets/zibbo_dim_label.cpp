/*
 * Paints the label's text itself, asking the tint for a colour at each paint and using the
 * palette's window text colour when no tint is set.
 */
#include "app/features/assistant/widgets/zibbo_dim_label.h"

#include <QPainter>
#include <QStyle>

namespace orvo {

ZibboDimLabel::ZibboDimLabel(const QString& text, Tint tint, QWidget* parent)
    : QLabel(text, parent), tint_(std::move(tint)) {}

void ZibboDimLabel::setTint(Tint tint) {
    tint_ = std::move(tint);
    update();
}

void ZibboDimLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    drawFrame(&p);
    p.setPen(tint_ ? tint_(*this) : palette().color(QPalette::WindowText));
    p.setFont(font());
    // No wrap flag is passed, so the text breaks only at its own newlines.
    p.drawText(contentsRect(), int(QStyle::visualAlignment(layoutDirection(), alignment())), text());
}

}  // namespace orvo

#include "moc_zibbo_dim_label.cpp"
