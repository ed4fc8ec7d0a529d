/*
 * Builds the form for a new transfer order and keeps one entry in lines_ for each product card on
 * screen. Changing the source sets the stock figures to zero, redraws the cards and starts a
 * worker read, whose answer is matched back by product. Adding or removing a line also ends in
 * refreshLines, which redraws the cards and lets the dialog grow. handleCreate checks the
 * warehouses, then the lines, then each quantity, and hands the order and its rows to
 * TransferService once they pass.
 */
#include "app/features/warehouse/widgets/create_transfer_order_dialog.h"


#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/warehouse/services/transfer_service.h"
#include "app/features/warehouse/services/warehouse_stock_service.h"
#include "app/features/warehouse/widgets/transfer_dialog_parts.h"
#include "app/features/warehouse/widgets/transfer_input.h"
#include "app/features/warehouse/widgets/transfer_product_picker.h"
#include "app/widgets/warehouse_selector.h"
#include "app/features/warehouse/widgets/worker_read.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/dialog_screen_fit.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

CreateTransferOrderDialog::CreateTransferOrderDialog(AppDatabase& db, QWidget* parent) : QDialog(parent), db_(db)
{
    setObjectName(QStringLiteral("createTransferOrderDialog"));
    setWindowTitle(dialogText("Create Transfer Order", "إنشاء أمر نقل"));
    standOnDialogSurface(this);
    setFixedWidth(500);
    auto* outer = new QVBoxLayout(this);
    addDialogTitle(this, outer, dialogText("Create Transfer Order", "إنشاء أمر نقل"), 18);
    auto* scroll = scroll_ = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* col = new QVBoxLayout(content);
    // The source goes through a handler because the stock figures depend on it. The destination
    // below affects nothing else on the form, so its callback just stores the id.
    source_ = makeTransferWarehouseSelector(db_, dialogText("Source Warehouse", "المستودع المصدر"),
                                            [this](const std::optional<QString>& id) { handleSourceWarehouseChanged(id); },
                                            content);
    destination_ = makeTransferWarehouseSelector(db_, dialogText("Destination Warehouse", "المستودع الوجهة"),
                                                 [this](const std::optional<QString>& id) { destinationId_ = id; }, content);
    col->addWidget(source_);
    col->addWidget(destination_);
    reason_ = addOptionalReasonField(content, col);
    auto* productsRow = new QHBoxLayout;
    auto* heading = new QLabel(dialogText("Products", "المنتجات"), content);
    heading->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px;"));
    productsRow->addWidget(heading, 1);
    addButton_ = new QPushButton(dialogText("Add Product", "إضافة منتج"), content);
    addButton_->setObjectName(QStringLiteral("addProductButton"));
    // The plus in the button's own ink: the grey of secondary text all but
    // vanished on the raised button's fill.
    addButton_->ensurePolished();
    addButton_->setIcon(MaterialIcons::icon(0xe145, addButton_->palette().color(QPalette::ButtonText), 18));
    connect(addButton_, &QPushButton::clicked, this, &CreateTransferOrderDialog::showProductSelector);
    productsRow->addWidget(addButton_);
    col->addLayout(productsRow);
    noLines_ = new QLabel(dialogText("No products added. Click \"Add Product\" to add items.", "لم تتم إضافة منتجات. انقر \"إضافة منتج\" لإضافة عناصر."), content);
    noLines_->setAlignment(Qt::AlignCenter);
    noLines_->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px; padding: 16px;")
                                .arg(appColors().surfaceVariant.name()));
    col->addWidget(noLines_);
    linesBox_ = new QVBoxLayout;
    col->addLayout(linesBox_);
    col->addStretch(1);
    scroll->setWidget(content);
    scroll->setMinimumHeight(380);
    outer->addWidget(scroll, 1);
    const DialogButtons buttons = makeDialogButtons(this, dialogText("Create", "إنشاء"), QStringLiteral("createButton"));
    cancelButton_ = buttons.cancel;
    createButton_ = buttons.confirm;
    connect(createButton_, &QPushButton::clicked, this, &CreateTransferOrderDialog::handleCreate);
    outer->addWidget(buttons.box);
    // Typing starts in the first field that takes it (the warehouse lists are
    // greyed while they load and when there is nothing to choose): the
    // source list once it has loaded, unless the user has moved on since.
    const auto focusFirst = [this] {
        auto* firstList = source_->findChild<QComboBox*>();
        if (firstList && firstList->isEnabled())
            firstList->setFocus(Qt::OtherFocusReason);
        else
            reason_->setFocus(Qt::OtherFocusReason);
    };
    // Called now for the state the lists have at construction, and perhaps once more when the
    // source list reports that it has loaded.
    focusFirst();
    connect(
        source_, &WarehouseSelector::loaded, this,
        [this, focusFirst] {
            // Focus moves to the list if it still rests on an untouched reason field. Someone who
            // has begun typing there, or gone to another field, is not interrupted.
            if (focusWidget() == reason_ && reason_->toPlainText().isEmpty()) focusFirst();
        },
        Qt::SingleShotConnection);
    loadProducts();
}

