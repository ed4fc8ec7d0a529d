/*
 * Gathers the active tab, the editor's total, the settings and the cash session into one
 * CartSidebarInputs, and takes the cashier's edits back through its callbacks. Line edits go to
 * the CartEditor and order-level edits to CartTabs::editActive, both inside changeCart. The
 * callbacks capture the page rather than a tab, so an edit applies to whichever tab is active when
 * it arrives. buildSidebar needs content_ and has to run before the first refreshSidebar, which
 * uses the sidebar without a null check.
 */
#include "app/features/pos/widgets/till_page.h"

#include "app/features/pos/services/cart_editor.h"
#include "app/features/pos/services/cart_tabs.h"
#include "app/services/numbering/order_numbers.h"
#include "app/features/pos/widgets/cart_sidebar.h"
#include "app/features/pos/widgets/cash_session_controller.h"
#include "app/features/pos/widgets/pos_content.h"

#include <QKeyEvent>
#include <QPointer>

// The till's side of the cart sidebar: the sidebar is made once and handed
// every value and callback of the active tab on each refresh.
namespace orvo {

void TillPage::buildSidebar()
{
    auto* sidebar = new CartSidebar(content_);
    sidebar->setObjectName(QStringLiteral("cartSidebar"));
    sidebar_ = sidebar;
    // The key handler is kept by the content area, so it holds a guarded pointer; once the sidebar
    // is gone it answers false, as for a key not handled.
    QPointer<CartSidebar> guard(sidebar);
    content_->setSidebar(sidebar, [guard](const QKeyEvent& key) { return guard && guard->handleKey(key); });
}

// The inputs start empty each time. A callback not set below is therefore withdrawn from the
// sidebar: after a cash session closes, its close and cash buttons' callbacks do not linger.
void TillPage::refreshSidebar()
{
    const CartTab tab = tabs_->active();
    // The cast is unchecked and relies on buildSidebar storing nothing but a CartSidebar in
    // sidebar_.
    auto* sidebar = static_cast<CartSidebar*>(sidebar_);
    CartSidebarInputs side;
    side.cart = tabs_->activeCart();
    side.total = editor_->totals().total;
    // The inner lambda captures `line` by reference, so changeCart has to run it before returning.
    // The same holds for the callbacks below.
    side.onRemoveFromCart = [this](const CartLine& line) { changeCart([&] { editor_->removeFromCart(line); }); };
    side.onRemoveItemCompletely = [this](const CartLine& line) {
        changeCart([&] { editor_->removeItemCompletely(line); });
    };
    side.onChangeItemQuantity = [this](const CartLine& line, int quantity) {
        changeCart([&] { editor_->changeItemQuantity(line, quantity); });
    };
    side.onChangeItemPrice = [this](const CartLine& line, double price) {
        changeCart([&] { editor_->changeItemPrice(line, price); });
    };
    side.onChangeItemDiscount = [this](const CartLine& line, std::optional<double> percent) {
        // A cleared line discount becomes 0.0, while the order discount further down keeps an
        // empty value as empty.
        changeCart([&] { editor_->changeItemDiscount(line, percent.value_or(0.0)); });
    };
    side.onItemNoteChanged = [this](const CartLine& line, const QString& note) {
        changeCart([&] { editor_->changeItemNote(line, note.isEmpty() ? std::nullopt : std::optional<QString>(note)); });
    };
    side.onSaveProductCost = [this](const CartLine& line, double cost) { saveProductCost(line, cost); };
    side.database = &db_;
    side.offerDeliveryOrders = settings().deliveryOrdersEnabled;
    // Returns are offered only while the business has them on.
    side.enablePosReturns = settings().enablePosReturns;
    if (side.enablePosReturns) side.onOpenReturnFromPos = [this] { openReturn(); };
    side.onCheckout = [this] { openCheckout(); };
    side.onQuickCheckout = [this] { quickCheckout(); };
    side.onSelectCustomer = [this] { selectCustomer(); };
    // An open session offers closing, cash in and cash out; without one only starting is offered;
    // without a controller, none of these.
    if (cash_ && cash_->openSession()) {
        side.session = cash_->openSession();
        side.onCloseSession = [this] { cash_->closeSession(); };
        side.onCashIn = [this] { cash_->showCashInDialog(); };
        side.onCashOut = [this] { cash_->showCashOutDialog(); };
    } else if (cash_) {
        side.onStartSession = [this] { cash_->showOpenSessionDialog(); };
    }
    if (tab) {
        side.orderDiscountPercent = tab->orderDiscountPercent;
        side.scheduledTime = tab->scheduledTime;
        side.customer = tab->customer;
        side.orderType = tab->orderType;
        side.editingInvoiceId = tab->editingInvoiceId;
        // The number is read from the file on each refresh, but only for a tab that edits a stored
        // document.
        if (tab->editingInvoiceId) side.editingNumber = OrderNumbers(db_).numberOf(*tab->editingInvoiceId);
        side.warehouseId = tab->warehouseId;
        side.originalItems = tab->originalItems;
        side.orderNote = tab->orderNote;
        // On an edit tab the callback stays empty, so the order type cannot be changed from the
        // sidebar.
        if (!tab->isEditTab()) {
            side.onOrderTypeChanged = [this](OrderType type) {
                changeCart([&] { tabs_->editActive([type](CartSession& s) { s.orderType = type; }); });
            };
        }
    }
    side.onOrderDiscountChanged = [this](std::optional<double> percent) {
        changeCart([&] { tabs_->editActive([percent](CartSession& s) { s.orderDiscountPercent = percent; }); });
    };
    side.onScheduledTimeChanged = [this](std::optional<QDateTime> time) {
        changeCart([&] { tabs_->editActive([time](CartSession& s) { s.scheduledTime = time; }); });
    };
    side.onOrderNoteChanged = [this](const QString& note) {
        changeCart([&] {
            tabs_->editActive([note](CartSession& s) {
                // An empty note is stored as no note, as for the line notes above.
                s.orderNote = note.isEmpty() ? std::nullopt : std::optional<QString>(note);
            });
        });
    };
    side.onWarehouseChanged = [this](const QString& id) {
        changeCart([&] { tabs_->editActive([id](CartSession& s) { s.warehouseId = id; }); });
    };
    // Must stay last, since `side` is moved from here.
    sidebar->setInputs(std::move(side));
}

}  // namespace orvo
