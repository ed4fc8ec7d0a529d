#include "app/features/pos/services/order_completion_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service/contact_data_service.h"
#include "app/data/data_service/document_data_service.h"
#include "app/data/data_service/model_conversions.h"
#include "app/features/pos/services/edited_lines_merge.h"
#include "app/data/queries/warehouse_queries.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"
#include "app/data/tables/app_database_base.h"
#include "app/services/numbering/order_numbers.h"
#include "app/features/pos/services/preparation_ticket_service.h"
#include "app/features/pos/services/stock_figure_check.h"
#include "app/data/queries/stock_queries.h"
#include "app/features/pos/services/table_assignments.h"
#include "app/features/restaurant/services/restaurant_tables_service.h"
#include "app/models/business_rule_error.h"
#include "app/l10n/program_language.h"
#include "app/models/order_type.h"
#include "app/utils/document_number_text.h"

#include <QElapsedTimer>
#include <QUuid>

#include <algorithm>
#include <map>

namespace orvo {

namespace {

// Quantities by product (by name for a line without one), as the kitchen counts them.
using KitchenCounts = std::map<QString, qint64>;

KitchenCounts storedCounts(sql::Connection& c, qint64 invoiceId)
{
    KitchenCounts counts;
    for (const sql::ResultRow& row :
         c.query("SELECT COALESCE(product_id, product_name, '') AS item, SUM(quantity) AS n FROM invoice_lines "
                 "WHERE invoice_id = ? AND deleted_at IS NULL GROUP BY item",
                 {invoiceId})) {
        counts[row.value(QStringLiteral("item")).text()] = row.value(QStringLiteral("n")).integer();
    }
    return counts;
}

bool addsToPrepare(const KitchenCounts& before, const CartSession& tab)
{
    KitchenCounts after;
    for (const auto& line : tab.cart) {
        after[line->product.id.isEmpty() ? line->product.name : line->product.id] += line->quantity;
    }
    return std::any_of(after.begin(), after.end(), [&](const auto& entry) {
        const auto found = before.find(entry.first);
        return entry.second > (found == before.end() ? 0 : found->second);
    });
}

std::vector<InvoiceLine> documentLines(const CartSession& tab, const MoneySettings& money)
{
    std::vector<InvoiceLine> lines;
    lines.reserve(tab.cart.size());
    for (const CartLine& line : tab.cart) lines.push_back(line->toInvoiceLine(tab.orderType, money));
    return lines;
}

// Removes the tab from the set of tabs being completed when the completion ends.
class InFlight {
public:
    InFlight(QSet<const CartSession*>& set, const CartSession* tab) : set_(set), tab_(tab) { set_.insert(tab_); }
    ~InFlight() { set_.remove(tab_); }
    InFlight(const InFlight&) = delete;
    InFlight& operator=(const InFlight&) = delete;

private:
    QSet<const CartSession*>& set_;
    const CartSession* tab_;
};

// Marks the lines whose product the file no longer offers (archived, or
// removed by a pull the till has not read yet). A failed read marks nothing:
// the write that follows fails on the same file anyway.
void markFromFile(AppDatabase& db, CartSession& tab)
{
    try {
        auto& c = db.connection();
        (void)CheckoutRules::markUnavailable(tab, [&c](const QString& productId) {
            return c.queryValue("SELECT 1 FROM products WHERE id = ? AND deleted_at IS NULL", {productId}).has_value();
        });
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Could not read whether the cart's products are still offered"), error);
    }
}

}  // namespace

OrderCompletionService::OrderCompletionService(AppDatabase& db, CartTabs& tabs, std::function<bool()> ticketsOn,
                                               QObject* parent)
    : QObject(parent), db_(db), tabs_(tabs), ticketsOn_(std::move(ticketsOn))
{
}

QString OrderCompletionService::orderTypeLabel(OrderType type)
{
    switch (type) {
    case OrderType::posOrder: return QStringLiteral("POS Order");
    case OrderType::salesOrder: return QStringLiteral("Sales Order");
    case OrderType::purchaseOrder: return QStringLiteral("Purchase Order");
    case OrderType::quotation: return QStringLiteral("Quotation");
    case OrderType::subscriptionOrder: return QStringLiteral("Subscription Order");
    case OrderType::deliveryOrder: return QStringLiteral("Delivery Order");
    case OrderType::salesReturn: return QStringLiteral("Sales Return");
    case OrderType::purchaseReturn: return QStringLiteral("Purchase Return");
    case OrderType::creditNote: return QStringLiteral("Credit Note");
    case OrderType::stockAdjustment: return QStringLiteral("Stock Adjustment");
    }
    return QStringLiteral("Order");
}

void OrderCompletionService::stage(Stage s) const
{
    if (stageHook_) stageHook_(s);
}

std::optional<CheckoutRefusal> OrderCompletionService::deliveryRefusal(const CartSession& tab,
                                                                      const CompletionRequest& request) const
{
    if (tab.isEditTab() || tab.orderType != OrderType::deliveryOrder) return std::nullopt;
    if (!tab.customer || !tab.customer->address || tab.customer->address->trimmed().isEmpty()) {
        return CheckoutRefusal{CheckoutRefusal::Kind::invalidDeliveryCustomer,
                               QStringLiteral("Customer must have an address (Address1) for delivery orders.")};
    }
    if (!request.delivery) {
        return CheckoutRefusal{CheckoutRefusal::Kind::needsDeliveryDetails,
                               QStringLiteral("Enter the delivery details to complete a delivery order.")};
    }
    return std::nullopt;
}

CompletionResult OrderCompletionService::completeOrder(const CartTab& tab, const CompletionRequest& request,
                                                       const TillState& till)
{
    CompletionResult result;
    const auto& open = tabs_.sessions();
    if (!tab || std::find(open.begin(), open.end(), tab) == open.end()) {
        result.message = QStringLiteral("This order was already completed");
        return result;
    }
    if (inFlight_.contains(tab.get())) {
        result.message = QStringLiteral("This order is already being completed");
        return result;
    }
    if (tab->cart.empty()) return result;
    if (!tab->isEditTab()) markFromFile(db_, *tab);
    auto refusal = CheckoutRules::check(*tab, till);
    if (!refusal) refusal = deliveryRefusal(*tab, request);
    if (refusal) {
        result.status = CompletionResult::Status::refused;
        result.message = refusal->message;
        result.refusal = refusal;
        return result;
    }

    const InFlight guard(inFlight_, tab.get());
    const OrderType type = tab->orderType;
    const std::optional<qint64> editing = tab->editingInvoiceId;
    Written written;
    try {
        QElapsedTimer timer;
        timer.start();
        written = write(*tab, request, till);
        AppLogger::i(QStringLiteral("Order stored as invoice %1 in %2 ms").arg(written.invoiceId).arg(timer.elapsed()));
    } catch (const StockFigureTooLarge& tooLarge) {
        AppLogger::w(QStringLiteral("Order refused, nothing stored: ") + tooLarge.message());
        result.status = CompletionResult::Status::refused;
        result.message = tooLarge.localized();
        result.refusal = CheckoutRefusal{CheckoutRefusal::Kind::stockTooLarge, tooLarge.message()};
        return result;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Order completion failed: nothing was stored"), error);
        result.status = CompletionResult::Status::failed;
        result.message = QStringLiteral("The order was not stored: ") + QString::fromUtf8(error.what());
        return result;
    }

    // Stored: from here on the tab is closed whatever fails.
    result.status = CompletionResult::Status::completed;
    result.invoiceId = written.invoiceId;
    result.orderNumber = written.orderNumber;
    result.edited = editing.has_value();
    result.stock = written.stock;
    result.durable = db_.connection().whenDurable();
    try {
        stage(Stage::committed);
    } catch (const std::exception& error) {
        result.laterFailure = QString::fromUtf8(error.what());
    }
    try {
        result.draftRemoved = tabs_.completeSession(tab);
    } catch (const std::exception& error) {
        if (!result.laterFailure) result.laterFailure = QString::fromUtf8(error.what());
    }

    const QString label = orderTypeLabel(type);
    if (result.laterFailure) {
        AppLogger::e(QStringLiteral("Order %1 stored; a later step failed").arg(written.invoiceId),
                     *result.laterFailure);
        result.message = QStringLiteral("%1 was stored as document #%2, but a later step failed: %3")
                             .arg(editing ? label : label + QStringLiteral(" #") + unbrokenDocumentNumber(written.orderNumber))
                             .arg(written.invoiceId)
                             .arg(*result.laterFailure);
    } else if (editing) {
        result.message = QStringLiteral("Quotation #%1 updated successfully").arg(unbrokenDocumentNumber(written.orderNumber));
    } else {
        result.message = QStringLiteral("%1 #%2 completed successfully").arg(label, unbrokenDocumentNumber(written.orderNumber));
    }
    AppLogger::i(QStringLiteral("Order completed: ") + QString(result.message).remove(QChar(0x2060)));
    // The cashier reads it in the till's language; the log above keeps English.
    if (!result.laterFailure && programIsArabic()) {
        result.message = editing ? QStringLiteral("تم تحديث عرض السعر #%1 بنجاح").arg(written.orderNumber)
                                 : QStringLiteral("تم إكمال %1 #%2 بنجاح").arg(orderTypeLabelArabic(type), written.orderNumber);
    }
    // Said, not only logged: the cashier sees the order holds more (or less) than the tab showed.
    result.mergeNote = written.mergeNote;
    if (!written.mergeNote.isEmpty()) result.message += QStringLiteral(". ") + written.mergeNote;
    const bool ticketed = type == OrderType::posOrder || type == OrderType::salesOrder;
    if (!editing && ticketed && ticketsOn_ && ticketsOn_()) {
        // Not awaited: tickets never hold up or fail the completion.
        (void)PreparationTicketService::printOnOrderCreated(db_, written.invoiceId);
    }
    emit orderCompleted(written.invoiceId, type, result.edited);
    return result;
}

void OrderCompletionService::keepChangesMadeElsewhere(CartSession& saved, Written& written) const
{
    // A tab that holds no copy of what it loaded (a document stored without
    // lines) has nothing to weigh the file against.
    if (saved.originalItems.empty()) return;
    // Read in the save's own transaction: nothing lands between the look and the write.
    const qint64 id = *saved.editingInvoiceId;
    const auto head = db_.invoices().findByKey(id);
    if (!head) return;  // the update below says why it cannot be saved
    const std::vector<db::InvoiceLine> rows =
        db_.invoiceLines().select(QStringLiteral("WHERE invoice_id = ? AND deleted_at IS NULL ORDER BY id"), {id});
    // Only the products of these lines, never the whole catalogue.
    std::vector<Product> products;
    for (const db::InvoiceLine& row : rows) {
        if (!row.productId) continue;
        if (const auto product = db_.products().findByKey(*row.productId)) products.push_back(convert::product(*product, {}));
    }
    QHash<QString, const Product*> catalogue;
    for (const Product& product : products) catalogue.insert(product.id, &product);
    std::vector<InvoiceLine> lines;
    for (const db::InvoiceLine& row : rows) lines.push_back(convert::invoiceLine(row, catalogue));
    const Invoice stored = convert::invoice(*head, Contact{}, std::move(lines), std::nullopt);
    EditedLinesMerge merge = EditedLinesMerge::over(saved, stored, products, MoneySettings::current());
    if (!merge.changed()) return;
    saved.cart = std::move(merge.cart);
    AppLogger::w(QStringLiteral("Invoice %1 changed elsewhere while edited here; kept: %2; taken off: %3")
                     .arg(*saved.editingInvoiceId)
                     .arg(merge.addedElsewhere.join(QStringLiteral(", ")), merge.removedElsewhere.join(QStringLiteral(", "))));
    const bool ar = programIsArabic();
    QStringList parts;
    if (!merge.addedElsewhere.isEmpty()) {
        parts << (ar ? QStringLiteral("أُبقي ما أضافته نقطة بيع أخرى: ") : QStringLiteral("Kept what another till added: ")) +
                     merge.addedElsewhere.join(QStringLiteral(", "));
    }
    if (!merge.removedElsewhere.isEmpty()) {
        parts << (ar ? QStringLiteral("وأُزيل ما أزالته: ") : QStringLiteral("taken off there: ")) +
                     merge.removedElsewhere.join(QStringLiteral(", "));
    }
    written.mergeNote = parts.join(ar ? QStringLiteral("، ") : QStringLiteral("; "));
}

OrderCompletionService::Written OrderCompletionService::write(const CartSession& tab,
                                                              const CompletionRequest& request, const TillState& till)
{
    Written written;
    sql::Transaction tx(db_.connection());
    // The moves this write makes are the ones recorded after this mark.
    const qint64 movesBefore = StockQueries(db_).unbookedMark();
    if (tab.editingInvoiceId) {
        const Contact customer = tab.customer ? *tab.customer : ContactDataService(db_).getOrCreateWalkInCustomer();
        const bool kitchen = (tab.orderType == OrderType::posOrder || tab.orderType == OrderType::salesOrder) &&
                             till.kitchenDisplayEnabled && tab.goesToKitchen(till.tablesEnabled);
        const KitchenCounts sent = kitchen ? storedCounts(db_.connection(), *tab.editingInvoiceId) : KitchenCounts{};
        // Priced here, once: the data service writes the figures as given.
        const MoneySettings money = DocumentDataService::loadedMoney("the document was not changed");
        CartSession saved = tab;
        keepChangesMadeElsewhere(saved, written);
        DocumentDataService(db_).updateInvoice(
            *tab.editingInvoiceId, customer,
            PricedDocument::of(documentLines(saved, money), tab.orderDiscountPercent, money));
        // Items added to an order the kitchen has finished (a table's next
        // round) go back on the board; one still there shows its new lines.
        if (kitchen && addsToPrepare(sent, saved)) {
            db_.connection().execute("UPDATE invoices SET preparation_status = 'new' WHERE id = ? "
                                     "AND preparation_status IN ('ready', 'completed')",
                                     {*tab.editingInvoiceId});
        }
        written.invoiceId = *tab.editingInvoiceId;
        written.orderNumber = OrderNumbers(db_).numberOf(written.invoiceId);
        // The order follows the tab's table; one the tab sent to no table kept
        // its own until now, and leaves it only once the edit is completed.
        if (tab.orderType == OrderType::posOrder && till.tablesEnabled) {
            const bool bound = db_.connection().queryValue(
                "SELECT 1 FROM table_orders WHERE invoice_id = ? AND deleted_at IS NULL", {written.invoiceId}).has_value();
            if (tab.selectedTableId && !bound) bindTable(written.invoiceId, *tab.selectedTableId);
            if (!tab.selectedTableId && bound) unbindTables(written.invoiceId, tab);
        }
    } else {
        // The tab keeps a copy of its customer: one deleted since (a pull,
        // another window, a restart that restored the tab) is not billed,
        // as nobody would see what it owes.
        if (tab.customer && tab.customer->id) {
            const auto live = db_.connection().queryValue(
                "SELECT COUNT(*) FROM contacts WHERE id = ? AND deleted_at IS NULL", {*tab.customer->id});
            if (!live || live->integer() == 0) {
                throw BusinessRuleError(
                    QStringLiteral("The customer \"%1\" was deleted: choose another customer").arg(tab.customer->name));
            }
        }
        // Taken under this transaction's write lock, before the document
        // counts itself, and stored with it: two tabs never print the same number.
        const QDate day = request.orderTime.isValid() ? request.orderTime.date() : QDate::currentDate();
        const bool sale = tab.orderType == OrderType::posOrder;
        written.orderNumber =
            OrderNumbers(db_).allocate(tab.orderType, sale ? till.openPosSessionId : std::nullopt, day);
        written.invoiceId = storeNew(tab, request, till);
        db_.connection().execute("UPDATE invoices SET order_number = ? WHERE id = ?",
                                 {written.orderNumber, written.invoiceId});
    }
    // Before anything else is written: a refusal rolls the whole order back.
    StockFigureCheck(db_).afterMovesSince(movesBefore);
    stage(Stage::documentWritten);
    if (OrderStockUpdateService::refreshesStock(tab.orderType, request.requireReceivingBeforeStocking)) {
        // The supplier of a purchase order is the customer of the tab being completed.
        const std::optional<QString> vendor = tab.customer ? tab.customer->id : std::nullopt;
        written.stock = OrderStockUpdateService(db_).updateInventoryFromOrder(tab.cart, tab.orderType, vendor);
    }
    // The draft goes with the sale, so a power cut before the draft store's own removal
    // cannot bring a sold order back. Before the restore a label may still name another
    // stored tab, so then only the store removes it.
    if (tabs_.isRestored())
        db_.connection().execute("DELETE FROM draft_cart_sessions WHERE id = ?", {tab.id});
    tx.commit();
    return written;
}

qint64 OrderCompletionService::storeNew(const CartSession& tab, const CompletionRequest& request,
                                        const TillState& till)
{
    // Priced here, once, the amount paid rounded too: the data service writes the figures as given.
    const MoneySettings money = DocumentDataService::loadedMoney("the document was not stored");
    const OrderType type = tab.orderType;
    const std::vector<InvoiceLine> lines = documentLines(tab, money);
    const Contact customer = tab.customer ? *tab.customer : ContactDataService(db_).getOrCreateWalkInCustomer();
    PaymentStatus status = type == OrderType::posOrder ? PaymentStatus::paid : PaymentStatus::unpaid;
    DocumentDataService documents(db_);

    if (type == OrderType::deliveryOrder) {
        std::optional<double> discount = tab.orderDiscountPercent;
        if (request.delivery->deliveryType == DeliveryType::free) {
            discount = 100.0;
            status = PaymentStatus::paid;
        }
        return documents.createInvoiceWithDeliveryOrder(customer, request.orderTime, *request.delivery,
                                                        PricedDocument::of(lines, discount, money), tab.orderNote,
                                                        type, request.deliveryPaymentMethod, status);
    }

    InvoiceOptions options;
    options.orderDiscountPercent = tab.orderDiscountPercent;
    options.notes = tab.orderNote;
    options.requireReceivingBeforeStocking = request.requireReceivingBeforeStocking;
    if (type == OrderType::purchaseOrder) {
        options.warehouseId = tab.warehouseId ? *tab.warehouseId : WarehouseQueries(db_).getDefaultWarehouse().id;
    }
    if (type == OrderType::posOrder) options.posSessionId = till.openPosSessionId;
    const PricedDocument priced = PricedDocument::of(lines, tab.orderDiscountPercent, money);
    const bool payable = type == OrderType::posOrder || type == OrderType::salesOrder;
    if (payable && !request.payLater && (type == OrderType::posOrder || request.paymentMethod)) {
        // Paid in full unless a part was taken: the document's own total.
        const double total = priced.figures.total;
        const double taken = request.amountPaid ? std::min(*request.amountPaid, total) : total;
        options.amountPaid = money.round(taken);
        options.paymentMethod = request.paymentMethod;
        status = taken + 0.005 >= total ? PaymentStatus::paid
                 : taken > 0.0         ? PaymentStatus::partiallyPaid
                                       : PaymentStatus::unpaid;
    } else if (payable && request.payLater) {
        status = PaymentStatus::unpaid;
    }
    const qint64 id = documents.addInvoice(request.orderTime, customer, priced, type, status, options);

    const bool kitchenOrder = type == OrderType::posOrder || type == OrderType::salesOrder;
    if (kitchenOrder && till.kitchenDisplayEnabled && tab.goesToKitchen(till.tablesEnabled)) {
        db_.connection().execute("UPDATE invoices SET preparation_status = ? WHERE id = ?",
                                 {QStringLiteral("new"), id});
        AppLogger::i(QStringLiteral("Order %1 marked for preparation").arg(id));
    } else if (kitchenOrder) {
        AppLogger::i(QStringLiteral("Order %1 not sent to the kitchen (display %2, tab %3)")
                         .arg(id)
                         .arg(till.kitchenDisplayEnabled)
                         .arg(tab.goesToKitchen(till.tablesEnabled)));
    }
    if (type == OrderType::posOrder && till.tablesEnabled && tab.selectedTableId) bindTable(id, *tab.selectedTableId);
    return id;
}

void OrderCompletionService::unbindTables(qint64 invoiceId, const CartSession& tab)
{
    RestaurantTablesService tables(db_);
    while (const auto table = tables.tableOfOrder(invoiceId)) {
        (void)tables.releaseTable(*table, invoiceId, TableAssignments::heldByAnotherTab(tabs_.sessions(), *table, &tab));
    }
}

void OrderCompletionService::bindTable(qint64 invoiceId, const QString& tableId)
{
    const auto live = db_.connection().queryValue(
        "SELECT COUNT(*) FROM restaurant_tables WHERE id = ? AND deleted_at IS NULL", {tableId});
    if (!live || live->integer() == 0) {
        throw BusinessRuleError(QStringLiteral("The table of this order was removed: choose another table"));
    }
    db_.connection().execute(
        "INSERT INTO table_orders (id, table_id, invoice_id, updated_at, is_pushed) VALUES (?, ?, ?, ?, 0)",
        {QUuid::createUuid().toString(QUuid::WithoutBraces), tableId, invoiceId, sql::DateTime::currentDateTime()});
}

}  // namespace orvo

#include "moc_order_completion_service.cpp"