// Stores the id as well as showing it, so the value handleCreate reads does not depend on the
// selector calling back.
void CreateTransferOrderDialog::setDestinationWarehouse(const std::optional<QString>& warehouseId)
{
    destinationId_ = warehouseId;
    destination_->setSelectedWarehouseId(warehouseId);
}

// Fills the list the picker offers, leaving out products marked as deleted. A failed read is
// logged and leaves products_ as it was; productsLoaded is emitted either way, so whoever waits
// for it is not left hanging.
void CreateTransferOrderDialog::loadProducts()
{
    readOnWorker(
        this, db_.connection().path(),
        [](AppDatabase& db) { return db.products().select(QStringLiteral("WHERE deleted_at IS NULL")); },
        [this](QFuture<std::vector<db::Product>> rows) {
            try {
                products_ = rows.takeResult();
            } catch (const std::exception& error) {
                AppLogger::e(QStringLiteral("Error loading products"), error);
            }
            emit productsLoaded();
        });
}

// Zeroes the figures before the new read starts, so the old warehouse's stock is never shown as
// the new one's. With no source chosen, the figures stay at 0 and refreshLines hides their labels.
void CreateTransferOrderDialog::handleSourceWarehouseChanged(const std::optional<QString>& warehouseId)
{
    sourceId_ = warehouseId;
    for (auto& line : lines_) line.availableStock = 0;
    refreshLines();
    if (sourceId_) updateStockForAllLines();
}

// Needs a chosen source, since *sourceId_ is read without a check; the caller tests it first.
void CreateTransferOrderDialog::updateStockForAllLines()
{
    // Numbers the reads so that a late answer can be recognised. If warehouse A starts read 1 and
    // warehouse B then starts read 2, the answer to read 1 finds stockSerial_ at 2 and is dropped.
    const quint64 serial = ++stockSerial_;
    QStringList ids;
    for (const auto& line : lines_) ids << line.productId;
    // The ids and the warehouse are captured by value because this runs on the worker while the
    // form may change. It uses the database passed to it, not db_.
    const auto read = [ids, warehouseId = *sourceId_](AppDatabase& db) {
        QHash<QString, qint64> figures;
        WarehouseStockService stock(db);
        for (const QString& id : ids) {
            // Caught for each product separately, so that one failed read does not lose the other
            // figures. The failed product is missing from the hash, and its line keeps the figure
            // it has.
            try {
                figures.insert(id, stock.getWarehouseStock(id, warehouseId));
            } catch (const std::exception& error) {
                AppLogger::e(QStringLiteral("Error loading stock for product ") + id, error);
            }
        }
        return figures;
    };
    readOnWorker(this, db_.connection().path(), read, [this, serial](QFuture<QHash<QString, qint64>> future) {
        if (serial != stockSerial_) return;  // figures of a source no longer chosen
        const auto figures = future.takeResult();
        // Lines added or removed meanwhile are matched by product, never by position.
        for (auto& line : lines_) {
            if (figures.contains(line.productId)) line.availableStock = figures.value(line.productId);
        }
        refreshLines();
        emit stockLoaded();
    });
}

// Products already on the order are excluded from the picker. The picker gets products_ as it
// stands, so before the catalogue has loaded it has nothing to offer.
void CreateTransferOrderDialog::showProductSelector()
{
    QSet<QString> excluded;
    for (const auto& line : lines_) excluded.insert(line.productId);
    auto* picker = new TransferProductPicker(products_, excluded, this);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<CreateTransferOrderDialog> self(this);
    connect(picker, &QDialog::accepted, this, [self, picker] {
        if (self && picker->chosen()) self->addProduct(*picker->chosen());
    });
    // open() returns at once; the choice arrives later through the accepted handler above.
    picker->open();
}

