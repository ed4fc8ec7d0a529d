/*
 * Shows the transfer orders under a header with their count, and runs the step a tapped button
 * stands for. Reads run on a worker and end in setOrders on the page's model; steps run through
 * TransferService on the calling thread and then ask for a new read. loadTransfers puts the
 * loading page up first, while a change in a watched table rereads behind the visible list. The
 * header has to be built before the body, because buildBody ends in refreshLook, which writes to
 * the badge.
 */
#include "app/features/warehouse/pages/transfer_orders_page.h"
#include "app/features/warehouse/pages/warehouse_text.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "app/features/warehouse/pages/transfer_order_card_delegate.h"
#include "app/features/warehouse/pages/transfer_order_list_model.h"
#include "app/features/warehouse/pages/warehouse_page_parts.h"
#include "app/features/warehouse/services/transfer_service.h"
#include "app/features/warehouse/widgets/create_transfer_order_dialog.h"
#include "app/features/warehouse/widgets/partial_receive_dialog.h"
#include "app/features/warehouse/widgets/transfer_order_details_dialog.h"
#include "app/features/warehouse/widgets/transfer_status_style.h"
#include "app/theme/app_theme.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/text_look.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

// These are page indexes of the stack, so they must keep the order in which buildBody fills it:
// the page from makeLoadingStack, the list, then the empty state.
enum TransferBodyPage { kTransfersLoading, kTransfersList, kTransfersEmpty };

// The result of one worker read. Orders and names travel together so that a card is not painted
// with names from a different load.
struct TransferPageData {
    std::vector<db::TransferOrder> orders;
    QHash<QString, QString> names;
};

}  // namespace

