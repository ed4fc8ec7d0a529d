/*
 * Lays out one scheduled order as a column of framed boxes and reports what the user wants as
 * signals; it changes no order itself. showOrder stores its arguments, empties content_ and calls
 * the build methods from top to bottom; they read order_, so it must be stored first. Colours are
 * written into style sheets and pixmaps while building, which is why a theme switch replays
 * showOrder with the stored arguments. Editing is offered for pending orders only: the note box
 * gets a button, and item rows get this panel as event filter, which turns a long press into a
 * signal carrying the item's index.
 */
#include "app/features/calendar/pages/scheduled_order_details_panel.h"

#include "app/features/calendar/pages/scheduled_order_palette.h"
#include "app/features/calendar/services/scheduled_order_formats.h"
#include "app/features/pos/services/scheduled_order_totals.h"
#include "app/services/money/currency_service.h"
#include "app/theme/readable_tone.h"
#include "app/l10n/bidi_text.h"
#include "app/widgets/literal_text.h"
#include "app/widgets/theme_change.h"
#include "app/widgets/material_icons.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

#include <cmath>

namespace orvo {

namespace pal = scheduled_palette;

namespace {

// Code points from Unicode's private use area, handed to MaterialIcons::pixmap; each fits in a
// single char16_t.
constexpr char16_t kSchedule = 0xe8b5;
constexpr char16_t kPayments = 0xe227;
constexpr char16_t kBag = 0xe54c;
constexpr char16_t kReceipt = 0xe8b0;
constexpr char16_t kNote = 0xe06f;

QString tx(bool ar, const char* en, const char* arabic) { return ar ? QString::fromUtf8(arabic) : QString::fromUtf8(en); }

// Plain: names and notes are shown as typed, never as markup.
QLabel* label(const QString& text, const QString& style = {})
{
    auto* l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    // Word wrap is also the mark showOrder looks for when it realigns labels, so a label made here
    // follows the panel's reading side, while the plain QLabels of chips and prices keep their own
    // alignment.
    l->setWordWrap(true);
    if (!style.isEmpty()) l->setStyleSheet(style);
    return l;
}

// Puts `content` in a frame under a title line; the frame's layout takes over the widget, so the
// caller must not delete it. Icon 0 leaves the mark out, and an invalid iconColor, the default,
// falls back to the primary colour. The frame's QLabel colour is only a default: a label whose own
// sheet sets a colour keeps that one, as the title does below.
QFrame* section(const QString& title, QWidget* content, char16_t icon = 0, const QColor& iconColor = {})
{
    auto* f = new QFrame;
    f->setObjectName(QStringLiteral("detailSection"));
    // A card like the list's, in the theme's card fill and text.
    f->setStyleSheet(QStringLiteral("#detailSection { border: 1px solid %1; border-radius: 8px; background: %2; }"
                                    " #detailSection QLabel { color: %3; }")
                         .arg(pal::border().name(), pal::surface().name(), pal::text().name()));
    auto* l = new QVBoxLayout(f);
    auto* head = new QHBoxLayout;
    if (icon != 0) {
        // The section's icon on a light tint of its colour, shaded until it stands out from that tint
        // (a POS order's dark grey was lost on the dark card, an orange faint on the light one).
        const QColor hue = iconColor.isValid() ? iconColor : pal::primary();
        const QColor c = readableTone(hue, toneOver(pal::tint(hue, 0.1), pal::surface()));
        auto* mark = new QLabel;
        mark->setObjectName(QStringLiteral("sectionIcon"));
        mark->setPixmap(MaterialIcons::pixmap(icon, c, 16));
        mark->setFixedSize(26, 26);
        mark->setAlignment(Qt::AlignCenter);
        // HexArgb writes the alpha into the colour's name. Plain name() would drop it and fill the
        // mark with the icon's own colour, hiding the icon.
        mark->setStyleSheet(QStringLiteral("background: %1; border-radius: 6px;").arg(pal::tint(c, 0.1).name(QColor::HexArgb)));
        head->addWidget(mark);
    }
    head->addWidget(label(title, QStringLiteral("font-weight: 600; color: %1;").arg(pal::strongText().name())), 1);
    l->addLayout(head);
    l->addWidget(content);
    return f;
}

// The colour at `alpha` over the theme's card fill.
QColor onCard(const QColor& c, double alpha) { return toneOver(pal::tint(c, alpha), pal::surface()); }

// The status as a framed chip in its colour: icon, then text.
QWidget* badgeChip(ScheduledOrderFormats::Badge badge, bool arabic)
{
    // Two shades come from this colour: the icon keeps it as it is, while the small text uses a
    // version made readable on the chip's fill.
    const QColor c = pal::badgeColor(badge);
    auto* chip = new QFrame;
    chip->setObjectName(QStringLiteral("statusBadge"));
    // The border keeps its alpha through HexArgb; the fill from onCard is already blended with the
    // card, so the plain name is enough.
    chip->setStyleSheet(QStringLiteral("#statusBadge { border: 1px solid %1; border-radius: 9px; background: %2; }"
                                       " #statusBadge QLabel { color: %3; font-size: 10px; font-weight: 700; }")
                            .arg(pal::tint(c, 0.5).name(QColor::HexArgb), onCard(c, 0.1).name(),
                                 readableTone(c, onCard(c, 0.1)).name()));  // the plain green and orange are too pale for small text
    auto* h = new QHBoxLayout(chip);
    h->setContentsMargins(6, 1, 7, 1);
    h->setSpacing(3);
    auto* icon = new QLabel;
    icon->setPixmap(MaterialIcons::pixmap(pal::badgeIcon(badge), c, 12));
    h->addWidget(icon);
    auto* text = new QLabel(ScheduledOrderFormats::badgeText(badge, arabic));
    text->setObjectName(QStringLiteral("statusBadgeText"));
    h->addWidget(text);
    return chip;
}

// A small rounded chip, as the quantity and the line discount show.
QLabel* chipLabel(const QString& text, const QColor& color, const QString& objectName)
{
    auto* l = new QLabel(text);
    l->setObjectName(objectName);
    // The object name doubles as the sheet's selector, so it has to be a valid style sheet
    // identifier. The text colour is chosen against the same 12% blend that fills the chip; change
    // both together.
    l->setStyleSheet(QStringLiteral("#%1 { color: %2; background: %3; border-radius: 6px; padding: 1px 6px; font-weight: 600; }")
                         .arg(objectName, readableTone(color, onCard(color, 0.12)).name(), onCard(color, 0.12).name()));
    return l;
}

// One line of the summary: name at the start, formatted amount at the far end. A given colour
// affects the amount only. Without one, a bold row takes the primary colour and a plain row
// inherits the section's text colour. The sign is shown as passed, so callers negate discounts.
QWidget* summaryRow(const QString& name, double amount, bool bold = false, const QColor& color = {})
{
    auto* w = new QWidget;
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 2, 0, 2);
    const QString weight = bold ? QStringLiteral("font-weight: 700;") : QString();
    l->addWidget(label(name, weight + (bold ? QStringLiteral("color: %1;").arg(pal::primary().name()) : QString())));
    l->addStretch();
    auto* value = new QLabel(CurrencyService::formatMainCurrency(amount));
    // The total row is bold and in the primary colour on both sides.
    const QColor shown = color.isValid() ? color : bold ? pal::primary() : QColor();
    value->setStyleSheet(weight + (shown.isValid() ? QStringLiteral("color: %1;").arg(readableTone(shown, pal::surface()).name()) : QString()));
    l->addWidget(value);
    return w;
}

}  // namespace

