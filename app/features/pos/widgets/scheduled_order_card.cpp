/*
 * Shows one scheduled order as a rounded card: a summary row with time, customer, amount and
 * arrow, and below it the items and action buttons when the look asks for them expanded. The
 * constructor works out money settings and accent colour first, since both build steps read them.
 * Clicks leave through the callbacks onToggle, onComplete and onCancel; the card does not change
 * the order itself. paintEvent draws the background and accent bar behind the child widgets.
 */
#include "app/features/pos/widgets/scheduled_order_card.h"

#include "app/features/pos/services/scheduled_order_totals.h"
#include "app/widgets/plain_tool_tip.h"
#include "app/widgets/till_icons.h"
#include "app/widgets/till_text.h"
#include "app/services/money/currency_service.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <cmath>

namespace orvo {

namespace {

bool cardThemeIsDark()
{
    return AppTheme::current().scheme.brightness == Brightness::dark;
}

// The colour is written as #AARRGGBB so that a translucent one keeps its alpha. The transparent
// background lets the card's own painting show through.
QLabel* cardLabel(const QString& text, int size, int weight, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("QLabel { font-size: %1px; font-weight: %2; color: %3; background: transparent; }")
                             .arg(size)
                             .arg(weight)
                             .arg(color.name(QColor::HexArgb)));
    return label;
}

// A one-line label that ends in "…" when narrowed instead of cutting letters off.
class ElidedCardLabel : public QLabel {
public:
    using QLabel::QLabel;
    // Use this rather than setText: the label's own text is the shortened one, and text set
    // directly is replaced by full_ at the next resize.
    void setFullText(const QString& text)
    {
        full_ = text;
        setToolTip(plainToolTip(text));
        fit();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        fit();
    }

private:
    // Shortens from full_ each time, not from the text on show, so letters come back when the
    // label grows wider.
    void fit() { QLabel::setText(fontMetrics().elidedText(full_, Qt::ElideRight, qMax(0, width()))); }
    QString full_;
};

// Takes focus by Tab but not by mouse click. color.name() drops any alpha, so the button's
// background is opaque.
QToolButton* cardAction(const char* name, char16_t icon, const QColor& color, const QString& tip, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(MaterialIcons::icon(icon, Qt::white, 18));
    b->setToolTip(tip);
    b->setFixedSize(32, 32);
    b->setFocusPolicy(Qt::TabFocus);
    b->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 6px; }")
                         .arg(color.name()));
    return b;
}

}  // namespace

// accent_ reads entry_, not the parameter, which has been moved from by then; entry_ must
// therefore be initialised before accent_.
ScheduledOrderCard::ScheduledOrderCard(ScheduledOrderEntry entry, ScheduledOrderCardLook look, QWidget* parent)
    : QWidget(parent),
      entry_(std::move(entry)),
      look_(look),
      money_(moneyFor(look)),
      accent_(groupColor(entry_.group, cardThemeIsDark()))
{
    setObjectName(QStringLiteral("scheduledOrderCard"));
    setProperty("orderId", entry_.order.id);
    setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 8, 10, 8);
    column->setSpacing(6);
    buildSummary(column);
    if (look_.expanded) buildDetails(column);
}

// Each step of widening adds 15 % to the base size, rounded to the nearest pixel: at widening 1,
// 13 becomes 14.95 and so 15; at 0 it stays 13.
int ScheduledOrderCard::scaled(int size) const
{
    return static_cast<int>(std::lround(size * (1.0 + 0.15 * look_.widening)));
}

// Twelve-hour clock without the half of the day: 00:05 gives "12:05", 12:30 stays "12:30" and
// 13:07 gives "1:07". Minutes are padded to two digits, the hour is not.
QString ScheduledOrderCard::clockText(const QTime& time)
{
    const int hour = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return QStringLiteral("%1:%2").arg(hour).arg(time.minute(), 2, 10, QLatin1Char('0'));
}

// Midnight counts as AM and noon as PM, which matches the 12 that clockText gives for both.
QString ScheduledOrderCard::meridiem(const QTime& time)
{
    return time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
}

// Takes a copy of the current settings and replaces its three tax fields with those of the look.
// The currency stays as set, and the shared settings are not touched.
MoneySettings ScheduledOrderCard::moneyFor(const ScheduledOrderCardLook& look)
{
    MoneySettings money = MoneySettings::current();
    money.showTaxes = look.showTaxes;
    money.taxPercentage = look.taxPercentage;
    money.taxIncluded = look.taxIncluded;
    return money;
}

