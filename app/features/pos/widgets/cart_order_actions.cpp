/*
 * Draws a row of round buttons for an order's discount, scheduled time and note, with a plus that
 * opens a floating menu of whichever of the three are not set. Values come in through setInputs
 * and picks go out through the callbacks held in the same inputs; the scheduled time is also kept
 * locally, so a pick shows at once. Buttons and menu are never patched: a change of state goes
 * through rebuild(), which makes them anew. The menu is a child of the window, not of this row, so
 * its lifetime, direction and Tab order are handled by hand. Dialogs answer later, so their
 * callbacks check that the row still exists.
 */
#include "app/features/pos/widgets/cart_order_actions.h"

#include "app/features/pos/services/cart_totals.h"

#include "app/features/pos/widgets/cart_sidebar_rules.h"
#include "app/features/pos/widgets/invoke_input.h"
#include "app/features/pos/widgets/order_discount_dialog.h"
#include "app/features/pos/widgets/order_note_dialog.h"
#include "app/features/pos/widgets/scheduled_time_picker.h"
#include "app/widgets/plain_tool_tip.h"
#include "app/widgets/till_icons.h"
#include "app/widgets/till_text.h"
#include "app/models/money_settings.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/tab_place.h"
#include "app/utils/percent_text.h"

#include <QBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

#include <cmath>

namespace orvo {

namespace {

// Distance from the row's bottom up to the menu's bottom. A row 48 high leaves a gap of 12 above
// it, a compact one of 40 a gap of 20.
constexpr int kActionsMenuLift = 60;

// Gives the colour as #AARRGGBB, a form Qt style sheets accept; a plain name() would drop the
// alpha.
QString actionsFill(const QColor& color, double alpha)
{
    QColor c = color;
    c.setAlphaF(alpha);
    return c.name(QColor::HexArgb);
}

}  // namespace

// The first rebuild runs on empty inputs, so the plus is there before setInputs is first called.
CartOrderActions::CartOrderActions(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cartOrderActions"));
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

CartOrderActions::~CartOrderActions()
{
    // The window owns the menu, so it would stay on screen after this row is gone.
    if (menu_) menu_->deleteLater();
}

// Example of a kept pick: the cashier chooses a time while the tab still has none. The next inputs
// carry none again, equal to the last ones, so localTime_ stays. Once the tab hands back the time,
// or another one, that value is taken over.
void CartOrderActions::setInputs(CartOrderActionsInputs inputs)
{
    // The panel's copy follows the tab only when the tab's value changed, so a
    // pick not yet handed back is kept.
    if (inputs.scheduledTime != inputs_.scheduledTime) localTime_ = inputs.scheduledTime;
    // Replaced after the comparison above, which needs the old value, and before shownState(),
    // which reads the new one. The click handlers read inputs_ when they run, so buttons that are
    // kept still act on fresh inputs.
    inputs_ = std::move(inputs);
    // A scan redraws the sidebar: the buttons stay unless what they show changed
    // (a set time's chip tells the time left, so it is always made afresh).
    if (!isTimeActive() && shownState() == shown_) return;
    rebuild();
}

// A key of what the row shows, compared with the one stored by the last rebuild. A time that has
// passed counts as empty, so the key changes and the next setInputs removes its chip. The window
// is part of it because the menu hangs on the window: a row moved to another one must be rebuilt.
QString CartOrderActions::shownState() const
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6")
        .arg(int(inputs_.compact))
        .arg(isDiscountActive() ? shownPercent(*inputs_.orderDiscountPercent) : QString())
        .arg(isTimeActive() ? localTime_->toString(Qt::ISODateWithMs) : QString())
        .arg(isNoteActive() ? *inputs_.orderNote : QString())
        .arg(int(menuOpen_))
        .arg(window() ? quintptr(window()) : 0);
}

// Absent and zero both mean no discount. Code that dereferences the percent for display tests this
// first.
bool CartOrderActions::isDiscountActive() const
{
    return inputs_.orderDiscountPercent && *inputs_.orderDiscountPercent > 0.0;
}

// Depends on the clock: the answer can turn false between two calls with no input changed, while
// localTime_ still holds the past time.
bool CartOrderActions::isTimeActive() const
{
    return localTime_ && *localTime_ > QDateTime::currentDateTime();
}

bool CartOrderActions::isNoteActive() const
{
    return inputs_.orderNote && !inputs_.orderNote->isEmpty();
}

// Three means nothing is left to add; the plus is then left out and the menu cannot open.
int CartOrderActions::activeCount() const
{
    return int(isDiscountActive()) + int(isTimeActive()) + int(isNoteActive());
}

void CartOrderActions::setMenuOpen(bool open)
{
    if (open && activeCount() == 3) open = false;
    if (open == menuOpen_) return;
    // Set before rebuild(), which reads it for the plus and the menu. The signal comes last, so
    // listeners find the row already in its new state.
    menuOpen_ = open;
    rebuild();
    emit menuOpenChanged(open);
}

QToolButton* CartOrderActions::roundButton(const QString& name, char16_t icon, const QString& caption)
{
    // The size also sets the corner radius: 48 gives 24, a full circle. A captioned button gets a
    // 16 pixel icon instead of 22 to make room for the text under it.
    const int size = inputs_.compact ? 40 : 48;
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setFixedSize(size, size);
    button->setIcon(MaterialIcons::icon(icon, AppTheme::current().scheme.primary, 20));
    button->setIconSize(QSize(caption.isEmpty() ? 22 : 16, caption.isEmpty() ? 22 : 16));
    if (!caption.isEmpty()) {
        button->setText(caption);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    }
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { background-color: %1; border: none; border-radius: %2px; "
                                         "font-size: 10px; font-weight: 600; }")
                              .arg(actionsFill(AppTheme::current().scheme.primary, 0.16))
                              .arg(size / 2));
    return button;
}

