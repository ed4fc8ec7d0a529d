/*
 * Builds a refund form from one stored invoice and turns the units chosen on it into a stored
 * return. The constructor loads the limits of the lines before it builds the widgets, because the
 * cards, the totals and the notice about returned items depend on them. Later changes of kind or
 * quantity are clamped through roomOf into chosen_, and refresh then recomputes captions, colours
 * and enabled states from the members. submit hands the lines made from chosen_ to ReturnService
 * and either accepts the dialog or shows the exception's text. chosen_, lineRoom_ and
 * returnedByLine_ run parallel to invoice_.lines, so one index addresses all of them.
 */
#include "app/features/documents/widgets/return_refund_dialog.h"

#include "app/core/app_logger.h"
#include "app/features/documents/services/return_service.h"
#include "app/features/documents/widgets/return_dialog_look.h"
#include "app/utils/document_number_text.h"
#include "app/l10n/bidi_text.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/dialog_screen_fit.h"
#include "app/widgets/escape_keeps_edits.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/till_text.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace orvo {
namespace {

// "Exception: " is 11 characters long, so "Exception: Nothing left" becomes "Nothing left". The
// prefix is cut at the very start of the text and nowhere else; other messages come back
// unchanged.
QString withoutExceptionPrefix(QString text)
{
    if (text.startsWith(QLatin1String("Exception: "))) text.remove(0, 11);
    return text;
}

// The purchase return sentence is also the fallback: a kind added to the allowed ones would show
// the supplier text until it has a branch of its own.
QString typeHelpText(OrderType type)
{
    if (type == OrderType::creditNote) return tillText("Credit note: financial refund only, no stock change.", "إشعار دائن: استرداد مالي فقط، دون تغيير في المخزون.");
    if (type == OrderType::salesReturn) return tillText("Sales return: items returned to stock.", "مرتجع مبيعات: تعود الأصناف إلى المخزون.");
    return tillText("Purchase return: items sent back to supplier.", "مرتجع مشتريات: تُعاد الأصناف إلى المورد.");
}

// The size and weight are changed on a copy of the label's own font, so the family stays that of
// the application. parent may be null, as in buildContent, where adding the label to content_
// gives it its parent.
QLabel* boldLabel(const QString& text, int pointSize, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPointSize(pointSize);
    font.setBold(true);
    label->setFont(font);
    return label;
}

}  // namespace

