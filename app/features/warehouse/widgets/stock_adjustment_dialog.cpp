/*
 * Lets the user correct one product's stock in one warehouse, by entering either a counted total
 * or a signed change. The constructor builds the widgets, and from then on a change of warehouse,
 * mode or entry updates the members first and then calls refreshLook, which redraws from them.
 * fittingNewStock is the shared rule: updatePreview uses it to show the result and
 * handleAdjustment to refuse an entry. Stock is read and written directly on the UI thread, so no
 * answer can arrive late for a warehouse that is no longer chosen. Confirming validates, calls the
 * service, and accepts the dialog if nothing was thrown.
 */
#include "app/features/warehouse/widgets/stock_adjustment_dialog.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/warehouse/services/warehouse_stock_service.h"
#include "app/features/warehouse/widgets/transfer_dialog_parts.h"
#include "app/features/warehouse/widgets/transfer_input.h"
#include "app/widgets/warehouse_selector.h"
#include "app/l10n/program_language.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/utils/search_text.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/text_look.h"

#include <QFrame>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

// Takes the sign alone: -1 gives the error colour, 0 the warning colour, 1 the success colour.
// Callers pass the result through readableTone before using it for text.
QColor stockColour(qint64 value)
{
    if (value < 0) return appColors().error;
    if (value == 0) return appColors().warningDark;
    return appColors().success;
}

}  // namespace

StockAdjustmentDialog::StockAdjustmentDialog(AppDatabase& db, QString productId, const QString& productName,
                                             std::optional<QString> warehouseId, QWidget* parent)
    : QDialog(parent), db_(db), productId_(std::move(productId)), selectedWarehouseId_(std::move(warehouseId))
{
    setObjectName(QStringLiteral("stockAdjustmentDialog"));
    setModal(true);
    setWindowTitle(dialogText("Stock Adjustment: ", "تعديل المخزون: ") + productName);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(dialogText("Stock Adjustment: ", "تعديل المخزون: ") + productName, this);
    title->setTextFormat(Qt::PlainText);  // the product's typed name, never markup
    QFont bold = title->font();
    bold.setBold(true);
    // QFont::pixelSize() is -1 for a font set in points, so the real size is taken from QFontInfo;
    // 15 pixels become 18.
    bold.setPixelSize(qRound(QFontInfo(bold).pixelSize() * 1.2));
    title->setFont(bold);
    layout->addWidget(title);
    // Must come before any load or redraw, because both reach the labels, field and buttons it
    // creates. The closing refreshLook covers the case of no preselected warehouse, where
    // loadCurrentStock has not redrawn.
    buildContent();
    if (selectedWarehouseId_) loadCurrentStock();
    refreshLook();
}

