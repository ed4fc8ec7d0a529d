/*
 * Builds the order card once, in the constructor, from the dialog's own copy of the order, then
 * handles moving that order to another moment. The Reschedule button runs a RescheduleOrderDialog,
 * which reports each picked moment back through a callback, so the choice outlives the inner
 * dialog. When that dialog is accepted, rescheduleTo writes the new time through CalendarService,
 * closes the card, calls the owner's callback and shows a message. A failed write leaves the card
 * open with an error message. The card's widgets are not rebuilt after a move, so showing the new
 * time is left to the owner's callback.
 */
#include "app/features/calendar/widgets/order_details_dialog.h"
#include "app/features/calendar/widgets/dialog_buttons.h"

#include "app/core/app_logger.h"
#include "app/features/pos/services/calendar_service.h"
#include "app/features/pos/services/scheduled_order_totals.h"
#include "app/models/money_settings.h"
#include "app/services/money/currency_service.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/day_picker_dialog.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/escape_keeps_edits.h"
#include "app/widgets/material_icons.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cmath>

namespace orvo {

namespace {

// Sets size, weight and colour through the style sheet, so a caller that needs more must append to
// styleSheet() rather than replace it, as the note and badge labels do.
QLabel* label(const QString& text, int px, bool bold, const QColor& colour, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    // Titles, names and notes are typed: "<b>Sale</b>" reads as typed, never as markup.
    l->setTextFormat(Qt::PlainText);
    // Every declaration ends in a semicolon so that callers can append their own. An empty second
    // argument just leaves a gap: 13, not bold, gives "font-size: 13px;  color: #rrggbb;".
    l->setStyleSheet(QStringLiteral("font-size: %1px; %2 color: %3;")
                         .arg(px)
                         .arg(bold ? QStringLiteral("font-weight: 600;") : QString())
                         .arg(colour.name()));
    return l;
}

// Material Icons code points.
constexpr char16_t kReceipt = 0xe8b0, kPerson = 0xe7fd, kBag = 0xf1cc, kNote = 0xe06f, kSchedule = 0xe8b5,
                   kCalendar = 0xe935;

QLabel* iconLabel(char16_t icon, const QColor& colour, int size, QWidget* parent)
{
    MaterialIcons::ensureLoaded();
    auto* l = new QLabel(parent);
    l->setPixmap(MaterialIcons::pixmap(icon, colour, size));
    // One pixel of air on each side: a 24 pixel icon sits in a 26 by 26 label. The customer avatar
    // overrides this size afterwards.
    l->setFixedSize(size + 2, size + 2);
    return l;
}

// In English, as the dialog it opens over is written (it takes that dialog's
// left-to-right direction too).
std::optional<QDate> pickDateDefault(QWidget* parent, const QDate& proposed, const QDate& first, const QDate& last)
{
    // A past order proposes its date, which cannot be chosen: the first day offered is shown instead.
    return DayPickerDialog::ask(parent, {.current = proposed, .earliest = first, .latest = last, .locale = QLocale(QLocale::English)});
}

// Runs a small modal dialog on the stack. Dismissing it gives no value, which chooseTime takes as
// "leave the choice as it is".
std::optional<QTime> pickTimeDefault(QWidget* parent, const QTime& proposed)
{
    QDialog dialog(parent);
    auto* layout = new QVBoxLayout(&dialog);
    auto* edit = new QTimeEdit(proposed, &dialog);
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    layout->addWidget(edit);
    if (!execWithButtons(dialog, layout, new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog)))
        return std::nullopt;
    // Read while the dialog still exists: the edit is its child and is destroyed with it on
    // return.
    return edit->time();
}

}  // namespace

