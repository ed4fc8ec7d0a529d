#include "app/features/hr/widgets/elided_title.h"
#include "app/widgets/plain_tool_tip.h"

#include <QEvent>

#include <algorithm>

namespace orvo {

void ElidedTitle::setFullText(const QString& text)
{
    setTextFormat(Qt::PlainText);
    full_ = text;
    updateGeometry();
    elide();
}

QSize ElidedTitle::sizeHint() const
{
    const QMargins m = contentsMargins();
    // A pixel over the measure: shaped Arabic may need a fraction more than it.
    return {fontMetrics().horizontalAdvance(full_) + 1 + m.left() + m.right() + 2 * margin(),
            QLabel::sizeHint().height()};
}

QSize ElidedTitle::minimumSizeHint() const
{
    // A few letters and the ellipsis: below that the title is no help.
    const QSize whole = sizeHint();
    return {std::min(whole.width(), fontMetrics().horizontalAdvance(QStringLiteral("Mmmmm\u2026"))), whole.height()};
}

void ElidedTitle::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedTitle::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    // The style sheet's font arrives at polish: the width asked for changes with it.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        updateGeometry();
        elide();
    }
}

void ElidedTitle::elide()
{
    const QString shown = fontMetrics().elidedText(full_, Qt::ElideRight, contentsRect().width() - 2 * margin());
    if (shown != text()) setText(shown);
    const QString tip = shown == full_ ? QString() : plainToolTip(full_);
    if (tip != toolTip()) setToolTip(tip);
}

}  // namespace orvo
