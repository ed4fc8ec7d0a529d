/*
 * Builds the form and drives two flows over shared members. Choosing a source resets the stock
 * figure, advances stockSerial_ and starts a worker read whose callback redraws the label through
 * refreshStock. Confirming runs handleTransfer, which checks the warehouses, then the quantity,
 * and calls the transfer service on the UI thread. The ids sent are those in sourceId_ and
 * destinationId_, not a fresh reading of the selectors.
 */
#include "app/features/warehouse/widgets/quick_transfer_dialog.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/warehouse/services/transfer_service.h"
#include "app/features/warehouse/services/warehouse_stock_service.h"
#include "app/theme/readable_tone.h"
#include "app/features/warehouse/widgets/transfer_dialog_parts.h"
#include "app/features/warehouse/widgets/transfer_input.h"
#include "app/widgets/warehouse_selector.h"
#include "app/features/warehouse/widgets/worker_read.h"
#include "app/widgets/enhanced_snack_bar.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvo {

QuickTransferDialog::QuickTransferDialog(AppDatabase& db, QString productId, const QString& productName,
                                         QWidget* parent)
    : QDialog(parent), db_(db), productId_(std::move(productId))
{
    setObjectName(QStringLiteral("quickTransferDialog"));
    const QString heading = dialogText("Quick Transfer: ", "نقل سريع: ") + productName;
    setWindowTitle(heading);
    setMinimumWidth(420);
    auto* layout = new QVBoxLayout(this);
    addDialogTitle(this, layout, heading, 18);
    source_ = makeTransferWarehouseSelector(db_, dialogText("Source Warehouse", "المستودع المصدر"),
                                            [this](const std::optional<QString>& id) { handleSourceWarehouseChanged(id); },
                                            this);
    layout->addWidget(source_);
    stock_ = new QLabel(this);
    stock_->setObjectName(QStringLiteral("availableStock"));
    layout->addWidget(stock_);
    destination_ = makeTransferWarehouseSelector(db_, dialogText("Destination Warehouse", "المستودع الوجهة"),
                                                 [this](const std::optional<QString>& id) { destinationId_ = id; }, this);
    layout->addWidget(destination_);
    quantity_ = new QLineEdit(this);
    quantity_->setObjectName(QStringLiteral("quantityField"));
    quantity_->setPlaceholderText(dialogText("Quantity", "الكمية"));
    layout->addWidget(new QLabel(dialogText("Quantity", "الكمية"), this));
    layout->addWidget(quantity_);
    reason_ = addOptionalReasonField(this, layout);
    const DialogButtons buttons = makeDialogButtons(this, dialogText("Transfer", "نقل"), QStringLiteral("transferButton"));
    cancel_ = buttons.cancel;
    transfer_ = buttons.confirm;
    connect(transfer_, &QPushButton::clicked, this, &QuickTransferDialog::handleTransfer);
    layout->addWidget(buttons.box);
    refreshStock();
}

// The order matters: the serial must advance before loadSourceStock copies it, and the figure
// drops to 0 first so the old source's stock is not shown beside the new one. Clearing the source
// still advances the serial, which discards a read in progress without starting another.
void QuickTransferDialog::handleSourceWarehouseChanged(const std::optional<QString>& warehouseId)
{
    sourceId_ = warehouseId;
    availableStock_ = 0;
    ++stockSerial_;  // any figure still on its way is for another source
    refreshStock();
    if (sourceId_) loadSourceStock();
}

void QuickTransferDialog::loadSourceStock()
{
    // Choosing A takes serial 1 and B serial 2; if A's answer arrives after that, 1 no longer
    // equals stockSerial_ and the callback returns without touching the label or emitting
    // stockLoaded.
    const quint64 serial = stockSerial_;
    // The read runs off the UI thread, so it captures copies of both ids and uses the database
    // handed to it, not db_ or other members.
    const auto read = [product = productId_, warehouse = *sourceId_](AppDatabase& db) {
        return WarehouseStockService(db).getWarehouseStock(product, warehouse);
    };
    readOnWorker(this, db_.connection().path(), read, [this, serial](const QFuture<qint64>& figure) {
        if (serial != stockSerial_) return;
        try {
            // result() rethrows an exception from the worker, so it has to be called inside the
            // try. stockLoaded is emitted after a failed read too.
            availableStock_ = figure.result();
        } catch (const std::exception&) {
            // The figure keeps showing 0.
        }
        refreshStock();
        emit stockLoaded();
    });
}

void QuickTransferDialog::setDestinationWarehouse(const std::optional<QString>& warehouseId)
{
    destinationId_ = warehouseId;
    destination_->setSelectedWarehouseId(warehouseId);
}

// The label keeps text such as "Available Stock: 0" even while hidden, so the source is tested
// rather than the text.
QString QuickTransferDialog::stockText() const { return sourceId_ ? stock_->text() : QString(); }

QColor QuickTransferDialog::stockColor() const { return TransferInput::stockColor(availableStock_); }

void QuickTransferDialog::refreshStock()
{
    stock_->setVisible(sourceId_.has_value());
    stock_->setText(dialogText("Available Stock: ", "المخزون المتاح: ") + QString::number(availableStock_));
    stock_->setStyleSheet(QStringLiteral("font-weight: bold; color: %1;")
                              .arg(readableTone(stockColor(), palette().color(QPalette::Window)).name()));
}

void QuickTransferDialog::handleTransfer()
{
    if (loading_) return;
    // Has to pass before the transfer below, which dereferences both ids.
    if (!checkTransferWarehouses(this, sourceId_, destinationId_)) return;
    const auto quantity = TransferInput::parseQuantity(quantity_->text());
    if (!quantity) {
        EnhancedSnackBar::showError(this, dialogText("Please enter a valid quantity", "يرجى إدخال كمية صحيحة"));
        return;
    }
    const QString typed = reason_->toPlainText();
    // Stays true after a successful transfer, so a second call cannot send it again; the failure
    // path resets it to allow a retry with the entries still in place.
    loading_ = true;
    transfer_->setEnabled(false);
    cancel_->setEnabled(false);
    try {
        (void)TransferService(db_).quickTransfer(*sourceId_, *destinationId_, productId_, *quantity,
                                                 typed.isEmpty() ? QStringLiteral("Quick transfer") : typed);
        // The dialog is about to close, so the message goes on the parent when there is one.
        // accept() does not wait for the write to become durable; just the message is tied to
        // that.
        EnhancedSnackBar::showSuccessOnceDurable(parentWidget() ? parentWidget() : this, db_.connection().whenDurable(),
                                                 dialogText("Transfer completed successfully", "تم النقل بنجاح"));
        accept();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error transferring product"), error);
        loading_ = false;
        transfer_->setEnabled(true);
        cancel_->setEnabled(true);
        EnhancedSnackBar::showError(this, dialogText("Failed to transfer: ", "فشل النقل: ") + QString::fromUtf8(error.what()));
    }
}

}  // namespace orvo

#include "moc_quick_transfer_dialog.cpp"