// The first shade serves as the accent for texts and tints, the second as the lower end of the
// bar's fade in paintEvent. A value that matches no case gives an invalid colour.
QColor ScheduledOrderCard::groupColor(ScheduledOrderGroup group, bool dark, bool secondShade)
{
    switch (group) {
    case ScheduledOrderGroup::today:
        return QColor(secondShade ? (dark ? 0xFF66BB6A : 0xFF388E3C) : (dark ? 0xFF81C784 : 0xFF4CAF50));
    case ScheduledOrderGroup::overdue:
        return QColor(secondShade ? (dark ? 0xFFEF5350 : 0xFFC62828) : (dark ? 0xFFE57373 : 0xFFE53935));
    case ScheduledOrderGroup::future:
        return QColor(secondShade ? (dark ? 0xFF42A5F5 : 0xFF1565C0) : (dark ? 0xFF64B5F6 : 0xFF1E88E5));
    }
    return {};
}

// Name and date in one string: an order of 5 March outside today's group ends in " 5/3".
// buildSummary sets the two in separate labels instead, so that shortening the name cannot take
// the date with it.
QString ScheduledOrderCard::titleText() const
{
    const OrderEvent& o = entry_.order;
    QString title = o.customer ? o.customer->name : tillText("Walk-in Customer", "عميل زائر");
    if (entry_.group != ScheduledOrderGroup::today)
        title += QStringLiteral(" %1/%2").arg(o.dateTime.date().day()).arg(o.dateTime.date().month());
    return title;
}

// Reckons with money_, so the tax choices of the look count here.
QString ScheduledOrderCard::amountText() const
{
    // What completing it charges: line and order discounts off, the tax on
    // top only where prices do not include it; in the main currency.
    return CurrencyService::formatCurrency(money_.mainCurrency, ScheduledOrderTotals::of(entry_.order, money_).grandTotal);
}

QString ScheduledOrderCard::timeText() const
{
    return clockText(entry_.order.dateTime.time()) + QLatin1Char(' ') + meridiem(entry_.order.dateTime.time());
}

void ScheduledOrderCard::buildSummary(QVBoxLayout* column)
{
    const ThemeData& theme = AppTheme::current();
    const QTime time = entry_.order.dateTime.time();
    auto* row = new QHBoxLayout;
    row->setSpacing(10);

    auto* timeBox = new QWidget(this);
    timeBox->setObjectName(QStringLiteral("scheduledTimeBox"));
    auto* timeColumn = new QVBoxLayout(timeBox);
    timeColumn->setContentsMargins(0, 0, 0, 0);
    timeColumn->setSpacing(2);
    auto* clock = cardLabel(clockText(time), scaled(15), 700, accent_, timeBox);
    clock->setObjectName(QStringLiteral("scheduledClock"));
    clock->setAlignment(Qt::AlignCenter);
    QColor tint = accent_;
    tint.setAlphaF(0.15);
    auto* ampm = cardLabel(meridiem(time), scaled(9), 600, accent_, timeBox);
    ampm->setObjectName(QStringLiteral("scheduledMeridiem"));
    ampm->setAlignment(Qt::AlignCenter);
    // The added rule comes later with the same selector, so it replaces the transparent background
    // while the font and colour of the first rule stay.
    ampm->setStyleSheet(ampm->styleSheet() + QStringLiteral("QLabel { background: %1; border-radius: 4px; padding: 0 4px; }")
                                                .arg(tint.name(QColor::HexArgb)));
    timeColumn->addWidget(clock);
    timeColumn->addWidget(ampm, 0, Qt::AlignHCenter);
    row->addWidget(timeBox);

    // The name gives way to the date: an overdue or later order keeps its day in view.
    const QString titleStyle = QStringLiteral("QLabel { font-size: %1px; font-weight: 600; color: %2; background: transparent; }")
                                   .arg(scaled(13))
                                   .arg(theme.scheme.onSurface.name(QColor::HexArgb));
    auto* title = new ElidedCardLabel(this);
    title->setObjectName(QStringLiteral("scheduledTitle"));
    title->setStyleSheet(titleStyle);
    // Applies the style sheet's font now. setFullText measures the text at once and would
    // otherwise shorten it by the metrics of the default font.
    title->ensurePolished();
    title->setFullText(entry_.order.customer ? entry_.order.customer->name
                                             : tillText("Walk-in Customer", "عميل زائر"));
    title->setMinimumWidth(24);
    // Ignored keeps a long name from widening the row: the label takes whatever space is left, but
    // no less than its minimum of 24.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(title, 1);
    if (entry_.group != ScheduledOrderGroup::today) {
        const QDate day = entry_.order.dateTime.date();
        auto* date = cardLabel(QStringLiteral("%1/%2").arg(day.day()).arg(day.month()), scaled(13), 600,
                               theme.scheme.onSurface, this);
        date->setObjectName(QStringLiteral("scheduledDate"));
        row->addWidget(date);
    }

    auto* amounts = new QVBoxLayout;
    amounts->setSpacing(0);
    auto* amount = cardLabel(amountText(), scaled(13), 700, theme.scheme.onSurface, this);
    amount->setObjectName(QStringLiteral("scheduledAmount"));
    amount->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    amounts->addWidget(amount);
    // The figure already holds the tax, added or within the prices: the note
    // says so, lest it be read as tax still to come on top.
    if (look_.showTaxes && look_.taxPercentage > 0) {
        auto* note = cardLabel(tillText("Incl. Tax (", "شامل الضريبة (") +
                                   QString::number(look_.taxPercentage, 'f', 0) + QStringLiteral("%)"),
                               scaled(9), 400, theme.colors.textSecondary, this);
        note->setObjectName(QStringLiteral("scheduledTaxNote"));
        note->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        amounts->addWidget(note);
    }
    row->addLayout(amounts);
    auto* arrow = new QLabel(this);
    arrow->setObjectName(QStringLiteral("scheduledArrow"));
    arrow->setPixmap(MaterialIcons::pixmap(look_.expanded ? till_icon::expandLess : till_icon::expandMore,
                                           theme.colors.textSecondary, 20, devicePixelRatioF()));
    row->addWidget(arrow);
    column->addLayout(row);
}