TransferOrdersPage::TransferOrdersPage(AppDatabase& db, QWidget* parent)
    : QWidget(parent), db_(db), model_(new TransferOrderListModel(this))
{
    setObjectName(QStringLiteral("transferOrdersPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildHeader();
    buildBody();
    // A reset is the one model signal that can change the row count here; replaceOrder and setBusy
    // send dataChanged, which leaves the badge and the stack page as they are.
    connect(model_, &QAbstractItemModel::modelReset, this, &TransferOrdersPage::refreshLook);
    loadTransfers();
    watchTables();
}

// The class declaration sees sql::ChangeSubscription only as a forward declaration, so the
// unique_ptr holding it needs the destructor defined here, where the type is complete.
TransferOrdersPage::~TransferOrdersPage() = default;

void TransferOrdersPage::buildHeader()
{
    const auto [header, row] = makePageHeader(this, QStringLiteral("transfersHeader"), 16, 8);
    row->addWidget(makePageTitle(header, warehouseText("Transfers", "التحويلات"), 1.0, 18));
    badge_ = makeCountBadge(header, QStringLiteral("0"));
    badge_->setAlignment(Qt::AlignCenter);
    badge_->setMinimumWidth(36);
    row->addWidget(badge_);
    row->addStretch(1);
    auto* refresh = makeHeaderIconButton(header, QStringLiteral("refreshButton"), 0xe5d5, warehouseText("Refresh", "تحديث"));
    connect(refresh, &QToolButton::clicked, this, &TransferOrdersPage::loadTransfers);
    row->addWidget(refresh);
    auto* create = makeHeaderAddButton(header, QStringLiteral("newTransferButton"), warehouseText("New Transfer", "تحويل جديد"));
    // In the style below, 20 px of content plus 6 px of padding above and below make 32 px, so the
    // 16 px radius is exactly half the height.
    const QColor primary = palette().color(QPalette::Highlight);
    // Tall enough for its radius: one above half the height is drawn square.
    create->setStyleSheet(QStringLiteral("QPushButton#newTransferButton { background: %1; color: %2; border: none; "
                                         "border-radius: 16px; padding: 6px 14px; min-height: 20px; }")
                              .arg(primary.name(), palette().color(QPalette::HighlightedText).name()));
    connect(create, &QPushButton::clicked, this, &TransferOrdersPage::showCreateTransferOrderDialog);
    row->addWidget(create);
    layout()->addWidget(header);
}

void TransferOrdersPage::buildBody()
{
    body_ = makeLoadingStack(this);
    list_ = new QListView;
    auto* delegate = new TransferOrderCardDelegate(model_, list_);
    body_->addWidget(makeCardListBox(body_, list_, QStringLiteral("transfersList"), model_, delegate, {16, 12, 16, 0}));
    // A narrow card puts its buttons on a second row: heights follow the
    // width. A top-to-bottom list lays its rows out again on a change of
    // width only while it wraps (the cards paint their own text).
    list_->setResizeMode(QListView::Adjust);
    list_->setWordWrap(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(delegate, &TransferOrderCardDelegate::actionTapped, this, &TransferOrdersPage::tapAction);
    // The row becomes an order id at the moment of the tap. Rows can shift with a reload while the
    // dialog is open; the id stays with its order.
    connect(delegate, &TransferOrderCardDelegate::cardTapped, this,
            [this](int row) { showTransferOrderDetails(model_->orderAt(row).id); });
    const EmptyState empty = makeEmptyState(body_, 0xe8d4, warehouseText("No transfer orders found", "لا توجد أوامر تحويل"));
    QFont big = empty.text->font();
    big.setPixelSize(18);
    empty.text->setFont(big);
    empty.text->setStyleSheet(QStringLiteral("color: %1;").arg(appColors().textSecondary.name()));
    body_->addWidget(empty.box);
    layout()->addWidget(body_);
    // loading_ starts out true, so this first call shows the loading page and a badge of 0.
    refreshLook();
}

// Puts the loading page up until the handler in readTransfers clears loading_, which it does after
// a failed read as well.
void TransferOrdersPage::loadTransfers()
{
    loading_ = true;
    refreshLook();
    readTransfers();
}

// The subscription is kept in a member, so it is released together with the page.
void TransferOrdersPage::watchTables()
{
    // Orders made or moved elsewhere (the stock page's quick transfer, another
    // device through sync) show without a reload by hand; the list stays up
    // while it is read again.
    tableChanges_ = watchTablesOf(this, db_, {QStringLiteral("transfer_orders"), QStringLiteral("transfer_order_lines"),
                                              QStringLiteral("warehouses")},
                                  [this] { readTransfers(); });
}

void TransferOrdersPage::readTransfers()
{
    // Captures nothing: the worker works on the AppDatabase it is handed and touches neither the
    // page nor db_.
    const auto read = [](AppDatabase& db) {
        TransferPageData data;
        data.orders = TransferService(db).getTransferHistory();
        // Deleted warehouses stay out of the map, so an order that still refers to one gets "..."
        // from warehouseLabel.
        for (const auto& w : db.warehouses().select(QStringLiteral("WHERE deleted_at IS NULL"))) {
            data.names.insert(w.id, w.name);
        }
        return data;
    };
    loadNewestOnWorker(this, loadSerial_, db_.connection().path(), read, [this](QFuture<TransferPageData> future) {
        try {
            // takeResult rethrows an exception stored in the future, so a failed read lands in the
            // catch below. setOrders is then skipped and the rows of the previous load stay in the
            // model.
            auto data = future.takeResult();
            model_->setOrders(std::move(data.orders), std::move(data.names));
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Error loading transfer orders"), error);
            EnhancedSnackBar::showError(this, warehouseText("Failed to load transfer orders", "تعذر تحميل أوامر التحويل"));
        }
        // setOrders has already run refreshLook through modelReset, but with loading_ still true
        // after loadTransfers. The call after this line is the one that leaves the loading page,
        // for the list or for the empty state.
        loading_ = false;
        refreshLook();
        // Sent after a failure too, so it says that a load has ended, not that it brought new
        // rows.
        emit loaded();
    });
}

void TransferOrdersPage::tapAction(int row, int action)
{
    if (row < 0 || row >= model_->rowCount()) return;
    // A copy, not a reference: updateStatus overwrites this row in the model while it is still
    // using the id passed from here.
    const db::TransferOrder order = model_->orderAt(row);
    if (model_->isBusy(order.id)) return;
    // The list is derived again from the status the order has now, and `action` is an index into
    // it. With two actions, 0 and 1 run a step; 2, or the delegate's -1 for the card, does
    // nothing.
    const auto actions = TransferStatusStyle::actions(order.status);
    if (action < 0 || action >= int(actions.size())) return;
    const auto& chosen = actions[std::size_t(action)];
    switch (chosen.kind) {
    case TransferStatusStyle::Action::Kind::status: updateStatus(order.id, chosen.targetStatus); break;
    case TransferStatusStyle::Action::Kind::partialReceive: showPartialReceiveDialog(order.id); break;
    case TransferStatusStyle::Action::Kind::cancel: showCancelDialog(order.id); break;
    }
}

// Runs the step to its end before returning. The busy check is repeated here because this method
// is public and can be reached without tapAction.
void TransferOrdersPage::updateStatus(const QString& orderId, const QString& newStatus)
{
    if (model_->isBusy(orderId)) return;
    // Each way out below has to clear this mark. The model keeps it by id across reloads, so a
    // mark left behind would leave the order's buttons dead.
    model_->setBusy(orderId, true);
    TransferService service(db_);
    try {
        service.updateTransferOrderStatus(orderId, newStatus);
        // The card shows the new status at once, so a second tap offers the next step only.
        if (auto changed = service.getTransferOrderById(orderId)) model_->replaceOrder(*changed);
        model_->setBusy(orderId, false);
        EnhancedSnackBar::showSuccessOnceDurable(this, db_.connection().whenDurable(),
                                                 warehouseText("Transfer order status updated successfully", "تم تحديث حالة أمر التحويل بنجاح"));
        // Reads everything again, so the row put in by replaceOrder stands in only until that
        // result arrives.
        loadTransfers();
    } catch (const std::exception& error) {
        model_->setBusy(orderId, false);
        AppLogger::e(QStringLiteral("Error updating transfer order status"), error);
        EnhancedSnackBar::showError(this, warehouseText("Failed to update status: ", "تعذر تحديث الحالة: ") + QString::fromUtf8(error.what()));
    }
}

// Asks for a reason before anything is cancelled. open() returns at once, so the work continues in
// the handler of the confirm button.
void TransferOrdersPage::showCancelDialog(const QString& orderId)
{
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("cancelTransferDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(warehouseText("Cancel Transfer Order", "إلغاء أمر التحويل"));
    auto* layout = new QVBoxLayout(dialog);
    auto* title = new QLabel(warehouseText("Cancel Transfer Order", "إلغاء أمر التحويل"), dialog);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPixelSize(18);
    title->setFont(bold);
    layout->addWidget(title);
    auto* label = new QLabel(warehouseText("Cancellation Reason *", "سبب الإلغاء *"), dialog);
    layout->addWidget(label);
    auto* reason = new QPlainTextEdit(dialog);
    reason->setObjectName(QStringLiteral("cancelReason"));
    TextLook::fitLines(reason, 3);
    layout->addWidget(reason);
    auto* buttons = new QDialogButtonBox(dialog);
    // A text button, its look set before the box takes it in.
    auto* back = new QPushButton(warehouseText("Cancel", "إلغاء"));
    back->setObjectName(QStringLiteral("cancelDialogBack"));
    back->setProperty("variant", QStringLiteral("text"));
    buttons->addButton(back, QDialogButtonBox::RejectRole);
    auto* confirm = buttons->addButton(warehouseText("Confirm Cancel", "تأكيد الإلغاء"), QDialogButtonBox::AcceptRole);
    confirm->setObjectName(QStringLiteral("confirmCancel"));
    layout->addWidget(buttons);
    connect(back, &QPushButton::clicked, dialog, &QDialog::reject);
    QPointer<TransferOrdersPage> self(this);
    // With the dialog as context the connection ends when the dialog does, so `dialog` and
    // `reason` are alive whenever this runs. The page is held through a QPointer and checked
    // separately.
    connect(confirm, &QPushButton::clicked, dialog, [self, dialog, reason, orderId] {
        // Trimmed before the test, so a reason of nothing but spaces or line breaks counts as
        // empty: the error shows and the dialog stays open for another try.
        const QString text = reason->toPlainText().trimmed();
        if (text.isEmpty()) {
            EnhancedSnackBar::showError(dialog, warehouseText("Please provide a cancellation reason", "يرجى ذكر سبب الإلغاء"));
            return;
        }
        // The text was read beforehand, and the dialog closes before the order is cancelled, so
        // the outcome is reported on the page and not on the dialog.
        dialog->accept();
        if (self) self->cancelOrder(orderId, text);
    });
    dialog->resize(420, dialog->sizeHint().height());
    dialog->open();
}

// A throw from the service skips the success message and the reload, so the list stays as it was
// and the exception's text is appended to the error.
void TransferOrdersPage::cancelOrder(const QString& orderId, const QString& reason)
{
    try {
        TransferService(db_).cancelTransferOrder(orderId, reason);
        EnhancedSnackBar::showSuccessOnceDurable(this, db_.connection().whenDurable(), warehouseText("Transfer order cancelled", "تم إلغاء أمر التحويل"));
        loadTransfers();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error cancelling transfer"), error);
        EnhancedSnackBar::showError(this, warehouseText("Failed to cancel transfer: ", "تعذر إلغاء التحويل: ") + QString::fromUtf8(error.what()));
    }
}

void TransferOrdersPage::showPartialReceiveDialog(const QString& orderId)
{
    auto* dialog = new PartialReceiveDialog(db_, orderId, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog gets the database and the order id and does its own work; the page reloads when
    // it is accepted, and a dismissed dialog leaves the list alone.
    connect(dialog, &QDialog::accepted, this, &TransferOrdersPage::loadTransfers);
    dialog->open();
}

void TransferOrdersPage::showTransferOrderDetails(const QString& orderId)
{
    auto* dialog = new TransferOrderDetailsDialog(db_, orderId, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void TransferOrdersPage::showCreateTransferOrderDialog()
{
    auto* dialog = new CreateTransferOrderDialog(db_, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, &TransferOrdersPage::loadTransfers);
    dialog->open();
}

QString TransferOrdersPage::badgeText() const { return badge_->text(); }

bool TransferOrdersPage::showsEmptyState() const { return body_->currentIndex() == kTransfersEmpty; }

void TransferOrdersPage::refreshLook()
{
    // During a reload the model still holds the previous rows, so the badge keeps the old count
    // until new ones are set.
    badge_->setText(QString::number(model_->rowCount()));
    // Loading wins over the row count; otherwise an empty model would show "No transfer orders
    // found" while the first read is still running.
    body_->setCurrentIndex(loading_ ? kTransfersLoading
                                    : (model_->rowCount() > 0 ? kTransfersList : kTransfersEmpty));
}

}  // namespace orvo

#include "moc_transfer_orders_page.cpp"
