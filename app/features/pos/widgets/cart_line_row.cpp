/*
 * Paints one cart line and turns taps, swipes, long presses and the two step buttons into the
 * callbacks it was given. setLine() stores line, look and callbacks, and discards the cached
 * picture only when something visible changed. partRect() is the shared geometry: the step buttons
 * are placed by it and a release is tested against it. A press starts the long-press timer, a move
 * may turn the gesture into a swipe, and the release picks at most one action.
 */
#include "app/features/pos/widgets/cart_line_row.h"

#include "app/widgets/accessible_names.h"

#include "app/features/pos/widgets/cart_line_row_parts.h"
#include "app/widgets/plain_tool_tip.h"
#include "app/widgets/till_icons.h"
#include "app/widgets/till_text.h"
#include "app/services/money/currency_service.h"
#include "app/theme/readable_tone.h"
#include "app/utils/percent_text.h"
#include "app/widgets/material_icons.h"

#include <QAbstractButton>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <tuple>

namespace orvo {

CartLineRow::CartLineRow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cartLineRow"));
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    buildSteps();
    longPress_.setSingleShot(true);
    longPress_.setInterval(500);
    connect(&longPress_, &QTimer::timeout, this, [this] {
        // A timeout that comes after the release or during a swipe is dropped. longPressed_ then
        // tells the release that the gesture is spent, so opening the note does not also toggle
        // the line.
        if (!pressed_ || swipe_ > 0.01) return;
        longPressed_ = true;
        if (actions_.onNote) actions_.onNote();
    });
}

int CartLineRow::lineHeight(int width)
{
    if (isTiny(width)) return 52;
    return isCompact(width) ? 50 : 60;
}

QSize CartLineRow::sizeHint() const
{
    if (look_.slim) return {240, 44};
    // The extra 8 px is the gap below the line, which partRect() and paintRow() take off again. A
    // slim row has no gap.
    return {280, lineHeight(width()) + 8};
}

// The line must not be null. The new callbacks are stored and the steps placed even when nothing
// visible changed, since the old callbacks may refer to an earlier state of the cart.
void CartLineRow::setLine(CartLine line, CartLineRowLook look, CartLineRowActions actions)
{
    const bool newProduct = !line_ || line_->product.id != line->product.id;
    const bool sameLook = look.orderType == look_.orderType && look.editState == look_.editState &&
                          look.editingDocument == look_.editingDocument && look.expanded == look_.expanded &&
                          look.slim == look_.slim && look.arabic == look_.arabic && look.money == look_.money;
    // Compared by value with the copy made at the last change. The line is reached through a
    // pointer, so its content can change while the pointer stays the same.
    const bool unchanged = !newProduct && sameLook && painted_ && *painted_ == *line;
    line_ = std::move(line);
    look_ = std::move(look);
    actions_ = std::move(actions);
    placeSteps();
    if (unchanged) return;
    painted_ = *line_;
    drawn_ = {};
    // Painted: tools read the line as a list item, by its product, quantity, price and total.
    const bool purchase = look_.orderType == OrderType::purchaseOrder;
    // On a purchase order the discount is worked out here: a cost of 50 with 10 % off reads as 45,
    // and a quantity of 3 as a total of 135.
    const double unit = purchase ? CartSidebarRules::purchaseCost(*line_, look_.money) *
                                       (1.0 - line_->discountPercent.value_or(0.0) / 100.0)
                                 : line_->unitPrice(look_.money);
    const double total = purchase ? unit * line_->quantity : line_->lineTotal(look_.money);
    AccessibleNames::setRole(this, QAccessible::ListItem);
    setAccessibleName(tillText("%1, quantity %2, price %3, total %4", "%1، الكمية %2، السعر %3، المجموع %4")
                          .arg(line_->product.name)
                          .arg(line_->quantity)
                          .arg(CurrencyService::formatMainCurrency(unit), CurrencyService::formatMainCurrency(total)));
    if (newProduct) {
        // Cleared first, so that a product without a picture does not keep the one shown before
        // it. Decoding is done only when the product id changes.
        image_ = {};
        if (line_->product.image && !line_->product.image->isEmpty()) image_.loadFromData(*line_->product.image);
    }
    updateGeometry();
    update();
}

