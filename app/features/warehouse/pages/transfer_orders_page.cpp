#include "app/features/warehouse/pages/transfer_orders_page.h"
#include "app/features/warehouse/pages/warehouse_text.h"

#include "app/features/warehouse/pages/loading_ring.h"
#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/warehouse/pages/transfer_order_card_delegate.h"
#include "app/features/warehouse/pages/transfer_order_list_model.h"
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
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace orvo {

namespace {

enum TransferBodyPage { kTransfersLoading, kTransfersList, kTransfersEmpty };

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
    connect(model_, &QAbstractItemModel::modelReset, this, &TransferOrdersPage::refreshLook);
    loadTransfers();
}

void TransferOrdersPage::buildHeader()
{
    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("transfersHeader"));
    header->setStyleSheet(QStringLiteral("QFrame#transfersHeader { border-bottom: 1px solid %1; }")
                              .arg(appColors().border.name()));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 8, 16, 8);
    auto* title = new QLabel(warehouseText("Transfers", "التحويلات"), header);
    QFont semi = title->font();
    semi.setWeight(QFont::DemiBold);
    semi.setPixelSize(18);
    title->setFont(semi);
    row->addWidget(title);
    badge_ = new QLabel(QStringLiteral("0"), header);
    badge_->setObjectName(QStringLiteral("countBadge"));
    badge_->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px; padding: 1px 8px;")
                              .arg(appColors().surfaceVariant.name()));
    badge_->setAlignment(Qt::AlignCenter);
    badge_->setMinimumWidth(36);
    row->addWidget(badge_);
    row->addStretch(1);
    auto* refresh = new QToolButton(header);
    refresh->setObjectName(QStringLiteral("refreshButton"));
    refresh->setIcon(MaterialIcons::icon(0xe5d5, appColors().textSecondary, 20));
    refresh->setToolTip(warehouseText("Refresh", "تحديث"));
    refresh->setAutoRaise(true);
    connect(refresh, &QToolButton::clicked, this, &TransferOrdersPage::loadTransfers);
    row->addWidget(refresh);
    auto* create = new QPushButton(MaterialIcons::icon(0xe145, Qt::white, 18), warehouseText("New Transfer", "تحويل جديد"), header);
    create->setObjectName(QStringLiteral("newTransferButton"));
    create->setToolTip(warehouseText("New Transfer", "تحويل جديد"));
    const QColor primary = palette().color(QPalette::Highlight);
    // Tall enough for its radius: one above half the height is drawn square.
    create->setStyleSheet(QStringLiteral("QPushButton#newTransferButton { background: %1; color: white; border: none; "
                                         "border-radius: 16px; padding: 6px 14px; min-height: 20px; }")
                              .arg(primary.name()));
    connect(create, &QPushButton::clicked, this, &TransferOrdersPage::showCreateTransferOrderDialog);
    row->addWidget(create);
    layout()->addWidget(header);
}

