/*
 * Shows one cart tab as a receipt and lets the cashier change, print or complete it. The
 * constructor builds the controls once; from then on refresh() brings the picture, the buttons and
 * the chips in line with the tab, the options and the chosen size. A click that changes the order
 * only calls a callback from the given actions, so whoever changes the tab must call refresh()
 * afterwards. Completing runs through finish(), which checks the customer rule, closes the dialog
 * and only then reports to the caller, while printing hands out a freshly built receipt and leaves
 * the dialog open.
 */
#include "app/features/pos/widgets/checkout_dialog.h"

#include "app/features/pos/services/checkout_receipt.h"
#include "app/features/pos/widgets/order_discount_dialog.h"
#include "app/features/pos/widgets/receipt_preview.h"
#include "app/features/pos/widgets/scheduled_time_picker.h"
#include "app/widgets/enter_activates.h"
#include "app/widgets/plain_tool_tip.h"
#include "app/widgets/till_icons.h"
#include "app/widgets/till_text.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/literal_text.h"
#include "app/utils/percent_text.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>

#include <algorithm>

namespace orvo {

namespace {

// Green marks something that is set, orange a customer still missing, grey a neutral or empty
// state; blue is the header icon's colour while scheduling.
const QColor kInfo(0x19, 0x76, 0xD2);
const QColor kSuccess(0x66, 0xBB, 0x6A);
const QColor kWarning(0xF5, 0x7C, 0x00);
const QColor kGrey(0x75, 0x75, 0x75);

// A chip: the colour at 15 % behind an icon and a label cut to `limit` px,
// on a pill. Its height is fixed so the radius is half of it: the style
// sheet drops a radius larger than half the height and draws it square.
void styleChip(QPushButton* chip, const QColor& colour, bool large)
{
    const int points = large ? 13 : 11;
    const int icon = large ? 18 : 14;
    // A copy of the font at the style sheet's point size, so the height below is measured for the
    // size the label is drawn in.
    QFont font = chip->font();
    font.setPointSize(points);
    // The taller of icon and text line, plus padding and border on both sides. A small chip whose
    // line measures 17 px gets 17 + 4 + 2 = 23, and its radius becomes 23 / 2 = 11, which stays
    // within half the height.
    const int height = std::max(icon, QFontMetrics(font).height()) + 2 * 2 + 2;  // padding 2, border 1
    chip->setFixedHeight(height);
    // Alpha 38 of 255 is the 15 % tint. The arg() calls fill %1 to %6 by number, not by place in
    // the text: %4 is used twice and %6 stands before %5, so keep the chain in number order when
    // adding a value.
    chip->setStyleSheet(QStringLiteral("QPushButton { background: rgba(%1,%2,%3,38); color: %4; border: 1px solid %4;"
                                       " border-radius: %6px; padding: 2px 8px; font-size: %5pt; }")
                            .arg(colour.red())
                            .arg(colour.green())
                            .arg(colour.blue())
                            .arg(colour.name())
                            .arg(points)
                            .arg(height / 2));
    chip->setIconSize(QSize(icon, icon));
}

// A small chip in `colour` with `glyph` before its label.
QPushButton* glyphChip(QWidget* parent, const char* name, char16_t glyph, const QColor& colour)
{
    auto* chip = new QPushButton(parent);
    chip->setObjectName(QString::fromLatin1(name));
    chip->setAutoDefault(false);
    EnterActivates::install(chip);
    // Drawn at 14 px to match the icon size of a small chip. The label stays empty here; refresh()
    // fills it.
    chip->setIcon(MaterialIcons::icon(glyph, colour, 14));
    styleChip(chip, colour, false);
    return chip;
}

// A grey glyph alone on a square of `side` px, without a button's frame.
QPushButton* bareGlyphButton(QWidget* parent, const char* name, char16_t glyph, int glyphSize, int side)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    EnterActivates::install(button);
    button->setFlat(true);
    button->setFixedSize(side, side);
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
    button->setIcon(MaterialIcons::icon(glyph, kGrey, glyphSize));
    return button;
}

// Measures with the chip's own font. `limit` covers the text with its ellipsis, not the icon or
// the padding, and a text that fits comes back whole.
QString elided(const QPushButton* chip, const QString& text, int limit)
{
    return chip->fontMetrics().elidedText(text, Qt::ElideRight, limit);
}

}  // namespace