// Opens on `chosen`, the moment picked in an earlier run if there was one, while `orderTime` stays
// the order's own moment and serves as the fallback for both pickers. The default pickers are set
// here and can be replaced by setPickers before a button is pressed.
RescheduleOrderDialog::RescheduleOrderDialog(const QDateTime& orderTime, std::optional<QDateTime> chosen,
                                             std::function<void(const QDateTime&)> onChoice, QWidget* parent)
    : QDialog(parent), orderTime_(orderTime), chosen_(std::move(chosen)), onChoice_(std::move(onChoice))
{
    setWindowTitle(QStringLiteral("Reschedule Order"));
    // The texts are English whatever the program's language, so the direction is fixed instead of
    // being inherited.
    setLayoutDirection(Qt::LeftToRight);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Select new date and time:"), this));
    dateButton_ = new QPushButton(this);
    dateButton_->setObjectName(QStringLiteral("rescheduleDate"));
    timeButton_ = new QPushButton(this);
    timeButton_->setObjectName(QStringLiteral("rescheduleTime"));
    for (QPushButton* b : {dateButton_, timeButton_}) {
        b->setFixedWidth(300);
        // Outlined: the program's filled button would hide the primary icon.
        b->setProperty("variant", QStringLiteral("outlined"));
        layout->addWidget(b, 0, Qt::AlignHCenter);
    }
    MaterialIcons::ensureLoaded();
    dateButton_->setIcon(MaterialIcons::icon(kCalendar, AppTheme::current().scheme.primary, 18));
    timeButton_->setIcon(MaterialIcons::icon(kSchedule, AppTheme::current().scheme.primary, 18));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    rescheduleButton_ = new QPushButton(QStringLiteral("Reschedule"), this);
    rescheduleButton_->setObjectName(QStringLiteral("rescheduleConfirm"));
    buttons->addWidget(cancel);
    buttons->addWidget(rescheduleButton_);
    layout->addLayout(buttons);
    connect(dateButton_, &QPushButton::clicked, this, &RescheduleOrderDialog::chooseDate);
    connect(timeButton_, &QPushButton::clicked, this, &RescheduleOrderDialog::chooseTime);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Accepting needs no check of its own here, because refresh keeps this button disabled until a
    // moment has been chosen.
    connect(rescheduleButton_, &QPushButton::clicked, this, &QDialog::accept);
    pickers_.date = [this](const QDate& p, const QDate& f, const QDate& l) { return pickDateDefault(this, p, f, l); };
    pickers_.time = [this](const QTime& p) { return pickTimeDefault(this, p); };
    // `opened` is a copy of the choice at construction, so the test answers whether this run
    // changed anything. A choice carried over from an earlier run does not count as an edit.
    EscapeKeepsEdits::install(this, [this, opened = chosen_] { return chosen_ != opened; }, true);
    // Needs all three buttons to exist, so it comes last.
    refresh();
}

// Each picker is replaced on its own, and an empty function keeps the default. This way both stay
// callable and chooseDate and chooseTime need no check before calling them.
void RescheduleOrderDialog::setPickers(Pickers pickers)
{
    if (pickers.date) pickers_.date = std::move(pickers.date);
    if (pickers.time) pickers_.time = std::move(pickers.time);
}

// Proposes the order's own date even if another day was already chosen, and offers today up to 365
// days ahead. For an order on 10 May at 14:30, choosing 18:00 and then 12 May gives 12 May at
// 14:30, so a different time has to be chosen after the day.
void RescheduleOrderDialog::chooseDate()
{
    const QDate today = QDate::currentDate();
    const auto day = pickers_.date(orderTime_.date(), today, today.addDays(365));
    if (!day) return;
    // A day keeps the order's own time, whatever time was chosen before.
    choose(QDateTime(*day, QTime(orderTime_.time().hour(), orderTime_.time().minute())));
}

// Changes the time and keeps the day chosen so far, or the order's day if nothing was chosen. With
// 12 May at 14:30 chosen, picking 18:00 gives 12 May at 18:00.
void RescheduleOrderDialog::chooseTime()
{
    const QDateTime base = chosen_.value_or(orderTime_);
    // Hour and minute are passed on without seconds, and the answer is cut the same way below, so
    // a chosen moment falls on a whole minute.
    const auto time = pickers_.time(QTime(base.time().hour(), base.time().minute()));
    if (!time) return;
    choose(QDateTime(base.date(), QTime(time->hour(), time->minute())));
}

