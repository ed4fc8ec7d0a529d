/*
 * Lets the user enter how much of each line of a transfer has arrived and saves the figures
 * together with a new status. The lines are loaded in the constructor, before the layout, and each
 * gets a chip and a field whose positions match its index in lines_. The steppers and the "All"
 * button write into the field, and its textChanged signal recolours the line, so the field's text
 * is the one source for the received figure. Confirming checks each line, then either saves as
 * partially received or first asks which status to use.
 */
#include "app/features/warehouse/widgets/partial_receive_dialog.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/tables/catalogue_tables.h"
#include "app/features/warehouse/services/transfer_service.h"
#include "app/features/warehouse/widgets/transfer_dialog_parts.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/utils/search_text.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

namespace orvo {

namespace {

// The word on a line's chip and the base colour of its state. refreshLine deepens the colour for
// the ground it is drawn on.
struct LineTone {
    QString text;
    QColor color;
};

// The order of the tests matters, since a full line also has more than 0 received. With 10
// shipped, 10 gives "Full", 4 gives "Partial" and 0 gives "Pending". A figure above the shipped
// one shows as "Full" here and is refused on saving.
LineTone toneOf(qint64 received, qint64 shipped)
{
    if (received >= shipped) return {dialogText("Full", "كامل"), QColor(0x4C, 0xAF, 0x50)};
    if (received > 0) return {dialogText("Partial", "جزئي"), QColor(0xFF, 0x98, 0x00)};
    return {dialogText("Pending", "معلّق"), QColor(0x9E, 0x9E, 0x9E)};
}

// Shared by the header's style sheet and the tones worked out for its words, so that the text is
// matched to the band it really stands on.
const QColor kHeaderBand(0xFF, 0xF3, 0xE0);

// Builds a small label with its number below. Both take their hue from `color`, the label in a
// fainter shade.
QWidget* quantityInfo(QWidget* parent, const QString& label, qint64 value, const QColor& color)
{
    auto* box = new QWidget(parent);
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // The colours keep their hue but deepen until their small text reads.
    const QColor ground = dialogSurface();
    QColor faded = color;
    // The faded colour is translucent, so it is laid over the ground first; readability is then
    // judged on the colour the eye would see.
    faded.setAlphaF(0.7);
    auto* l = new QLabel(label, box);
    l->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(readableTone(toneOver(faded, ground), ground).name()));
    auto* v = new QLabel(QString::number(value), box);
    v->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(readableTone(color, ground).name()));
    col->addWidget(l);
    col->addWidget(v);
    return box;
}

}  // namespace