// Sets up only the empty scroll area; the panel has no content until the first showOrder.
ScheduledOrderDetailsPanel::ScheduledOrderDetailsPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("scheduledOrderDetailsPanel"));
    setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    // The inner widget follows the viewport's width, which is what makes the wrapped labels break
    // at the panel's edge.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget;
    // The layout has to be on the inner widget before setWidget; QScrollArea does not show a
    // widget whose layout comes later.
    content_ = new QVBoxLayout(inner);
    scroll->setWidget(inner);
    outer->addWidget(scroll);
    // The sections' sheets carry the theme's colours: a switch builds the shown order again.
    ThemeChange::whenApplied(this, [this] {
        // order_ is only default-constructed until the first showOrder, so there is nothing to
        // rebuild.
        if (!shown_) return;
        // A copy, because showOrder takes a reference and assigns it to order_; passing order_
        // itself would alias source and target.
        const OrderEvent shown = order_;
        // now_ is the moment of the last showOrder, so a theme switch repaints the same relative
        // time and badge instead of moving them on.
        showOrder(shown, arabic_, now_, money_);
    });
}

void ScheduledOrderDetailsPanel::showOrder(const OrderEvent& order, bool arabic, const QDateTime& now,
                                           const MoneySettings& money)
{
    // Stored before anything is built, since the build methods read order_ rather than a
    // parameter.
    order_ = order;
    shown_ = true;
    arabic_ = arabic;
    now_ = now;
    money_ = money;
    setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
    // Empties the column, the closing stretch included; its widget() is null, and deleting null
    // does nothing. An item is taken out before its widget is deleted, so the layout no longer
    // refers to it. Deletion is immediate: pointers to old rows or buttons are invalid from here
    // on, and the label search further down finds new labels only.
    while (QLayoutItem* item = content_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    auto* header = new QWidget;
    auto* h = new QHBoxLayout(header);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(label(tx(arabic, "Order Details", "تفاصيل الطلب"), QStringLiteral("font-size: 16px; font-weight: 700;")));
    h->addStretch();
    auto* close = new QToolButton;
    close->setObjectName(QStringLiteral("closePanel"));
    close->setText(QStringLiteral("✕"));
    close->setToolTip(tx(arabic, "Close", "إغلاق"));
    connect(close, &QToolButton::clicked, this, &ScheduledOrderDetailsPanel::closeRequested);
    h->addWidget(close);
    content_->addWidget(header);
    content_->addWidget(buildHead(arabic, now));
    content_->addWidget(buildSchedule(arabic, now, money));
    content_->addWidget(buildItems(arabic, money));
    content_->addWidget(buildSummary(arabic, money));
    content_->addWidget(buildNote(arabic));
    content_->addStretch();
    // A wrapped label lays a Latin text (a product's name, a note) out from its own side, the far end of an
    // Arabic panel's row: each is set to the panel's reading start instead.
    for (QLabel* shown : findChildren<QLabel*>()) {
        // Labels that do not wrap, such as the title, chips and prices, are left alone, and so is
        // anything centred.
        if (!shown->wordWrap() || (shown->alignment() & Qt::AlignHCenter)) continue;
        // AlignAbsolute stops Qt from mirroring the side: in a right-to-left panel a plain
        // AlignRight would end up on the left. Masking keeps the label's vertical alignment and
        // drops its old horizontal flag, which could otherwise be combined with the new one.
        shown->setAlignment((arabic ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute |
                            (shown->alignment() & Qt::AlignVertical_Mask));
    }
}

QWidget* ScheduledOrderDetailsPanel::buildHead(bool arabic, const QDateTime& now)
{
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    // An order without a customer gets no chip. QPushButton reads "&" as a shortcut marker, hence
    // literalAmpersands on the name.
    if (order_.customer) {
        // The name in its own direction, so a Latin name's marks stay where they were typed.
        auto* chip = new QPushButton(textInLine(literalAmpersands(order_.customer->name), arabic));
        chip->setObjectName(QStringLiteral("customerChip"));
        chip->setStyleSheet(QStringLiteral("text-align: start; border: 1px solid %1; border-radius: 12px; padding: 4px 10px;")
                                .arg(pal::border().name()));
        // The signal carries no customer; a receiver can take it from order(), which is still the
        // order shown.
        connect(chip, &QPushButton::clicked, this, &ScheduledOrderDetailsPanel::customerRequested);
        l->addWidget(chip, 0, arabic ? Qt::AlignRight : Qt::AlignLeft);
    }
    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(ScheduledOrderFormats::displayTitle(order_.title));
    title->setObjectName(QStringLiteral("panelTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 700;"));
    titleRow->addWidget(title);
    titleRow->addWidget(badgeChip(ScheduledOrderFormats::badge(order_, now), arabic));
    titleRow->addStretch();
    l->addLayout(titleRow);
    return w;
}

QWidget* ScheduledOrderDetailsPanel::buildSchedule(bool arabic, const QDateTime& now, const MoneySettings& money)
{
    auto* w = new QWidget;
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    auto* when = new QWidget;
    auto* wl = new QVBoxLayout(when);
    wl->setContentsMargins(0, 0, 0, 0);
    // Hours 0 to 11 give AM and 12 to 23 give PM, so 00:15 is AM and 12:00 is PM.
    const QString marker = order_.dateTime.time().hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
    wl->addWidget(label(ScheduledOrderFormats::shortDate(order_.dateTime, now, arabic) + QStringLiteral(" at ") +
                        order_.formattedTime() + QLatin1Char(' ') + marker));
    // A cancelled order shows its date and time but no time remaining or elapsed.
    if (!order_.isCancelled) {
        const bool overdue = ScheduledOrderFormats::isOverdue(order_, now);
        wl->addWidget(label(ScheduledOrderFormats::timeUntil(order_.dateTime, now, arabic),
                            QStringLiteral("color: %1;").arg(readableTone(overdue ? pal::error() : pal::info(), pal::surface()).name())));
    }
    l->addWidget(section(tx(arabic, "Scheduled Date & Time", "التاريخ والوقت المجدول"), when, kSchedule,
                         QColor::fromRgba(orderTypeColor(order_.effectiveOrderType()))),
                 1);
    // The same calculation on the same order and settings as in buildSummary, so this amount and
    // the summary's total row agree.
    const double total = ScheduledOrderTotals::of(order_, money).grandTotal;
    l->addWidget(section(tx(arabic, "Total Amount", "المبلغ الإجمالي"),
                         label(CurrencyService::formatMainCurrency(total),
                               QStringLiteral("font-size: 20px; font-weight: 700; color: %1;").arg(pal::primary().name())),
                         kPayments, pal::success()),
                 1);
    return w;
}

// Builds one framed row per entry of order_.items: name, quantity, unit price, discount if there
// is one, note if there is one, and the line total. An order with no items gives an empty box
// titled with 0.
QWidget* ScheduledOrderDetailsPanel::buildItems(bool arabic, const MoneySettings& money)
{
    auto* list = new QWidget;
    auto* l = new QVBoxLayout(list);
    l->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < int(order_.items.size()); ++i) {
        // Entries are dereferenced unchecked, so order_.items must not hold null pointers.
        const CartItem& item = *order_.items[i];
        const double unit = ScheduledOrderTotals::unitPrice(item, money);
        // A missing discount and one of 0 count alike: ordinary border and no discount chip.
        const bool discounted = item.discountPercent && *item.discountPercent > 0;
        auto* row = new QFrame;
        row->setObjectName(QStringLiteral("itemRow"));
        // eventFilter reads this position back to say which item was pressed. It is an index into
        // order_.items, so it holds only as long as this order is shown.
        row->setProperty("itemIndex", i);
        row->setStyleSheet(QStringLiteral("#itemRow { border: 1px solid %1; border-radius: 6px; }")
                               .arg(discounted ? pal::warning().name() : pal::border().name()));
        auto* rl = new QHBoxLayout(row);
        auto* text = new QVBoxLayout;
        QLabel* name = label(item.product.name, QStringLiteral("font-weight: 600;"));
        name->setObjectName(QStringLiteral("itemName"));
        text->addWidget(name);
        auto* chips = new QHBoxLayout;
        chips->addWidget(chipLabel(QStringLiteral("×%1").arg(item.quantity), pal::strongText(), QStringLiteral("quantityChip")));
        auto* price = new QLabel(CurrencyService::formatMainCurrency(unit));
        price->setObjectName(QStringLiteral("unitPrice"));
        price->setStyleSheet(QStringLiteral("color: %1;").arg(pal::secondaryText().name()));
        chips->addWidget(price);
        if (discounted) {
            // lround gives whole percents with halves away from zero: 12.5 is shown as "-13%".
            chips->addWidget(chipLabel(QStringLiteral("-%1%").arg(std::lround(*item.discountPercent)), QColor(0xBF, 0x36, 0x0C),
                                       QStringLiteral("discountChip")));
        }
        chips->addStretch();
        text->addLayout(chips);
        if (item.notes && !item.notes->isEmpty())
            text->addWidget(label(*item.notes, QStringLiteral("color: %1; font-style: italic;").arg(pal::secondaryText().name())));
        rl->addLayout(text, 1);
        // The line total is the unit price shown above times the quantity: 2.50 at ×3 gives 7.50.
        rl->addWidget(label(CurrencyService::formatMainCurrency(unit * item.quantity), QStringLiteral("font-weight: 700;")));
        // Rows of other orders get no filter and so ignore a long press. Presses on the labels
        // inside still reach the row because a plain-text QLabel leaves mouse events unaccepted;
        // making one selectable would stop that.
        if (order_.isPending()) row->installEventFilter(this);
        l->addWidget(row);
    }
    // Counts lines, not pieces: two items at ×3 each give 2.
    return section(tx(arabic, "Order Items (%1)", "عناصر الطلب (%1)").arg(order_.items.size()), list, kBag, pal::info());
}

QWidget* ScheduledOrderDetailsPanel::buildSummary(bool arabic, const MoneySettings& money)
{
    const ScheduledOrderTotals t = ScheduledOrderTotals::of(order_, money);
    // True when tax is displayed and already contained in the prices; it selects the wording and
    // amount of the first row and the wording of the total.
    const bool both = money.showTaxes && money.taxIncluded;
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    // With tax included, the first row is the discounted subtotal less its tax: 110 with a tax of
    // 10 shows 100. Otherwise it is the subtotal before discounts.
    if (both) l->addWidget(summaryRow(tx(arabic, "Subtotal (Tax Excluded)", "المجموع الفرعي (بدون ضريبة)"), t.subtotalAfterDiscount - t.tax));
    else l->addWidget(summaryRow(tx(arabic, "Subtotal", "المجموع الفرعي"), t.subtotal));
    // The totals hold discounts as positive amounts; the minus sign is added here, for display.
    if (t.itemDiscounts > 0) l->addWidget(summaryRow(tx(arabic, "Item Discount", "خصم المنتج"), -t.itemDiscounts, false, pal::error()));
    if (order_.orderDiscountPercent > 0) {
        l->addWidget(summaryRow(tx(arabic, "Order Discount (%1%)", "خصم الطلب (%1%)").arg(std::lround(order_.orderDiscountPercent)),
                                -t.orderDiscount, false, pal::error()));
    }
    // Appears when either kind of discount does; without one it would only repeat the subtotal.
    if (t.itemDiscounts > 0 || order_.orderDiscountPercent > 0)
        l->addWidget(summaryRow(tx(arabic, "Subtotal (after discount)", "المجموع الفرعي (بعد الخصم)"), t.subtotalAfterDiscount));
    // The tax row depends on showTaxes alone, whether tax is included or not. Its rate keeps one
    // decimal, so 15 reads "15.0", while the discount percent above is rounded to a whole number.
    if (money.showTaxes) {
        l->addWidget(summaryRow(tx(arabic, "Tax (%1%)", "الضريبة (%1%)").arg(QString::number(money.taxPercentage, 'f', 1)), t.tax,
                                false, pal::secondaryText()));
    }
    // A 1-pixel line in the theme's border colour (the toolkit's sunken line was bright on the dark box).
    auto* line = new QFrame;
    line->setObjectName(QStringLiteral("summaryDivider"));
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("#summaryDivider { background: %1; border: none; }").arg(pal::border().name()));
    l->addWidget(line);
    l->addWidget(summaryRow(both ? tx(arabic, "Total (Tax Included)", "الإجمالي (شامل الضريبة)") : tx(arabic, "Total", "الإجمالي"),
                            t.grandTotal, true));
    return section(tx(arabic, "Order Summary", "ملخص الطلب"), w, kReceipt, pal::purple());
}