void StockAdjustmentDialog::buildContent()
{
    // Relies on the constructor having already set a QVBoxLayout on the dialog; the cast does not
    // check this.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    // The callback is handed to the selector, so it goes through a guarded pointer that becomes
    // null once the dialog is destroyed.
    QPointer<StockAdjustmentDialog> self(this);
    selector_ = new WarehouseSelector(db_,
                                      {.selectedWarehouseId = selectedWarehouseId_,
                                       .onChanged = [self](const std::optional<QString>& id) {
                                           if (self) self->handleWarehouseChanged(id);
                                       },
                                       .isRequired = true,
                                       .label = dialogText("Warehouse", "المستودع")},
                                      this);
    layout->addWidget(selector_);

    modeAndCard_ = new QWidget(this);
    auto* inner = new QVBoxLayout(modeAndCard_);
    inner->setContentsMargins(0, 8, 0, 0);
    auto* modes = new QHBoxLayout;
    modes->setSpacing(0);
    newTotalButton_ = new QPushButton(dialogText("New Total", "إجمالي جديد"), modeAndCard_);
    adjustmentButton_ = new QPushButton(dialogText("Adjustment", "تعديل"), modeAndCard_);
    for (QPushButton* b : {newTotalButton_, adjustmentButton_}) {
        b->setCursor(Qt::PointingHandCursor);
        modes->addWidget(b, 1);
    }
    connect(newTotalButton_, &QPushButton::clicked, this, [this] { toggleMode(true); });
    connect(adjustmentButton_, &QPushButton::clicked, this, [this] { toggleMode(false); });
    inner->addLayout(modes);
    auto* card = new QFrame(modeAndCard_);
    card->setObjectName(QStringLiteral("stockCard"));
    // The rule names the card, because QLabel is itself a QFrame and a plain QFrame rule would
    // also give the labels inside the background and rounded corners.
    card->setStyleSheet(QStringLiteral("QFrame#stockCard { background: %1; border-radius: 8px; }")
                            .arg(appColors().surfaceVariant.name()));
    auto* cardLayout = new QVBoxLayout(card);
    currentLabel_ = new QLabel(card);
    amountLabel_ = new QLabel(card);
    newStockLabel_ = new QLabel(card);
    for (QLabel* l : {currentLabel_, amountLabel_, newStockLabel_}) cardLayout->addWidget(l);
    inner->addWidget(card);
    layout->addWidget(modeAndCard_);

    quantityLabel_ = new QLabel(this);
    quantity_ = new QLineEdit(this);
    quantity_->setObjectName(QStringLiteral("quantityField"));
    quantityHelp_ = new QLabel(this);
    quantityHelp_->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(appColors().textSecondary.name()));
    // Text set from code updates the preview just as typing does; toggleMode blocks this signal
    // while it clears the field.
    connect(quantity_, &QLineEdit::textChanged, this, [this] { updatePreview(); });
    layout->addWidget(quantityLabel_);
    layout->addWidget(quantity_);
    layout->addWidget(quantityHelp_);

    layout->addWidget(new QLabel(dialogText("Reason *", "السبب *"), this));
    reason_ = new QPlainTextEdit(this);
    reason_->setObjectName(QStringLiteral("reasonField"));
    TextLook::fitLines(reason_, 3);
    layout->addWidget(reason_);
    auto* reasonHelp = new QLabel(dialogText("Required: Explain why this adjustment is needed", "مطلوب: اشرح سبب الحاجة إلى هذا التعديل"), this);
    reasonHelp->setStyleSheet(quantityHelp_->styleSheet());
    layout->addWidget(reasonHelp);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(dialogText("Cancel", "إلغاء"), this);
    // A text button beside the raised one that confirms.
    cancel_->setProperty("variant", QStringLiteral("text"));
    confirm_ = new QPushButton(this);
    confirm_->setObjectName(QStringLiteral("confirmButton"));
    // Enter in the quantity field triggers this button; in the reason box it starts a new line.
    confirm_->setDefault(true);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm_, &QPushButton::clicked, this, &StockAdjustmentDialog::handleAdjustment);
    buttons->addWidget(cancel_);
    buttons->addWidget(confirm_);
    layout->addLayout(buttons);
    setMinimumWidth(420);
}

std::optional<qint64> StockAdjustmentDialog::parseWholeNumber(const QString& text)
{
    return TransferInput::parseWholeNumber(text);
}

// A failed read is logged and leaves currentStock_ as it was, which is 0 after a warehouse change.
// The preview is recomputed either way, so text already in the field is measured against the
// figure now held.
void StockAdjustmentDialog::loadCurrentStock()
{
    if (!selectedWarehouseId_) return;
    try {
        currentStock_ = WarehouseStockService(db_).getWarehouseStock(productId_, *selectedWarehouseId_);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error loading current stock"), error);
    }
    updatePreview();
}

void StockAdjustmentDialog::updatePreview()
{
    previewStock_ = fittingNewStock(parseWholeNumber(quantity_->text()));
    refreshLook();
}

// Returns the stock that the entry would lead to, or nothing. With 10 in stock, an entry of 7
// gives stock 7 and change -3 as a new total, but stock 17 and change 7 as an adjustment. The sign
// is not judged here: 5 in stock and an adjustment of -8 give -3.
std::optional<qint64> StockAdjustmentDialog::fittingNewStock(const std::optional<qint64>& entered) const
{
    // Beyond what the server holds there is no new figure (the entry is checked
    // first, so the sums below cannot overflow).
    using Stock = WarehouseStockService;
    if (!entered || !Stock::fitsServer(*entered) || !Stock::fitsServer(currentStock_)) return std::nullopt;
    const qint64 stock = newTotalMode_ ? *entered : currentStock_ + *entered;
    const qint64 change = newTotalMode_ ? *entered - currentStock_ : *entered;
    // Two figures that each fit can still add or subtract to one that does not, so the results are
    // tested as well.
    if (!Stock::fitsServer(stock) || !Stock::fitsServer(change)) return std::nullopt;
    return stock;
}