CheckoutDialog::CheckoutDialog(CartTab tab, QString orderNumber, QDateTime orderTime, Options options,
                               Actions actions, QWidget* parent)
    : QDialog(parent), tab_(std::move(tab)), orderNumber_(std::move(orderNumber)), orderTime_(std::move(orderTime)),
      options_(std::move(options)), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("checkoutDialog"));
    // Set before buildHeader(), which puts windowTitle() into the visible heading.
    setWindowTitle(options_.scheduling ? tillText("Schedule Order", "جدولة الطلب") : tillText("Order Checkout", "إتمام الطلب"));
    setModal(true);
    setLayoutDirection(LocaleService::instance().layoutDirection());
    setMinimumSize(480, 450);
    resize(560, 720);
    auto* column = new QVBoxLayout(this);
    buildHeader(column);
    auto* body = new QHBoxLayout;
    preview_ = new QScrollArea(this);
    preview_->setObjectName(QStringLiteral("checkoutPreview"));
    preview_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    preview_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    preview_->setStyleSheet(QStringLiteral("QScrollArea { background: white; }"));
    // The picture keeps its own size and is scrolled; a resizable one would be stretched to the
    // viewport.
    preview_->setWidgetResizable(false);
    body->addWidget(preview_, 1);
    auto* side = new QWidget(this);
    buildSideColumn(side);
    body->addWidget(side, 0, Qt::AlignVCenter);
    column->addLayout(body, 1);
    buildFooter(column);
    // Keys for a cashier at the keyboard: Enter completes, Ctrl+Enter prints
    // and completes, Ctrl+P prints, Ctrl+Shift+P opens the PDF preview.
    auto* printAndComplete = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    // A shortcut does not pass through the button, so the disabled state has to be tested here as
    // well.
    connect(printAndComplete, &QShortcut::activated, this, [this] {
        if (printComplete_->isEnabled()) finish(true);
    });
    auto* printOnly = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this);
    // The receipt is built at the key press, so it has the size chosen by then and the tab's
    // present content.
    connect(printOnly, &QShortcut::activated, this, [this] {
        if (actions_.print) actions_.print(receipt(), false);
    });
    auto* previewPdf = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P), this);
    connect(previewPdf, &QShortcut::activated, this, [this] {
        if (actions_.print) actions_.print(receipt(), true);
    });
    // Comes last: refresh() writes to widgets of the header, the side column and the footer, whose
    // pointers are null until the build steps above have run.
    refresh();
}

// The heading is written once, here. refresh() leaves it alone, which holds because the order
// number, the order time and the scheduling option have no setter.
void CheckoutDialog::buildHeader(QVBoxLayout* column)
{
    auto* head = new QHBoxLayout;
    const QColor accent = options_.scheduling ? kInfo : AppTheme::current().scheme.primary;
    auto* icon = new QLabel(this);
    // Rendered for the screen's pixel ratio, so the 24 px glyph stays sharp on a scaled display.
    icon->setPixmap(MaterialIcons::pixmap(options_.scheduling ? till_icon::schedule : till_icon::receipt, accent, 24, devicePixelRatioF()));
    // A left-to-right mark before "#": after Arabic words the sign went to
    // the number's far end ("715B-001#").
    QString title = windowTitle() + QStringLiteral("  \u200E#") + orderNumber_;
    // A scheduled order gets its time on a second line of the same label.
    if (options_.scheduling) title += QLatin1Char('\n') + ScheduledTimePicker::checkoutWording(orderTime_);
    title_ = new QLabel(title, this);
    title_->setObjectName(QStringLiteral("checkoutTitle"));
    title_->setProperty("textStyle", QStringLiteral("titleMedium"));
    sizeChip_ = glyphChip(this, "checkoutReceiptSize", till_icon::receipt, kGrey);
    connect(sizeChip_, &QPushButton::clicked, this, &CheckoutDialog::cycleReceiptSize);
    auto* close = bareGlyphButton(this, "checkoutClose", till_icon::close, 20, 32);
    close->setToolTip(tillText("Close", "إغلاق"));
    // Closes as rejected without calling any of the actions, so the order is not completed.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    head->addWidget(icon);
    head->addWidget(title_, 1);
    head->addWidget(sizeChip_);
    head->addWidget(close);
    column->addLayout(head);
}