PartialReceiveDialog::PartialReceiveDialog(AppDatabase& db, QString transferOrderId, QWidget* parent)
    : QDialog(parent), db_(db), orderId_(std::move(transferOrderId))
{
    setObjectName(QStringLiteral("partialReceiveDialog"));
    setWindowTitle(dialogText("Partial Receive", "استلام جزئي"));
    standOnDialogSurface(this);
    setFixedWidth(500);
    setMaximumHeight(600);
    // Must come before the layout: whether lines_ is empty decides between the list and the "No
    // items" text, and buildLineItem reads the product names.
    loadTransferData();

    auto* layout = new QVBoxLayout(this);
    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("partialHeader"));
    header->setStyleSheet(QStringLiteral("QFrame#partialHeader { background: %1; border-radius: 12px; }").arg(kHeaderBand.name()));
    auto* headRow = new QHBoxLayout(header);
    auto* icon = new QLabel(header);
    icon->setPixmap(MaterialIcons::pixmap(0xe179, QColor(0xFF, 0x98, 0x00), 24));
    headRow->addWidget(icon);
    auto* titles = new QVBoxLayout;
    auto* title = new QLabel(dialogText("Partial Receive", "استلام جزئي"), header);
    // The band stays light in the dark theme too: its words are dark on it.
    title->setStyleSheet(QStringLiteral("color: %1; font-weight: bold; font-size: 16px;")
                             .arg(readableTone(QColor(0xE6, 0x51, 0x00), kHeaderBand).name()));
    auto* subtitle = new QLabel(dialogText("Enter the quantity received for each item", "أدخل الكمية المستلمة لكل عنصر"), header);
    subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(readableTone(QColor(0x75, 0x75, 0x75), kHeaderBand).name()));
    titles->addWidget(title);
    titles->addWidget(subtitle);
    headRow->addLayout(titles, 1);
    auto* close = new QToolButton(header);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setIcon(MaterialIcons::icon(0xe5cd, readableTone(QColor(0x75, 0x75, 0x75), kHeaderBand, 3.0), 18));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    headRow->addWidget(close);
    layout->addWidget(header);

    // An empty transfer and a failed load both end here. The confirm button stays, but with no
    // lines nothing counts as received, so saving stops at the "at least one" message.
    if (lines_.empty()) {
        auto* none = new QLabel(dialogText("No items found in this transfer", "لا توجد عناصر في هذا النقل"), this);
        none->setObjectName(QStringLiteral("emptyText"));
        none->setAlignment(Qt::AlignCenter);
        none->setStyleSheet(QStringLiteral("color: %1; padding: 24px;").arg(appColors().textSecondary.name()));
        layout->addWidget(none);
    } else {
        auto* scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        // The lines fit the dialog's width; only the list scrolls, downwards.
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* listBox = new QWidget(scroll);
        auto* list = new QVBoxLayout(listBox);
        for (int i = 0; i < int(lines_.size()); ++i) {
            if (i > 0) {
                auto* divider = new QFrame(listBox);
                divider->setFrameShape(QFrame::HLine);
                list->addWidget(divider);
            }
            // Called once for each line, in ascending order, because buildLineItem appends to
            // chips_ and fields_. That is what makes one index valid for all three lists.
            list->addWidget(buildLineItem(i));
        }
        list->addStretch(1);
        scroll->setWidget(listBox);
        layout->addWidget(scroll, 1);
    }

    // The light blue note with its information icon before the words.
    auto* infoBox = new QFrame(this);
    infoBox->setObjectName(QStringLiteral("pendingNote"));
    infoBox->setStyleSheet(QStringLiteral("QFrame#pendingNote { background: #E3F2FD; border: 1px solid #2196F3; border-radius: 8px; }"));
    auto* infoRow = new QHBoxLayout(infoBox);
    infoRow->setContentsMargins(8, 8, 8, 8);
    auto* infoIcon = new QLabel(infoBox);
    infoIcon->setObjectName(QStringLiteral("pendingNoteIcon"));
    infoIcon->setPixmap(MaterialIcons::pixmap(0xe88e, QColor(0x19, 0x76, 0xD2), 20));
    infoRow->addWidget(infoIcon, 0, Qt::AlignTop);
    auto* info = new QLabel(
        dialogText("Items not fully received will remain pending. You can receive the remaining items later.", "ستبقى العناصر غير المستلمة بالكامل معلّقة. يمكنك استلام العناصر المتبقية لاحقاً."), infoBox);
    info->setWordWrap(true);
    info->setStyleSheet(QStringLiteral("color: #1565C0; background: transparent;"));
    infoRow->addWidget(info, 1);
    layout->addWidget(infoBox);

    const DialogButtons buttons =
        makeDialogButtons(this, dialogText("Confirm Partial Receive", "تأكيد الاستلام الجزئي"), QStringLiteral("confirmPartialReceive"));
    // Both buttons are kept because they are disabled during a save and enabled again if it fails.
    cancel_ = buttons.cancel;
    confirm_ = buttons.confirm;
    confirm_->setIcon(MaterialIcons::icon(0xe5ca, Qt::white, 18));
    // Orange deep enough for its white words.
    confirm_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 6px; "
                                           "padding: 6px 12px; }")
                                .arg(readableTone(QColor(0xFF, 0x98, 0x00), Qt::white).name()));
    connect(confirm_, &QPushButton::clicked, this, &PartialReceiveDialog::saveAndMarkPartialReceived);
    layout->addWidget(buttons.box);
}

