// Receipts of the receipt tests: lines at hand-set prices, money settings
// without a session, and the text of a rendered receipt. Header-only.
#pragma once

#include "app/features/pos/services/receipt.h"
#include "app/features/pos/services/receipt_service.h"
#include "app/services/printing/print_fonts.h"
#include "tests/support/print_test_tools.h"

#include <QDateTime>

namespace orvo::test {

// The id is the name in lower case, so two lines of one name count as the same product. The price
// goes in both as list price and as hand-set price.
inline CartItem receiptLine(const QString& name, int quantity, double price, std::optional<double> discount = {})
{
    Product product;
    product.id = name.toLower();
    product.name = name;
    product.price = price;
    CartItem item(product, quantity);
    item.overridePrice = price;
    item.discountPercent = discount;
    return item;
}

// By default the 10 % tax is added on top and shown.
inline MoneySettings usdMoney(bool taxIncluded = false, bool showTaxes = true)
{
    MoneySettings m;
    m.mainCurrency = QStringLiteral("USD");
    m.exchangeRate = 89500;
    m.taxPercentage = 10;
    m.taxIncluded = taxIncluded;
    m.showTaxes = showTaxes;
    return m;
}

inline Receipt sampleReceipt(ReceiptSize size = ReceiptSize::medium)
{
    Receipt r;
    r.items = {receiptLine(QStringLiteral("Latte"), 2, 4.5), receiptLine(QStringLiteral("Croissant"), 1, 3)};
    r.companyName = QStringLiteral("Cedar Cafe");
    r.serverName = QStringLiteral("Rima");
    r.customerName = QStringLiteral("Nadim");
    r.customerPhone = QStringLiteral("+961 3 123456");
    // Set by hand, not summed: 2 x 4.5 + 1 x 3 = 12. Change it together with the items; the
    // preview test looks for 12.00.
    r.total = 12;
    r.receiptNumber = QStringLiteral("1042");
    r.size = size;
    r.money = usdMoney();
    return r;
}

// An evening hour with one-digit month, day, minute and second, so that padding and the hour
// format show in the text.
inline QDateTime receiptNow()
{
    return QDateTime(QDate(2025, 3, 7), QTime(21, 5, 9));
}

// Reads the text back out of the rendered PDF, so layout and fonts are exercised as well.
inline QString printedText(const Receipt& r, const QDateTime& now = receiptNow())
{
    return pdfText(ReceiptService::renderPdf(r, now));
}

}  // namespace orvo::test
