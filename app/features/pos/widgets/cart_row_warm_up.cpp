/*
 * Renders a throwaway cart row into an image, once, after the panel's first paint. The schedule
 * call sets a process-wide flag and puts an event filter on the panel. The first Paint event
 * removes that filter and queues a zero-delay timer, which draws the sample and then deletes the
 * filter object.
 */
#include "app/features/pos/widgets/cart_row_warm_up.h"

#include "app/features/pos/models/cart_item.h"
#include "app/features/pos/widgets/cart_line_row.h"

#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace orvo {

namespace {

bool warmed = false;

void paintSample(QWidget* panel, CartLineRowLook look)
{
    Product product;
    product.id = QStringLiteral("warm-up");
    // Letters, digits and the money signs a line shows.
    product.name = QStringLiteral("Sample Tea 250g 0123456789");
    product.price = 1234.56;
    auto line = CartItem::make(product, 3);
    line->discountPercent = 10;
    // Both states are drawn, each with a new row and no actions, since nobody can press it.
    for (const bool expanded : {false, true}) {
        look.expanded = expanded;
        CartLineRow row;
        row.setAttribute(Qt::WA_DontShowOnScreen);
        row.setFont(panel->font());
        row.setLayoutDirection(panel->layoutDirection());
        row.setLine(line, look, {});
        // The list is the panel less its margins.
        const int width = std::max(panel->width() - 24, 240);
        // Same 24 px of margins as the sidebar's column, with a floor of 240: a panel 400 wide
        // gives 376, one of 200 gives 240.
        row.resize(width, CartLineRow::lineHeight(width));
        // Sized in device pixels, so glyphs are rasterised at the screen's scale: a 240 px row at
        // ratio 1.5 needs 360.
        QImage image(row.size() * panel->devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(panel->devicePixelRatioF());
        image.fill(Qt::transparent);
        row.render(&image);
    }
}

// Waits for the panel's first paint, so the till's own first frame is not delayed.
class CartWarmUpAfterFirstPaint : public QObject {
public:
    // The panel is the parent, so it owns the filter and paintSample can reach it through
    // parent().
    CartWarmUpAfterFirstPaint(QWidget* panel, CartLineRowLook look) : QObject(panel), look_(std::move(look)) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // The filter sees the event before the panel does, so the work waits for the event
            // loop; false below lets the paint go on.
            QTimer::singleShot(0, this, [this] {
                if (auto* panel = qobject_cast<QWidget*>(parent())) paintSample(panel, look_);
                deleteLater();
            });
        }
        return false;
    }

private:
    CartLineRowLook look_;
};

}  // namespace

void CartRowWarmUp::schedule(QWidget* panel, const CartLineRowLook& look)
{
    if (warmed) return;
    warmed = true;
    panel->installEventFilter(new CartWarmUpAfterFirstPaint(panel, look));
}

}  // namespace orvo
