#include "app/features/hr/widgets/hr_date_field.h"

#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyleOption>
#include <QStylePainter>
#include <QWheelEvent>

namespace orvo {

namespace {

constexpr int kGlyph = 18;
constexpr int kCalendarRoom = 26;  // the symbol and the gap before the text
constexpr int kSymbolInset = 5;  // from the box's edge, as a line field's leading symbol
constexpr char16_t kCalendarGlyph = 0xe935;  // calendar_today
constexpr char16_t kArrowGlyph = 0xe5c5;  // arrow_drop_down

QStyleOptionComboBox comboOption(const QWidget* box)
{
    QStyleOptionComboBox combo;
    combo.initFrom(box);
    combo.editable = true;
    combo.subControls = QStyle::SC_All;
    return combo;
}

}  // namespace

HrDateField::HrDateField(QWidget* parent)
    : HrSizedField<QDateEdit>(parent), rightToLeft_(QGuiApplication::isRightToLeft())
{
    // A click lands on the inner text, not on the box.
    if (auto* text = findChild<QLineEdit*>()) text->installEventFilter(this);
}

QRect HrDateField::plainEditRect() const
{
    const QStyleOptionComboBox combo = comboOption(this);
    return style()->subControlRect(QStyle::CC_ComboBox, &combo, QStyle::SC_ComboBoxEditField, this);
}

QRect HrDateField::plainArrowRect() const
{
    const QStyleOptionComboBox combo = comboOption(this);
    return style()->subControlRect(QStyle::CC_ComboBox, &combo, QStyle::SC_ComboBoxArrow, this);
}

QRect HrDateField::onReadingSide(const QRect& leftToRight) const
{
    if (!rightToLeft_) return leftToRight;
    return QRect(width() - 1 - leftToRight.right(), leftToRight.top(), leftToRight.width(), leftToRight.height());
}

QRect HrDateField::calendarRect() const
{
    // Where a line field of the same form draws its leading symbol.
    const QRect edit = plainEditRect();
    return onReadingSide(QRect(kSymbolInset, edit.center().y() - kGlyph / 2 + 1, kGlyph, kGlyph));
}

QRect HrDateField::arrowRect() const
{
    return onReadingSide(plainArrowRect());
}

void HrDateField::placeText()
{
    // The box is laid out left to right (its sections keep their order), so
    // the toolkit puts the text at the left and the arrow at the right: the
    // text moves past the symbol, and to the other side on an Arabic form.
    auto* text = lineEdit();
    if (!text || !calendarPopup()) return;
    const QRect edit = plainEditRect();
    text->setGeometry(onReadingSide(edit.adjusted(kCalendarRoom, 0, 0, 0)));
}

bool HrDateField::event(QEvent* event)
{
    const bool handled = HrSizedField<QDateEdit>::event(event);
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::Polish:
        placeText();
        break;
    default:
        break;
    }
    return handled;
}

bool HrDateField::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) chosen_ = true;
    return HrSizedField<QDateEdit>::eventFilter(watched, event);
}

void HrDateField::focusInEvent(QFocusEvent* event)
{
    const Qt::FocusReason why = event->reason();
    chosen_ = why == Qt::MouseFocusReason || why == Qt::TabFocusReason || why == Qt::BacktabFocusReason ||
              why == Qt::ShortcutFocusReason;
    HrSizedField<QDateEdit>::focusInEvent(event);
}

void HrDateField::keyPressEvent(QKeyEvent* event)
{
    chosen_ = true;
    // Alt+Down, F4 and Space open the calendar, as a press on the arrow does;
    // the calendar itself takes the arrows, Return and Escape.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool opens = (event->key() == Qt::Key_Down && mods == Qt::AltModifier) ||
                       ((event->key() == Qt::Key_F4 || event->key() == Qt::Key_Space) && mods == Qt::NoModifier);
    if (calendarPopup() && opens && !isReadOnly()) {
        openCalendar();
        event->accept();
        return;
    }
    HrSizedField<QDateEdit>::keyPressEvent(event);
}

void HrDateField::openCalendar()
{
    // The toolkit has no call to show its calendar: a press where it put the arrow shows it.
    const QPointF at = plainArrowRect().center();
    QMouseEvent press(QEvent::MouseButtonPress, at, mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    HrSizedField<QDateEdit>::mousePressEvent(&press);
}

void HrDateField::wheelEvent(QWheelEvent* event)
{
    if (!chosen_) {
        event->ignore();  // to the form, which scrolls
        return;
    }
    HrSizedField<QDateEdit>::wheelEvent(event);
}

void HrDateField::mousePressEvent(QMouseEvent* event)
{
    // What reaches the box itself lies beside the text: the symbol, the arrow
    // or the frame. The toolkit opens its calendar only from where it put the
    // arrow, so the press is handed on from there.
    chosen_ = true;
    if (!calendarPopup() || event->button() != Qt::LeftButton) {
        HrSizedField<QDateEdit>::mousePressEvent(event);
        return;
    }
    const QPointF at = plainArrowRect().center();
    QMouseEvent moved(event->type(), at, mapToGlobal(at), event->button(), event->buttons(), event->modifiers());
    HrSizedField<QDateEdit>::mousePressEvent(&moved);
    event->setAccepted(moved.isAccepted());
}

void HrDateField::paintEvent(QPaintEvent* event)
{
    if (!calendarPopup()) {
        HrSizedField<QDateEdit>::paintEvent(event);
        return;
    }
    // The frame as the box draws itself with its popup; the symbol and the
    // arrow drawn here, each on its side of the reading direction.
    QStyleOptionSpinBox spin;
    initStyleOption(&spin);
    QStyleOptionComboBox combo;
    combo.initFrom(this);
    combo.editable = true;
    combo.frame = spin.frame;
    combo.subControls = spin.subControls & ~QStyle::SC_ComboBoxArrow;
    combo.state = spin.state;
    if (isReadOnly()) combo.state &= ~QStyle::State_Enabled;
    QStylePainter painter(this);
    painter.drawComplexControl(QStyle::CC_ComboBox, combo);
    const QColor ink = isEnabled() && !isReadOnly() ? AppTheme::current().colors.textSecondary
                                                    : palette().color(QPalette::Disabled, QPalette::Text);
    const qreal ratio = devicePixelRatioF();
    painter.drawPixmap(calendarRect(), MaterialIcons::pixmap(kCalendarGlyph, ink, kGlyph, ratio));
    // Clear of the rounded frame, a symbol's inset from the end.
    const QRect room = arrowRect();
    constexpr int arrow = 22;
    const QRect end = onReadingSide(QRect(width() - kSymbolInset - arrow + 2, 0, arrow, height()));
    const QRect at(end.left(), room.center().y() - arrow / 2 + 1, arrow, arrow);
    painter.drawPixmap(at, MaterialIcons::pixmap(kArrowGlyph, ink, arrow, ratio));
}

}  // namespace orvo
