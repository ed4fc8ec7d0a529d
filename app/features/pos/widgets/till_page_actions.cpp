// The till's actions that reach past its cart: closing a tab with lines, the
// product's cost saved from a purchase line, the open lines following a
// saved product, returns and the embedded tables view.
#include "app/features/pos/widgets/till_page.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service/product_data_service.h"
#include "app/features/pos/services/cart_service.h"
#include "app/data/data_service.h"
#include "app/features/pos/services/cart_tabs.h"
#include "app/features/pos/services/invoice_editing.h"
#include "app/features/pos/services/order_completion_service.h"
#include "app/features/pos/widgets/cash_session_controller.h"
#include "app/widgets/open_dialog.h"
#include "app/features/pos/widgets/pos_content.h"
#include "app/features/pos/widgets/table_selector.h"
#include "app/widgets/till_text.h"
#include "app/models/invoice.h"
#include "app/services/money/currency_service.h"
#include "app/widgets/enhanced_snack_bar.h"

#include <QHash>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

namespace orvo {

// The port is called on each use and nothing is cached. An empty port and a std::exception both
// yield a default TillSettings, in which every switch is false, so callers need no error path of
// their own.
TillSettings TillPage::settings() const
{
    if (!ports_.readSettings) return {};
    try {
        return ports_.readSettings();
    } catch (const std::exception& error) {
        // The till goes on with everything optional off.
        AppLogger::e(QStringLiteral("Error reading the till's settings"), error);
        return {};
    }
}

// An index outside the sessions is ignored: with three tabs, -1 and 3 do nothing. A tab that needs
// no confirmation closes before this returns; any other closes later, from the dialog's callback.
void TillPage::closeTab(int index)
{
    if (index < 0 || index >= static_cast<int>(tabs_->sessions().size())) return;
    if (!tabs_->needsConfirmation(index)) {
        tabs_->closeSession(index);
        return;
    }
    // The handle is copied because the callback identifies the tab by it; `index` may be out of
    // date by then.
    const CartTab tab = tabs_->sessions()[static_cast<size_t>(index)];
    const bool edit = tab->isEditTab();
    const QString type = OrderCompletionService::orderTypeLabel(tab->orderType);
    auto* box = new QMessageBox(QMessageBox::Question,
                                edit ? tillText("Discard Edit", "إلغاء التعديل") : tillText("Discard Order", "إلغاء الطلب"),
                                edit ? tillText("Discard changes to this %1?", "إلغاء التغييرات على هذا %1؟").arg(type)
                                     : tillText("This order has items. Discard it?", "هذا الطلب يحتوي على عناصر. تجاهله؟"),
                                QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("discardTabDialog"));
    box->addButton(tillText("Cancel", "إلغاء"), QMessageBox::RejectRole);
    QPushButton* discard = box->addButton(tillText("Discard", "تجاهل"), QMessageBox::AcceptRole);
    discard->setObjectName(QStringLiteral("discardTabButton"));
    QPointer<TillPage> page(this);
    QPointer<QPushButton> discardButton(discard);
    // The order of these checks matters. The button is the box's child, so a live button shows
    // that the raw `box` pointer can still be used. The result code is ignored: whatever ends the
    // dialog without a click on Discard leaves the tab open.
    openDialogForResult(box, this, std::function<void(int)>([page, box, discardButton, tab](int) {
        if (!page || !discardButton || box->clickedButton() != discardButton) return;
        // The tab may have moved while the question was open.
        const auto& sessions = page->tabs_->sessions();
        const auto it = std::find(sessions.begin(), sessions.end(), tab);
        // The index is worked out afresh. If the question was asked for tab 2 and tab 0 has closed
        // since, the tab is found at 1 and closeSession(1) runs. A tab that is already gone ends
        // the search at end() and nothing closes.
        if (it != sessions.end()) page->tabs_->closeSession(static_cast<int>(it - sessions.begin()));
    }));
}

// The cost arrives in the main currency and is stored in USD. The file is written first: when that
// fails, the error is shown and the cart stays as it was, so no line shows a cost the file lacks.
void TillPage::saveProductCost(const CartLine& line, double cost)
{
    if (!line) return;
    Product saved = line->product;
    saved.cost = CurrencyService::convertToUSD(cost);
    try {
        ProductDataService(db_).updateProduct(saved, false);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Failed to save product cost"), error);
        EnhancedSnackBar::showError(this, QStringLiteral("Failed to save cost: ") + QString::fromUtf8(error.what()));
        return;
    }
    // The line keeps what the cashier set; only its product is the saved one.
    CartLines& cart = tabs_->activeCart();
    // Lines are matched by pointer, not by content, and only in the active tab. If the line was
    // replaced or removed in the meantime, the product's cost is still saved and the cart is left
    // alone.
    const auto at = std::find(cart.begin(), cart.end(), line);
    if (at != cart.end()) {
        auto replaced = std::make_shared<CartItem>(*line);
        replaced->product = saved;
        replaced->selectedAttributes.clear();
        replaced->notes.reset();
        *at = replaced;
    }
    refresh();
    emit cartChanged();
    EnhancedSnackBar::showSuccessOnceDurable(this, db_.connection().whenDurable(), QStringLiteral("Cost updated for ") + saved.name);
}

// Compares the lines of every open tab with the catalogue by product id and swaps in a new line
// where the product differs. Edit tabs get the fresh product too, but their lines are not marked
// unavailable.
void TillPage::followSavedProducts()
{
    // The map holds addresses into the catalogue's list, not copies, so that list must not be
    // replaced while the loops run. If an id occurred twice, the later product would win.
    QHash<QString, const Product*> byId;
    for (const Product& p : catalogue_.products()) byId.insert(p.id, &p);
    bool changed = false;
    for (const CartTab& tab : tabs_->sessions()) {
        for (CartLine& line : tab->cart) {
            const Product* fresh = line ? byId.value(line->product.id) : nullptr;
            // A product missing from the catalogue gives null here, and the line keeps its own
            // copy. Skipping equal products keeps the line object, so an editor open on an
            // unaffected line is not closed by a reload.
            if (!fresh || *fresh == line->product) continue;
            // A new line object: the sidebar's editor closes on it. The
            // cashier's quantity, price, discount, note and options stay.
            auto replaced = std::make_shared<CartItem>(*line);
            replaced->product = *fresh;
            line = replaced;
            changed = true;
        }
        // A line whose product was archived or removed (here or by a pull) is
        // marked: the checkout asks what to do with it.
        if (!tab->isEditTab())
            changed |= CheckoutRules::markUnavailable(*tab, [&byId](const QString& id) { return byId.contains(id); });
    }
    // Without a difference there is no redraw and no cartChanged, so a catalogue reload that
    // touches no open line goes unnoticed.
    if (!changed) return;
    refresh();
    emit cartChanged();
}

// The settings are read again at the call, so a return button drawn before the switch went off
// opens nothing.
void TillPage::openReturn()
{
    const TillSettings now = settings();
    if (!now.enablePosReturns || !ports_.openReturn) return;
    // Stays empty when no cash session is open; the return search still opens, just without a
    // session id.
    std::optional<QString> session;
    if (cash_->openSession()) session = cash_->openSession()->id;
    QPointer<TillPage> page(this);
    ports_.openReturn(this, now.allowUnreferencedReturns, session, [page](bool stored) {
        // A return brought stock back: the grid shows it.
        if (page && stored) page->reloadWarehouseStock();
    });
}

// Closing also drops the expanded state, so the next opening starts unexpanded, and reads the
// table names again.
void TillPage::setTablesViewOpen(bool open)
{
    if (open == tablesViewOpen_) return;
    tablesViewOpen_ = open;
    if (!open) {
        tablesViewExpanded_ = false;
        tables_->loadTableNames();
    }
    refresh();
}

void TillPage::addItemsToTableOrder(const QString& tableId, qint64 invoiceId)
{
    std::optional<Invoice> invoice;
    try {
        invoice = DataService(db_).documentReader().loadInvoiceWithPayments(invoiceId);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error loading the table's order"), error);
    }
    // The flags are set directly, not through setTablesViewOpen, which would redraw before the
    // order is in its tab. The view closes even when the order could not be loaded.
    tablesViewOpen_ = tablesViewExpanded_ = false;
    if (!invoice) return refresh();
    const QString message = InvoiceEditing::openForEditing(*tabs_, *invoice, catalogue_.products(), tableId);
    tables_->updateChip();
    refresh();
    emit cartChanged();
    if (!message.isEmpty()) EnhancedSnackBar::showInfo(this, message);
}

// Collects what the content area needs to show the tables view. The callbacks hold a guarded
// pointer, so one called after the page is gone does nothing.
POSContentTables TillPage::tablesInputs()
{
    POSContentTables in;
    const CartTab tab = tabs_->active();
    in.showButton = tables_->isEnabled() && bool(ports_.makeTablesView) && (!tab || tab->orderType == OrderType::posOrder);
    // Derived without changing tablesViewOpen_. With the view open, switching to a tab of another
    // order type hides it, and returning to a posOrder tab shows it again.
    in.open = in.showButton && tablesViewOpen_;
    in.refreshKey = tables_->refreshCounter();
    in.make = ports_.makeTablesView;
    QPointer<TillPage> page(this);
    in.onToggle = [page] {
        if (page) page->setTablesViewOpen(!page->tablesViewOpen_);
    };
    in.view.expanded = tablesViewExpanded_;
    in.view.onClose = [page] {
        if (page) page->setTablesViewOpen(false);
    };
    // `expanded` above is a snapshot, so the flipped flag reaches the view only through this
    // refresh.
    in.view.onToggleExpand = [page] {
        if (!page) return;
        page->tablesViewExpanded_ = !page->tablesViewExpanded_;
        page->refresh();
    };
    in.view.onAddItems = [page](const QString& tableId, qint64 invoiceId) {
        if (page) page->addItemsToTableOrder(tableId, invoiceId);
    };
    return in;
}

}  // namespace orvo