// One text serves as label and tool tip. "Print & Complete" becomes "Print && Complete" for the
// label, where Qt shows the pair as one sign, while the tool tip takes it as it is.
QPushButton* CheckoutDialog::sideButton(QWidget* parent, const char* name, char16_t icon, const QString& tip,
                                        bool primary)
{
    // "&" would underline the next letter instead of showing itself.
    auto* b = new QPushButton(QString(tip).replace(QLatin1Char('&'), QStringLiteral("&&")), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(tip);
    // None becomes the default by taking the focus, yet a focused one takes
    // Return itself: the dialog would hand it to Complete.
    b->setAutoDefault(false);
    EnterActivates::install(b);
    b->setIcon(MaterialIcons::icon(icon, primary ? QColor(Qt::white) : kGrey, primary ? 26 : 20));
    b->setIconSize(primary ? QSize(26, 26) : QSize(20, 20));
    b->setMinimumHeight(primary ? 52 : 44);
    // Only the second style has a :checked rule, because the checkable buttons (kitchen, schedule,
    // discount, note) are all built as non-primary. Alpha 102 of 255 in the :disabled rules is 40
    // %.
    b->setStyleSheet(primary ? QStringLiteral("QPushButton { background-color: #4CAF50; color: white; border: 2px solid #2E7D32;"
                                              " border-radius: 16px; padding: 0 10px; text-align: left; }"
                                              " QPushButton:disabled { background-color: rgba(76,175,80,102); }")
                             : QStringLiteral("QPushButton { background-color: #F5F5F5; color: #424242; border: 1.5px solid #BDBDBD;"
                                              " border-radius: 12px; padding: 0 10px; text-align: left; }"
                                              " QPushButton:checked { background-color: palette(highlight); color: white; }"
                                              " QPushButton:disabled { color: rgba(0,0,0,102); }"));
    return b;
}

void CheckoutDialog::buildSideColumn(QWidget* side)
{
    auto* column = new QVBoxLayout(side);
    column->setContentsMargins(0, 0, 0, 0);
    complete_ = sideButton(side, "checkoutComplete", till_icon::check,
                           options_.scheduling ? tillText("Confirm", "تأكيد") : tillText("Complete", "إتمام"), true);
    // Return goes to this button unless a focused widget takes the key itself.
    complete_->setDefault(true);
    printComplete_ = sideButton(side, "checkoutPrintComplete", till_icon::print, tillText("Print & Complete", "طباعة وإكمال"));
    auto* print = sideButton(side, "checkoutPrint", till_icon::receipt, tillText("Print", "طباعة"));
    auto* pdf = sideButton(side, "checkoutPreviewPdf", till_icon::pdf, QStringLiteral("Preview"));
    // A starting label only: refresh() replaces the text and the tool tip with the on or off
    // wording before the dialog can be shown.
    kitchen_ = sideButton(side, "checkoutKitchen", till_icon::kitchen, tillText("Send to kitchen", "إرسال للمطبخ"));
    kitchen_->setCheckable(true);
    // Only till orders and sales orders offer the kitchen switch. Its visibility is settled here
    // once, as neither the order type nor the options are looked at again for it.
    const bool kitchenOrder = tab_->orderType == OrderType::posOrder || tab_->orderType == OrderType::salesOrder;
    kitchen_->setVisible(options_.kitchenDisplayEnabled && kitchenOrder);
    auto* line = new QFrame(side);
    line->setFrameShape(QFrame::HLine);
    scheduleButton_ = sideButton(side, "checkoutSchedule", till_icon::schedule, tillText("Schedule", "الجدول"));
    discountButton_ = sideButton(side, "checkoutDiscount", till_icon::discount, tillText("Discount", "الخصم"));
    noteButton_ = sideButton(side, "checkoutNote", till_icon::notes, tillText("Order Note", "ملاحظة الطلب"));
    // A click flips the checked state by itself, before anything has changed in the order.
    // refresh() sets it back to what the tab and the options say, for example after a discount was
    // opened and left at none.
    for (QPushButton* b : {scheduleButton_, discountButton_, noteButton_}) b->setCheckable(true);
    connect(complete_, &QPushButton::clicked, this, [this] { finish(false); });
    connect(printComplete_, &QPushButton::clicked, this, [this] { finish(true); });
    connect(print, &QPushButton::clicked, this, [this] {
        if (actions_.print) actions_.print(receipt(), false);
    });
    connect(pdf, &QPushButton::clicked, this, [this] {
        if (actions_.print) actions_.print(receipt(), true);
    });
    // Connected to clicked, not toggled: setChecked() in refresh() emits toggled too, which would
    // send every redraw back into the callbacks as if the cashier had pressed the button.
    connect(kitchen_, &QPushButton::clicked, this, [this] { run(actions_.toggleKitchen); });
    connect(scheduleButton_, &QPushButton::clicked, this, [this] { run(actions_.editSchedule); });
    connect(discountButton_, &QPushButton::clicked, this, [this] { run(actions_.editDiscount); });
    connect(noteButton_, &QPushButton::clicked, this, [this] { run(actions_.editNote); });
    // The order of this list is the order on screen. The element type is spelled out because
    // buttons and the separator line have different pointer types, from which none could be
    // deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{complete_, printComplete_, print, pdf, kitchen_, line,
                                                      scheduleButton_, discountButton_, noteButton_})
        column->addWidget(w);
}

