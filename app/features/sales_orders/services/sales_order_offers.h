// The sales list's own choices over a document: which card buttons and
// table entries it wires, what the Confirm button does, which print entries
// its menu holds, and which selected documents a bulk action takes. Pure
// functions, usable on any thread.
#pragma once

#include "app/widgets/document_list/order_card_rules.h"
#include "app/widgets/document_list/orders_table_rules.h"
#include "app/models/invoice.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace orvo {

enum class ConfirmAction { none, confirmQuotation, markPacked, markDelivered };

enum class PrintAction { printReceipt, printA4, printDeliveryLabel, saveReceiptPdf, saveA4Pdf, saveDeliveryLabelPdf };

struct PrintMenuEntry {
    PrintAction action;
    QString text;
    bool operator==(const PrintMenuEntry&) const = default;
};

class SalesOrderOffers {
public:
    [[nodiscard]] static bool isOpenQuotation(const Invoice& invoice);
    // The Confirm button of an open quotation, or the next delivery step of a
    // delivery order that is not cancelled.
    [[nodiscard]] static ConfirmAction confirmAction(const Invoice& invoice);
    [[nodiscard]] static OrderCardCallbacks cardCallbacks(const Invoice& invoice);
    [[nodiscard]] static OrdersTableCallbacks tableCallbacks(const Invoice& invoice);
    // The entries of the print sheet, in the active language.
    [[nodiscard]] static std::vector<PrintMenuEntry> printMenu(const Invoice& invoice, bool english);

    // The selected documents a bulk payment takes: not cancelled, not paid,
    // and no quotations (a quotation is confirmed, never paid).
    [[nodiscard]] static std::vector<Invoice> payable(const std::vector<Invoice>& filtered, const QSet<qint64>& selected);
    [[nodiscard]] static std::vector<Invoice> actionableQuotations(const std::vector<Invoice>& filtered,
                                                                   const QSet<qint64>& selected);

    // The reasons of the cancellation dialog, stored as these English texts.
    [[nodiscard]] static const QStringList& cancellationReasons();
};

}  // namespace orvo
