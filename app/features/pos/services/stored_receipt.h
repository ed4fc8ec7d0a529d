// The receipt of a stored document, for the sales list and the details
// page: its lines as cart lines (stored price as the line's price, stored
// discount), its delivery values, and its own currency, rate and tax, so a
// reprint after a change of the main currency shows the document's amounts.
#pragma once

#include "app/features/pos/services/receipt.h"
#include "app/models/invoice.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace orvo {

// What the business settings add to a receipt.
struct ReceiptIdentity {
    QString companyName;
    QString serverName;
    std::optional<QByteArray> logoBytes;
    bool showCustomerPhoneOnReceipt = true;
    bool showProductItemCountOnReceipt = true;
    ReceiptSize size = ReceiptSize::medium;
};

class StoredReceipt {
public:
    // `total` is what the lines come to after their own discounts (the
    // amount before the order discount that the receipt starts from);
    // `documentTotal` is the stored total.
    [[nodiscard]] static Receipt fromInvoice(const Invoice& invoice, const ReceiptIdentity& identity);
};

}  // namespace orvo