// Builds the tick box and the row of chips without their changing parts: texts, colours and
// visibility of the customer, schedule and discount chips come from refreshChips().
void CheckoutDialog::buildFooter(QVBoxLayout* column)
{
    nonReceivedBox_ = new QCheckBox(tillText("Track as non-received", "تسجيل كغير مستلم"), this);
    nonReceivedBox_->setObjectName(QStringLiteral("checkoutNonReceived"));
    // finish() repeats this condition, so a change to who may use the tick has to be made in both
    // places.
    nonReceivedBox_->setVisible(tab_->orderType == OrderType::purchaseOrder && !options_.scheduling);
    connect(nonReceivedBox_, &QCheckBox::toggled, this, [this](bool on) { nonReceived_ = on; });
    column->addWidget(nonReceivedBox_);

    customerBadge_ = new QLabel(this);
    customerBadge_->setObjectName(QStringLiteral("checkoutCustomerRequired"));
    customerBadge_->setText(tillText("Select Customer", "اختر العميل"));
    customerBadge_->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(kWarning.name()));
    column->addWidget(customerBadge_);

    auto* chips = new QHBoxLayout;
    // Not made with glyphChip(), because its colour and size change with the customer;
    // refreshChips() styles it on each redraw.
    customerChip_ = new QPushButton(this);
    customerChip_->setObjectName(QStringLiteral("checkoutCustomer"));
    customerChip_->setAutoDefault(false);
    EnterActivates::install(customerChip_);
    connect(customerChip_, &QPushButton::clicked, this, [this] { run(actions_.selectCustomer); });
    customerClear_ = bareGlyphButton(this, "checkoutCustomerClear", till_icon::close, 14, 22);
    connect(customerClear_, &QPushButton::clicked, this, [this] { run(actions_.clearCustomer); });
    scheduleChip_ = glyphChip(this, "checkoutScheduleChip", till_icon::schedule, kSuccess);
    connect(scheduleChip_, &QPushButton::clicked, this, [this] { run(actions_.editSchedule); });
    discountChip_ = glyphChip(this, "checkoutDiscountChip", till_icon::discount, kSuccess);
    connect(discountChip_, &QPushButton::clicked, this, [this] { run(actions_.editDiscount); });
    chips->addWidget(customerChip_);
    chips->addWidget(customerClear_);
    chips->addWidget(scheduleChip_);
    chips->addWidget(discountChip_);
    // Takes up the spare width, so the chips stay together at the leading edge even when some are
    // hidden.
    chips->addStretch(1);
    column->addLayout(chips);
}

// An action left unset makes its button do nothing; calling an empty std::function would throw.
// The click handlers look into actions_ at the moment of the click, so setActions() also takes
// effect on buttons already built.
void CheckoutDialog::run(const std::function<void()>& action) const
{
    if (action) action();
}

// The common end of Complete, Print & Complete and Ctrl+Enter. It tests the customer rule itself
// and does not rely on the buttons being disabled.
void CheckoutDialog::finish(bool print)
{
    if (customerRequired()) return;
    // Callback and tick are copied before accept(), which closes the dialog and runs whatever is
    // connected to its signals. After it no member is read any more.
    const auto done = actions_.complete;
    // The tick counts only where its box was offered: for a sales order, or while scheduling, the
    // caller gets false whatever nonReceived_ holds.
    const bool nonReceived = nonReceived_ && tab_->orderType == OrderType::purchaseOrder && !options_.scheduling;
    accept();
    if (done) done(print, nonReceived);
}

// Nothing is cached: each call builds the receipt anew from the tab and the current size. The
// number is a parameter so that a caller can print under another one than the heading shows.
Receipt CheckoutDialog::receipt(const QString& number) const
{
    return CheckoutReceipt::of(*tab_, options_.identity, number, orderTime_, size_, options_.tableName);
}

void CheckoutDialog::cycleReceiptSize()
{
    // Starting from medium, the first click gives minimal, the second large and the third medium
    // again. The refresh() after it is needed because the picture, the preview's width and the
    // chip's label all depend on the size.
    size_ = size_ == ReceiptSize::medium ? ReceiptSize::minimal
            : size_ == ReceiptSize::minimal ? ReceiptSize::large
                                            : ReceiptSize::medium;
    refresh();
}