// Reads the lines and a name for each distinct product. Two lines of one product cause a single
// lookup, and a product that is not found is listed as "Unknown Product".
void PartialReceiveDialog::loadTransferData()
{
    try {
        lines_ = TransferService(db_).getTransferOrderLines(orderId_);
        for (const auto& line : lines_) {
            if (productNames_.contains(line.productId)) continue;
            const auto product = db_.products().selectOne(QStringLiteral("WHERE id = ?"), {line.productId});
            productNames_.insert(line.productId, product ? product->name : dialogText("Unknown Product", "منتج غير معروف"));
        }
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error loading transfer data"), error);
        // Drops lines that were read before a later lookup failed, so the dialog shows the empty
        // text rather than a list with missing names.
        lines_.clear();
        // Shown on the parent, since this runs in the constructor, before the dialog itself is on
        // screen.
        EnhancedSnackBar::showError(parentWidget(), dialogText("Failed to load transfer data", "فشل تحميل بيانات النقل"));
    }
}

// Builds the row of one line and registers its chip and field under the index `i`. The handlers
// capture that index, which stays valid because lines_ does not change after the constructor has
// loaded it.
QWidget* PartialReceiveDialog::buildLineItem(int i)
{
    const auto& line = lines_[std::size_t(i)];
    auto* block = new QWidget;
    auto* col = new QVBoxLayout(block);
    auto* top = new QHBoxLayout;
    auto* name = atReadingStart(new QLabel(productNames_.value(line.productId), block));
    name->setStyleSheet(QStringLiteral("font-weight: 600;"));
    top->addWidget(name, 1);
    auto* chip = new QLabel(block);
    chips_.push_back(chip);
    top->addWidget(chip);
    col->addLayout(top);
    auto* row = new QHBoxLayout;
    row->addWidget(quantityInfo(block, dialogText("Requested", "المطلوب"), line.quantity, appColors().textSecondary));
    row->addWidget(quantityInfo(block, dialogText("Shipped", "المشحون"), shippedOf(i), QColor(0x21, 0x96, 0xF3)));
    row->addStretch(1);
    auto* received = new QLabel(dialogText("Received", "المستلم"), block);
    row->addWidget(received);
    auto* minus = new QToolButton(block);
    minus->setIcon(MaterialIcons::icon(0xe15d, appColors().textSecondary, 18));
    minus->setAutoRaise(true);
    // Starts from the quantity already recorded, so the user edits a total, not an addition. With
    // 4 of 10 in and 3 more arriving, the field should read 7, and that total is compared with the
    // shipped quantity.
    auto* field = new QLineEdit(line.quantityReceived > 0 ? QString::number(line.quantityReceived) : QStringLiteral("0"),
                                block);
    field->setFixedWidth(60);
    field->setAlignment(Qt::AlignCenter);
    // Western or Arabic-Indic digits: both are what a keyboard types for a number.
    field->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9\\x{0660}-\\x{0669}\\x{06F0}-\\x{06F9}]*")), field));
    fields_.push_back(field);
    auto* plus = new QToolButton(block);
    plus->setIcon(MaterialIcons::icon(0xe148, appColors().textSecondary, 18));
    plus->setAutoRaise(true);
    auto* all = new QPushButton(dialogText("All", "الكل"), block);
    all->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; "
                                      "font-weight: bold; padding: 4px 8px; min-height: 0; }")
                           .arg(readableTone(QColor(0x4C, 0xAF, 0x50), dialogSurface()).name()));
    row->addWidget(minus);
    row->addWidget(field);
    row->addWidget(plus);
    row->addWidget(all);
    col->addLayout(row);
    connect(minus, &QToolButton::clicked, this, [this, i] { stepLine(i, -1); });
    connect(plus, &QToolButton::clicked, this, [this, i] { stepLine(i, 1); });
    connect(all, &QPushButton::clicked, this, [this, i] { receiveAllOf(i); });
    connect(field, &QLineEdit::textChanged, this, [this, i] { refreshLine(i); });
    // The first text was set before textChanged was connected, so the chip and colours need this
    // one direct call. It has to follow both push_back calls, as refreshLine looks the widgets up
    // by index.
    refreshLine(i);
    return block;
}

// The quantity a line is measured against. A line with no shipped figure falls back on the
// requested one: requested 10 and shipped 0 gives 10, while requested 10 and shipped 8 gives 8.
qint64 PartialReceiveDialog::shippedOf(int i) const
{
    const auto& line = lines_.at(std::size_t(i));
    return line.quantityShipped > 0 ? line.quantityShipped : line.quantity;
}

