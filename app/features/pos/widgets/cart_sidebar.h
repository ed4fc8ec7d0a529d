// The till's cart sidebar: header (cash session, customer, editing badge,
// order type), the active tab's lines with their editor and numpad, the
// totals, the order actions and the button that places the order. It owns no
// business data: the till hands it every value and callback on each redraw
// through setInputs, and every change goes out through a callback; it never
// writes the database. UI thread; owned by the till's content area, which
// keeps one sidebar across its redraws so the line being edited survives.
#pragma once

#include "app/data/tables/app_database_base.h"
#include "app/data/tables/sales_tables.h"
#include "app/features/pos/models/cart_item.h"
#include "app/features/pos/models/original_cart_item.h"
#include "app/models/contact.h"
#include "app/models/order_type.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QPixmap>
#include <QWidget>

#include <functional>
#include <map>
#include <vector>
#include <optional>

class QKeyEvent;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace orvo {

class AppDatabase;

// The values the content area passes on to the sidebar, unchanged, on every redraw.
struct CartSidebarInputs {
    CartLines cart;
    std::function<void(const CartLine&)> onRemoveFromCart;
    std::function<void(const CartLine&)> onRemoveItemCompletely;
    double total = 0.0;  // the active tab's total, main currency
    std::function<void()> onCheckout;
    std::function<void(const CartLine&, int quantity)> onChangeItemQuantity;
    std::function<void(const CartLine&, double unitPrice)> onChangeItemPrice;
    std::function<void(const CartLine&, std::optional<double> percent)> onChangeItemDiscount;
    std::function<void(std::optional<double> percent)> onOrderDiscountChanged;
    std::optional<double> orderDiscountPercent;
    std::function<void(std::optional<QDateTime>)> onScheduledTimeChanged;
    std::optional<QDateTime> scheduledTime;
    std::optional<Contact> customer;
    std::function<void()> onSelectCustomer;
    std::function<void()> onQuickCheckout;
    OrderType orderType = OrderType::posOrder;
    // Absent while a stored document is edited: its kind cannot change.
    std::function<void(OrderType)> onOrderTypeChanged;
    std::optional<qint64> editingInvoiceId;
    QString editingNumber;  // the edited document's own number; its id when empty
    std::optional<QString> warehouseId;
    std::function<void(const QString& warehouseId)> onWarehouseChanged;
    // The business file a purchase order's warehouse is chosen from; absent,
    // no warehouse is offered.
    AppDatabase* database = nullptr;
    // The "ecommerce" module: delivery orders are among the types offered.
    bool offerDeliveryOrders = false;
    std::map<QString, OriginalCartItem> originalItems;  // by product id
    bool enablePosReturns = false;
    std::function<void()> onOpenReturnFromPos;
    std::optional<db::PosSession> session;
    std::function<void()> onCloseSession;
    std::function<void()> onCashIn;
    std::function<void()> onCashOut;
    // Offered while no session is open: the header's start button.
    std::function<void()> onStartSession;
    std::function<void(const CartLine&, double cost)> onSaveProductCost;
    std::function<void(const CartLine&, const QString& note)> onItemNoteChanged;
    std::optional<QString> orderNote;
    std::function<void(const QString& note)> onOrderNoteChanged;
};

class CartLineEditor;
class CartLineRow;
class CartOrderActions;
class CartSidebarOrderButton;
class CartTotalsView;
class WarehouseSelector;

class CartSidebar : public QWidget {
    Q_OBJECT
public:
    explicit CartSidebar(QWidget* parent = nullptr);
    ~CartSidebar() override;

    // Redraws from these values alone; the line being edited stays open
    // while it is still in the cart.
    void setInputs(CartSidebarInputs inputs);
    [[nodiscard]] const CartSidebarInputs& inputs() const { return inputs_; }

