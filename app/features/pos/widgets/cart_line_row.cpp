#include "app/features/pos/widgets/cart_line_row.h"

#include "app/features/pos/widgets/till_text.h"
#include "app/services/money/currency_service.h"
#include "app/widgets/card_frame_cache.h"
#include "app/widgets/material_icons.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <tuple>

namespace orvo {

namespace {

// The rows' translucent placeholder and quantity chips, drawn once per look
// for every row of the till (UI thread).
CardFrameCache& cartRowFrames()
{
    static CardFrameCache frames;
    return frames;
}

constexpr char16_t kRowAddIcon = 0xe145;
constexpr char16_t kRowRemoveIcon = 0xe15b;
constexpr char16_t kRowCloseIcon = 0xe5cd;
constexpr char16_t kRowDeleteIcon = 0xe872;
constexpr char16_t kRowNoteIcon = 0xe26c;
constexpr char16_t kRowRemovedIcon = 0xe15c;
const QColor kRowWarning(0xFFF59E0B);
const QColor kRowSuccess(0xFF16A34A);
const QColor kRowInfo(0xFF2563EB);
const QColor kRowError(0xFFDC2626);

QColor withAlpha(QColor c, double a)
{
    c.setAlphaF(a);
    return c;
}

// Draws `text` at x in one line, returns the x after it.
int drawRun(QPainter& p, int x, int baselineTop, int height, const QString& text, const QColor& color, bool rtl,
            int right, bool strike = false)
{
    const QFontMetrics fm(p.font());
    const int w = fm.horizontalAdvance(text);
    const QRect box = rtl ? QRect(right - (x - 0) - w, baselineTop, w, height) : QRect(x, baselineTop, w, height);
    p.setPen(color);
    p.drawText(box, Qt::AlignVCenter | Qt::AlignLeft, text);
    if (strike) p.drawLine(box.left(), box.center().y(), box.right(), box.center().y());
    return x + w;
}

// Where a run `w` wide at logical x `lx` sits in a row `width` wide.
QRect placeRun(bool rtl, int width, int lx, int w, int top, int h)
{
    return rtl ? QRect(width - lx - w, top, w, h) : QRect(lx, top, w, h);
}

}  // namespace

CartLineRow::CartLineRow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cartLineRow"));
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    longPress_.setSingleShot(true);
    longPress_.setInterval(500);
    connect(&longPress_, &QTimer::timeout, this, [this] {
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
    return {280, lineHeight(width()) + 8};
}

void CartLineRow::setLine(CartLine line, CartLineRowLook look, CartLineRowActions actions)
{
    const bool newProduct = !line_ || line_->product.id != line->product.id;
    const bool sameLook = look.orderType == look_.orderType && look.editState == look_.editState &&
                          look.editingDocument == look_.editingDocument && look.expanded == look_.expanded &&
                          look.slim == look_.slim && look.arabic == look_.arabic && look.money == look_.money;
    const bool unchanged = !newProduct && sameLook && painted_ && *painted_ == *line;
    line_ = std::move(line);
    look_ = std::move(look);
    actions_ = std::move(actions);
    if (unchanged) return;
    painted_ = *line_;
    drawn_ = {};
    // Painted: tools read the line by its product and quantity.
    setAccessibleName(tillText("%1, quantity %2", "%1، الكمية %2").arg(line_->product.name).arg(line_->quantity));
    if (newProduct) {
        image_ = {};
        if (line_->product.image && !line_->product.image->isEmpty()) image_.loadFromData(*line_->product.image);
    }
    updateGeometry();
    update();
}

QString CartLineRow::amount(double value) const
{
    const QString formatted = CurrencyService::formatMainCurrency(value);
    if (isCompact(width())) return formatted;
    return look_.arabic ? QString::fromUtf8("× (") + formatted + QString::fromUtf8(")/وحدة")
                        : QStringLiteral("x (") + formatted + QStringLiteral(")/unit");
}

QString CartLineRow::priceText() const
{
    if (!line_) return {};
    const bool purchase = look_.orderType == OrderType::purchaseOrder;
    const double base = purchase ? CartSidebarRules::purchaseCost(*line_, look_.money) : line_->basePrice(look_.money);
    if (line_->discountPercent && *line_->discountPercent > 0) {
        const double after = purchase ? base * (1.0 - *line_->discountPercent / 100.0) : line_->unitPrice(look_.money);
        return amount(base) + QStringLiteral(" -%1% ").arg(std::lround(*line_->discountPercent)) + amount(after);
    }
    return amount(purchase ? base : line_->unitPrice(look_.money));
}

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

QColor CartLineRow::tint() const
{
    const bool custom = CartSidebarRules::hasCustomPricing(*line_, look_.money);
    if (line_->productUnavailable) return withAlpha(kRowError, 0.08);
    if (look_.expanded) return withAlpha(palette().color(QPalette::Highlight), 0.08);
    if (look_.editingDocument && look_.editState != CartItemEditState::original) {
        return look_.editState == CartItemEditState::modified ? withAlpha(kRowWarning, 0.10) : withAlpha(kRowSuccess, 0.10);
    }
    return custom ? withAlpha(kRowWarning, 0.08) : palette().color(QPalette::Base);
}

QColor CartLineRow::pricingColor() const
{
    return CartSidebarRules::hasCustomPricing(*line_, look_.money) ? kRowInfo : palette().color(QPalette::Mid).darker(150);
}

QList<AccessibleParts::Part> CartLineRow::accessibleParts() const
{
    QList<AccessibleParts::Part> parts;
    if (!line_) return parts;
    const QString name = line_->product.name;
    for (const auto& [part, english, arabic] : {std::tuple{Part::plus, "Add one %1", "إضافة واحد من %1"},
                                                 std::tuple{Part::minus, "Remove one %1", "إزالة واحد من %1"}}) {
        const QRect r = partRect(part);
        if (r.isValid() && !r.isEmpty()) parts.push_back({tillText(english, arabic).arg(name), r});
    }
    return parts;
}

void CartLineRow::pressAccessiblePart(int index)
{
    const QList<AccessibleParts::Part> parts = accessibleParts();
    if (index < 0 || index >= parts.size()) return;
    // The parts are listed plus first; one that is not shown is not listed.
    const bool plus = parts.at(index).rect == partRect(Part::plus);
    const auto& act = plus ? actions_.onPlus : actions_.onMinus;
    if (act) act();
}

QRect CartLineRow::partRect(Part part) const
{
    const QRect r = rect().adjusted(0, 0, 0, -8);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const auto mirrored = [&](QRect q) { return rtl ? QRect(r.width() - q.right() - 1, q.top(), q.width(), q.height()) : q; };
    const bool compact = isCompact(width());
    const int button = compact ? 22 : 26;
    const int image = compact ? 50 : 60;
    switch (part) {
    case Part::body: return r;
    case Part::plus:
        if (look_.slim || isTiny(width())) return {};
        return mirrored({r.right() - button - 4, r.center().y() - button - 1, button, button});
    case Part::minus:
        if (look_.slim || isTiny(width())) return {};
        return mirrored({r.right() - button - 4, r.center().y() + 1, button, button});
    case Part::remove:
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
    if (drawn_.isNull() || drawn_.size() != size() * ratio || drawn_.devicePixelRatio() != ratio) {
        drawn_ = QPixmap(size() * ratio);
        drawn_.setDevicePixelRatio(ratio);
        drawn_.fill(Qt::transparent);
        QPainter p(&drawn_);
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
        p.fillPath(back, kRowError);
        p.drawPixmap(QPoint(r.right() - 34, r.center().y() - 11), MaterialIcons::pixmap(kRowDeleteIcon, Qt::white, 22, devicePixelRatioF()));
    }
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

void CartLineRow::paintStandard(QPainter& p, const QRect& r)
{
    const bool compact = isCompact(width());
    const bool tiny = isTiny(width());
    const int x = tiny ? 14 : paintThumbnail(p, r);
    const int buttons = tiny ? 0 : (compact ? 30 : 34);
    const int textRight = r.width() - buttons - 6;  // logical right end of the text
    const int titleBottom = paintTitle(p, r, x, textRight - x);
    paintPriceRow(p, r, x, titleBottom + 4, textRight);
    if (!tiny) paintStepButtons(p);
}

// The product picture (or its initial) and, on hover, the remove mark; returns
// the logical x where the texts start.
int CartLineRow::paintThumbnail(QPainter& p, const QRect& r)
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const bool compact = isCompact(width());
    const QPalette& pal = palette();
    const int side = compact ? 50 : 60;
    const QRect img(rtl ? r.width() - 6 - side : 6, r.center().y() - side / 2, side, side);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(img), 10, 10);
    if (!image_.isNull()) {
        p.save();
        p.setClipPath(clip);
        const QPixmap scaled = image_.scaled(img.size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        p.drawPixmap(img, scaled, QRect((scaled.width() - side) / 2, (scaled.height() - side) / 2, side, side));
        p.restore();
    } else {
        // Blitted: Qt hands a translucent antialiased fill of this size to its thread pool and waits.
        cartRowFrames().paint(&p, QRectF(img), 10, withAlpha(pal.color(QPalette::Highlight), 0.12), Qt::transparent);
        QFont f = p.font();
        f.setPixelSize(18);
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        p.setPen(pal.color(QPalette::Highlight));
        p.drawText(img, Qt::AlignCenter, line_->product.name.left(1).toUpper());
    }
    if (hovered_ && !compact) {
        const QRect rm = partRect(Part::remove);
        QPainterPath circle;
        circle.addEllipse(QRectF(rm));
        p.fillPath(circle, withAlpha(kRowError, 0.85));
        p.drawPixmap(rm.center() - QPoint(8, 8), MaterialIcons::pixmap(kRowCloseIcon, Qt::white, 16, devicePixelRatioF()));
    }
    return 6 + side + (compact ? 6 : 12);
}

// The title with the options in small italics; returns the title's bottom.
int CartLineRow::paintTitle(QPainter& p, const QRect& r, int x, int textWidth)
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const bool tiny = isTiny(width());
    const QPalette& pal = palette();
    QFont title = p.font();
    title.setPixelSize(tiny ? 12 : (isCompact(width()) ? 13 : 15));
    title.setWeight(QFont::DemiBold);
    p.setFont(title);
    const QString name = line_->packageProductId ? line_->displayName() : line_->product.name;
    const QFontMetrics tm(title);
    const QString options = titleOptions();
    QString shownName = tm.elidedText(name, Qt::ElideRight, textWidth);
    const int titleTop = r.top() + (tiny ? 6 : 8);
    const int titleHeight = tm.height();
    p.setPen(pal.color(QPalette::WindowText));
    const int nameWidth = tm.horizontalAdvance(shownName);
    p.drawText(placeRun(rtl, r.width(), x, nameWidth + 1, titleTop, titleHeight), Qt::AlignVCenter, shownName);
    if (!options.isEmpty() && nameWidth < textWidth) {
        QFont small = title;
        small.setPixelSize(title.pixelSize() - 3);
        small.setItalic(true);
        small.setWeight(QFont::Normal);
        p.setFont(small);
        const QFontMetrics sm(small);
        const QString shown = sm.elidedText(options, Qt::ElideRight, textWidth - nameWidth);
        p.setPen(line_->productUnavailable ? kRowError.darker(115) : pal.color(QPalette::Highlight));
        p.drawText(placeRun(rtl, r.width(), x + nameWidth, sm.horizontalAdvance(shown) + 1, titleTop, titleHeight),
                   Qt::AlignVCenter, shown);
    }
    return titleTop + titleHeight;
}

// Second row: quantity badge, prices, note.
void CartLineRow::paintPriceRow(QPainter& p, const QRect& r, int x, int rowTop, int textRight)
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const bool tiny = isTiny(width());
    const QPalette& pal = palette();
    QFont small = p.font();
    small.setItalic(false);
    small.setPixelSize(tiny ? 11 : 12);
    small.setWeight(QFont::DemiBold);
    p.setFont(small);
    const QFontMetrics sm(small);
    const int rowHeight = sm.height() + 2;
    const QString qty = QString::number(line_->quantity);
    const int badgeW = sm.horizontalAdvance(qty) + 12;
    const QRect badgeRect = placeRun(rtl, r.width(), x, badgeW, rowTop, rowHeight);
    QPainterPath badge;
    badge.addRoundedRect(QRectF(badgeRect), 6, 6);
    p.fillPath(badge, pal.color(QPalette::AlternateBase).darker(108));
    p.setPen(pal.color(QPalette::WindowText));
    p.drawText(badgeRect, Qt::AlignCenter, qty);
    int cx = x + badgeW + 6;
    QFont priceFont = small;
    priceFont.setWeight(QFont::Normal);
    p.setFont(priceFont);
    const QRect row(0, rowTop, r.width(), rowHeight);
    chipRect_ = {};
    const bool discounted = line_->discountPercent && *line_->discountPercent > 0 && !tiny;
    cx = discounted ? paintDiscountedPrice(p, row, cx) : paintPlainPrice(p, row, cx);
    if (line_->notes && !line_->notes->isEmpty() && cx < textRight - 20) {
        p.setFont(priceFont);
        const QFontMetrics nm(priceFont);
        const QString note = nm.elidedText(QString::fromUtf8("• ") + *line_->notes, Qt::ElideRight,
                                           std::min(100, textRight - cx - 6));
        drawRun(p, cx + 6, rowTop, rowHeight, note, pal.color(QPalette::Highlight), rtl, r.width());
    }
}

// The struck base price, the discount chip and the price after it, drawn in
// `row` from logical x `cx` in the current price font; returns the x after them.
int CartLineRow::paintDiscountedPrice(QPainter& p, const QRect& row, int cx)
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const bool purchase = look_.orderType == OrderType::purchaseOrder;
    const double base = purchase ? CartSidebarRules::purchaseCost(*line_, look_.money) : line_->basePrice(look_.money);
    const QFont priceFont = p.font();
    cx = drawRun(p, cx, row.top(), row.height(), amount(base), purchase ? kRowWarning : pricingColor(), rtl, row.width(),
                 true) + 4;
    const QString chip = QStringLiteral("-%1%").arg(std::lround(*line_->discountPercent));
    const int chipW = QFontMetrics(priceFont).horizontalAdvance(chip) + 22;
    const QRect chipRect = placeRun(rtl, row.width(), cx, chipW, row.top(), row.height());
    QPainterPath chipPath;
    chipPath.addRoundedRect(QRectF(chipRect), 6, 6);
    p.fillPath(chipPath, withAlpha(kRowError, 0.12));
    p.setPen(kRowError);
    // "-10%" reads the same in both directions; the close mark sits at the chip's end.
    p.save();
    p.setLayoutDirection(Qt::LeftToRight);
    p.drawText(rtl ? chipRect.adjusted(16, 0, -4, 0) : chipRect.adjusted(4, 0, -16, 0),
               Qt::AlignVCenter | Qt::AlignLeft | Qt::TextForceLeftToRight, chip);
    p.restore();
    p.drawPixmap(QPoint(rtl ? chipRect.left() + 3 : chipRect.right() - 15, chipRect.center().y() - 6),
                 MaterialIcons::pixmap(kRowCloseIcon, kRowError, 12, devicePixelRatioF()));
    chipRect_ = chipRect;
    cx += chipW + 4;
    QFont bold = priceFont;
    bold.setWeight(QFont::Bold);
    p.setFont(bold);
    const double after = purchase ? base * (1.0 - *line_->discountPercent / 100.0) : line_->unitPrice(look_.money);
    return drawRun(p, cx, row.top(), row.height(), amount(after), kRowSuccess, rtl, row.width());
}

