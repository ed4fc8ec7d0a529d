// Every transfer order, newest first, one card per order with a button per
// allowed step. Loads on a worker (orders and one map of warehouse names);
// the newest load wins and late results for a closed page are dropped. Steps
// run through TransferService; an order's buttons do nothing while its step
// runs. UI thread; owned by the main window or the inventory page.
#pragma once

#include <QWidget>

#include <memory>

class QLabel;
class QListView;
class QStackedWidget;

namespace orvo::sql {
class ChangeSubscription;
}

namespace orvo {

class AppDatabase;
class TransferOrderListModel;

class TransferOrdersPage : public QWidget {
    Q_OBJECT
public:
    explicit TransferOrdersPage(AppDatabase& db, QWidget* parent = nullptr);
    ~TransferOrdersPage() override;

    void loadTransfers();
    void updateStatus(const QString& orderId, const QString& newStatus);
    void showCancelDialog(const QString& orderId);
    void showPartialReceiveDialog(const QString& orderId);
    void showTransferOrderDetails(const QString& orderId);
    void showCreateTransferOrderDialog();
    // Runs the action at `action` of the card in `row`, as a tap would.
    void tapAction(int row, int action);

    [[nodiscard]] bool isLoading() const { return loading_; }
    [[nodiscard]] TransferOrderListModel* model() const { return model_; }
    [[nodiscard]] QListView* list() const { return list_; }
    [[nodiscard]] QString badgeText() const;
    [[nodiscard]] bool showsEmptyState() const;

signals:
    void loaded();

private:
    void buildHeader();
    void buildBody();
    void refreshLook();
    void watchTables();
    void readTransfers();
    void cancelOrder(const QString& orderId, const QString& reason);

    AppDatabase& db_;
    TransferOrderListModel* model_ = nullptr;
    bool loading_ = true;
    quint64 loadSerial_ = 0;
    QLabel* badge_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QListView* list_ = nullptr;
    std::unique_ptr<sql::ChangeSubscription> tableChanges_;
};

}  // namespace orvo