// db is kept as a reference and must outlive the dialog. The invoice is held as the dialog's own
// copy, so the line indexes used throughout stay valid whatever the caller does with its document.
ReturnRefundDialog::ReturnRefundDialog(AppDatabase& db, Invoice invoice, std::optional<QString> posSessionId,
                                       QWidget* parent)
    : QDialog(parent), db_(db), invoice_(std::move(invoice)), posSessionId_(std::move(posSessionId))
{
    setWindowTitle(tillText("Return / Refund", "إرجاع / استرداد"));
    allowedTypes_ = ReturnService::allowedReturnTypes(db_, invoice_);
    // A stock adjustment allows no kind of return: nothing is preselected and
    // nothing can be created.
    if (!allowedTypes_.empty()) selectedType_ = allowedTypes_.front();

    auto* outer = new QVBoxLayout(this);
    auto* title = new QHBoxLayout;
    title->addWidget(ReturnDialogLook::iconLabel(0xe31b, QColor::fromRgba(ReturnDialogLook::kReturnRed), 24, this));
    // "#E9BC-O002" kept whole after Arabic words: unisolated, the sign went to
    // the Arabic side. Wrapped on a narrow dialog, never at the number's hyphen.
    auto* heading = boldLabel(tillText("Return / Refund \u2014 Invoice ", "إرجاع / استرداد \u2014 الفاتورة ") +
                                  figureInLine(QStringLiteral("#") + unbrokenDocumentNumber(invoice_.number()),
                                               isRightToLeft()),
                              18, this);
    heading->setObjectName(QStringLiteral("returnDialogHeading"));
    heading->setWordWrap(true);
    title->addWidget(heading, 1);
    outer->addLayout(title);

    auto* scroll = scroll_ = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    // The width is fixed even though the scroll area may resize its widget, so the wrapping labels
    // break at 520 pixels. The area's minimum width of 540 leaves 20 pixels beside the body for
    // the vertical scroll bar.
    body->setFixedWidth(520);
    content_ = new QVBoxLayout(body);
    scroll->setWidget(body);
    // The lines scroll; the totals and the refund method stay in sight above the buttons.
    scroll->setMinimumSize(540, 200);
    outer->addWidget(scroll, 1);
    // Lies outside the scroll area. buildContent puts the totals box here, and it stays empty when
    // the invoice has nothing left to return.
    footer_ = new QVBoxLayout;
    outer->addLayout(footer_);

    auto* actions = new QHBoxLayout;
    actions->addStretch();
    cancelButton_ = new QPushButton(tillText("Cancel", "إلغاء"), this);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    cancelButton_->setProperty("variant", QStringLiteral("text"));
    createButton_ = new QPushButton(this);
    createButton_->setStyleSheet(ReturnDialogLook::createButtonSheet());
    connect(createButton_, &QPushButton::clicked, this, [this] { submit(); });
    // Return creates the return once a line is chosen; it never cancels the refund.
    cancelButton_->setAutoDefault(false);
    createButton_->setDefault(true);
    actions->addWidget(cancelButton_);
    actions->addWidget(createButton_);
    outer->addLayout(actions);

    // The order of these calls matters. buildContent picks line cards or the notice by whether
    // load left returnable_ empty, and refresh uses the error box, the help label and the cards
    // without null checks, so it has to come after both.
    load();
    buildContent();
    // What buildContent made joined the Tab chain after the buttons: the
    // return type and the lines, the refund method, then Cancel and Create,
    // as they read. The first of them is where the dialog opens.
    QList<QWidget*> chain;
    for (QWidget* w : body->findChildren<QWidget*>())
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) chain << w;
    // The method box is made in buildTotals, so the pointer is still null when no line can be
    // returned.
    if (refundMethod_) chain << refundMethod_;
    chain << cancelButton_ << createButton_;
    // setTabOrder places its second widget right after its first, so the chain has to be linked
    // from the front: for A, B, C the calls are (A, B) and then (B, C).
    for (qsizetype i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
    // Texts and row visibility are set here, and both change the size hints. The dialog is
    // therefore fitted to the screen after this call, not before.
    refresh();
    fitLinesOnScreen();
    // Escape with units chosen asks before the return is thrown away.
    EscapeKeepsEdits::install(
        this, [this] { return std::any_of(chosen_.begin(), chosen_.end(), [](qint64 n) { return n > 0; }); },
        !tillIsArabic());
}

// Splits the hinted height into the scroll area's share and the rest, then swaps the first for the
// full height of the lines. Does nothing when the screen gives no usable room. It relies on
// widgets that are already filled, so it runs at the end of the constructor's layout work.
void ReturnRefundDialog::fitLinesOnScreen()
{
    // Tall enough for its lines, within the screen: sized by its hint, the
    // lines had a 200-pixel strip and a second line sat out of sight.
    const QSize free = DialogScreenFit::roomFor(this);
    if (free.isEmpty() || !scroll_->widget()) return;
    const int hinted = sizeHint().height();
    const int chrome = hinted - scroll_->sizeHint().height();
    // Never below the hinted height, which also keeps the lower bound of the clamp from passing
    // the upper one, as std::clamp requires. With a hint of 600, a strip of 200 and lines of 350,
    // the wish is 400 + 350 = 750: 700 free pixels give 700, and 500 free pixels give 600.
    const int room = std::max(hinted, free.height());
    resize(sizeHint().width(), std::clamp(chrome + scroll_->widget()->sizeHint().height(), hinted, room));
}

