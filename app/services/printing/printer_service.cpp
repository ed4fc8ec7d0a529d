/*
 * Lists the system printers on a pool worker and stores the chosen default in the preferences. A
 * listing goes from the worker to a continuation on the application's thread, which updates the
 * kept list and hands it to the caller. The default is separate from that list: it is saved as
 * given, without being looked up there.
 */
#include "app/services/printing/printer_service.h"

#include "app/core/app_logger.h"
#include "app/core/preferences.h"
#include "base/workers/worker_pool.h"

#include <QCoreApplication>
#include <QtConcurrent/QtConcurrentRun>

namespace orvo {

PrinterService& PrinterService::instance()
{
    static PrinterService service;
    return service;
}

QFuture<std::vector<SystemPrinter>> PrinterService::getAvailablePrinters()
{
    return QtConcurrent::run(orvo::workerPool(), [] {
               try {
                   // The optional tells a failed listing from an empty one: no printers found
                   // replaces the kept list, a failure leaves it alone.
                   return std::optional(PrintingBridge::listPrinters());
               } catch (const std::exception& error) {
                   AppLogger::e(QStringLiteral("Error getting printers"), error);
                   return std::optional<std::vector<SystemPrinter>>();
               }
           })
        .then(QCoreApplication::instance(), [this](const std::optional<std::vector<SystemPrinter>>& listed) {
            // Runs in the application object's thread, so the worker never touches printers_.
            if (!listed) return std::vector<SystemPrinter>();
            printers_ = *listed;
            AppLogger::i(QStringLiteral("Found %1 printers").arg(printers_.size()));
            return printers_;
        });
}

void PrinterService::setDefaultPrinter(const SystemPrinter& printer)
{
    try {
        Preferences::setString(QLatin1String(kPrinterKey), printer.url);
        Preferences::setString(QLatin1String(kPrinterNameKey), printer.name);
        AppLogger::i(QStringLiteral("Default printer set to: ") + printer.name);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error setting default printer"), error);
    }
}

void PrinterService::clearDefaultPrinter()
{
    try {
        // Both keys have to go, or one getter would still answer for a printer that was cleared.
        Preferences::remove(QLatin1String(kPrinterKey));
        Preferences::remove(QLatin1String(kPrinterNameKey));
        AppLogger::i(QStringLiteral("Default printer cleared"));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error clearing default printer"), error);
    }
}

std::optional<QString> PrinterService::getDefaultPrinterName() const
{
    return Preferences::getString(QLatin1String(kPrinterNameKey));
}

std::optional<QString> PrinterService::getDefaultPrinterUrl() const
{
    return Preferences::getString(QLatin1String(kPrinterKey));
}

}  // namespace orvo
