/*
 * Turns a stored document back into an editable cart tab. Each stored line becomes a cart line
 * with its product looked up in the catalogue and its price brought into the current main
 * currency, while the tab also records how much of each product the document held. openForEditing
 * picks the tab and passes through loadIntoActiveTab to loadInto. The line conversion can also be
 * called alone, which lets EditedLinesMerge build added lines in the same way.
 */
#include "app/features/pos/services/invoice_editing.h"

#include "app/features/pos/services/cart_tabs.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace orvo {

namespace {

// The whole catalogue is searched by id before any barcode is tried, so an exact id wins over an
// earlier product sharing the barcode. On a barcode match the result carries the catalogue
// product's id, not the line's.
Product productOf(const InvoiceLine& line, const std::vector<Product>& catalogue)
{
    for (const auto& p : catalogue) {
        if (p.id == line.product.id) return p;
    }
    if (line.product.barcode && !line.product.barcode->isEmpty()) {
        for (const auto& p : catalogue) {
            if (p.barcode && *p.barcode == *line.product.barcode) return p;
        }
    }
    // Gone from the catalogue: the line's own snapshot.
    Product p;
    p.id = line.product.id;
    p.name = line.product.name;
    p.price = line.product.price;
    p.cost = line.product.cost;
    p.barcode = line.product.barcode;
    p.qrCode = line.product.qrCode;
    p.categoryName = line.product.categoryName;
    p.subcategoryName = line.product.subcategoryName;
    p.stockQuantity = line.product.stockQuantity;
    p.displayStockQuantity = 0;
    p.isActive = line.product.isActive;
    p.customFields = line.product.customFields;
    p.vendorIds = line.product.vendorIds;
    return p;
}

std::vector<SelectedAttributeOption> optionsOf(const InvoiceLine& line)
{
    std::vector<SelectedAttributeOption> options;
    if (!line.attributeOptions) return options;
    // Text that is not a JSON array gives an empty list here, not an error. Within an entry, a
    // missing text field becomes empty and a missing adjustment 0.
    for (const auto& value : QJsonDocument::fromJson(line.attributeOptions->toUtf8()).array()) {
        const QJsonObject o = value.toObject();
        options.push_back({o.value(QStringLiteral("id")).toString(), o.value(QStringLiteral("name")).toString(),
                           o.value(QStringLiteral("priceAdjustment")).toDouble()});
    }
    return options;
}

// A stored amount in the document's currency, in the main currency of `money`.
double toMainCurrency(const Invoice& invoice, double amount, const MoneySettings& money)
{
    // An amount already in the main currency is returned untouched, so its price does not move
    // with today's rate. Otherwise it goes through USD, in at the document's own rate and out at
    // the current one: 10 USD at a current rate of 4 gives 40.
    if (invoice.historicalMainCurrency == money.mainCurrency) return amount;
    const double usd =
        MoneySettings::storedAmountToUsd(invoice.historicalMainCurrency, amount, invoice.historicalExchangeRate);
    return money.mainCurrency == QLatin1String("USD") ? usd : usd * money.exchangeRate;
}

}  // namespace

CartLine InvoiceEditing::cartLineOf(const InvoiceLine& stored, const Invoice& invoice,
                                    const std::vector<Product>& catalogue, const MoneySettings& money)
{
    const Product product = productOf(stored, catalogue);
    auto line = CartItem::make(product, int(stored.quantity), optionsOf(stored));
    // The stored price holds the options' surcharges (not on purchases):
    // the hand-set price is what is left without them.
    double price = stored.price;
    if (invoice.orderType != OrderType::purchaseOrder) {
        for (const auto& option : line->selectedAttributes) {
            // Adjustments are in USD, so they are scaled by the document's rate unless it is in
            // USD itself. A USD price of 12 with options of 1.5 and 0.5 leaves 10; at a rate of 4,
            // a price of 48 leaves 48 - 6 - 2 = 40.
            price -= invoice.historicalMainCurrency == QLatin1String("USD")
                         ? option.priceAdjustment
                         : option.priceAdjustment * invoice.historicalExchangeRate;
        }
    }
    // Converted only after the subtraction, because up to here the price and the surcharges are
    // both in the document's currency.
    line->overridePrice = toMainCurrency(invoice, price, money);
    if (stored.discountPercent > 0) line->discountPercent = stored.discountPercent;
    line->packCount = int(stored.packCount);
    line->packageProductId = stored.packageProductId;
    line->packageProductName = stored.packageProductName;
    if (stored.quantityPerPack) line->quantityPerPack = int(*stored.quantityPerPack);
    line->notes = stored.notes;
    return line;
}

void InvoiceEditing::loadInto(CartSession& tab, const Invoice& invoice, const std::vector<Product>& catalogue,
                              const MoneySettings& money)
{
    tab.editingInvoiceId = invoice.id;
    // Both must be emptied first: quantities below are added up, so loading over old entries would
    // count them twice.
    tab.cart.clear();
    tab.originalItems.clear();
    for (const InvoiceLine& stored : invoice.lines) {
        CartLine line = cartLineOf(stored, invoice, catalogue, money);
        // A product on two lines is loaded as their sum: what the document
        // held of it when the edit began, which the save weighs against.
        OriginalCartItem& original = tab.originalItems[line->product.id];
        original.productId = line->product.id;
        original.productName = line->product.name;
        // Lines of 2 and 3 of one product give an original quantity of 5, while the cart keeps
        // both lines. The price is not summed: the last line's stands.
        original.quantity += stored.quantity;
        original.price = stored.price;
        if (stored.discountPercent > 0) original.discountPercent = stored.discountPercent;
        tab.cart.push_back(std::move(line));
    }
    tab.customer = invoice.customer;
    tab.orderType = invoice.orderType;
    tab.orderDiscountPercent = invoice.orderDiscountPercent;
}

QString InvoiceEditing::loadIntoActiveTab(CartTabs& tabs, const Invoice& invoice,
                                          const std::vector<Product>& catalogue)
{
    if (!tabs.active()) tabs.createNewSession();
    const MoneySettings money = MoneySettings::current();
    tabs.editActive([&](CartSession& tab) { loadInto(tab, invoice, catalogue, money); });
    return QStringLiteral("Editing Quotation #") + invoice.number();
}

QString InvoiceEditing::openForEditing(CartTabs& tabs, const Invoice& invoice, const std::vector<Product>& catalogue,
                                       const std::optional<QString>& tableId)
{
    const auto& open = tabs.sessions();
    const auto editing = std::find_if(open.begin(), open.end(),
                                      [&](const CartTab& tab) { return tab->editingInvoiceId == invoice.id; });
    // A document already open is only brought to the front. It is not loaded again, so edits in
    // that tab survive, and the table passed in is not applied.
    if (editing != open.end()) {
        tabs.setActiveIndex(int(editing - open.begin()));
        return QStringLiteral("Editing Quotation #") + invoice.number();
    }
    // The cart being rung up stays as it is.
    if (!tabs.active() || tabs.active()->holdsSomething()) tabs.createNewSession();
    // Set before loading, and it stays, because loadInto does not touch the tab's table.
    if (tableId) tabs.editActive([&](CartSession& tab) { tab.selectedTableId = tableId; });
    return loadIntoActiveTab(tabs, invoice, catalogue);
}

}  // namespace orvo