QString CartLineRow::amount(double value) const
{
    const QString formatted = CurrencyService::formatMainCurrency(value);
    // A compact row has no room for the "x (...)/unit" wrapping and shows the bare amount.
    if (isCompact(width())) return formatted;
    return look_.arabic ? QString::fromUtf8("× (") + formatted + QString::fromUtf8(")/وحدة")
                        : QStringLiteral("x (") + formatted + QStringLiteral(")/unit");
}

// With a discount the text holds the price before, the chip and the price after: a purchase cost
// of 200 at 10 % gives the amounts for 200 and 180 with "-10%" between them. Empty while no line
// is set.
QString CartLineRow::priceText() const
{
    if (!line_) return {};
    const bool purchase = look_.orderType == OrderType::purchaseOrder;
    const double base = purchase ? CartSidebarRules::purchaseCost(*line_, look_.money) : line_->basePrice(look_.money);
    if (line_->discountPercent && *line_->discountPercent > 0) {
        const double after = purchase ? base * (1.0 - *line_->discountPercent / 100.0) : line_->unitPrice(look_.money);
        return amount(base) + QLatin1Char(' ') + discountChipText() + QLatin1Char(' ') + amount(after);
    }
    return amount(purchase ? base : line_->unitPrice(look_.money));
}

QString CartLineRow::discountChipText() const
{
    if (!line_ || !line_->discountPercent || *line_->discountPercent <= 0) return {};
    return QLatin1Char('-') + shownPercent(*line_->discountPercent) + QLatin1Char('%');
}

