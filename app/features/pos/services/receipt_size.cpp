/*
 * Maps each receipt size to its fixed layout set and to the name it is stored under; the reverse
 * lookup goes through receiptSizeName, so both directions share one spelling.
 */
#include "app/features/pos/services/receipt_size.h"

namespace orvo {

const ReceiptSizeConfig& ReceiptSizeConfig::of(ReceiptSize size)
{
    // Values are matched to the fields of ReceiptSizeConfig by position alone: in medium, 14 is
    // paddingTop and 60 logoHeight. Inserting or reordering a field means changing all three rows.
    static const ReceiptSizeConfig large{20, 24, 22, 20, 10, 6, 80, 20, 24, 15, 13, 18, 12, 110, 30, true, true, true, true};
    static const ReceiptSizeConfig medium{14, 16, 20, 12, 6, 4, 60, 18, 22, 14, 12, 16, 11, 90, 25, true, true, true, true};
    static const ReceiptSizeConfig minimal{10, 12, 18, 8, 4, 2, 40, 14, 18, 12, 10, 14, 10, 70, 20, false, false, false, false};
    switch (size) {
    case ReceiptSize::large: return large;
    case ReceiptSize::minimal: return minimal;
    case ReceiptSize::medium: break;
    }
    return medium;
}

QString receiptSizeName(ReceiptSize size)
{
    switch (size) {
    case ReceiptSize::large: return QStringLiteral("large");
    case ReceiptSize::minimal: return QStringLiteral("minimal");
    case ReceiptSize::medium: break;
    }
    return QStringLiteral("medium");
}

std::optional<ReceiptSize> receiptSizeFromName(const QString& name)
{
    for (ReceiptSize s : {ReceiptSize::large, ReceiptSize::medium, ReceiptSize::minimal}) {
        if (receiptSizeName(s) == name) return s;
    }
    return std::nullopt;
}

}  // namespace orvo