// The undiscounted price (with "current cost" on a purchase at the product's
// cost), drawn like paintDiscountedPrice; returns the x after it.
int CartLineRow::paintPlainPrice(QPainter& p, const QRect& row, int cx)
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QColor pricing = pricingColor();
    const QFont priceFont = p.font();
    if (isTiny(width())) {
        QFont bold = priceFont;
        bold.setWeight(QFont::Bold);
        bold.setPixelSize(11);
        p.setFont(bold);
        return drawRun(p, cx, row.top(), row.height(),
                       CurrencyService::formatMainCurrency(line_->unitPrice(look_.money)), pricing, rtl, row.width());
    }
    const bool purchase = look_.orderType == OrderType::purchaseOrder;
    const double shown = purchase ? CartSidebarRules::purchaseCost(*line_, look_.money) : line_->unitPrice(look_.money);
    cx = drawRun(p, cx, row.top(), row.height(), amount(shown), purchase ? kRowWarning : pricing, rtl, row.width());
    if (purchase && !isCompact(width()) && !CartSidebarRules::differsFromProductCost(*line_, look_.money)) {
        QFont note = priceFont;
        note.setItalic(true);
        note.setPixelSize(10);
        p.setFont(note);
        cx = drawRun(p, cx + 4, row.top(), row.height(), QStringLiteral("current cost"), palette().color(QPalette::Mid),
                     rtl, row.width());
    }
    return cx;
}