// The one place where the choice changes after construction, so the stored value, the owner's copy
// and the buttons stay in step. The owner hears of it before Reschedule is pressed, so Cancel does
// not take the choice back from it.
void RescheduleOrderDialog::choose(const QDateTime& moment)
{
    chosen_ = moment;
    if (onChoice_) onChoice_(moment);
    refresh();
}

// Derives both button texts and the confirm button's state from `chosen_` alone. One pick fills in
// both texts, since the missing half comes from the order.
void RescheduleOrderDialog::refresh()
{
    // Day and month are not padded, while the time below is: 5 March 2025 at 09:05 reads
    // "5/3/2025" and "09:05".
    dateButton_->setText(chosen_ ? QStringLiteral("%1/%2/%3").arg(chosen_->date().day()).arg(chosen_->date().month()).arg(chosen_->date().year())
                                 : QStringLiteral("Select Date"));
    timeButton_->setText(chosen_ ? chosen_->toString(QStringLiteral("HH:mm")) : QStringLiteral("Select Time"));
    rescheduleButton_->setEnabled(chosen_.has_value());
}

// Takes the order by value and moves it in, so later changes to the caller's order do not reach
// the card. `db` is held by reference and must outlive the dialog.
OrderDetailsDialog::OrderDetailsDialog(AppDatabase& db, OrderEvent order, std::function<void()> onUpdated,
                                       QWidget* parent)
    : QDialog(parent), db_(db), order_(std::move(order)), onUpdated_(std::move(onUpdated))
{
    setObjectName(QStringLiteral("orderDetailsDialog"));
    setWindowTitle(order_.title);
    setLayoutDirection(Qt::LeftToRight);
    // The size is also the upper limit. A long order scrolls in the middle part, while header and
    // footer stay outside the scroll area and remain in view.
    setMaximumSize(500, 600);
    resize(500, 600);
    const ThemeData& theme = AppTheme::current();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addWidget(buildHeader());
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 8, 0, 8);
    // An order without a customer gets no section at all, whereas the Items section below is added
    // even for an empty list.
    if (order_.customer) bodyLayout->addWidget(buildSection(kPerson, QStringLiteral("Customer"), buildCustomerCard(*order_.customer)));
    auto* items = new QWidget(body);
    auto* itemsLayout = new QVBoxLayout(items);
    itemsLayout->setContentsMargins(0, 0, 0, 0);
    for (const CartLine& line : order_.items) itemsLayout->addWidget(buildOrderItem(*line));
    bodyLayout->addWidget(buildSection(kBag, QStringLiteral("Items"), items));
    // A note of nothing but spaces counts as no note; otherwise the text is shown untrimmed.
    if (order_.notes && !order_.notes->trimmed().isEmpty()) {
        auto* note = label(*order_.notes, 13, false, theme.scheme.onSurface, body);
        note->setObjectName(QStringLiteral("orderNote"));
        note->setWordWrap(true);
        // Appended to the sheet set by label(): replacing it would lose the font size and the ink.
        note->setStyleSheet(note->styleSheet() + QStringLiteral(" font-style: italic; background: %1; border-radius: 8px; padding: 8px;")
                                                     .arg(theme.colors.surfaceContainer.name()));
        bodyLayout->addWidget(buildSection(kNote, QStringLiteral("Order Note"), note));
    }
    bodyLayout->addWidget(buildOrderSummary());
    // Takes up the spare height, so the sections of a short order stay together at the top.
    bodyLayout->addStretch();
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);
    layout->addWidget(buildFooter());
}

