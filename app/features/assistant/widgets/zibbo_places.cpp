#include "app/features/assistant/widgets/zibbo_places.h"

#include "app/features/assistant/widgets/zibbo_fab.h"
#include "app/features/assistant/widgets/zibbo_header_bar.h"

#include <QEvent>

#include <algorithm>

namespace orvo {

ZibboPlaces::ZibboPlaces(QWidget* window, QWidget* header, QWidget* page, std::function<bool()> splitOn,
                         std::function<void(QWidget*)> open)
    : QObject(window), window_(window), header_(header), page_(page), splitOn_(std::move(splitOn)),
      bar_(new ZibboHeaderBar(320, header)), fab_(new ZibboFab(48, page)) {
    connect(bar_, &QAbstractButton::clicked, this, [this, open] { open(bar_); });
    connect(fab_, &QAbstractButton::clicked, this, [this, open] { open(fab_); });
    for (QWidget* watched : {window_, header_, page_}) watched->installEventFilter(this);
    refresh();
}

void ZibboPlaces::refresh() {
    const bool split = splitOn_ && splitOn_();
    const int width = window_->width();
    bar_->setVisible(showsHeaderBar(width));
    fab_->setVisible(showsFab(width, split));
    const int barWidth = std::min(320, std::max(0, header_->width() / 3));
    bar_->setGeometry((header_->width() - barWidth) / 2, (header_->height() - 28) / 2, barWidth, 28);
    const bool rtl = page_->layoutDirection() == Qt::RightToLeft;
    fab_->move(rtl ? 16 : page_->width() - 16 - 48, page_->height() - 16 - 48);
    fab_->raise();
}

bool ZibboPlaces::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show) refresh();
    return QObject::eventFilter(watched, event);
}

}  // namespace orvo

#include "moc_zibbo_places.cpp"