// The one test behind the disabled buttons, the badge, the chip's colour and the guard in
// finish(), so that these cannot disagree.
bool CheckoutDialog::customerRequired() const
{
    return options_.scheduling && !tab_->customer;
}

void CheckoutDialog::refresh()
{
    const Receipt r = receipt();
    // Made without a parent; setWidget() below hands it to the scroll area, which then owns it.
    auto* picture = new ReceiptPreview(r, QDateTime::currentDateTime());
    picture->setObjectName(QStringLiteral("checkoutReceiptPreview"));
    // Sets the least width of the preview, with 24 px added. Were kWidth 400, minimal would need
    // 400 × 0.75 + 24 = 324 px and large 424 px.
    const double factor = size_ == ReceiptSize::large ? 1.0 : size_ == ReceiptSize::medium ? 0.88 : 0.75;
    // The scale factor narrows the roll; the preview lays out at its own width.
    preview_->setMinimumWidth(static_cast<int>(ReceiptPreview::kWidth * factor) + 24);
    preview_->setWidget(picture);  // deletes the previous picture
    sizeChip_->setText(size_ == ReceiptSize::large ? QStringLiteral("Large")
                       : size_ == ReceiptSize::medium ? QStringLiteral("Medium")
                                                      : QStringLiteral("Minimal"));
    const bool required = customerRequired();
    // Both buttons that end in finish() are switched off together; Print and Preview stay usable
    // without a customer.
    complete_->setEnabled(!required);
    printComplete_->setEnabled(!required);
    // A switch says its state in words: a plain "Send to kitchen" already
    // pressed read as an action, and a click on it silently turned it off.
    const bool toKitchen = tab_->goesToKitchen(options_.tablesEnabled);
    kitchen_->setChecked(toKitchen);
    kitchen_->setText(toKitchen ? tillText("Kitchen: On", "المطبخ: مفعّل") : tillText("Kitchen: Off", "المطبخ: متوقف"));
    kitchen_->setToolTip(toKitchen ? tillText("The order goes to the kitchen display. Click to keep it off.",
                                              "يُرسل الطلب إلى شاشة المطبخ. انقر لعدم إرساله.")
                                   : tillText("The order does not go to the kitchen display. Click to send it.",
                                              "لا يُرسل الطلب إلى شاشة المطبخ. انقر لإرساله."));
    scheduleButton_->setChecked(options_.scheduling);
    // A discount of 0 counts as none. The value is read only after the test that there is one, and
    // refreshChips() uses the same condition for the chip.
    discountButton_->setChecked(tab_->orderDiscountPercent && *tab_->orderDiscountPercent > 0.0);
    noteButton_->setChecked(tab_->orderNote && !tab_->orderNote->isEmpty());
    refreshChips();
}

void CheckoutDialog::refreshChips()
{
    const bool required = customerRequired();
    customerBadge_->setVisible(required);
    // The missing customer is tested first: orange while one is required, green once one is set,
    // grey when there is none and none is needed.
    const QColor customerColour = required ? kWarning : tab_->customer ? kSuccess : kGrey;
    styleChip(customerChip_, customerColour, required);
    // 18 and 14 px must match the icon sizes styleChip() sets for its large and small form.
    customerChip_->setIcon(MaterialIcons::icon(till_icon::person, customerColour, required ? 18 : 14));
    // The name is cut before its ampersands are treated, so the width is measured on the name as
    // it reads. Without a customer the chip is an icon alone, and the tool tip says what it is
    // for.
    customerChip_->setText(
        tab_->customer ? literalAmpersands(elided(customerChip_, tab_->customer->name, required ? 90 : 70)) : QString());
    customerChip_->setToolTip(tab_->customer ? plainToolTip(tab_->customer->name) : tillText("Customer", "العميل"));
    customerClear_->setVisible(tab_->customer.has_value());
    scheduleChip_->setVisible(options_.scheduling);
    if (options_.scheduling) {
        const QString wording = ScheduledTimePicker::checkoutWording(orderTime_);
        // Keeps only the part before the first space to save room: a wording of "Fri 18:30" would
        // show "Fri". The tool tip has it in full.
        scheduleChip_->setText(wording.section(QLatin1Char(' '), 0, 0));
        scheduleChip_->setToolTip(wording);
    }
    const bool discounted = tab_->orderDiscountPercent && *tab_->orderDiscountPercent > 0.0;
    discountChip_->setVisible(discounted);
    if (discounted) discountChip_->setText(shownPercent(*tab_->orderDiscountPercent) + QLatin1Char('%'));
}

}  // namespace orvo

#include "moc_checkout_dialog.cpp"