QWidget* OrderDetailsDialog::buildHeader()
{
    const ThemeData& theme = AppTheme::current();
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(iconLabel(kReceipt, theme.scheme.primary, 24, header), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    auto* title = label(order_.title, 16, true, theme.scheme.onSurface, header);
    title->setObjectName(QStringLiteral("orderTitle"));
    texts->addWidget(title);
    texts->addWidget(label(order_.formattedDateTime(), 12, false, theme.colors.textSecondary, header));
    // The stretch gives the texts the spare width and so pushes the close button to the right
    // edge.
    row->addLayout(texts, 1);
    auto* close = new QPushButton(MaterialIcons::icon(MaterialIcons::close, theme.colors.textSecondary, 20), QString(), header);
    close->setObjectName(QStringLiteral("orderDetailsCloseIcon"));
    close->setFlat(true);
    close->setFixedSize(28, 28);
    // Leaving by this icon or by the footer's Close counts as rejected; the dialog is accepted
    // only from rescheduleTo, after the order was moved.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(close, 0, Qt::AlignTop);
    return header;
}

// Puts an icon and a heading above `rows`. Adding `rows` to the layout makes the section its
// parent, so callers build it under a temporary parent and need not free it.
QWidget* OrderDetailsDialog::buildSection(char16_t icon, const QString& title, QWidget* rows)
{
    const ThemeData& theme = AppTheme::current();
    auto* section = new QWidget(this);
    // The name is made from the heading, for example "section_Items", so rewording a heading also
    // changes the name by which its section can be found.
    section->setObjectName(QStringLiteral("section_") + title);
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 6, 0, 6);
    auto* heading = new QHBoxLayout;
    heading->addWidget(iconLabel(icon, theme.scheme.primary, 18, section));
    heading->addWidget(label(title, 14, true, theme.scheme.onSurface, section), 1);
    layout->addLayout(heading);
    layout->addWidget(rows);
    return section;
}