void CartOrderActions::rebuild()
{
    // The buttons are made anew: a focus on them or on the menu stays with the actions.
    const QWidget* focused = window()->focusWidget();
    // Must be read before the old buttons are hidden, since hiding a widget takes its focus away.
    // The menu is checked separately because it is not a descendant of this row.
    const bool hadFocus = focused && (isAncestorOf(focused) || (menu_ && menu_->isAncestorOf(focused)));
    // Its button is about to be deleted; with all three values set no new one is made and this
    // stays null.
    trigger_ = nullptr;
    while (QLayoutItem* item = row_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            // Deferred because rebuild() can run inside the click of the very button being
            // removed, as with the plus. It is hidden first so it does not linger beside the new
            // ones.
            w->deleteLater();
        }
        // takeAt() hands the layout item to the caller, and deleting it does not delete its
        // widget.
        delete item;
    }
    const int gap = inputs_.compact ? 3 : 4;
    row_->setSpacing(gap);
    if (activeCount() < 3) {
        auto* trigger = roundButton(QStringLiteral("orderActionsTrigger"), till_icon::add, {});
        const QColor primary = AppTheme::current().scheme.primary;
        // An open menu turns the plus into a cross.
        trigger->setIcon(MaterialIcons::icon(menuOpen_ ? till_icon::close : till_icon::add, primary, 22));
        trigger->setStyleSheet(QStringLiteral("QToolButton { background-color: %1; border: none; border-radius: %2px; }")
                                   .arg(actionsFill(primary, menuOpen_ ? 0.24 : 0.06))
                                   .arg(trigger->width() / 2));
        trigger->setToolTip(menuOpen_ ? tillText("Close order actions", "إغلاق إجراءات الطلب")
                                      : tillText("Order actions", "إجراءات الطلب"));
        connect(trigger, &QToolButton::clicked, this, [this] { setMenuOpen(!menuOpen_); });
        row_->addWidget(trigger);
        trigger_ = trigger;
    }
    if (isDiscountActive()) {
        auto* b = roundButton(QStringLiteral("orderDiscountButton"), till_icon::percent,
                              shownPercent(*inputs_.orderDiscountPercent));
        connect(b, &QToolButton::clicked, this, [this] { startDiscount(); });
        row_->addWidget(b);
    }
    if (isTimeActive()) {
        // The cross tells what a tap does: startSchedule asks to remove a time that is set. The
        // discount and note buttons open their dialogs again instead.
        auto* b = roundButton(QStringLiteral("orderTimeButton"), till_icon::close,
                              CartSidebarRules::scheduleChipText(*localTime_, QDateTime::currentDateTime(), tillIsArabic()));
        connect(b, &QToolButton::clicked, this, [this] { startSchedule(); });
        row_->addWidget(b);
    }
    if (isNoteActive()) {
        auto* b = roundButton(QStringLiteral("orderNoteButton"), till_icon::notes, {});
        b->setToolTip(plainToolTip(*inputs_.orderNote));
        connect(b, &QToolButton::clicked, this, [this] { startNote(); });
        row_->addWidget(b);
    }
    // Settled before the menu is rebuilt and the key is stored, as both read menuOpen_.
    if (activeCount() == 3) menuOpen_ = false;
    // Made anew, the buttons go back before the order button beside them.
    keepTabPlace(this);
    rebuildMenu();
    shown_ = shownState();
    if (!hadFocus) return;
    // An opened menu takes the focus on its first entry; a closed one gives it back to the plus.
    const auto entries = menuOpen_ && menu_ ? menu_->findChildren<QPushButton*>() : QList<QPushButton*>();
    // A closed menu can exist until its deferred deletion runs, so menuOpen_ is tested along with
    // the pointer.
    if (!entries.isEmpty()) {
        entries.front()->setFocus(Qt::TabFocusReason);
    } else if (trigger_) {
        // Shown now rather than by its layout's later turn: a hidden button takes no focus.
        trigger_->show();
        trigger_->setFocus(Qt::TabFocusReason);
    }
}

