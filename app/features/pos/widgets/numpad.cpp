/*
 * Draws a four by four grid of keys on one widget and turns presses into signals. keyAt() is the
 * single table of the layout: painting, hit testing and the accessible parts all walk it and get
 * their places from keyRect(). Mouse and assistive presses both end in press(), which emits
 * modeChosen for a field button and keyPressed for the rest. Nothing here edits a number or
 * changes the current field; the highlight moves when setState() is called with a new mode.
 */
#include "app/features/pos/widgets/numpad.h"

#include "app/widgets/till_icons.h"
#include "app/widgets/till_text.h"
#include "app/widgets/material_icons.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace orvo {

namespace {

using NumpadMode = CartLineEditorState::Mode;


QColor numpadModeColor(const QString& key)
{
    if (key == QLatin1String("price")) return QColor(0xFF34D399);
    if (key == QLatin1String("discount")) return QColor(0xFFFB923C);
    return QColor(0xFF4F8CFF);
}

// Tells the three field buttons from the typing keys. numpadModeColor() and modeOfKey() fall back
// to the quantity answer for any other key, so callers test with this first.
bool isModeKey(const QString& key)
{
    return key == QLatin1String("qty") || key == QLatin1String("price") || key == QLatin1String("discount");
}

NumpadMode modeOfKey(const QString& key)
{
    if (key == QLatin1String("price")) return NumpadMode::price;
    if (key == QLatin1String("discount")) return NumpadMode::discount;
    return NumpadMode::quantity;
}

}  // namespace

Numpad::Numpad(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cartNumpad"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

// Unchanged values return early and cost no repaint. Only `compact` alters the gap and with it the
// height for a width, so only that change asks the parent layout to measure again; `relayout` must
// be taken before compact_ is overwritten.
void Numpad::setState(NumpadMode mode, bool purchase, bool discountLocked, bool compact)
{
    if (mode_ == mode && purchase_ == purchase && discountLocked_ == discountLocked && compact_ == compact) return;
    mode_ = mode;
    purchase_ = purchase;
    discountLocked_ = discountLocked;
    const bool relayout = compact_ != compact;
    compact_ = compact;
    if (relayout) updateGeometry();
    update();
}

QString Numpad::keyAt(int row, int column)
{
    static const char* const keys[4][4] = {
        {"1", "2", "3", "backspace"},
        {"4", "5", "6", "qty"},
        {"7", "8", "9", "price"},
        {"+/-", "0", ".", "discount"},
    };
    // The table has no guard of its own, so a place outside the grid gives an empty string here
    // instead of reading past the array.
    if (row < 0 || row > 3 || column < 0 || column > 3) return {};
    return QString::fromLatin1(keys[row][column]);
}

// Three gaps come off the width, and the rest is split in four and held between 28 and 44 pixels.
// With a gap of 4, a width of 150 gives 138 / 4 = 34, and a width of 300 gives 72, cut to 44.
int Numpad::side(int width) const
{
    return std::clamp((width - 3 * gap()) / 4, 28, 44);
}

int Numpad::heightForWidth(int width) const
{
    return 4 * side(width) + 3 * gap();
}

// The size at which keys reach their largest side: 188 by 188 with the normal gap, 185 by 185 when
// compact.
QSize Numpad::sizeHint() const
{
    return {4 * 44 + 3 * gap(), heightForWidth(4 * 44 + 3 * gap())};
}

// Finds the key by searching the table, so a key that is not in it gives an empty rectangle. Width
// left over once the side is capped is split evenly: at 300 wide with a gap of 4 the grid takes
// 188 and starts at 56.
QRect Numpad::keyRect(const QString& key) const
{
    const int s = side(width());
    const int g = gap();
    const int left = (width() - (4 * s + 3 * g)) / 2;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            if (keyAt(row, column) != key) continue;
            // Columns follow the reading direction, as the rest of the panel.
            const int visual = layoutDirection() == Qt::RightToLeft ? 3 - column : column;
            return {left + visual * (s + g), row * (s + g), s, s};
        }
    }
    return {};
}

