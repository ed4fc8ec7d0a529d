// The user's choices for the A4 sales document: orientation, which blocks and
// columns appear, which delivery details print, a footer text. Stored as one
// JSON text under the preference "sales_order_print_options", so the last
// choice is offered again. A plain value; load and save on the UI thread.
#pragma once

#include <QString>

#include <optional>

namespace orvo {

struct SalesOrderPrintOptions {
    bool showProductImages = true;
    bool showProductBarcodes = false;
    // Read by no part of the layout; loaded, carried by copies and stored.
    bool showProductQRCodes = false;
    bool showCustomerDetails = true;
    bool showPaymentDetails = true;
    bool showTaxBreakdown = true;
    bool showDiscountDetails = true;
    bool showCompanyLogo = true;
    bool showFooter = true;
    std::optional<QString> customFooterText;
    double imageSize = 60.0;
    QString pageOrientation = QStringLiteral("portrait");
    bool showAddress1 = true;
    bool showAddress2 = true;
    bool showPhoneNumber1 = true;
    bool showPhoneNumber2 = true;
    bool showOrderBarcode = true;
    bool showTimeOrderTaken = true;
    bool showTimeToReceive = true;
    bool showCustomizationDetails = true;
    bool showDeliveryNotes = true;
    bool showAttentions = true;
    bool showNumberOfBags = true;

    static constexpr char kPreferenceKey[] = "sales_order_print_options";

    [[nodiscard]] bool isLandscape() const { return pageOrientation == QLatin1String("landscape"); }
    // Any of the ten delivery switches (all delivery fields but the order barcode).
    [[nodiscard]] bool anyDeliverySwitch() const;

    // The 23 fields as a JSON object text, in field order.
    [[nodiscard]] QString toJson() const;
    // Strict reading: missing keys and nulls take the defaults; any other
    // type, or text that is no JSON object, throws std::runtime_error.
    [[nodiscard]] static SalesOrderPrintOptions fromJson(const QString& text);

    // The stored options, or the defaults ("Error loading print options: "
    // logged when the stored text cannot be read). Never throws.
    [[nodiscard]] static SalesOrderPrintOptions load();
    // Stores them; a failure is logged ("Error saving print options: ") and swallowed.
    static void save(const SalesOrderPrintOptions& options);

    bool operator==(const SalesOrderPrintOptions&) const = default;
};

}  // namespace orvo