void CartOrderActions::rebuildMenu()
{
    // The old menu goes first in either case, so closing is this same call with menuOpen_ false.
    // Deletion is deferred because an entry's own click leads here through setMenuOpen(false).
    if (menu_) {
        menu_->hide();
        menu_->deleteLater();
    }
    if (!menuOpen_ || !window()) return;
    QWidget* host = window();
    auto* menu = new QWidget(host);
    menu_ = menu;
    menu->setObjectName(QStringLiteral("orderActionsMenu"));
    auto* column = new QVBoxLayout(menu);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto addEntry = [this, menu, column](const QString& name, char16_t icon, const QColor& color, const QString& label,
                                         void (CartOrderActions::*flow)()) {
        // White reads on the light theme's tones; the dark theme's light tones take black.
        const QColor ink = toneContrast(Qt::white, color) >= toneContrast(Qt::black, color) ? QColor(Qt::white)
                                                                                              : QColor(Qt::black);
        auto* entry = new QPushButton(MaterialIcons::icon(icon, ink, 20), label, menu);
        entry->setObjectName(name);
        // As a child of the window the menu would take the window's direction, so the row's own is
        // passed on.
        entry->setLayoutDirection(layoutDirection());
        entry->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; border-radius: 22px; "
                                            "min-height: 44px; padding: 0 14px; text-align: left; }")
                                 .arg(color.name(), ink.name()));
        connect(entry, &QPushButton::clicked, this, flow);
        column->addWidget(entry);
    };
    const auto& scheme = AppTheme::current().scheme;
    if (!isNoteActive()) {
        addEntry(QStringLiteral("orderActionsAddNote"), till_icon::notes, scheme.secondary,
                 tillText("Add Note", "إضافة ملاحظة"), &CartOrderActions::startNote);
    }
    if (!isTimeActive()) {
        addEntry(QStringLiteral("orderActionsSchedule"), till_icon::schedule, scheme.primary,
                 tillText("Schedule Order", "جدولة الطلب"), &CartOrderActions::startSchedule);
    }
    if (!isDiscountActive()) {
        // A theme without a tertiary colour falls back to the secondary one.
        const QColor tertiary = scheme.tertiary.isValid() ? scheme.tertiary : scheme.secondary;
        addEntry(QStringLiteral("orderActionsDiscount"), till_icon::percent, tertiary, tillText("Discount", "الخصم"),
                 &CartOrderActions::startDiscount);
    }
    // The menu sits on the window, last in its Tab order: its entries follow the plus instead.
    QWidget* previous = trigger_;
    // Chains plus, first entry, second entry and so on, in the order they were added.
    for (QPushButton* entry : menu->findChildren<QPushButton*>()) {
        if (previous) QWidget::setTabOrder(previous, entry);
        previous = entry;
    }
    // The position below is worked out from the menu's width and height, so the size has to be
    // settled first.
    menu->adjustSize();
    // Above the bar, on the trigger's side.
    const QPoint origin = mapTo(host, QPoint(0, 0));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int x = rtl ? origin.x() + width() - menu->width() : origin.x();
    // With the row's top at 600, a height of 48 and a menu 148 high, the menu starts at 600 + 48 -
    // 60 - 148 = 440. The lower bound of 0 keeps its top inside a short window.
    menu->move(x, std::max(0, origin.y() + height() - kActionsMenuLift - menu->height()));
    menu->raise();
    menu->show();
}

