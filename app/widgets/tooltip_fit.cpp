/*
 * An application-wide event filter catches the tooltip label's show, resize and move events and
 * passes the label to fit(), which settles direction, then width, then position. Each step relies
 * on the one before, since the position is worked out from the final width.
 */
#include "app/widgets/tooltip_fit.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTextDocumentFragment>

#include <algorithm>

namespace orvo {

void TooltipFit::install(QApplication& app)
{
    // The pointer clears itself when the application deletes the filter, its child.
    static QPointer<TooltipFit> installed;
    if (installed) return;
    installed = new TooltipFit(&app);
    app.installEventFilter(installed);
}

void TooltipFit::fit(QLabel* tip)
{
    const QScreen* screen = tip->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect room = screen->availableGeometry();
    const int widest = std::min(kMaxWidth, room.width() - 8);
    // Markup is stripped first, or the Latin letters of a tag could decide the direction of an
    // Arabic text.
    const QString shown = Qt::mightBeRichText(tip->text()) ? QTextDocumentFragment::fromHtml(tip->text()).toPlainText()
                                                           : tip->text();
    const Qt::LayoutDirection direction = shown.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    if (tip->layoutDirection() != direction) tip->setLayoutDirection(direction);
    bool wrapped = false;
    if (tip->width() > widest) {
        tip->setWordWrap(true);
        const int margins = tip->contentsMargins().left() + tip->contentsMargins().right();
        // The wrapped lines take no more than they need, up to the widest.
        tip->resize(widest, tip->heightForWidth(widest));
        // With wrapping on, the hint may be narrower than the limit; the height is then asked for
        // again, as fewer columns can need more lines.
        const QSize need = tip->sizeHint();
        if (need.width() > margins && need.width() < widest) tip->resize(need.width(), tip->heightForWidth(need.width()));
        wrapped = true;
    }
    QPoint at = tip->pos();
    if (wrapped) {
        // Narrower now: beside the pointer again, on the side the text reads towards.
        const QPoint pointer = QCursor::pos(screen);
        at.setX(direction == Qt::RightToLeft ? pointer.x() - 2 - tip->width() : pointer.x() + 2);
    }
    // QRect's right() is the last pixel inside, hence the + 1: in a room from 0 to 1919, a tip 420
    // wide starts at 1500 at most. The inner max keeps the upper bound from falling below the
    // lower, which std::clamp requires, and pins a tip too wide for the room to its left edge.
    at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - tip->width())));
    at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() + 1 - tip->height())));
    if (at != tip->pos()) tip->move(at);
}

bool TooltipFit::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::Resize || type == QEvent::Move) && !fitting_ &&
        watched->isWidgetType() && watched->inherits("QTipLabel")) {
        // fit() itself resizes and moves the label, which sends these same events back here; the
        // flag stops that from recursing.
        fitting_ = true;
        fit(static_cast<QLabel*>(watched));
        fitting_ = false;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace orvo