void Numpad::paintKey(QPainter& p, const QRect& r, const QString& key) const
{
    const QPalette& pal = palette();
    QPainterPath path;
    path.addRoundedRect(QRectF(r), 8, 8);
    QFont font = p.font();
    if (isModeKey(key)) {
        const NumpadMode mode = modeOfKey(key);
        const QColor color = numpadModeColor(key);
        const bool disabled = mode == NumpadMode::discount && discountLocked_;
        QColor fill = color;
        QColor text = Qt::white;
        // The lock is tested before the current mode, so a locked discount button looks disabled
        // even while discount is the current field. Otherwise the current field is solid with
        // white text and the others are a faint tint with coloured text.
        if (disabled) {
            fill = pal.color(QPalette::Midlight);
            text = pal.color(QPalette::WindowText);
            text.setAlphaF(0.5);
        } else if (mode != mode_) {
            fill.setAlphaF(0.15);
            text = color;
        }
        p.fillPath(path, fill);
        font.setPixelSize(12);
        font.setWeight(QFont::DemiBold);
        p.setFont(font);
        p.setPen(text);
        const QString label = mode == NumpadMode::quantity ? QStringLiteral("Qty")
                              : mode == NumpadMode::price  ? (purchase_ ? QStringLiteral("Cost") : QStringLiteral("Price"))
                                                           : QStringLiteral("%");
        p.drawText(r, Qt::AlignCenter, label);
        return;
    }
    QLinearGradient gradient(r.topLeft(), r.bottomRight());
    QColor top = pal.color(QPalette::Base);
    QColor bottom = pal.color(QPalette::AlternateBase);
    if (key == QLatin1String("+/-")) {
        top = top.darker(106);
        bottom = bottom.darker(106);
    }
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    p.fillPath(path, gradient);
    p.setPen(QPen(pal.color(QPalette::Mid), 0.5));
    p.drawPath(path);
    if (key == QLatin1String("backspace")) {
        p.drawPixmap(r.center() - QPoint(9, 9),
                     MaterialIcons::pixmap(till_icon::backspace, pal.color(QPalette::WindowText), 18, devicePixelRatioF()));
        return;
    }
    font.setPixelSize(16);
    font.setWeight(QFont::DemiBold);
    p.setFont(font);
    if (key == QLatin1String("+/-")) {
        // "+" in green, "/" muted, "-" in the error colour.
        const QFontMetrics fm(font);
        const QString parts[3] = {QStringLiteral("+"), QStringLiteral("/"), QStringLiteral("-")};
        QColor slash = pal.color(QPalette::WindowText);
        slash.setAlphaF(0.6);
        const QColor colors[3] = {QColor(0xFF22C55E), slash, QColor(0xFFDC2626)};
        // The three signs are drawn one by one, as each has its own colour. The start comes from
        // the width of the whole text, and each sign then moves x on by its own width, which keeps
        // the group centred.
        int x = r.center().x() - fm.horizontalAdvance(QStringLiteral("+/-")) / 2;
        for (int i = 0; i < 3; ++i) {
            p.setPen(colors[i]);
            p.drawText(QRect(x, r.top(), fm.horizontalAdvance(parts[i]), r.height()), Qt::AlignCenter, parts[i]);
            x += fm.horizontalAdvance(parts[i]);
        }
        return;
    }
    p.setPen(pal.color(QPalette::WindowText));
    p.drawText(r, Qt::AlignCenter, key);
}

void Numpad::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            const QString key = keyAt(row, column);
            paintKey(p, keyRect(key), key);
        }
    }
}

void Numpad::mousePressEvent(QMouseEvent* event)
{
    // A press in a gap or beside the grid matches no rectangle and does nothing. The keys do not
    // overlap, so the first hit is the only one.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            if (const QString key = keyAt(row, column); keyRect(key).contains(event->position().toPoint()))
                return press(key);
}

void Numpad::press(const QString& key)
{
    if (isModeKey(key)) {
        const NumpadMode mode = modeOfKey(key);
        // The lock is enforced here, not only in the painting, so it holds for the mouse and for
        // assistive tools alike.
        if (mode == NumpadMode::discount && discountLocked_) return;
        emit modeChosen(mode);
    } else {
        emit keyPressed(key);
    }
}

// Lists the parts row by row, so part n is the key at row n / 4, column n % 4.
// pressAccessiblePart() relies on this order, and the two must change together. The order stays
// the same in a right-to-left layout, where only the rectangles are mirrored.
QList<AccessibleParts::Part> Numpad::accessibleParts() const
{
    const auto named = [this](const QString& key) {
        if (key == QLatin1String("backspace")) return tillText("Backspace", "مسح");
        if (key == QLatin1String("qty")) return tillText("Quantity", "الكمية");
        if (key == QLatin1String("price")) return purchase_ ? tillText("Cost", "التكلفة") : tillText("Price", "السعر");
        if (key == QLatin1String("discount")) return tillText("Discount", "الخصم");
        if (key == QLatin1String("+/-")) return tillText("Change sign", "تغيير الإشارة");
        if (key == QLatin1String(".")) return tillText("Decimal point", "الفاصلة العشرية");
        return key;
    };
    QList<Part> parts;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            const QString key = keyAt(row, column);
            Part part{named(key), keyRect(key)};
            // Only field buttons carry a chosen state; it is left unset for digits and the other
            // typing keys.
            if (isModeKey(key)) part.chosen = modeOfKey(key) == mode_;
            parts << part;
        }
    }
    return parts;
}

void Numpad::pressAccessiblePart(int index)
{
    // Index 7, for example, is row 1, column 3, the "qty" button. An index outside 0 to 15 is
    // ignored.
    if (index >= 0 && index < 16) press(keyAt(index / 4, index % 4));
}

}  // namespace orvo

#include "moc_numpad.cpp"