// Reads the figure from the field each time, so there is no second copy to keep in step. The text
// goes through latinNumberText first because toLongLong does not read Arabic-Indic digits. An
// empty field counts as 0, and a number too long for qint64 becomes the largest value, which the
// check on saving then refuses as more than was shipped.
qint64 PartialReceiveDialog::receivedOf(int i) const
{
    bool ok = false;
    const QString text = fields_.at(std::size_t(i))->text();
    const qint64 value = latinNumberText(text).toLongLong(&ok);
    if (ok) return value;
    // Digits past what a number holds are more than was shipped, not nothing.
    return text.isEmpty() ? 0 : std::numeric_limits<qint64>::max();
}

QString PartialReceiveDialog::chipText(int i) const { return chips_.at(std::size_t(i))->text(); }

// Steps stay between 0 and the shipped quantity: with 8 shipped, plus does nothing at 8 and minus
// does nothing at 0. If a larger number was typed, plus is idle and minus still takes one off.
// setText triggers refreshLine through textChanged.
void PartialReceiveDialog::stepLine(int i, int delta)
{
    const qint64 r = receivedOf(i);
    if (delta < 0 && r > 0) fields_[std::size_t(i)]->setText(QString::number(r - 1));
    if (delta > 0 && r < shippedOf(i)) fields_[std::size_t(i)]->setText(QString::number(r + 1));
}

// Fills in the quantity shippedOf gives, so on a line without a shipped figure it takes the
// requested one.
void PartialReceiveDialog::receiveAllOf(int i) { fields_[std::size_t(i)]->setText(QString::number(shippedOf(i))); }

// Recolours the chip and the field from the current text. It runs on each change of the field,
// whether typed or set by a button.
void PartialReceiveDialog::refreshLine(int i)
{
    const LineTone tone = toneOf(receivedOf(i), shippedOf(i));
    QColor soft = tone.color;
    // The chip's background is a 15 percent wash of its colour. The style sheet gets the
    // translucent colour, but the word's tone is worked out against the wash laid over the
    // dialog's surface.
    soft.setAlphaF(0.15);
    auto* chip = chips_[std::size_t(i)];
    chip->setText(tone.text);
    const QColor ground = dialogSurface();
    chip->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 2px 8px; "
                                       "font-weight: bold;")
                            .arg(readableTone(tone.color, toneOver(soft, ground)).name(), soft.name(QColor::HexArgb)));
    // The field has a ground of its own, the palette's Base, so its tone is worked out separately
    // from the chip's.
    fields_[std::size_t(i)]->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;")
                                               .arg(readableTone(tone.color, palette().color(QPalette::Base)).name()));
}

// Checks the lines in one pass and picks the status. With 10 and 5 shipped, entering 10 and 3
// saves at once as "partial_received", 10 and 5 asks the user first, and 10 and 6 is refused with
// the product's name. Nothing is written until the whole pass succeeds.
void PartialReceiveDialog::saveAndMarkPartialReceived()
{
    if (saving_) return;
    bool anyReceived = false;
    bool anyShort = false;
    for (int i = 0; i < lineCount(); ++i) {
        const qint64 r = receivedOf(i);
        const qint64 s = shippedOf(i);
        if (r > s) {
            EnhancedSnackBar::showError(this, dialogText("Received quantity cannot exceed shipped quantity for ", "لا يمكن أن تتجاوز الكمية المستلمة الكمية المشحونة للمنتج ") +
                                                  productNames_.value(lines_[std::size_t(i)].productId));
            return;
        }
        anyReceived = anyReceived || r > 0;
        anyShort = anyShort || r < s;
    }
    // Saving with zeros throughout would change the status although nothing arrived, so at least
    // one line must be above 0.
    if (!anyReceived) {
        EnhancedSnackBar::showError(this, dialogText("Please enter at least one received quantity", "يرجى إدخال كمية مستلمة واحدة على الأقل"));
        return;
    }
    if (anyShort) updateLineQuantitiesAndStatus(QStringLiteral("partial_received"));
    else askFullyReceived();
}

