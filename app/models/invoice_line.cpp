/*
 * Converts products to and from the record a document line keeps, names a line with its packs and
 * works out its total. Both conversions run through one field list. The total takes its rounding
 * steps from the current session, but its currency, tax mode and taxes from the line itself.
 */
#include "app/models/invoice_line.h"

#include "app/models/money_settings.h"

namespace orvo {

namespace {

// The product fields an invoice line keeps, named alike on both sides.
template <typename From, typename To>
To withProductFields(const From& from)
{
    // A field not listed here keeps the target's default, so one added to both product types is
    // lost in conversion until it is listed too.
    To to;
    to.id = from.id;
    to.name = from.name;
    to.price = from.price;
    to.cost = from.cost;
    to.barcode = from.barcode;
    to.qrCode = from.qrCode;
    to.categoryName = from.categoryName;
    to.subcategoryName = from.subcategoryName;
    to.stockQuantity = from.stockQuantity;
    to.isActive = from.isActive;
    to.customFields = from.customFields;
    to.vendorIds = from.vendorIds;
    to.isPushed = from.isPushed;
    return to;
}

}  // namespace

InvoiceProduct InvoiceProduct::fromProduct(const Product& product)
{
    return withProductFields<Product, InvoiceProduct>(product);
}

Product InvoiceProduct::toProduct() const
{
    return withProductFields<InvoiceProduct, Product>(*this);
}

namespace {

QString countWord(qint64 n, const char* one, const char* many)
{
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

}  // namespace

QString InvoiceLine::displayName() const
{
    const QString& name = product.name;
    if (!packageProductId || !quantityPerPack || *quantityPerPack == 0) return name;
    // The check above keeps zero out of the division. With 12 per pack, a quantity of 30 gives 2
    // packs and 6 units, "(2 packs + 6 units)"; 5 gives "(5 units)" and 24 gives "(2 packs)".
    const qint64 size = *quantityPerPack;
    const qint64 packs = quantity / size;
    qint64 units = quantity % size;
    if (units < 0) units += size < 0 ? -size : size;
    if (packs == 0 && units > 0) return QStringLiteral("%1 (%2)").arg(name, countWord(units, "unit", "units"));
    if (packs > 0 && units == 0) return QStringLiteral("%1 (%2)").arg(name, countWord(packs, "pack", "packs"));
    // One arg call fills all three places at once, so a "%2" inside a product name is not taken
    // for a placeholder.
    return QStringLiteral("%1 (%2 + %3)")
        .arg(name, countWord(packs, "pack", "packs"), countWord(units, "unit", "units"));
}

// A new quantity does not recompute the taxes; they stay as they were unless newTaxes is given.
InvoiceLine InvoiceLine::copyWith(std::optional<qint64> newQuantity, std::optional<qint64> newReceivedQuantity,
                                  std::optional<double> newTaxes) const
{
    InvoiceLine copy = *this;
    if (newQuantity) copy.quantity = *newQuantity;
    if (newReceivedQuantity) copy.receivedQuantity = *newReceivedQuantity;
    if (newTaxes) copy.taxes = *newTaxes;
    return copy;
}

double InvoiceLine::lineTotal() const
{
    MoneySettings money = MoneySettings::current();
    money.mainCurrency = historicalMainCurrency;
    const double net = money.lineNet(price, double(quantity), discountPercent);
    return historicalTaxIncluded ? net : money.round(net + money.round(taxes));
}

}  // namespace orvo