// Needs a line to be set, as do the colour methods below. The catalogue notice takes the place of
// the option names when both would apply.
QString CartLineRow::titleOptions() const
{
    // A product archived or removed since the line was added: the checkout asks about it.
    if (line_->productUnavailable)
        return look_.arabic ? QString::fromUtf8(" — لم يعد في الكتالوج") : QStringLiteral(" — no longer in the catalogue");
    if (line_->selectedAttributes.empty()) return {};
    QStringList names;
    for (const auto& o : line_->selectedAttributes) names << o.name;
    return QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// The order of the tests is the priority: an unavailable product stays in the error colour even
// while its line is open, and custom pricing shows only when nothing above it applies. On an
// edited document, a state that is neither original nor modified takes the success colour.
QColor CartLineRow::tint() const
{
    const bool custom = CartSidebarRules::hasCustomPricing(*line_, look_.money);
    if (line_->productUnavailable) return cart_row::withAlpha(cart_row::kRowError, 0.08);
    if (look_.expanded) return cart_row::withAlpha(palette().color(QPalette::Highlight), 0.08);
    if (look_.editingDocument && look_.editState != CartItemEditState::original) {
        return look_.editState == CartItemEditState::modified ? cart_row::withAlpha(cart_row::kRowWarning, 0.10) : cart_row::withAlpha(cart_row::kRowSuccess, 0.10);
    }
    return custom ? cart_row::withAlpha(cart_row::kRowWarning, 0.08) : palette().color(QPalette::Base);
}

QColor CartLineRow::shownTint() const
{
    // Measured as a translucent colour alone, the open line's tint passed for
    // a light ground in the dark theme (and a dark one in the light theme).
    return toneOver(tint(), palette().color(QPalette::Window));
}

QColor CartLineRow::pricingColor() const
{
    if (CartSidebarRules::hasCustomPricing(*line_, look_.money)) return cart_row::kRowInfo;
    // The muted grey read on the row: in the dark theme the darkened grey was
    // near-black on the dark row.
    return readableTone(palette().color(QPalette::Mid).darker(150), shownTint());
}

namespace {

// The + or - of a line: a stop of its own for the keys, drawn by the row
// (the focus ring lies over it); the pointer's taps go to the row beneath,
// which also swipes and long-presses.
class CartLineStep : public QAbstractButton {
public:
    CartLineStep(const QString& name, QWidget* row) : QAbstractButton(row)
    {
        setObjectName(name);
        setFocusPolicy(Qt::TabFocus);
        // Mouse events pass through to the row, so a swipe or a long press may begin on top of a
        // step. Keyboard and accessibility tools still click the button itself.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    // QAbstractButton leaves painting pure virtual, so an override is needed even though it draws
    // nothing.
    void paintEvent(QPaintEvent*) override {}
};

}  // namespace

void CartLineRow::buildSteps()
{
    // Plus before minus: the reading order, mirrored with the row right to left.
    plus_ = new CartLineStep(QStringLiteral("cartLinePlus"), this);
    minus_ = new CartLineStep(QStringLiteral("cartLineMinus"), this);
    connect(plus_, &QAbstractButton::clicked, this, [this] {
        if (actions_.onPlus) actions_.onPlus();
    });
    connect(minus_, &QAbstractButton::clicked, this, [this] {
        if (actions_.onMinus) actions_.onMinus();
    });
}

// Has to run whenever the line, the look, the width or the layout direction changes, because the
// real buttons must lie where partRect() puts them.
void CartLineRow::placeSteps()
{
    const QString name = line_ ? line_->product.name : QString();
    for (const auto& [button, part, english, arabic] :
         {std::tuple{plus_, Part::plus, "Add one %1", "إضافة واحد من %1"},
          std::tuple{minus_, Part::minus, "Remove one %1", "إزالة واحد من %1"}}) {
        const QRect r = line_ ? partRect(part) : QRect();
        const QString label = QString::fromUtf8(look_.arabic ? arabic : english).arg(name);
        // A resize alone moves the buttons without setting their names again.
        if (button->accessibleName() != label) {
            button->setAccessibleName(label);
            button->setToolTip(plainToolTip(label));
        }
        button->setGeometry(r);
        // In slim and tiny rows the rectangle is empty and the step is hidden, which also takes it
        // out of the tab order.
        button->setVisible(r.isValid() && !r.isEmpty());
    }
}

QRect CartLineRow::partRect(Part part) const
{
    const QRect r = rect().adjusted(0, 0, 0, -8);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Flips a rectangle across the row's width. In a row 280 wide, a 26 px step spans x 249 to
    // 274, leaving 5 px at the right; mirrored, it starts at x 5.
    const auto mirrored = [&](QRect q) { return rtl ? QRect(r.width() - q.right() - 1, q.top(), q.width(), q.height()) : q; };
    const bool compact = isCompact(width());
    const int button = compact ? 22 : 26;
    const int image = compact ? 50 : 60;
    switch (part) {
    case Part::body: return r;
    case Part::plus:
        if (look_.slim || isTiny(width())) return {};
        // The two steps sit on either side of the middle. At a line height of 60 the centre is y
        // 29, so plus covers 2 to 27 and minus 30 to 55, with 2 px between them.
        return mirrored({r.right() - button - 4, r.center().y() - button - 1, button, button});
    case Part::minus:
        if (look_.slim || isTiny(width())) return {};
        return mirrored({r.right() - button - 4, r.center().y() + 1, button, button});
    case Part::remove:
        // Exists only under the pointer, so while the row is not hovered a tap at this place falls
        // through to the later tests in mouseReleaseEvent().
        if (look_.slim || compact || !hovered_) return {};
        return mirrored({6 + (image - 24) / 2, r.center().y() - 12, 24, 24});
    case Part::discountChip: break;
    }
    return {};
}

void CartLineRow::paintEvent(QPaintEvent*)
{
    if (!line_) return;
    QPainter out(this);
    // Hovered or swiped rows change with the pointer: those are drawn directly.
    if (hovered_ || swipe_ > 0) {
        paintRow(out);
        return;
    }
    const qreal ratio = devicePixelRatioF();
    // Besides an emptied cache, only a new size or pixel ratio is noticed here. Any other change
    // to the look has to reset drawn_ itself, as setLine() and changeEvent() do.
    if (drawn_.isNull() || drawn_.size() != size() * ratio || drawn_.devicePixelRatio() != ratio) {
        // Sized in device pixels: a row of 280 by 68 at a ratio of 1.5 gets 420 by 102. Setting
        // the ratio on the pixmap lets paintRow() go on working in the widget's own coordinates.
        drawn_ = QPixmap(size() * ratio);
        drawn_.setDevicePixelRatio(ratio);
        // A new pixmap has undefined content, and the gap and the rounded corners are never
        // painted over.
        drawn_.fill(Qt::transparent);
        QPainter p(&drawn_);
        // A painter on a pixmap does not take over the widget's font and pen, so they are set to
        // match what direct painting on the row uses.
        p.setFont(font());
        p.setPen(palette().color(QPalette::WindowText));
        paintRow(p);
    }
    out.drawPixmap(0, 0, drawn_);
}

void CartLineRow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    const QEvent::Type type = event->type();
    if (type == QEvent::PaletteChange || type == QEvent::FontChange || type == QEvent::LayoutDirectionChange ||
        type == QEvent::StyleChange || type == QEvent::LocaleChange)
        drawn_ = {};
    if (type == QEvent::LayoutDirectionChange) placeSteps();
}

void CartLineRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeSteps();
}