    // A key from the till's application-wide key chain, offered after the
    // scanner wedge has taken its bursts (cart_sidebar_keys.cpp): Up and Down
    // choose a line, Delete removes it, Q, D and P edit its quantity, discount
    // and price (the newest line when none is open), Escape closes the "+"
    // menu, else the open line. False when the key is not the cart's.
    [[nodiscard]] bool handleKey(const QKeyEvent& event);
    [[nodiscard]] bool isLineEditorOpen() const;

    // Opens or closes the editor under a line, as a tap on the line does.
    void toggleLine(const CartLine& line);
    [[nodiscard]] CartLineEditor* lineEditor() const { return editor_; }
    [[nodiscard]] std::vector<CartLineRow*> lineRows() const;
    [[nodiscard]] CartSidebarOrderButton* orderButton() const { return orderButton_; }
    [[nodiscard]] CartTotalsView* totalsView() const { return totals_; }
    [[nodiscard]] QLabel* banner() const { return banner_; }
    // The purchase order's warehouse picker, or nullptr.
    [[nodiscard]] WarehouseSelector* warehouseSelector() const;
    // Whether the bottom row is too narrow for the totals inside the order button.
    [[nodiscard]] bool isActionRowNarrow() const { return narrowRow_; }

    // What the two segments of the order button do.
    void placeOrder();
    void quickOrder();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildHeader(QVBoxLayout* column);
    void buildList(QVBoxLayout* column);
    void buildBottom(QVBoxLayout* column);
    void refreshHeader();
    void fitNarrowHeader();
    void refreshWarehouse();
    void refreshLines();
    void refreshEditor();
    void refreshBottom();
    // Where the keys were in the line list before a redraw, so a row or
    // editor made anew or dropped does not leave them on nothing.
    struct FocusSpot {
        bool held = false;
        QPointer<QWidget> widget;
        QString name;  // the control the keys were on (a row, or a control of its own)
        CartLine line;
        int index = -1;
        bool inEditor = false;
    };
    [[nodiscard]] FocusSpot focusSpot(const std::vector<CartLineRow*>& rows) const;
    void keepFocus(const FocusSpot& spot);
    void placeWith(const std::function<void()>& checkout);
    // Opens the line `step` lines after the open one (the first or last when none is).
    [[nodiscard]] bool stepLine(int step);
    void showOrderTypeMenu();
    void showSessionMenu();
    void openNoteDialog(const CartLine& line);
    void saveAllCosts();
    [[nodiscard]] bool arabic() const;
    [[nodiscard]] bool scheduleActive() const;

    CartSidebarInputs inputs_;
    std::optional<QDateTime> localScheduledTime_;
    std::size_t lastLineCount_ = 0;
    // The chosen customer's avatar, drawn once per picture, size and theme:
    // the header is drawn again at every change of the cart.
    QPixmap avatar_;
    std::size_t avatarKey_ = 0;
    CartLine expanded_;
    bool narrowRow_ = false;

    QToolButton* sessionChip_ = nullptr;
    QToolButton* customer_ = nullptr;
    QLabel* badge_ = nullptr;
    QToolButton* orderType_ = nullptr;
    QToolButton* saveCosts_ = nullptr;
    QLabel* banner_ = nullptr;
    QWidget* warehouseBox_ = nullptr;  // the purchase order's warehouse picker
    QScrollArea* scroll_ = nullptr;
    QWidget* listBox_ = nullptr;
    QVBoxLayout* listLayout_ = nullptr;
    QLabel* empty_ = nullptr;
    std::vector<CartLineRow*> rows_;
    std::vector<QWidget*> removedCards_;
    CartLineEditor* editor_ = nullptr;
    // Where the keys were when the editor opened, from outside the cart: they go back there as it closes.
    QPointer<QWidget> editorOpener_;
    CartTotalsView* totals_ = nullptr;
    CartOrderActions* actions_ = nullptr;
    CartSidebarOrderButton* orderButton_ = nullptr;
};

}  // namespace orvo