void CartOrderActions::startDiscount()
{
    setMenuOpen(false);
    bool lineDiscounts = false;
    for (const CartLine& line : inputs_.cart) lineDiscounts |= line->discountPercent && *line->discountPercent > 0.0;
    // A scratch session for the calculations; the real tab is not touched. The order discount is
    // filled in after the base total has been taken, so that total does not include it.
    CartSession tab(QString{});
    tab.cart = inputs_.cart;
    tab.orderType = inputs_.orderType;
    OrderDiscountInputs in;
    // Applying the order discount clears the line discounts, so the cashier's
    // final amount is measured against the tax-inclusive total without them.
    in.currentTotal = OrderDiscountDialog::discountBase(tab, MoneySettings::current(), true);
    in.currentDiscountPercent = inputs_.orderDiscountPercent;
    // What the order discount now takes off, as the cart and the document count it (before tax).
    tab.orderDiscountPercent = inputs_.orderDiscountPercent;
    in.currentDiscountAmount = isDiscountActive() ? CartTotals::of(tab).orderDiscountAmount : 0.0;
    in.hasProductDiscounts = lineDiscounts;
    // The dialog's answer may come after this row has been deleted; the guarded pointer is null by
    // then and the answer is dropped.
    QPointer<CartOrderActions> self(this);
    showOrderDiscountDialog(this, in, [self](std::optional<double> percent) {
        if (self) self->applyDiscount(percent);
    });
}