void CartLineRow::paintRow(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QRect r = rect().adjusted(0, 0, 0, look_.slim ? 0 : -8);
    const int radius = isCompact(width()) ? 12 : 16;
    if (swipe_ > 0) {
        // The revealed background of a swipe toward the start edge.
        QPainterPath back;
        back.addRoundedRect(QRectF(r), radius, radius);
        p.fillPath(back, cart_row::kRowError);
        p.drawPixmap(QPoint(r.right() - 34, r.center().y() - 11), MaterialIcons::pixmap(till_icon::trash, Qt::white, 22, devicePixelRatioF()));
    }
    // The row follows the finger: to the left in a left-to-right layout, to the right in the
    // other. A swipe of 0.25 on a 280 px row moves it 70 px.
    const int shift = static_cast<int>(swipe_ * r.width()) * (layoutDirection() == Qt::RightToLeft ? 1 : -1);
    p.translate(shift, 0);
    QPainterPath path;
    if (look_.expanded) {
        // The editor joins the line square below.
        path.setFillRule(Qt::WindingFill);
        path.addRoundedRect(QRectF(r), radius, radius);
        path.addRect(QRectF(r.left(), r.center().y(), r.width(), r.height() / 2.0 + 1));
    } else {
        path.addRoundedRect(QRectF(r), radius, radius);
    }
    p.fillPath(path.simplified(), tint());
    if (look_.slim) paintSlim(p, r);
    else paintStandard(p, r);
}

void CartLineRow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    pressAt_ = event->position().toPoint();
    pressed_ = true;
    longPressed_ = false;
    longPress_.start();
}

void CartLineRow::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (pressed_) {
        // Made positive toward the start edge in both directions, so the code after it needs only
        // one test.
        const int dx = (pos.x() - pressAt_.x()) * (layoutDirection() == Qt::RightToLeft ? 1 : -1);
        // Up to 8 px counts as a shaky tap and keeps the long press running. Moving back within
        // that distance sets the swipe to 0 again, but the stopped timer does not restart.
        if (dx > 8) longPress_.stop();
        swipe_ = dx > 8 ? std::min(1.0, dx / static_cast<double>(width())) : 0.0;
        update();
        return;
    }
    update();
}

void CartLineRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (!pressed_) return;
    pressed_ = false;
    longPress_.stop();
    const QPoint pos = event->position().toPoint();
    if (swipe_ > 0.01) {
        // A swipe past 40 % of the width removes the line, no questions asked.
        const bool remove = swipe_ >= 0.4;
        // The swipe is put back before the callback runs, so a row that stays is drawn in place.
        // On a 280 px row the removal starts at 112 px.
        swipe_ = 0.0;
        update();
        if (remove && actions_.onRemove) actions_.onRemove();
        return;
    }
    if (longPressed_) return;
    // The handlers may replace this row's line; each ends the event.
    if (partRect(Part::plus).contains(pos)) {
        if (actions_.onPlus) actions_.onPlus();
    } else if (partRect(Part::minus).contains(pos)) {
        if (actions_.onMinus) actions_.onMinus();
    } else if (partRect(Part::remove).contains(pos)) {
        if (actions_.onRemove) actions_.onRemove();
    } else if (chipRect_.contains(pos)) {
        if (actions_.onClearDiscount) actions_.onClearDiscount();
    } else if (actions_.onToggle) {
        actions_.onToggle();
    }
}

void CartLineRow::enterEvent(QEnterEvent*)
{
    hovered_ = true;
    update();
}

void CartLineRow::leaveEvent(QEvent*)
{
    hovered_ = false;
    update();
}

}  // namespace orvo

#include "moc_cart_line_row.cpp"