// Asks which status to store when no line is short. Both answers save the same quantities and
// differ in the status alone.
void PartialReceiveDialog::askFullyReceived()
{
    auto* ask = new QDialog(this);
    ask->setObjectName(QStringLiteral("fullyReceivedDialog"));
    ask->setAttribute(Qt::WA_DeleteOnClose);
    ask->setWindowTitle(dialogText("All Items Fully Received", "تم استلام جميع العناصر بالكامل"));
    auto* layout = new QVBoxLayout(ask);
    auto* title = new QLabel(dialogText("All Items Fully Received", "تم استلام جميع العناصر بالكامل"), ask);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px;"));
    layout->addWidget(title);
    auto* text = new QLabel(dialogText("All items have been fully received. Would you like to mark this as "
                                       "\"Received\" instead of \"Partially Received\"?",
                                       "تم استلام جميع العناصر بالكامل. هل تريد تعليم هذا النقل \"مستلم\" "
                                       "بدلاً من \"مستلم جزئياً\"؟"),
                            ask);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(ask);
    auto* keep = new QPushButton(dialogText("Keep as Partial", "إبقاء كجزئي"));
    keep->setObjectName(QStringLiteral("keepAsPartial"));
    keep->setProperty("variant", QStringLiteral("text"));
    buttons->addButton(keep, QDialogButtonBox::RejectRole);
    auto* mark = buttons->addButton(dialogText("Mark as Received", "تعليم كمستلم"), QDialogButtonBox::AcceptRole);
    mark->setObjectName(QStringLiteral("markAsReceived"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, ask, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, ask, &QDialog::reject);
    // The answer arrives after this method has returned, so the handler checks that the receive
    // dialog still exists.
    QPointer<PartialReceiveDialog> self(this);
    // finished covers accepting and rejecting alike. Dismissing the question with Escape is a
    // rejection too, so it saves as "partial_received" rather than cancelling the save.
    connect(ask, &QDialog::finished, this, [self](int result) {
        if (self) {
            self->updateLineQuantitiesAndStatus(result == QDialog::Accepted ? QStringLiteral("received")
                                                                            : QStringLiteral("partial_received"));
        }
    });
    ask->resize(420, ask->sizeHint().height());
    ask->open();
}

// Writes the received figures and the status, then closes the dialog. Expects figures that
// saveAndMarkPartialReceived has already checked, as it makes no check of its own.
void PartialReceiveDialog::updateLineQuantitiesAndStatus(const QString& status)
{
    // Set before the write, so that a further call of saveAndMarkPartialReceived returns at once.
    saving_ = true;
    confirm_->setEnabled(false);
    cancel_->setEnabled(false);
    confirm_->setText(dialogText("Saving...", "جارٍ الحفظ..."));
    std::vector<std::pair<qint64, qint64>> received;
    // Pairs each line's id with its received total. Lines left at 0 are included, so the service
    // gets the complete set.
    for (int i = 0; i < lineCount(); ++i) received.emplace_back(lines_[std::size_t(i)].id, receivedOf(i));
    try {
        // Quantities and status travel in one call, and a failure of either reaches the catch
        // block below.
        TransferService(db_).receiveTransferOrder(orderId_, received, status);
        // The dialog is about to close, so the message belongs on the parent; the dialog itself is
        // the fallback when it has none.
        QWidget* owner = parentWidget() ? parentWidget() : this;
        EnhancedSnackBar::showSuccessOnceDurable(owner, db_.connection().whenDurable(),
                                                 status == QLatin1String("received")
                                                     ? dialogText("Transfer marked as received", "تم تعليم النقل كمستلم")
                                                     : dialogText("Transfer marked as partially received", "تم تعليم النقل كمستلم جزئياً"));
        accept();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error updating transfer"), error);
        // Puts back the flag, both buttons and the caption set at the start. The fields were not
        // touched, so the user can try again with the same figures.
        saving_ = false;
        confirm_->setEnabled(true);
        cancel_->setEnabled(true);
        confirm_->setText(dialogText("Confirm Partial Receive", "تأكيد الاستلام الجزئي"));
        EnhancedSnackBar::showError(this, dialogText("Failed to update transfer: ", "فشل تحديث النقل: ") + QString::fromUtf8(error.what()));
    }
}

}  // namespace orvo

#include "moc_partial_receive_dialog.cpp"