void TransferOrdersPage::buildBody()
{
    body_ = new QStackedWidget(this);
    body_->addWidget(makeLoadingRing(body_));
    list_ = new QListView;
    list_->setObjectName(QStringLiteral("transfersList"));
    list_->setStyleSheet(QStringLiteral("QListView#transfersList { background: transparent; }"));
    list_->setModel(model_);
    auto* delegate = new TransferOrderCardDelegate(model_, list_);
    list_->setItemDelegate(delegate);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    // A narrow card puts its buttons on a second row: heights follow the
    // width. A top-to-bottom list lays its rows out again on a change of
    // width only while it wraps (the cards paint their own text).
    list_->setUniformItemSizes(false);
    list_->setResizeMode(QListView::Adjust);
    list_->setWordWrap(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(delegate, &TransferOrderCardDelegate::actionTapped, this, &TransferOrdersPage::tapAction);
    connect(delegate, &TransferOrderCardDelegate::cardTapped, this,
            [this](int row) { showTransferOrderDetails(model_->orderAt(row).id); });
    auto* listBox = new QWidget(body_);
    auto* listLayout = new QVBoxLayout(listBox);
    listLayout->setContentsMargins(16, 12, 16, 0);
    listLayout->addWidget(list_);
    body_->addWidget(listBox);
    auto* empty = new QWidget(body_);
    auto* emptyLayout = new QVBoxLayout(empty);
    emptyLayout->addStretch(1);
    auto* icon = new QLabel(empty);
    icon->setPixmap(MaterialIcons::pixmap(0xe8d4, appColors().textSecondary, 64));
    icon->setAlignment(Qt::AlignCenter);
    auto* text = new QLabel(warehouseText("No transfer orders found", "لا توجد أوامر تحويل"), empty);
    text->setObjectName(QStringLiteral("emptyText"));
    text->setAlignment(Qt::AlignCenter);
    QFont big = text->font();
    big.setPixelSize(18);
    text->setFont(big);
    text->setStyleSheet(QStringLiteral("color: %1;").arg(appColors().textSecondary.name()));
    emptyLayout->addWidget(icon);
    emptyLayout->addWidget(text);
    emptyLayout->addStretch(1);
    body_->addWidget(empty);
    layout()->addWidget(body_);
    refreshLook();
}

void TransferOrdersPage::loadTransfers()
{
    loading_ = true;
    refreshLook();
    const quint64 serial = ++loadSerial_;
    auto* watcher = new QFutureWatcher<TransferPageData>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, serial] {
        watcher->deleteLater();
        if (serial != loadSerial_) return;  // a newer load is on its way
        try {
            auto data = watcher->future().takeResult();
            model_->setOrders(std::move(data.orders), std::move(data.names));
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Error loading transfer orders"), error);
            EnhancedSnackBar::showError(this, warehouseText("Failed to load transfer orders", "تعذر تحميل أوامر التحويل"));
        }
        loading_ = false;
        refreshLook();
        emit loaded();
    });
    const QString path = db_.connection().path();
    watcher->setFuture(QtConcurrent::run([path] {
        const auto db = AppDatabase::open(path);
        TransferPageData data;
        data.orders = TransferService(*db).getTransferHistory();
        for (const auto& w : db->warehouses().select(QStringLiteral("WHERE deleted_at IS NULL"))) {
            data.names.insert(w.id, w.name);
        }
        db->connection().close();
        return data;
    }));
}

void TransferOrdersPage::tapAction(int row, int action)
{
    if (row < 0 || row >= model_->rowCount()) return;
    const db::TransferOrder order = model_->orderAt(row);
    if (model_->isBusy(order.id)) return;
    const auto actions = TransferStatusStyle::actions(order.status);
    if (action < 0 || action >= int(actions.size())) return;
    const auto& chosen = actions[std::size_t(action)];
    switch (chosen.kind) {
    case TransferStatusStyle::Action::Kind::status: updateStatus(order.id, chosen.targetStatus); break;
    case TransferStatusStyle::Action::Kind::partialReceive: showPartialReceiveDialog(order.id); break;
    case TransferStatusStyle::Action::Kind::cancel: showCancelDialog(order.id); break;
    }
}

void TransferOrdersPage::updateStatus(const QString& orderId, const QString& newStatus)
{
    if (model_->isBusy(orderId)) return;
    model_->setBusy(orderId, true);
    TransferService service(db_);
    try {
        service.updateTransferOrderStatus(orderId, newStatus);
        // The card shows the new status at once, so a second tap offers the next step only.
        if (auto changed = service.getTransferOrderById(orderId)) model_->replaceOrder(*changed);
        model_->setBusy(orderId, false);
        EnhancedSnackBar::showSuccessOnceDurable(this, db_.connection().whenDurable(),
                                                 warehouseText("Transfer order status updated successfully", "تم تحديث حالة أمر التحويل بنجاح"));
        loadTransfers();
    } catch (const std::exception& error) {
        model_->setBusy(orderId, false);
        AppLogger::e(QStringLiteral("Error updating transfer order status"), error);
        EnhancedSnackBar::showError(this, warehouseText("Failed to update status: ", "تعذر تحديث الحالة: ") + QString::fromUtf8(error.what()));
    }
}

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
    connect(confirm, &QPushButton::clicked, dialog, [self, dialog, reason, orderId] {
        const QString text = reason->toPlainText().trimmed();
        if (text.isEmpty()) {
            EnhancedSnackBar::showError(dialog, warehouseText("Please provide a cancellation reason", "يرجى ذكر سبب الإلغاء"));
            return;
        }
        dialog->accept();
        if (self) self->cancelOrder(orderId, text);
    });
    dialog->resize(420, dialog->sizeHint().height());
    dialog->open();
}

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
    badge_->setText(QString::number(model_->rowCount()));
    body_->setCurrentIndex(loading_ ? kTransfersLoading
                                    : (model_->rowCount() > 0 ? kTransfersList : kTransfersEmpty));
}

}  // namespace orvo

#include "moc_transfer_orders_page.cpp"