QWidget* ScheduledOrderDetailsPanel::buildNote(bool arabic)
{
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    // An empty note counts as none, so it gets the placeholder and an "Add Note" button.
    const bool hasNote = order_.notes && !order_.notes->isEmpty();
    if (hasNote) l->addWidget(label(*order_.notes, QStringLiteral("font-style: italic; background: %1; padding: 8px; border-radius: 6px;").arg(onCard(pal::warning(), 0.1).name())));
    else l->addWidget(label(tx(arabic, "No order note", "لا توجد ملاحظة للطلب"), QStringLiteral("color: %1; font-style: italic;").arg(pal::hintText().name())));
    // The same condition as for the item rows' event filter: orders that are not pending show
    // their notes without a way to edit them.
    if (order_.isPending()) {
        auto* edit = new QPushButton(hasNote ? tx(arabic, "Edit Note", "تعديل الملاحظة") : tx(arabic, "Add Note", "إضافة ملاحظة"));
        edit->setObjectName(QStringLiteral("editOrderNote"));
        connect(edit, &QPushButton::clicked, this, &ScheduledOrderDetailsPanel::editOrderNoteRequested);
        l->addWidget(edit, 0, arabic ? Qt::AlignLeft : Qt::AlignRight);
    }
    return section(tx(arabic, "Order Note", "ملاحظة الطلب"), w, kNote, pal::warning());
}