// Adds one row for each item and then the two action buttons.
void ScheduledOrderCard::buildDetails(QVBoxLayout* column)
{
    const ThemeData& theme = AppTheme::current();
    QColor tint = accent_;
    tint.setAlphaF(0.15);
    // The divider goes before each item but the first, so three items get two dividers and none
    // hangs at either end.
    bool first = true;
    for (const CartLine& item : entry_.order.items) {
        if (!first) {
            auto* divider = new QFrame(this);
            divider->setFrameShape(QFrame::HLine);
            divider->setStyleSheet(QStringLiteral("color: %1;").arg(theme.colors.divider.name()));
            column->addWidget(divider);
        }
        first = false;
        auto* row = new QHBoxLayout;
        auto* quantity = cardLabel(QString::number(item->quantity), scaled(11), 700, accent_, this);
        quantity->setAlignment(Qt::AlignCenter);
        quantity->setFixedSize(scaled(22), scaled(22));
        quantity->setStyleSheet(quantity->styleSheet() +
                                QStringLiteral("QLabel { background: %1; border-radius: 4px; }").arg(tint.name(QColor::HexArgb)));
        auto* name = cardLabel(item->product.name, scaled(12), 400, theme.scheme.onSurface, this);
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // Only the line's own discount is taken off here, and a line without one counts as 0 %.
        // Two at 10.00 with 25 % off: 20 - 20 * 25 / 100 = 15.
        const double gross = ScheduledOrderTotals::unitPrice(*item, money_) * item->quantity;
        const double amount = gross - gross * item->discountPercent.value_or(0.0) / 100.0;
        auto* price = cardLabel(CurrencyService::formatCurrency(money_.mainCurrency, amount), scaled(12), 500,
                                theme.scheme.onSurface, this);
        price->setObjectName(QStringLiteral("scheduledItemAmount"));
        row->addWidget(quantity);
        row->addWidget(name, 1);
        row->addWidget(price);
        column->addLayout(row);
    }
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* complete = cardAction("scheduledComplete", till_icon::check, appColors().success, tillText("Complete", "إتمام"), this);
    auto* cancel = cardAction("scheduledCancel", MaterialIcons::close, appColors().error, tillText("Cancel", "إلغاء"), this);
    // The callback is looked up at the click, not now, so it may be set after the card is built;
    // while it is empty the click does nothing.
    connect(complete, &QToolButton::clicked, this, [this] {
        if (onComplete) onComplete();
    });
    connect(cancel, &QToolButton::clicked, this, [this] {
        if (onCancel) onCancel();
    });
    actions->addWidget(complete);
    actions->addWidget(cancel);
    column->addLayout(actions);
}

// Acts on release, and only inside the card, so a press dragged off it does not toggle. The action
// buttons take their own mouse events, so pressing one does not fold the card.
void ScheduledOrderCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onToggle) {
        onToggle();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void ScheduledOrderCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeData& theme = AppTheme::current();
    // Moved in by half a pixel so that the one-pixel border runs along pixel centres and is not
    // cut off at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 10, 10);
    painter.fillPath(shape, cardThemeIsDark() ? theme.scheme.surfaceContainerHighest() : QColor(Qt::white));
    painter.setPen(theme.colors.border);
    painter.drawPath(shape);
    // The accent bar along the start edge, fading into the group's second shade.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF bar(rtl ? box.right() - 5 : box.left(), box.top(), 5, box.height());
    QLinearGradient fade(bar.topLeft(), bar.bottomLeft());
    fade.setColorAt(0, accent_);
    fade.setColorAt(1, groupColor(entry_.group, cardThemeIsDark(), true));
    // The bar is a plain rectangle; the clip trims it to the card's rounded corners. It is set
    // after the border is drawn, so the border keeps its full width, and the bar is painted over
    // it.
    painter.setClipPath(shape);
    painter.fillRect(bar, fade);
}

}  // namespace orvo

#include "moc_scheduled_order_card.cpp"