// Fills the vectors that run parallel to the lines, and the sums per product. It appends to
// returnedByLine_ and adds into returnable_, so it expects both to be empty and is run once, from
// the constructor.
void ReturnRefundDialog::load()
{
    try {
        // Read below by the index of the invoice's lines, so the service has to give one entry for
        // each line, in the same order.
        lineRoom_ = ReturnService::returnableByLine(db_, invoice_);
        for (std::size_t i = 0; i < invoice_.lines.size(); ++i) {
            const InvoiceLine& line = invoice_.lines[i];
            // What is not returnable any more counts as returned: quantity 5 with room 3 gives 2.
            // A negative quantity is taken as 0.
            returnedByLine_.push_back(std::max<qint64>(0, line.quantity) - lineRoom_[i]);
            // Two lines of one product with room for 2 and 3 add up to 5. A product without room
            // gets no entry at all, which is why an empty returnable_ means that nothing can be
            // returned.
            if (lineRoom_[i] > 0) returnable_[line.product.id] += lineRoom_[i];
        }
        chosen_.assign(invoice_.lines.size(), 0);
        // Needed just for purchase returns, the one kind for which roomOf looks at arrivedLeft_.
        // For other documents the hash stays empty and is not consulted.
        if (std::find(allowedTypes_.begin(), allowedTypes_.end(), OrderType::purchaseReturn) != allowedTypes_.end())
            arrivedLeft_ = ReturnService::receivedLeftToSendBack(db_, invoice_);
        // Without a value there is no cap on the money paid back: refresh then takes the whole
        // refund total.
        refundableMoney_ = ReturnService::refundableMoney(db_, invoice_);
    } catch (const std::exception& e) {
        AppLogger::e(QStringLiteral("Loading returnable quantities failed"), e);
        // The exception may have come halfway through the loop, so the vectors are set to their
        // full length again; refreshCard and roomOf index them by line. Rooms of 0 clamp later
        // choices to 0, and the empty returnable_ keeps the create button disabled.
        returnable_.clear();
        lineRoom_.assign(invoice_.lines.size(), 0);
        returnedByLine_.assign(invoice_.lines.size(), 0);
        chosen_.assign(invoice_.lines.size(), 0);
        error_ = tillText("Failed to load returnable quantities: %1", "تعذّر تحميل الكميات القابلة للإرجاع: %1").arg(QString::fromUtf8(e.what()));
    }
}

// Runs once, after load. The widgets are made without a parent and get one when content_ or
// footer_ takes them in. The error box is built here even when there is no error, and refresh
// decides whether it shows.
void ReturnRefundDialog::buildContent()
{
    const AppColors& colors = appColors();
    errorBox_ = new QFrame;
    errorBox_->setObjectName(QStringLiteral("returnErrorBox"));
    errorBox_->setStyleSheet(ReturnDialogLook::tintedBox(errorBox_->objectName(), colors.error, 0.1, 0.3));
    auto* errorRow = new QHBoxLayout(errorBox_);
    errorRow->addWidget(ReturnDialogLook::iconLabel(MaterialIcons::error, colors.error, 20, errorBox_));
    errorLabel_ = new QLabel(errorBox_);
    errorLabel_->setWordWrap(true);
    errorLabel_->setStyleSheet(QStringLiteral("color: %1;").arg(colors.error.name()));
    errorRow->addWidget(errorLabel_, 1);
    content_->addWidget(errorBox_);

    content_->addWidget(boldLabel(tillText("Return Type", "نوع الإرجاع"), 12, nullptr));
    content_->addWidget(buildTypeSelector());
    typeHelp_ = new QLabel;
    typeHelp_->setStyleSheet(QStringLiteral("color: %1;").arg(colors.textSecondary.name()));
    content_->addWidget(typeHelp_);

    // On this branch no cards and no totals are made: cards_ and totals_ stay empty and
    // refundMethod_ stays null. The constructor, refresh and submit allow for that.
    if (returnable_.isEmpty()) {
        auto* info = new QLabel(tillText("All items from this invoice have already been returned.", "أُرجعت كل أصناف هذه الفاتورة من قبل."));
        info->setObjectName(QStringLiteral("allReturnedBox"));
        info->setWordWrap(true);
        info->setContentsMargins(12, 12, 12, 12);
        // The alpha of 26 out of 255 is about the 0.1 opacity given to tintedBox, so the text tone
        // is picked against the tint blended over the window colour, not against the plain window.
        info->setStyleSheet(ReturnDialogLook::tintedBox(info->objectName(), colors.warning, 0.1, 0.3) +
                            QStringLiteral(" #allReturnedBox { color: %1; }")
                                .arg(readableTone(colors.warningDark, toneOver(QColor(colors.warning.red(), colors.warning.green(),
                                                                                      colors.warning.blue(), 26),
                                                                               palette().color(QPalette::Window)))
                                         .name()));
        content_->addWidget(info);
    } else {
        content_->addWidget(boldLabel(tillText("Select Items to Return", "اختر الأصناف المراد إرجاعها"), 12, nullptr));
        cards_.reserve(invoice_.lines.size());
        // One card for each line, in the order of the invoice and without gaps: buildLineCard
        // takes its line index from the number of cards made so far.
        for (const InvoiceLine& line : invoice_.lines) content_->addWidget(buildLineCard(line));
        footer_->addWidget(buildTotals());
    }
    content_->addStretch();
}