// Reads the field afresh, with unreadable text counted as 0, which in new total mode would come
// out as minus the current stock. The subtraction relies on the entry having passed
// fittingNewStock: refreshLook knows this from previewStock_ being set, and handleAdjustment makes
// that check before calling here.
qint64 StockAdjustmentDialog::adjustmentAmount() const
{
    const qint64 n = parseWholeNumber(quantity_->text()).value_or(0);
    return newTotalMode_ ? n - currentStock_ : n;
}

// The same number means different things in the two modes, so the entry is dropped; clicking the
// half that is already active clears it as well. With the field's signals blocked, updatePreview
// does not run, which is why the preview is reset by hand.
void StockAdjustmentDialog::toggleMode(bool newTotal)
{
    newTotalMode_ = newTotal;
    quantity_->blockSignals(true);
    quantity_->clear();
    quantity_->blockSignals(false);
    previewStock_.reset();
    refreshLook();
}

void StockAdjustmentDialog::setQuantityText(const QString& text) { quantity_->setText(text); }

void StockAdjustmentDialog::setReasonText(const QString& text) { reason_->setPlainText(text); }

// The old figures are cleared and drawn before the load, so a failed read shows 0 rather than the
// previous warehouse's stock. The typed entry is kept: 5 as an adjustment against a warehouse
// holding 20 previews 25 after loading.
void StockAdjustmentDialog::handleWarehouseChanged(const std::optional<QString>& id)
{
    selectedWarehouseId_ = id;
    currentStock_ = 0;
    previewStock_.reset();
    refreshLook();
    if (id) loadCurrentStock();
}

void StockAdjustmentDialog::refreshLook()
{
    modeAndCard_->setVisible(selectedWarehouseId_.has_value());
    const QColor primary = palette().color(QPalette::Highlight);
    auto half = [&](QPushButton* b, bool active, bool left) {
        const QString radius = left ? QStringLiteral("border-top-left-radius: 6px; border-bottom-left-radius: 6px;")
                                    : QStringLiteral("border-top-right-radius: 6px; border-bottom-right-radius: 6px;");
        // The active half writes in the colour made for the primary fill (dark on the dark theme's light grey).
        b->setStyleSheet(active ? QStringLiteral("QPushButton { background: %1; color: %3; font-weight: bold; "
                                                 "border: 1px solid %1; padding: 6px; %2 }")
                                      .arg(primary.name(), radius, palette().color(QPalette::HighlightedText).name())
                                : QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; "
                                                 "padding: 6px; %4 }")
                                      .arg(appColors().surfaceVariant.name(), appColors().textSecondary.name(),
                                           appColors().border.name(), radius));
    };
    half(newTotalButton_, newTotalMode_, true);
    half(adjustmentButton_, !newTotalMode_, false);
    const QString big = QStringLiteral("font-weight: bold; font-size: 16px; color: %1;");
    currentLabel_->setText(dialogText("Current Stock: %1", "المخزون الحالي: %1").arg(currentStock_));
    currentLabel_->setStyleSheet(big.arg(readableTone(stockColour(currentStock_), palette().color(QPalette::Window), 5.0).name()));
    amountLabel_->setVisible(previewStock_.has_value());
    newStockLabel_->setVisible(previewStock_.has_value());
    if (previewStock_) {
        const qint64 amount = adjustmentAmount();
        // QString::number writes a minus but no plus, so the plus is added here: 10 in stock
        // counted as 12 shows +2, counted as 7 shows -3, and counted as 10 shows +0. In adjustment
        // mode the typed text is shown, passed through latinNumberText.
        const QString shown = newTotalMode_ ? (amount >= 0 ? QStringLiteral("+") : QString()) + QString::number(amount)
                                            : (quantity_->text().isEmpty() ? QStringLiteral("0") : latinNumberText(quantity_->text()));
        amountLabel_->setText(dialogText("Adjustment: ", "التعديل: ") + shown);
        amountLabel_->setStyleSheet(QStringLiteral("font-size: 14px; color: %1;").arg(appColors().textSecondary.name()));
        newStockLabel_->setText(dialogText("New Stock: %1", "المخزون الجديد: %1").arg(*previewStock_));
        // Deepened as the current stock's is: the plain green read at 2.4:1 on the light card.
        newStockLabel_->setStyleSheet(
            big.arg(readableTone(stockColour(*previewStock_), palette().color(QPalette::Window), 5.0).name()));
    }
    quantityLabel_->setText(newTotalMode_ ? dialogText("New Stock Quantity", "كمية المخزون الجديدة") : dialogText("Adjustment Amount", "مقدار التعديل"));
    quantityHelp_->setText(newTotalMode_ ? dialogText("Enter the physical stock count", "أدخل العدد الفعلي للمخزون")
                                         : dialogText("Use + for increase, - for decrease", "استخدم + للزيادة و - للنقص"));
    quantity_->setPlaceholderText(newTotalMode_ ? dialogText("Enter the actual physical count", "أدخل العدد الفعلي")
                                                : dialogText("Enter positive to increase, negative to decrease", "أدخل قيمة موجبة للزيادة وسالبة للنقص"));
    confirm_->setText(isLoading_ ? QStringLiteral("...")
                                 : (newTotalMode_ ? dialogText("Update Qty", "تحديث الكمية") : dialogText("Apply Adjustment", "تطبيق التعديل")));
    confirm_->setEnabled(!isLoading_);
    cancel_->setEnabled(!isLoading_);
}

