// The settings screens' door to the system printers: lists them (on a
// worker) and keeps the chosen receipt printer in the preferences
// ("default_receipt_printer" = URL, "default_receipt_printer_name" = name),
// which receipt printing honours. One process-wide instance; UI thread.
#pragma once

#include "app/services/printing/printing_bridge.h"

#include <QFuture>
#include <QString>

#include <optional>
#include <vector>

namespace orvo {

class PrinterService {
public:
    static constexpr char kPrinterKey[] = "default_receipt_printer";
    static constexpr char kPrinterNameKey[] = "default_receipt_printer_name";

    [[nodiscard]] static PrinterService& instance();

    // The printers; an empty list when CUPS cannot be asked ("Error getting
    // printers" logged, the kept list unchanged). Logs "Found <n> printers".
    [[nodiscard]] QFuture<std::vector<SystemPrinter>> getAvailablePrinters();
    // The list of the last successful listing.
    [[nodiscard]] std::vector<SystemPrinter> lastPrinters() const { return printers_; }

    void setDefaultPrinter(const SystemPrinter& printer);
    void clearDefaultPrinter();
    // Null when unset; reading failures reach the caller.
    [[nodiscard]] std::optional<QString> getDefaultPrinterName() const;
    // The chosen printer's URL; null when unset.
    [[nodiscard]] std::optional<QString> getDefaultPrinterUrl() const;

private:
    PrinterService() = default;
    std::vector<SystemPrinter> printers_;
};

}  // namespace orvo