// Makes one segment for each allowed kind, so a document that allows none gets an empty row. The
// button group is exclusive by default, which makes the checkable segments behave like radio
// buttons.
QWidget* ReturnRefundDialog::buildTypeSelector()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    row->setStyleSheet(ReturnDialogLook::segmentSheet(AppTheme::current().scheme.primary, palette().color(QPalette::Window)));
    auto* group = new QButtonGroup(row);
    for (OrderType type : allowedTypes_) {
        auto* segment = new QToolButton(row);
        segment->setCheckable(true);
        segment->setChecked(selectedType_ == type);
        segment->setText(tillIsArabic() ? orderTypeLabelArabic(type) : orderTypeLabel(type));
        segment->setIcon(MaterialIcons::icon(ReturnDialogLook::typeIcon(type), QColor::fromRgba(orderTypeColor(type)), 18));
        segment->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        group->addButton(segment);
        layout->addWidget(segment);
        // type is captured by value because the loop variable is gone when the click comes.
        // Pressing the segment already checked runs the same path again and changes nothing.
        connect(segment, &QToolButton::clicked, this, [this, type] { selectReturnType(type); });
    }
    return row;
}

// Makes the widgets of one line and wires the steppers. Quantity, badge, details and visibility
// are left blank for refreshCard, so the card shows nothing useful until the first refresh.
QWidget* ReturnRefundDialog::buildLineCard(const InvoiceLine& line)
{
    LineCard card;
    card.productId = line.product.id;
    // Taken before the card is stored, so the first card gets 0 and the index equals both its
    // place in cards_ and the place of its line in the invoice.
    card.lineIndex = int(cards_.size());
    card.lineQuantity = line.quantity;
    card.frame = new QFrame;
    // refreshCard styles the frame through this name as a "#returnLine0" selector, so the border
    // and background do not spread to the labels and buttons inside it.
    card.frame->setObjectName(QStringLiteral("returnLine%1").arg(cards_.size()));
    auto* layout = new QHBoxLayout(card.frame);
    auto* texts = new QVBoxLayout;
    auto* top = new QHBoxLayout;
    card.name = boldLabel(line.product.name, 11, card.frame);
    card.badge = new QLabel(card.frame);
    top->addWidget(card.name);
    top->addWidget(card.badge);
    top->addStretch();
    texts->addLayout(top);
    card.details = new QLabel(card.frame);
    texts->addWidget(card.details);
    layout->addLayout(texts, 1);

    card.minus = new QToolButton(card.frame);
    card.minus->setText(QStringLiteral("\u2212"));
    card.quantity = new QLabel(card.frame);
    card.quantity->setMinimumWidth(24);
    card.quantity->setAlignment(Qt::AlignCenter);
    card.plus = new QToolButton(card.frame);
    card.plus->setText(QStringLiteral("+"));
    card.all = new QPushButton(tillText("All", "الكل"), card.frame);
    // Steppers drawn here: the program-wide tool button is a faint icon button.
    const QString stepper = QStringLiteral("QToolButton { color: %1; border: 1px solid %2; border-radius: 6px;"
                                           " padding: 0; font-weight: bold; }"
                                           " QToolButton:disabled { color: %3; }")
                                .arg(palette().color(QPalette::WindowText).name(), appColors().border.name(),
                                     appColors().textDisabled.name());
    for (QToolButton* b : {card.minus, card.plus}) {
        b->setStyleSheet(stepper);
        b->setFixedSize(30, 30);
    }
    card.all->setProperty("variant", QStringLiteral("outlined"));
    // Disabled once every unit is chosen, and shown so: the outlined look kept its live colours.
    card.all->setStyleSheet(QStringLiteral("QPushButton { padding: 0 12px; min-height: 30px; max-height: 30px; }"
                                           " QPushButton:disabled { color: %1; border-color: %2; }")
                                .arg(appColors().textDisabled.name(), appColors().border.name()));
    for (QWidget* w : {static_cast<QWidget*>(card.minus), static_cast<QWidget*>(card.quantity),
                       static_cast<QWidget*>(card.plus), static_cast<QWidget*>(card.all)})
        layout->addWidget(w);

    const int i = card.lineIndex;
    // The handlers capture the index, not the card, since the local card ends with this method.
    // Stepping past either end does no harm: setLineReturnQuantity clamps to 0 and the line's
    // room.
    connect(card.minus, &QToolButton::clicked, this, [this, i] { setLineReturnQuantity(i, lineReturnQuantity(i) - 1); });
    connect(card.plus, &QToolButton::clicked, this, [this, i] { setLineReturnQuantity(i, lineReturnQuantity(i) + 1); });
    // The room is asked for at the click, because the kind of return or the units on another line
    // of the same product may have changed it since the card was built.
    connect(card.all, &QPushButton::clicked, this, [this, i] { setLineReturnQuantity(i, roomOf(std::size_t(i))); });
    QWidget* frame = card.frame;
    // Copies plain pointers. The widgets belong to the frame and through it to the dialog, so a
    // LineCard deletes nothing.
    cards_.push_back(card);
    return frame;
}