void StockAdjustmentDialog::showError(const QString& message)
{
    lastError_ = message;
    EnhancedSnackBar::showError(this, message);
}

// Checks run from the warehouse to the reason, and the first failure shows its message and leaves
// the dialog open with its entries. The service is not called until all have passed.
void StockAdjustmentDialog::handleAdjustment()
{
    if (isLoading_) return;
    if (!selectedWarehouseId_) return showError(dialogText("Please select a warehouse", "يرجى اختيار مستودع"));
    const auto n = parseWholeNumber(quantity_->text());
    if (!n) {
        return showError(newTotalMode_ ? dialogText("Please enter a valid new stock quantity", "يرجى إدخال كمية مخزون جديدة صحيحة")
                                       : dialogText("Please enter a valid adjustment amount", "يرجى إدخال مقدار تعديل صحيح"));
    }
    if (!fittingNewStock(n)) {
        return showError(inProgramLanguage("The quantity is too large", "الكمية كبيرة جداً"));
    }
    // A count of what is on the shelf is never below nothing.
    if (newTotalMode_ && *n < 0) {
        return showError(inProgramLanguage("The counted stock cannot be negative",
                                           "لا يمكن أن يكون المخزون المعدود سالباً"));
    }
    // A count equal to the stock shown, or an adjustment of 0, stops here and writes nothing.
    if (adjustmentAmount() == 0) return showError(dialogText("No change in stock quantity", "لا يوجد تغيير في كمية المخزون"));
    const QString reason = reason_->toPlainText().trimmed();
    if (reason.isEmpty()) return showError(dialogText("Please provide a reason for the adjustment", "يرجى ذكر سبب التعديل"));
    isLoading_ = true;
    refreshLook();
    try {
        WarehouseStockService service(db_);
        // A count goes as the total, so a sale since the dialog read the stock is kept.
        if (newTotalMode_) (void)service.adjustStockToCount(productId_, *selectedWarehouseId_, *n, reason);
        else service.adjustStock(productId_, *selectedWarehouseId_, *n, reason);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error adjusting stock"), error);
        // Cleared before the redraw so both buttons come back and the user can retry with the same
        // entries. On success it stays set, which blocks a second adjustment from this dialog.
        isLoading_ = false;
        refreshLook();
        return showError(dialogText("Failed to adjust stock: ", "فشل تعديل المخزون: ") + QString::fromUtf8(error.what()));
    }
    // The message belongs on the opener because this dialog closes first; with no parent the
    // dialog closes without one.
    QWidget* opener = parentWidget();
    accept();
    if (opener)
        EnhancedSnackBar::showSuccessOnceDurable(opener, db_.connection().whenDurable(),
                                                 dialogText("Stock adjusted successfully", "تم تعديل المخزون بنجاح"));
}

}  // namespace orvo

#include "moc_stock_adjustment_dialog.cpp"