// The round plus and minus buttons at the line's end.
void CartLineRow::paintStepButtons(QPainter& p)
{
    const QPalette& pal = palette();
    const int icon = isCompact(width()) ? 16 : 18;
    const QRect plus = partRect(Part::plus);
    const QRect minus = partRect(Part::minus);
    cartRowFrames().paint(&p, QRectF(plus), plus.width() / 2.0, withAlpha(pal.color(QPalette::Highlight), 0.12), Qt::transparent);
    p.drawPixmap(plus.center() - QPoint(icon / 2, icon / 2) + QPoint(1, 1),
                 MaterialIcons::pixmap(kRowAddIcon, pal.color(QPalette::Highlight), icon, devicePixelRatioF()));
    cartRowFrames().paint(&p, QRectF(minus), minus.width() / 2.0, withAlpha(pal.color(QPalette::Mid), 0.18), Qt::transparent);
    p.drawPixmap(minus.center() - QPoint(icon / 2, icon / 2) + QPoint(1, 1),
                 MaterialIcons::pixmap(kRowRemoveIcon, pal.color(QPalette::Mid).darker(150), icon, devicePixelRatioF()));
}

void CartLineRow::paintSlim(QPainter& p, const QRect& r)
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QPalette& pal = palette();
    const QRect inner = r.adjusted(10, 8, -10, -8);
    const bool showTotal = inner.width() >= 260;
    int right = inner.width();
    QFont f = p.font();
    f.setPixelSize(13);
    f.setWeight(QFont::Bold);
    const auto box = [&](int lx, int w) {
        return rtl ? QRect(inner.left() + inner.width() - lx - w, inner.top(), w, inner.height())
                   : QRect(inner.left() + lx, inner.top(), w, inner.height());
    };
    const QColor pricing = pricingColor();
    if (showTotal) {
        p.setFont(f);
        p.setPen(pricing);
        right -= 72;
        p.drawText(box(right, 72), Qt::AlignVCenter | (rtl ? Qt::AlignLeft : Qt::AlignRight),
                   CurrencyService::formatMainCurrency(line_->lineTotal(look_.money)));
        right -= 8;
    }
    f.setWeight(QFont::Normal);
    p.setFont(f);
    right -= 60;
    p.drawText(box(right, 60), Qt::AlignVCenter | (rtl ? Qt::AlignLeft : Qt::AlignRight),
               CurrencyService::formatMainCurrency(line_->unitPrice(look_.money)));
    right -= 8 + 32;
    f.setWeight(QFont::DemiBold);
    p.setFont(f);
    p.setPen(pal.color(QPalette::WindowText));
    p.drawText(box(right, 32), Qt::AlignVCenter | (rtl ? Qt::AlignLeft : Qt::AlignRight), QString::number(line_->quantity));
    right -= 12;
    const bool note = line_->notes && !line_->notes->isEmpty();
    if (note) {
        right -= 15;
        p.drawPixmap(box(right, 13).center() - QPoint(6, 6),
                     MaterialIcons::pixmap(kRowNoteIcon, pal.color(QPalette::Highlight), 13, devicePixelRatioF()));
    }
    QString text = line_->packageProductId ? line_->displayName() : line_->product.name;
    p.drawText(box(0, right), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap,
               QFontMetrics(f).elidedText(text + titleOptions(), Qt::ElideRight, right * 2));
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
        const int dx = (pos.x() - pressAt_.x()) * (layoutDirection() == Qt::RightToLeft ? 1 : -1);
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