// Makes the rows that suit this invoice and files their labels in totals_ by key. A discount row
// exists when the order had a discount, a tax row when the tax was not already inside the prices.
// refresh looks rows up by key and passes over the missing ones.
QWidget* ReturnRefundDialog::buildTotals()
{
    const AppColors& colors = appColors();
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("returnTotals"));
    box->setStyleSheet(QStringLiteral("#returnTotals { background: %1; border-radius: 8px; }")
                           .arg(colors.surfaceContainer.name()));
    auto* grid = new QVBoxLayout(box);
    const double percent = invoice_.orderDiscountPercent.value_or(0.0);
    // "11.0%" isolated: after Arabic words its sign was read right to left, "(%11.0)".
    const auto rate = [this](double value) {
        return figureInLine(QString::number(value, 'f', 1) + QLatin1Char('%'), isRightToLeft());
    };
    // Stores two labels for a row: the figure under the key and the caption under the key plus
    // "Caption", such as "tax" and "taxCaption". refresh needs both to hide a whole row.
    auto addRow = [&](const QString& key, const QString& caption, bool large) {
        auto* row = new QHBoxLayout;
        auto* name = large ? boldLabel(caption, 16, box) : new QLabel(caption, box);
        auto* value = large ? boldLabel(QString(), 16, box) : new QLabel(box);
        // At the row's end in either direction: a figure's own direction would
        // keep it at the right, beside an Arabic caption.
        value->setAlignment((isRightToLeft() ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute | Qt::AlignVCenter);
        row->addWidget(name);
        row->addWidget(value, 1);
        grid->addLayout(row);
        totals_.insert(key, value);
        totals_.insert(key + QStringLiteral("Caption"), name);
        // A row shown only with a choice keeps its place while hidden, so the
        // first choice does not grow the dialog and move Create under the pointer.
        for (QLabel* l : {name, value}) {
            QSizePolicy policy = l->sizePolicy();
            policy.setRetainSizeWhenHidden(true);
            l->setSizePolicy(policy);
        }
    };
    addRow(QStringLiteral("subtotal"), tillText("Subtotal", "المجموع الفرعي"), false);
    if (percent > 0) {
        addRow(QStringLiteral("discount"),
               tillText("Order Discount (%1)", "خصم الطلب (%1)").arg(rate(percent)), false);
        const QString red = QStringLiteral("color: %1;").arg(readableTone(colors.error, colors.surfaceContainer).name());
        totals_.value(QStringLiteral("discount"))->setStyleSheet(red);
        totals_.value(QStringLiteral("discountCaption"))->setStyleSheet(red);
    }
    if (!invoice_.historicalTaxIncluded)
        addRow(QStringLiteral("tax"),
               tillText("Tax (%1)", "الضريبة (%1)").arg(rate(invoice_.historicalTaxPercentage)), false);
    grid->addWidget(ReturnDialogLook::divider(QStringLiteral("totalsDivider"), box));
    addRow(QStringLiteral("total"), tillText("Refund Total", "إجمالي الاسترداد"), true);
    // Shown only when less than the refund total is paid back in money.
    addRow(QStringLiteral("givenBack"), tillText("Paid back (the rest settles what is owed)", "المبلغ المردود (الباقي يسدّد المستحق)"), false);
    auto* methodRow = new QHBoxLayout;
    methodRow->addWidget(new QLabel(tillText("Refund method", "طريقة الاسترداد"), box));
    refundMethod_ = ReturnDialogLook::refundMethodBox(db_, box);
    methodRow->addWidget(refundMethod_, 1);
    grid->addLayout(methodRow);
    return box;
}

// Gives null for a row that was not built, so callers test the result before using it.
QLabel* ReturnRefundDialog::totalsLabel(const QString& key) const
{
    return totals_.value(key, nullptr);
}

