#include "app/models/invoice_line.h"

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

double InvoiceLine::lineTotal() const
{
    const double gross = double(quantity) * price;
    double total = gross;
    if (discountPercent > 0) total -= discountPercent / 100.0 * gross;
    if (!historicalTaxIncluded) total += taxes;
    return total;
}

}  // namespace orvo
