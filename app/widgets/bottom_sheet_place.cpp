/*
 * Watches a sheet and the window beneath it through one event filter, and sets the sheet's
 * geometry again when either reports a change. place() finds the host, measures the contents at
 * the width the sheet will get and has placeOn() turn that into a rectangle, after which
 * roundTop() cuts the window's mask to the new size. The helper is a child of its sheet and goes
 * with it.
 */
#include "app/widgets/bottom_sheet_place.h"

#include <QDialog>
#include <QEvent>
#include <QLayout>
#include <QPainterPath>
#include <QRegion>
#include <QWidget>

#include <algorithm>

namespace orvo {

void BottomSheetPlace::keep(QWidget* sheet, HeightAt heightAt, int topRadius)
{
    // The object name marks a sheet that already has its helper: a second call does nothing, and
    // its height function and radius are dropped.
    static const QString name = QStringLiteral("bottomSheetPlace");
    if (!sheet || sheet->findChild<QObject*>(name, Qt::FindDirectChildrenOnly)) return;
    (new BottomSheetPlace(sheet, std::move(heightAt), topRadius))->setObjectName(name);
}

BottomSheetPlace::BottomSheetPlace(QWidget* sheet, HeightAt heightAt, int topRadius)
    : QObject(sheet), sheet_(sheet), heightAt_(std::move(heightAt)), topRadius_(topRadius)
{
    sheet_->installEventFilter(this);
}

QWidget* BottomSheetPlace::hostOf(const QWidget* sheet)
{
    QWidget* host = sheet && sheet->parentWidget() ? sheet->parentWidget()->window() : nullptr;
    // A sheet opened from a dialog belongs to the window that dialog stands over.
    while (host && qobject_cast<QDialog*>(host) && host->parentWidget()) host = host->parentWidget()->window();
    return host;
}

QRect BottomSheetPlace::placeOn(const QRect& host, int width, int minWidth, int height)
{
    // The lower bound is itself capped by the host, since std::clamp needs its bounds in order: a
    // minimum of 400 on a host 300 wide gives 300.
    const int w = std::clamp(width, std::min(minWidth, host.width()), host.width());
    const int h = std::clamp(height, 0, host.height() * 9 / 10);
    return {host.x() + (host.width() - w) / 2, host.y() + host.height() - h, w, h};
}

bool BottomSheetPlace::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == sheet_) {
        // A layout request: contents that want another height, which a window does not take by itself.
        if (type == QEvent::Show || ((type == QEvent::Resize || type == QEvent::LayoutRequest) && sheet_->isVisible()))
            place();
        // Also for a hidden sheet, as the mask has to follow each new size.
        if (type == QEvent::Resize) roundTop();
    } else if (watched == host_ && (type == QEvent::Resize || type == QEvent::Move) && sheet_->isVisible()) {
        place();
    }
    return QObject::eventFilter(watched, event);
}

void BottomSheetPlace::place()
{
    QWidget* host = hostOf(sheet_);
    // setGeometry() below can send a resize straight back through the filter; `placing_` stops
    // that second round.
    if (!host || placing_) return;
    if (host_ != host) {
        if (host_) host_->removeEventFilter(this);
        host_ = host;
        host_->installEventFilter(this);
    }
    placing_ = true;
    const QRect area = host->geometry();
    // Settled before the height, because wrapped contents grow taller as the width shrinks.
    const int width = std::clamp(sheet_->sizeHint().width(), std::min(sheet_->minimumWidth(), area.width()),
                                 std::min(sheet_->maximumWidth(), area.width()));
    int height = 0;
    if (heightAt_) {
        height = heightAt_(width);
    } else if (QLayout* layout = sheet_->layout(); layout && layout->hasHeightForWidth()) {
        height = layout->totalHeightForWidth(width);
    } else {
        height = sheet_->sizeHint().height();
    }
    const QRect wanted = placeOn(area, width, sheet_->minimumWidth(), std::min(height, sheet_->maximumHeight()));
    if (sheet_->geometry() != wanted) sheet_->setGeometry(wanted);
    placing_ = false;
    roundTop();
}

void BottomSheetPlace::roundTop()
{
    if (topRadius_ <= 0) return;
    QPainterPath shape;
    // The shape is one radius taller than the sheet, so its lower curves fall outside: at height
    // 400 and radius 16 they start at y = 400, and the bottom corners stay square.
    shape.addRoundedRect(QRectF(0, 0, sheet_->width(), sheet_->height() + topRadius_), topRadius_, topRadius_);
    const QRegion mask(shape.toFillPolygon().toPolygon());
    if (sheet_->mask() != mask) sheet_->setMask(mask);
}

}  // namespace orvo