// A kind outside allowedTypes_ is ignored. The kind is set before the choices are trimmed because
// roomOf reads selectedType_. Units trimmed here are not remembered: 4 chosen with 1 arrived drop
// to 1, and going back to the former kind leaves 1.
void ReturnRefundDialog::selectReturnType(OrderType type)
{
    if (std::find(allowedTypes_.begin(), allowedTypes_.end(), type) == allowedTypes_.end()) return;
    selectedType_ = type;
    keepChoicesWithinRoom();
    refresh();
}

// Gives the ceiling for the line's whole quantity, not for the units still to add; that is why the
// line's own choice is left out of the subtraction. Take a purchase return with 6 units arrived
// and 4 chosen on another line of the product: a line with room 5 gets 6 - 4 = 2. The clamp turns
// a negative remainder into 0.
qint64 ReturnRefundDialog::roomOf(std::size_t i) const
{
    if (i >= lineRoom_.size()) return 0;
    const qint64 room = std::max<qint64>(0, lineRoom_[i]);
    if (selectedType_ != OrderType::purchaseReturn) return room;
    const QString& product = invoice_.lines[i].product.id;
    qint64 arrived = arrivedLeft_.value(product, 0);
    for (std::size_t j = 0; j < chosen_.size(); ++j)
        if (j != i && invoice_.lines[j].product.id == product) arrived -= chosen_[j];
    return std::clamp<qint64>(arrived, 0, room);
}

// Works from the first line on, and each line is measured against the others as they stand at that
// moment, so earlier lines give way first. In a purchase return with 3 arrived and two lines of
// one product at 4 and 4, the first gets 3 - 4, clamped to 0, and the second then keeps 3.
void ReturnRefundDialog::keepChoicesWithinRoom()
{
    for (std::size_t i = 0; i < chosen_.size(); ++i) chosen_[i] = std::min(chosen_[i], roomOf(i));
}

qint64 ReturnRefundDialog::returnQuantity(const QString& productId) const
{
    qint64 units = 0;
    for (std::size_t i = 0; i < chosen_.size(); ++i)
        if (invoice_.lines[i].product.id == productId) units += chosen_[i];
    return units;
}

// An id with nothing returnable is ignored. Otherwise lines are filled from the top: with rooms of
// 2 and 3, a quantity of 4 becomes 2 and 2. In a purchase return less may fit than was asked for,
// and the remainder is dropped.
void ReturnRefundDialog::setReturnQuantity(const QString& productId, qint64 quantity)
{
    if (!returnable_.contains(productId)) return;
    qint64 left = std::clamp<qint64>(quantity, 0, returnable_.value(productId));
    // Old choices are cleared in a pass of their own. For a purchase return roomOf subtracts what
    // the product's other lines hold, so leftovers on later lines would shrink the room of the
    // earlier ones.
    for (std::size_t i = 0; i < chosen_.size(); ++i)
        if (invoice_.lines[i].product.id == productId) chosen_[i] = 0;
    for (std::size_t i = 0; i < chosen_.size(); ++i) {
        if (invoice_.lines[i].product.id != productId) continue;
        chosen_[i] = std::min(left, roomOf(i));
        left -= chosen_[i];
    }
    refresh();
}

qint64 ReturnRefundDialog::lineReturnQuantity(int lineIndex) const
{
    return lineIndex >= 0 && std::size_t(lineIndex) < chosen_.size() ? chosen_[std::size_t(lineIndex)] : 0;
}

void ReturnRefundDialog::setLineReturnQuantity(int lineIndex, qint64 quantity)
{
    if (lineIndex < 0 || std::size_t(lineIndex) >= chosen_.size()) return;
    const auto i = std::size_t(lineIndex);
    chosen_[i] = std::clamp<qint64>(quantity, 0, roomOf(i));
    // Redraws the other cards too: in a purchase return, a unit taken here lowers the maximum of
    // the product's other lines.
    refresh();
}

bool ReturnRefundDialog::hasSelection() const
{
    for (qint64 q : chosen_) {
        if (q > 0) return true;
    }
    return false;
}

// chosen_ is passed whole, zeros included, since its positions tell which line a quantity belongs
// to.
std::vector<InvoiceLine> ReturnRefundDialog::buildReturnLines() const
{
    return ReturnService::buildReturnLines(invoice_, chosen_);
}