CartRemovedLineCard::CartRemovedLineCard(OriginalCartItem snapshot, bool arabic, QWidget* parent)
    : QWidget(parent), snapshot_(std::move(snapshot)), arabic_(arabic)
{
    setObjectName(QStringLiteral("cartRemovedLineCard"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize CartRemovedLineCard::sizeHint() const
{
    return {280, CartLineRow::lineHeight(width())};
}

void CartRemovedLineCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const int radius = CartLineRow::isCompact(width()) ? 12 : 16;
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    p.fillPath(path, withAlpha(kRowError, 0.08));
    p.setPen(QPen(withAlpha(kRowError, 0.4), 1));
    p.drawPath(path);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int iconX = rtl ? width() - 12 - 18 : 12;
    p.drawPixmap(QPoint(iconX, height() / 2 - 9), MaterialIcons::pixmap(kRowRemovedIcon, kRowError, 18, devicePixelRatioF()));
    const QRect text = rtl ? QRect(12, 0, width() - 12 - 18 - 20, height()) : QRect(12 + 18 + 8, 0, width() - 12 - 18 - 20, height());
    QFont f = p.font();
    f.setPixelSize(13);
    f.setWeight(QFont::Medium);
    f.setStrikeOut(true);
    p.setFont(f);
    p.setPen(kRowError);
    const Qt::Alignment side = rtl ? Qt::AlignRight : Qt::AlignLeft;
    p.drawText(text.adjusted(0, 0, 0, -height() / 2 + 2), side | Qt::AlignBottom,
               QFontMetrics(f).elidedText(snapshot_.productName, Qt::ElideRight, text.width()));
    f.setStrikeOut(false);
    f.setItalic(true);
    f.setWeight(QFont::Normal);
    f.setPixelSize(11);
    p.setFont(f);
    p.setPen(withAlpha(kRowError, 0.7));
    const QString was = arabic_ ? QString::fromUtf8("تمت الإزالة (الكمية السابقة: %1)").arg(snapshot_.quantity)
                                : QStringLiteral("Removed (was qty: %1)").arg(snapshot_.quantity);
    p.drawText(text.adjusted(0, height() / 2 + 2, 0, 0), side | Qt::AlignTop, was);
}

}  // namespace orvo

#include "moc_cart_line_row.cpp"