void CreateTransferOrderDialog::addProduct(const db::Product& product)
{
    // Keeps product ids unique among the lines. Stock answers are matched by product id, and the
    // picker's exclusion list does not cover a direct call of this method.
    for (const auto& line : lines_) {
        if (line.productId == product.id) {
            EnhancedSnackBar::showWarning(this, dialogText("Product already added to transfer", "المنتج مضاف إلى النقل بالفعل"));
            return;
        }
    }
    ProductLine line;
    line.productId = product.id;
    line.productName = product.name;
    // A single figure is read here directly rather than through the worker. If the read fails the
    // product is still added, with its stock at 0; without a source there is nothing to read.
    if (sourceId_) {
        try {
            line.availableStock = WarehouseStockService(db_).getWarehouseStock(product.id, *sourceId_);
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Error loading stock"), error);
        }
    }
    line.card = new QFrame;
    // The style sheet selects the card by this name, so its border does not spread to the labels,
    // which are frames as well.
    line.card->setObjectName(QStringLiteral("productLineCard"));
    line.card->setStyleSheet(QStringLiteral("QFrame#productLineCard { border: 1px solid %1; border-radius: 8px; }")
                                 .arg(appColors().border.name()));
    auto* row = new QHBoxLayout(line.card);
    auto* col = new QVBoxLayout;
    auto* name = atReadingStart(new QLabel(product.name, line.card));
    name->setStyleSheet(QStringLiteral("font-weight: bold; border: none;"));
    col->addWidget(name);
    line.stock = new QLabel(line.card);
    col->addWidget(line.stock);
    line.quantity = new QLineEdit(QStringLiteral("1"), line.card);
    line.quantity->setPlaceholderText(dialogText("Quantity", "الكمية"));
    line.quantity->setFixedWidth(150);
    col->addWidget(new QLabel(dialogText("Quantity", "الكمية"), line.card));
    // Aligned, so the field's fixed width does not cap the column: capped, the
    // card's words and its delete button huddled in the middle of the card.
    col->addWidget(line.quantity, 0, Qt::AlignLeft);
    row->addLayout(col, 1);
    auto* remove = new QToolButton(line.card);
    remove->setObjectName(QStringLiteral("removeLine"));
    remove->setIcon(MaterialIcons::icon(0xe872, QColor(0xF4, 0x43, 0x36), 20));
    remove->setAutoRaise(true);
    QWidget* card = line.card;
    connect(remove, &QToolButton::clicked, this, [this, card] {
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            if (lines_[i].card == card) removeProductLine(int(i));
        }
    });
    row->addWidget(remove);
    linesBox_->addWidget(line.card);
    line.card->show();
    // The entry copies pointers to widgets that belong to the card. It joins lines_ before
    // refreshLines, which fills in the still empty stock label.
    lines_.push_back(line);
    refreshLines();
}

// Positions outside the list are ignored. Deleting the card also deletes its stock label and
// quantity field, so the entry pointing to them must be erased before refreshLines walks the
// lines.
void CreateTransferOrderDialog::removeProductLine(int position)
{
    if (position < 0 || position >= lineCount()) return;
    delete lines_[std::size_t(position)].card;
    lines_.erase(lines_.begin() + position);
    refreshLines();
}

// Without a source the label is hidden but still holds text, so an empty string is answered
// instead. An index outside the list throws.
QString CreateTransferOrderDialog::stockText(int i) const
{
    return sourceId_ ? lines_.at(std::size_t(i)).stock->text() : QString();
}

// Brings the cards in line with lines_ and sourceId_, and shows the hint when there are no lines.
// Code that changes either of them calls this afterwards, as nothing else updates the stock
// labels.
void CreateTransferOrderDialog::refreshLines()
{
    noLines_->setVisible(lines_.empty());
    for (auto& line : lines_) {
        line.stock->setVisible(sourceId_.has_value());
        line.stock->setText(dialogText("Available Stock: ", "المخزون المتاح: ") + QString::number(line.availableStock));
        line.stock->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: bold; border: none; color: %1;")
                                      .arg(readableTone(TransferInput::stockColor(line.availableStock),
                                                        dialogSurface())
                                               .name()));
    }
    growWithLines();
}

// The dialog opens as tall as its content and grows with its lines, centred,
// until the screen has no more room; only then do the products scroll. It
// never shrinks below the height it opened with.
void CreateTransferOrderDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A startHeight_ of 0 means the dialog has not been measured yet. Later shows skip this, so
    // the first height stays the lower limit.
    if (startHeight_ != 0) return;
    fitToContent(0);
    startHeight_ = height();
}