// Starts with the person icon and swaps in the photo only if its bytes decode, so an absent, empty
// or unreadable image still leaves a picture.
QWidget* OrderDetailsDialog::buildCustomerCard(const Contact& customer)
{
    const ThemeData& theme = AppTheme::current();
    auto* card = new QWidget(this);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(0, 0, 0, 0);
    auto* avatar = iconLabel(kPerson, theme.scheme.primary, 24, card);
    avatar->setFixedSize(40, 40);
    avatar->setAlignment(Qt::AlignCenter);
    if (customer.image && !customer.image->isEmpty()) {
        QPixmap photo;
        // Expanding fills the square without distortion and lets the longer side overhang: a 200
        // by 100 photo becomes 80 by 40, and the centred label shows its middle 40.
        if (photo.loadFromData(*customer.image)) avatar->setPixmap(photo.scaled(40, 40, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    }
    avatar->setStyleSheet(QStringLiteral("background: %1; border-radius: 20px;").arg(theme.colors.surfaceContainer.name()));
    row->addWidget(avatar);
    auto* texts = new QVBoxLayout;
    texts->addWidget(label(customer.name, 14, true, theme.scheme.onSurface, card));
    if (customer.position && !customer.position->isEmpty())
        texts->addWidget(label(*customer.position, 12, false, theme.colors.textSecondary, card));
    row->addLayout(texts, 1);
    return card;
}

// Lays out one cart line: name, quantity with an optional discount badge, an optional note, and
// the line's amount at the right.
QWidget* OrderDetailsDialog::buildOrderItem(const CartItem& item)
{
    const ThemeData& theme = AppTheme::current();
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("orderItem"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    auto* image = new QLabel(row);
    image->setFixedSize(48, 48);
    image->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;").arg(theme.colors.surfaceContainer.name()));
    layout->addWidget(image);
    auto* texts = new QVBoxLayout;
    texts->addWidget(label(item.product.name, 14, true, theme.scheme.onSurface, row));
    auto* line = new QHBoxLayout;
    line->addWidget(label(QStringLiteral("x%1").arg(item.quantity), 12, false, theme.colors.textSecondary, row));
    if (item.discountPercent && *item.discountPercent > 0) {
        // Shown as a whole percentage, halves rounded away from zero: 12.5 reads "-13%". The badge
        // is for display and takes no part in the amount below.
        auto* badge = label(QStringLiteral("-%1%").arg(std::lround(*item.discountPercent)), 11, true, Qt::white, row);
        badge->setObjectName(QStringLiteral("discountBadge"));
        // Orange deep enough for its white figures to read.
        badge->setStyleSheet(badge->styleSheet() + QStringLiteral(" background: %1; border-radius: 6px; padding: 0 4px;")
                                                       .arg(readableTone(QColor(0xFF, 0x98, 0x00), Qt::white).name()));
        line->addWidget(badge);
    }
    line->addStretch();
    texts->addLayout(line);
    if (item.notes && !item.notes->isEmpty()) {
        auto* note = label(*item.notes, 11, false, theme.colors.textSecondary, row);
        note->setStyleSheet(note->styleSheet() + QStringLiteral(" font-style: italic;"));
        // A long note is cut with an ellipsis at 280 pixels, so it cannot push the amount out of
        // the row.
        note->setText(note->fontMetrics().elidedText(*item.notes, Qt::ElideRight, 280));
        texts->addWidget(note);
    }
    layout->addLayout(texts, 1);
    // The unit price is multiplied as unitPrice() gives it, with no discount applied here: 3 at
    // 2.50 shows 7.50.
    layout->addWidget(label(CurrencyService::formatMainCurrency(item.unitPrice() * item.quantity), 14, true,
                            theme.scheme.onSurface, row));
    return row;
}

// Adds the rows in reading order, which is also the order summaryRows() reports. Without taxes
// shown, the Subtotal and Tax rows and the divider are left out, and what remains is the discount,
// if there is one, and the total.
QWidget* OrderDetailsDialog::buildOrderSummary()
{
    const ThemeData& theme = AppTheme::current();
    const MoneySettings money = MoneySettings::current();
    // The page's totals: the order discount counts and included tax is not added again.
    const ScheduledOrderTotals totals = ScheduledOrderTotals::of(order_, money);
    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("orderSummary"));
    // The name selector limits the fill and the rounded corners to the box itself; a bare rule
    // would pass to the labels inside it.
    box->setStyleSheet(QStringLiteral("#orderSummary { background: %1; border-radius: 10px; }").arg(theme.colors.surfaceContainer.name()));
    auto* layout = new QVBoxLayout(box);
    // buildSummaryRow appends to this list, so it is emptied first, or a second build would report
    // the rows twice.
    summaryRows_.clear();
    const double discounts = totals.itemDiscounts + totals.orderDiscount;
    if (money.showTaxes) layout->addWidget(buildSummaryRow(QStringLiteral("Subtotal"), totals.subtotal));
    // Item and order discounts share one row. The sum is passed negated together with the discount
    // flag, the form buildSummaryRow expects.
    if (discounts > 0) layout->addWidget(buildSummaryRow(QStringLiteral("Discount"), -discounts, true));
    if (money.showTaxes) {
        // Only the caption is rounded: a rate of 7.5 reads "Tax (8%)", while the amount is taken
        // from the totals as it is.
        layout->addWidget(buildSummaryRow(QStringLiteral("Tax (%1%)").arg(std::lround(money.taxPercentage)), totals.tax));
        // A 1-pixel line in the theme's border colour (the toolkit's sunken line was white on the dark box).
        auto* divider = new QFrame(box);
        divider->setObjectName(QStringLiteral("summaryDivider"));
        divider->setFixedHeight(1);
        divider->setStyleSheet(QStringLiteral("#summaryDivider { background: %1; border: none; }").arg(theme.colors.border.name()));
        layout->addWidget(divider);
    }
    layout->addWidget(buildSummaryRow(QStringLiteral("Total"), totals.grandTotal, false, true));
    // Without an exchange rate there is nothing to convert by, so the box ends at the main total.
    // The secondary amount is not recorded in the summary rows.
    if (!money.hasExchangeRate()) return box;
    auto* secondary = label(CurrencyService::formatSecondaryCurrency(CurrencyService::convertToSecondary(totals.grandTotal)), 11,
                            false, theme.colors.textSecondary, box);
    secondary->setObjectName(QStringLiteral("secondaryTotal"));
    secondary->setAlignment(Qt::AlignRight);
    layout->addWidget(secondary);
    return box;
}

// Formats one amount, shows it and records the same text for summaryRows(). A discount must come
// in as a negative number, the others as they are.
QWidget* OrderDetailsDialog::buildSummaryRow(const QString& text, double amount, bool isDiscount, bool isTotal)
{
    const ThemeData& theme = AppTheme::current();
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // The sign is taken off before formatting and put in front of the whole text, so it stands
    // before a currency mark as well: -5 becomes "-" followed by the format of 5.
    const QString money = isDiscount ? QStringLiteral("-") + CurrencyService::formatMainCurrency(-amount)
                                     : CurrencyService::formatMainCurrency(amount);
    layout->addWidget(label(text, isTotal ? 15 : 13, isTotal, isTotal ? theme.scheme.onSurface : theme.colors.textSecondary, row));
    layout->addStretch();
    // On the summary's own fill: the plain green was too pale on the light one.
    const QColor tone = isDiscount ? theme.colors.success : isTotal ? theme.scheme.primary : theme.scheme.onSurface;
    layout->addWidget(label(money, isTotal ? 16 : 13, isTotal, readableTone(tone, theme.colors.surfaceContainer), row));
    summaryRows_.emplace_back(text, money);
    return row;
}

// Offers Reschedule only while the order is neither completed nor cancelled. The state is read
// once, when the card is built.
QWidget* OrderDetailsDialog::buildFooter()
{
    const ThemeData& theme = AppTheme::current();
    auto* footer = new QWidget(this);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    if (!order_.isCompleted && !order_.isCancelled) {
        auto* reschedule = new QPushButton(MaterialIcons::icon(kSchedule, theme.scheme.primary, 18), QStringLiteral("Reschedule"), footer);
        reschedule->setObjectName(QStringLiteral("orderReschedule"));
        reschedule->setProperty("variant", QStringLiteral("outlined"));
        connect(reschedule, &QPushButton::clicked, this, &OrderDetailsDialog::showRescheduleDialog);
        row->addWidget(reschedule);
    }
    auto* close = new QPushButton(QStringLiteral("Close"), footer);
    close->setObjectName(QStringLiteral("orderClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(close);
    return footer;
}

std::vector<std::pair<QString, QString>> OrderDetailsDialog::summaryRows() const
{
    return summaryRows_;
}

// The callback stores each pick in `chosen_` at once, so after a Cancel the next opening starts
// from the last pick. The order itself is moved only on acceptance.
void OrderDetailsDialog::showRescheduleDialog()
{
    RescheduleOrderDialog dialog(order_.dateTime, chosen_, [this](const QDateTime& m) { chosen_ = m; }, this);
    const bool accepted = runner_ ? runner_(dialog) : dialog.exec() == QDialog::Accepted;
    // The second test matters with a replaced runner, which may report acceptance although nothing
    // was chosen.
    if (accepted && dialog.chosen()) rescheduleTo(*dialog.chosen());
}

// Shown over the parent where there is one, because after a successful move this dialog has
// already been closed.
void OrderDetailsDialog::notify(const QString& text, const QColor& colour)
{
    lastMessage_ = text;
    EnhancedSnackBar::showCustom(parentWidget() ? parentWidget() : this, colour, QIcon(), text);
}

// The id conversion and the write share one try block, so an unusable id and a failed update end
// in the same log entry and error message.
void OrderDetailsDialog::rescheduleTo(const QDateTime& when)
{
    const ThemeData& theme = AppTheme::current();
    try {
        bool ok = false;
        const qint64 id = order_.id.toLongLong(&ok);
        // Order ids are text while the service takes a number: "42" passes, "abc" leaves `ok`
        // false. Without this test the failed conversion's 0 would be used as an id.
        if (!ok) throw std::runtime_error("FormatException: Invalid number: " + order_.id.toStdString());
        CalendarService(db_).updateOrderEventDateTime(id, when);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error rescheduling order"), error);
        notify(QStringLiteral("Error rescheduling order: %1").arg(QString::fromUtf8(error.what())), theme.colors.error);
        // Returns before accept() and the callback, so the card stays open for another attempt and
        // the owner does not reload.
        return;
    }
    const QString message = QStringLiteral("Order rescheduled to %1").arg(when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
    // The card closes first, then the owner reloads, and the message comes last, over the parent
    // view.
    accept();
    if (onUpdated_) onUpdated_();
    notify(message, theme.colors.success);
}

}  // namespace orvo