// From the return lines, where a product's units are spread over its lines
// (counting them once per line would refund them twice), by the computation
// the stored return uses.
double ReturnRefundDialog::subtotalAfterItemDiscounts() const
{
    // Worked out anew from chosen_ on every call, as in the three figures below. Nothing is
    // cached, so the amounts on screen cannot lag behind the choices.
    return ReturnService::figuresOf(invoice_, buildReturnLines()).afterItemDiscount;
}

double ReturnRefundDialog::orderDiscountAmount() const
{
    return ReturnService::figuresOf(invoice_, buildReturnLines()).orderDiscount;
}

double ReturnRefundDialog::taxAmount() const
{
    return ReturnService::figuresOf(invoice_, buildReturnLines()).tax;
}

double ReturnRefundDialog::returnTotal() const
{
    return ReturnService::figuresOf(invoice_, buildReturnLines()).total;
}

// Runs on the UI thread from start to end. createdId_ is assigned when createReturn comes back
// normally, so after an exception it is still empty and serves as the sign of failure below.
bool ReturnRefundDialog::submit()
{
    // Repeats the create button's conditions because the method is public and can be called
    // without the button. selectedType_ must hold a value here, as it is dereferenced further
    // down.
    if (submitting_ || !hasSelection() || !selectedType_) return false;
    submitting_ = true;
    error_.reset();
    refresh();
    try {
        ReturnService::Refund refund;
        if (refundMethod_) refund.method = refundMethod_->currentText();
        createdId_ =
            ReturnService::createReturn(db_, invoice_, posSessionId_, buildReturnLines(), *selectedType_, refund);
    } catch (const std::exception& e) {
        error_ = withoutExceptionPrefix(QString::fromUtf8(e.what()));
    }
    // Cleared on both outcomes and before the refresh below, which would otherwise leave Cancel,
    // Create and the steppers disabled after a refusal.
    submitting_ = false;
    if (createdId_) {
        accept();
        return true;
    }
    refresh();
    // The message sits above the lines: brought into sight whole, wherever the lines were scrolled.
    content_->activate();
    scroll_->verticalScrollBar()->setValue(scroll_->verticalScrollBar()->minimum());
    return false;
}

// Sets every changing property of a card from the current members and keeps nothing from the
// previous call, so it can be run after any change. A property set in one case has to be reset in
// the others.
void ReturnRefundDialog::refreshCard(LineCard& card)
{
    const AppColors& colors = appColors();
    const auto index = std::size_t(card.lineIndex);
    const qint64 available = roomOf(index);
    const qint64 q = chosen_[index];
    // Returned in full; a line whose goods have not arrived keeps its controls at "Max: 0".
    const bool fullyReturned = lineRoom_[index] < 1;
    const QString frameName = card.frame->objectName();
    const QColor window = palette().color(QPalette::Window);
    // Has to match the background given to the frame just below, as the badge and quantity colours
    // are chosen against it. The alpha of 15 out of 255 stands for the 0.06 tint of a chosen line.
    const QColor cardBehind = fullyReturned ? colors.surfaceContainer
                              : q > 0       ? toneOver(QColor(colors.error.red(), colors.error.green(), colors.error.blue(), 15), window)
                                            : window;
    if (fullyReturned) {
        card.frame->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 8px; }")
                                      .arg(frameName, colors.surfaceContainer.name(), colors.divider.name()));
    } else if (q > 0) {
        card.frame->setStyleSheet(ReturnDialogLook::tintedBox(frameName, colors.error, 0.06, 0.3));
    } else {
        card.frame->setStyleSheet(
            QStringLiteral("#%1 { border: 1px solid %2; border-radius: 8px; }").arg(frameName, colors.border.name()));
    }
    card.name->setStyleSheet(fullyReturned ? QStringLiteral("color: %1;").arg(colors.textSecondary.name()) : QString());

    const qint64 returned = returnedByLine_[index];
    card.badge->setVisible(returned >= 1);
    // With 5 units on the line, 2 returned reads "2/5 returned" and 5 returned reads "Returned".
    // The text is also set while nothing was returned, but the badge is hidden then.
    if (returned >= card.lineQuantity) {
        card.badge->setText(tillText("Returned", "مُرجع"));
        card.badge->setStyleSheet(ReturnDialogLook::badgeSheet(colors.success, colors.successBackground, cardBehind));
    } else {
        card.badge->setText(tillText("%1/%2 returned", "أُرجع %1/%2").arg(returned).arg(card.lineQuantity));
        card.badge->setStyleSheet(ReturnDialogLook::badgeSheet(colors.warningDark, colors.warningBackground, cardBehind));
    }

    const InvoiceLine* line = &invoice_.lines[index];
    QString details = tillText("Price: ", "السعر: ") + ReturnDialogLook::money(line ? line->price : 0.0);
    if (line && line->discountPercent > 0)
        // Isolated, so Arabic does not read it "(%10.0-)".
        details += QStringLiteral("  (%1)").arg(figureInLine(
            QLatin1Char('-') + QString::number(line->discountPercent, 'f', 1) + QLatin1Char('%'), isRightToLeft()));
    if (!fullyReturned) details += tillText("  \u2022  Max: %1", "  \u2022  الحد الأقصى: %1").arg(available);
    card.details->setText(details);
    card.details->setStyleSheet(QStringLiteral("color: %1; font-size: 9pt;").arg(colors.textSecondary.name()));

    for (QWidget* w : {static_cast<QWidget*>(card.minus), static_cast<QWidget*>(card.quantity),
                       static_cast<QWidget*>(card.plus)})
        w->setVisible(!fullyReturned);
    // Left out when a single unit is available, where plus already does the same.
    card.all->setVisible(!fullyReturned && available > 1);
    card.minus->setEnabled(q > 0 && !submitting_);
    card.plus->setEnabled(q < available && !submitting_);
    card.all->setEnabled(q != available && !submitting_);
    card.quantity->setText(QString::number(q));
    card.quantity->setStyleSheet(QStringLiteral("font-weight: bold; color: %1;")
                                     .arg(q > 0 ? readableTone(colors.error, cardBehind, 5.0).name()
                                                : palette().color(QPalette::WindowText).name()));
}