// An empty value means cancelled and zero means remove. Anything else is set on the order first,
// and then the discounts of the lines are cleared one by one, so the two kinds do not add up.
void CartOrderActions::applyDiscount(std::optional<double> percent)
{
    if (!percent) return;  // cancelled: nothing changes
    if (*percent == 0.0) {
        invokeInput(inputs_.onOrderDiscountChanged, std::nullopt);
        EnhancedSnackBar::showInfo(this, tillText("Order discount removed", "تم إزالة خصم الطلب"));
        return;
    }
    const CartLines lines = inputs_.cart;  // the callbacks may hand in new inputs
    // Copied for the same reason as the lines: new inputs would replace the function while the
    // loop is still using it.
    const auto onLine = inputs_.onChangeItemDiscount;
    invokeInput(inputs_.onOrderDiscountChanged, *percent);
    bool removed = false;
    for (const CartLine& line : lines) {
        if (line->discountPercent && *line->discountPercent > 0.0 && onLine) {
            onLine(line, 0.0);
            removed = true;
        }
    }
    if (removed) {
        EnhancedSnackBar::showWarning(this, tillText("All product-level discounts have been removed due to "
                                                     "order-level discount",
                                                     "تم إزالة جميع خصومات المنتجات بسبب خصم الطلب"));
    }
    // Rounded for the message alone: 10 reads as "10.0", while the callback received the exact
    // percent.
    const QString amount = QString::number(*percent, 'f', 1);
    EnhancedSnackBar::showSuccess(this, tillIsArabic() ? QStringLiteral("تم تطبيق خصم ") + amount + QStringLiteral("% بنجاح")
                                                      : QStringLiteral("Discount of ") + amount +
                                                            QStringLiteral("% applied successfully"));
}

void CartOrderActions::startSchedule()
{
    setMenuOpen(false);
    // Tested at the moment of the tap, so a chip whose time has just passed opens the picker
    // rather than the question. Changing a time that is set takes two steps: remove it, then pick
    // again.
    if (isTimeActive()) {
        confirmRemoveTime();
    } else {
        pickTime();
    }
}

void CartOrderActions::confirmRemoveTime()
{
    auto* box = new QMessageBox(QMessageBox::Question, tillText("Remove Scheduled Time", "إزالة الوقت المجدول"),
                                tillText("Remove scheduled time ", "إزالة الوقت المجدول ") +
                                    ScheduledTimePicker::describe(*localTime_) + tillText("?", "؟"),
                                QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("removeScheduledTimeBox"));
    // open() returns at once, so the box lives on the heap and deletes itself when closed.
    // Cancelling has no handler and changes nothing.
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* keep = box->addButton(tillText("Cancel", "إلغاء"), QMessageBox::RejectRole);
    QPushButton* remove = box->addButton(tillText("Remove", "إزالة"), QMessageBox::AcceptRole);
    box->setDefaultButton(keep);  // Enter on the open question keeps the time
    remove->setObjectName(QStringLiteral("removeScheduledTime"));
    QPointer<CartOrderActions> self(this);
    connect(remove, &QPushButton::clicked, this, [self] {
        if (!self) return;
        // Cleared and redrawn before the tab is told, so the chip goes at once and the callback
        // finds the row up to date.
        self->localTime_.reset();
        self->rebuild();
        invokeInput(self->inputs_.onScheduledTimeChanged, std::nullopt);
    });
    box->open();
}

void CartOrderActions::pickTime()
{
    if (!inputs_.hasCustomer) {
        EnhancedSnackBar::showWarning(this, tillText("Select a customer to schedule this order",
                                                     "اختر عميلاً لجدولة هذا الطلب"));
    }
    QPointer<CartOrderActions> self(this);
    showScheduledTimePicker(this, localTime_, [self](std::optional<QDateTime> time) {
        // No time means the picker was cancelled, and the earlier state stays.
        if (!self || !time) return;
        self->localTime_ = time;
        self->rebuild();
        invokeInput(self->inputs_.onScheduledTimeChanged, time);
    });
}

void CartOrderActions::startNote()
{
    setMenuOpen(false);
    QPointer<CartOrderActions> self(this);
    showOrderNoteDialog(this, inputs_.orderNote, [self](std::optional<QString> note) {
        if (!self || !note) return;
        // A cancelled dialog gives no note and was stopped above; an emptied one clears the
        // order's note by passing none. Nothing is redrawn here: unlike the time, the note has no
        // local copy, so its button follows when setInputs brings the new value.
        invokeInput(self->inputs_.onOrderNoteChanged, note->isEmpty() ? std::nullopt : std::optional<QString>(*note));
    });
}

}  // namespace orvo

#include "moc_cart_order_actions.cpp"
