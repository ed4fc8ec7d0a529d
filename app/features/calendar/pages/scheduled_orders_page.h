// The scheduled orders page (the main window's "scheduled"): every stored
// scheduled order as a painted card in a paged list with status chips,
// search, sort and grouping under pinned collapsible headers; the details
// panel at one third of the width; completing, cancelling, postponing and
// printing an order, one at a time or several selected at once.
//
// Orders are read and converted on a worker with its own connection; writes
// go through CalendarService and the completion the till shares, on the UI
// thread. UI thread; owned by its parent.
#pragma once

#include "app/features/calendar/pages/scheduled_order_card_delegate.h"
#include "app/features/pos/services/order_event.h"
#include "app/utils/required.h"

#include <QColor>
#include <QDateTime>
#include <QFuture>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QScrollArea;
class QToolButton;
class QHBoxLayout;
class QVBoxLayout;

namespace orvo {

class AppDatabase;
class ScheduledOrdersPinnedHeader;
class ScheduledOrdersProxy;
class ScheduledOrderDetailsPanel;
class ScheduledOrdersPrompts;
namespace sql {
class ChangeSubscription;
}

struct ScheduledOrdersPageOptions {
    // The open cash session, read at each completion and passed on to the
    // documents it stores (none when no session is open).
    Required<std::optional<QString>()> openSessionId;
    // Reloads what depends on documents and stock; awaited after completing and cancelling.
    Required<QFuture<void>()> onOrdersChanged;
    // The questions the page asks; the program's dialogs when none.
    std::shared_ptr<ScheduledOrdersPrompts> prompts;
};

class ScheduledOrdersPage : public QWidget {
    Q_OBJECT
public:
    ScheduledOrdersPage(AppDatabase& db, ScheduledOrdersPageOptions options, QWidget* parent = nullptr);
    ~ScheduledOrdersPage() override;

    // Reads every order anew on a worker; `loaded` follows.
    void reload();

    [[nodiscard]] ScheduledOrdersProxy& proxy() const { return *proxy_; }
    [[nodiscard]] QListView* listView() const { return list_; }
    [[nodiscard]] bool isLoading() const { return loading_; }
    [[nodiscard]] const std::optional<OrderEvent>& selectedOrder() const { return selectedOrder_; }
    [[nodiscard]] bool isMultiSelectMode() const { return multiSelect_; }
    [[nodiscard]] const QSet<QString>& selectedOrderIds() const { return selectedIds_; }

    // What a card and its buttons do; also reached from tests.
    void openOrder(const OrderEvent& order);
    void closePanel();
    void enterMultiSelectMode(const std::optional<QString>& orderId = std::nullopt);
    void exitMultiSelectMode();
    void toggleOrderSelection(const QString& id);
    void selectAllVisible();
    // Clears the selection; the mode stays on.
    void deselectAll();
    void setStatusKey(const QString& key);
    void printOrder(const OrderEvent& order);
    void completeOrder(const OrderEvent& order);
    void postponeOrder(const OrderEvent& order);
    void cancelOrder(const OrderEvent& order);
    void editOrderNote(const OrderEvent& order);
    void editItemNote(const OrderEvent& order, int index);
    void bulkComplete();
    void bulkPostpone();
    void bulkCancel();
    // The selected orders still listed that are neither completed nor cancelled.
    [[nodiscard]] std::vector<OrderEvent> selectedActionableOrders() const;
    // The colour a status chip is filled with when chosen.
    [[nodiscard]] static QColor chipColor(const QString& statusKey);
    void showFilterPopup();

signals:
    void loaded();
    // A message shown in the notification bar (also for tests).
    void messageShown(const QString& text, const QColor& color);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    using PopupRebuild = std::weak_ptr<std::function<void()>>;
    void fillFilterPopup(QWidget* popup, const PopupRebuild& rebuild);
    void addGroupingOptions(QWidget* popup, QVBoxLayout* column, const PopupRebuild& rebuild);
    void addSortOptions(QWidget* popup, QVBoxLayout* column, const PopupRebuild& rebuild);
    void buildHeader(QHBoxLayout* row);
    QWidget* buildChips();
    void fitChipStrip();
    void refreshChrome();
    void refreshHeaderControls();
    void addStatusChips();
    void addGroupingChip();
    void addBulkActions();
    void refreshCards();
    void showMessage(const QString& text, const QColor& color);
    void noteFailed(const std::exception& error);
    void afterChange(bool ordersChanged, std::function<void()> then);
    void handleListClick(const QPoint& pos, bool longPress);
    [[nodiscard]] bool arabic() const;
    [[nodiscard]] QString t(const char* en, const char* ar) const;
    void runBulk(const QString& verb, std::vector<OrderEvent> orders, const std::function<void(const OrderEvent&)>& step,
                 bool ordersChanged, const std::function<QString(int)>& message, const QColor& color);
    void updatePinnedHeader();
    // Reads the orders on a worker; a quiet load keeps the list in sight and where it was scrolled.
    void load(bool quiet);
    // Orders written elsewhere (a sync pull, another page) are listed as they are now.
    void watchOrders();

    AppDatabase& db_;
    ScheduledOrdersPageOptions options_;
    ScheduledOrdersProxy* proxy_ = nullptr;
    ScheduledOrderCardDelegate* delegate_ = nullptr;
    QListView* list_ = nullptr;
    ScheduledOrdersPinnedHeader* pinned_ = nullptr;
    ScheduledOrderDetailsPanel* panel_ = nullptr;
    QWidget* headerRow_ = nullptr;
    QWidget* loadingView_ = nullptr;
    QLabel* loadingText_ = nullptr;
    QWidget* emptyView_ = nullptr;
    QWidget* body_ = nullptr;
    QLabel* title_ = nullptr;
    QPushButton* multiToggle_ = nullptr;
    QToolButton* selectAll_ = nullptr;
    QLineEdit* search_ = nullptr;
    QToolButton* searchToggle_ = nullptr;
    QToolButton* filterButton_ = nullptr;
    QScrollArea* chipScroll_ = nullptr;
    QWidget* chipRow_ = nullptr;
    QHBoxLayout* chipLayout_ = nullptr;
    QPointer<QWidget> popup_;
    bool loading_ = false;
    bool multiSelect_ = false;
    // The search field is open; it is hidden only while selecting.
    bool showSearch_ = false;
    QSet<QString> selectedIds_;
    QSet<QString> busyIds_;
    std::optional<OrderEvent> selectedOrder_;
    int pinnedGroup_ = -1;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::unique_ptr<sql::ChangeSubscription> ordersWatch_;
    QTimer* ordersChanged_ = nullptr;
};

}  // namespace orvo