// Brings the whole dialog in line with the members. Methods that change the kind, the choices, the
// error or submitting_ call it last; it changes none of that state itself.
void ReturnRefundDialog::refresh()
{
    const AppColors& colors = appColors();
    errorBox_->setVisible(error_.has_value());
    errorLabel_->setText(error_.value_or(QString()));
    if (selectedType_) typeHelp_->setText(typeHelpText(*selectedType_));
    typeHelp_->setVisible(selectedType_.has_value());
    for (LineCard& card : cards_) refreshCard(card);

    if (QLabel* l = totalsLabel(QStringLiteral("subtotal"))) l->setText(ReturnDialogLook::money(subtotalAfterItemDiscounts()));
    if (QLabel* l = totalsLabel(QStringLiteral("discount")))
        l->setText(QStringLiteral("-") + ReturnDialogLook::money(orderDiscountAmount()));
    if (QLabel* l = totalsLabel(QStringLiteral("tax"))) {
        // The row exists for invoices with tax on top of the prices, but shows once the chosen
        // units carry tax. Caption and figure are hidden together and keep their space.
        const bool shown = taxAmount() > 0;
        l->setText(ReturnDialogLook::money(taxAmount()));
        l->setVisible(shown);
        totalsLabel(QStringLiteral("taxCaption"))->setVisible(shown);
    }
    if (QLabel* l = totalsLabel(QStringLiteral("total"))) {
        l->setText(ReturnDialogLook::money(returnTotal()));
        l->setStyleSheet(QStringLiteral("color: %1;").arg(
            readableTone(hasSelection() ? colors.error : colors.textSecondary, colors.surfaceContainer, 3.0).name()));
    }

    if (QLabel* l = totalsLabel(QStringLiteral("givenBack"))) {
        const double total = returnTotal();
        // A refund total of 100 with 60 left to give back shows 60; with no limit known, back
        // equals the total and the row stays hidden. The 0.001 margin keeps rounding in the
        // doubles from showing the row for equal amounts.
        const double back = std::min(total, refundableMoney_.value_or(total));
        const bool shown = hasSelection() && back + 0.001 < total;
        l->setText(ReturnDialogLook::money(back));
        l->setVisible(shown);
        totalsLabel(QStringLiteral("givenBackCaption"))->setVisible(shown);
    }

    cancelButton_->setEnabled(!submitting_);
    createButton_->setText(submitting_ ? QStringLiteral("\u2026")
                                       : tillText("Create ", "إنشاء ") +
                                             (selectedType_ ? (tillIsArabic() ? orderTypeLabelArabic(*selectedType_)
                                                                              : orderTypeLabel(*selectedType_))
                                                            : QString()));
    createButton_->setEnabled(!submitting_ && hasSelection() && !returnable_.isEmpty() && selectedType_.has_value());
}

}  // namespace orvo

#include "moc_return_refund_dialog.cpp"