void CreateTransferOrderDialog::growWithLines()
{
    // Lines added before the first show need no resize here, since showEvent measures the content
    // with them in it.
    if (isVisible() && startHeight_ != 0) fitToContent(startHeight_);
}

// Works out the height at which the content fits without scrolling: the part outside the viewport
// plus the content's own hint. With a height of 600, a viewport of 400 and content of 460, wanted
// is 600 - 400 + 460 = 660. A floor of 600 leaves that as it is, and the dialog moves up by 30 to
// stay centred.
void CreateTransferOrderDialog::fitToContent(int floor)
{
    // Settles pending layout changes first, so that the heights read below include a card just
    // added or removed.
    layout()->activate();
    const int wanted = height() - scroll_->viewport()->height() + scroll_->widget()->sizeHint().height();
    const int target = std::max(wanted, floor);
    if (target == height()) return;
    // Taken before the resize, because height() would then already be the target and the shift
    // would come out as 0.
    const int top = y() - (target - height()) / 2;
    resize(width(), target);
    move(x(), top);
    // Comes last, so that the fit to the screen works on the final size and position.
    DialogScreenFit::fit(this);
}

void CreateTransferOrderDialog::setLoading(bool loading)
{
    loading_ = loading;
    for (QPushButton* b : {addButton_, createButton_, cancelButton_}) b->setEnabled(!loading);
    // The remove button is the one QToolButton addProduct puts on a card, so findChild finds it
    // without a name.
    for (const auto& line : lines_) line.card->findChild<QToolButton*>()->setEnabled(!loading);
    createButton_->setText(loading ? QStringLiteral("…") : dialogText("Create", "إنشاء"));
}

void CreateTransferOrderDialog::handleCreate()
{
    // The method is public and can be called without the button, so disabling the button alone
    // would not stop a second run.
    if (loading_) return;
    if (!checkTransferWarehouses(this, sourceId_, destinationId_)) return;
    if (lines_.empty()) {
        EnhancedSnackBar::showError(this, dialogText("Please add at least one product to transfer", "يرجى إضافة منتج واحد على الأقل للنقل"));
        return;
    }
    // One moment is used for the order and its lines, so their created and updated times agree.
    const sql::DateTime now = sql::DateTime::currentDateTime();
    std::vector<db::TransferOrderLinesCompanion> rows;
    for (const auto& line : lines_) {
        // Each quantity is parsed before anything is stored. The first one that does not parse
        // ends the attempt with a message naming its product, and the form stays as it was.
        const auto quantity = TransferInput::parseQuantity(line.quantity->text());
        if (!quantity) {
            EnhancedSnackBar::showError(this, dialogText("Please enter a valid quantity for ", "يرجى إدخال كمية صحيحة للمنتج ") + line.productName);
            return;
        }
        auto row = db::TransferOrderLinesCompanion::insert(QString(), line.productId, *quantity);
        // Nothing has been shipped yet. While this is 0, the receive dialog measures a line
        // against its requested quantity.
        row.quantityShipped = 0;
        row.quantityReceived = 0;
        row.createdAt = now;
        row.updatedAt = now;
        rows.push_back(row);
    }
    auto order = db::TransferOrdersCompanion::insert(QString(), QString(), *sourceId_, *destinationId_);
    order.status = QStringLiteral("draft");
    order.transferType = QStringLiteral("standard");
    const QString reason = reason_->toPlainText();
    // An empty reason is left unset rather than stored as empty text.
    if (!reason.isEmpty()) order.reason = std::optional<QString>(reason);
    order.createdAt = now;
    order.updatedAt = now;
    // Undone in the catch block alone: after success the dialog closes, while a failure must leave
    // the form usable for another try.
    setLoading(true);
    try {
        (void)TransferService(db_).createTransferOrderWithLines(order, rows);
        // The message goes to the parent where there is one, because accept() closes this dialog
        // straight after. It waits for whenDurable(), so success is not announced before the write
        // is durable.
        EnhancedSnackBar::showSuccessOnceDurable(parentWidget() ? parentWidget() : this, db_.connection().whenDurable(),
                                                 dialogText("Transfer order created successfully", "تم إنشاء أمر النقل بنجاح"));
        accept();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error creating transfer order"), error);
        setLoading(false);
        EnhancedSnackBar::showError(this,
                                    dialogText("Failed to create transfer order: ", "فشل إنشاء أمر النقل: ") + QString::fromUtf8(error.what()));
    }
}

}  // namespace orvo

#include "moc_create_transfer_order_dialog.cpp"
