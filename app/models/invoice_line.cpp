#include "app/models/invoice_line.h"

#include "app/models/money_settings.h"

namespace orvo {

InvoiceProduct InvoiceProduct::fromProduct(const Product& product)
{
    InvoiceProduct p;
    p.id = product.id;
    p.name = product.name;
    p.price = product.price;
    p.cost = product.cost;
    p.barcode = product.barcode;
    p.qrCode = product.qrCode;
    p.categoryName = product.categoryName;
    p.subcategoryName = product.subcategoryName;
    p.stockQuantity = product.stockQuantity;
    p.isActive = product.isActive;
    p.customFields = product.customFields;
    p.vendorIds = product.vendorIds;
    p.isPushed = product.isPushed;
    return p;
}

Product InvoiceProduct::toProduct() const
{
    Product p;
    p.id = id;
    p.name = name;
    p.price = price;
    p.cost = cost;
    p.barcode = barcode;
    p.qrCode = qrCode;
    p.categoryName = categoryName;
    p.subcategoryName = subcategoryName;
    p.stockQuantity = stockQuantity;
    p.isActive = isActive;
    p.customFields = customFields;
    p.vendorIds = vendorIds;
    p.isPushed = isPushed;
    return p;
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
    const qint64 size = *quantityPerPack;
    const qint64 packs = quantity / size;
    qint64 units = quantity % size;
    if (units < 0) units += size < 0 ? -size : size;
    if (packs == 0 && units > 0) return QStringLiteral("%1 (%2)").arg(name, countWord(units, "unit", "units"));
    if (packs > 0 && units == 0) return QStringLiteral("%1 (%2)").arg(name, countWord(packs, "pack", "packs"));
    return QStringLiteral("%1 (%2 + %3)")
        .arg(name, countWord(packs, "pack", "packs"), countWord(units, "unit", "units"));
}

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