// Sees the events of pending item rows. A press starts a 500 ms timer and a release cancels it, so
// letting go after 300 ms does nothing, while holding on emits the signal with the button still
// down. Events are only watched: the base class returns false and the row receives them as usual.
bool ScheduledOrderDetailsPanel::eventFilter(QObject* watched, QEvent* event)
{
    // A long press on an item row edits its note.
    if (event->type() == QEvent::MouseButtonPress) {
        // The row is the timer's parent, so if showOrder deletes the row during a press, the timer
        // goes too and cannot report an index from the previous order.
        auto* timer = new QTimer(watched);
        timer->setObjectName(QStringLiteral("longPress"));
        timer->setSingleShot(true);
        const int index = watched->property("itemIndex").toInt();
        connect(timer, &QTimer::timeout, this, [this, index, timer] {
            // Requested before the emit: a handler that calls showOrder deletes the row together
            // with this timer, so the timer must not be touched afterwards. deleteLater is needed
            // because the timer is still delivering its signal.
            timer->deleteLater();
            emit editItemNoteRequested(index);
        });
        timer->start(500);
    } else if (event->type() == QEvent::MouseButtonRelease) {
        // Found by the name given at the press. After a completed long press the timer is usually
        // gone and the loop has nothing to do.
        for (QTimer* t : watched->findChildren<QTimer*>(QStringLiteral("longPress"), Qt::FindDirectChildrenOnly)) {
            // Stopped first, as deleteLater acts only once control is back in the event loop and
            // the timer could otherwise still fire.
            t->stop();
            t->deleteLater();
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace orvo

#include "moc_scheduled_order_details_panel.cpp"
