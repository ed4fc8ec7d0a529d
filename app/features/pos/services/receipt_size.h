// The three receipt sizes and the constant layout set of each: lengths in
// points on paper (text sizes x 0.82 there) and logical pixels on screen.
#pragma once

#include <QString>

#include <optional>

namespace orvo {

enum class ReceiptSize { large, medium, minimal };

struct ReceiptSizeConfig {
    double paddingTop;
    double paddingBottom;
    double paddingHorizontal;
    double linesGap;
    double sectionGap;
    double itemGap;
    double logoHeight;
    double companyNameSize;
    double receiptNumberSize;
    double lineTextSize;
    double bodyTextSize;
    double totalAmountSize;
    double smallTextSize;
    double barcodeWidth;
    double barcodeHeight;
    bool showServedBy;
    bool showSecondaryCurrency;
    bool showItemCount;
    bool showCustomerPhone;

    [[nodiscard]] static const ReceiptSizeConfig& of(ReceiptSize size);
};

[[nodiscard]] QString receiptSizeName(ReceiptSize size);
// The size named exactly so; nullopt for any other text.
[[nodiscard]] std::optional<ReceiptSize> receiptSizeFromName(const QString& name);

}  // namespace orvo
