#include "app/features/assistant/widgets/zibbo_places.h"

#include "app/features/assistant/widgets/zibbo_fab.h"
#include "app/features/assistant/widgets/zibbo_header_bar.h"

#include <QEvent>

#include <algorithm>

namespace orvo {

ZibboPlaces::ZibboPlaces(QWidget* window, QWidget* header, QWidget* page, std::function<bool()> splitOn,
                         std::function<void(QWidget*)> open, QWidget* room)
    : QObject(window), window_(window), header_(header), page_(page), room_(room), splitOn_(std::move(splitOn)),
      bar_(new ZibboHeaderBar(320, header)), fab_(new ZibboFab(48, page)) {
    connect(bar_, &QAbstractButton::clicked, this, [this, open] { open(bar_); });
    connect(fab_, &QAbstractButton::clicked, this, [this, open] { open(fab_); });
    for (QWidget* watched : {window_, header_, page_}) watched->installEventFilter(this);
    // The room moves with the title's length, not only with the window.
    if (room_) room_->installEventFilter(this);
    refresh();
}

void ZibboPlaces::refresh() {
    const bool split = splitOn_ && splitOn_();
    const int width = window_->width();
    bar_->setVisible(showsHeaderBar(width));
    fab_->setVisible(showsFab(width, split));
    // A third of the room at most, so what else shares it (the sync's rows
    // line) keeps a readable piece on either side.
    const QRect room = room_ ? QRect(room_->mapTo(header_, QPoint(0, 0)), room_->size()) : header_->rect();
    const int barWidth = std::min(320, std::max(0, room.width() / 3));
    const int spare = room.width() - barWidth;
    // An odd pixel left over goes to the reading end's side, in either direction.
    const bool rtlHeader = header_->layoutDirection() == Qt::RightToLeft;
    const int x = rtlHeader ? room.right() + 1 - barWidth - spare / 2 : room.left() + spare / 2;
    bar_->setGeometry(x, (header_->height() - 28) / 2, barWidth, 28);
    const bool rtl = page_->layoutDirection() == Qt::RightToLeft;
    fab_->move(rtl ? 16 : page_->width() - 16 - 48, page_->height() - 16 - 48);
    fab_->raise();
}

bool ZibboPlaces::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Resize || type == QEvent::Show || (watched == room_ && type == QEvent::Move)) refresh();
    return QObject::eventFilter(watched, event);
}

}  // namespace orvo

#include "moc_zibbo_places.cpp"
