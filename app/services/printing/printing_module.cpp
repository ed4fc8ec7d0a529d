/*
 * Connects PrintingBridge and the print dialog to the function table of the loaded printing
 * module. The functions ending in With take the module as an argument; the bridge's methods and
 * chooseSystemPrintTarget pass them the process's own. The table reports failure by a bool and an
 * error string, which becomes a PrintError on this side.
 */
#include "app/services/printing/printing_module.h"

#include "app/core/app_logger.h"
#include "app/services/printing/printing_bridge.h"
#include "base/module_loader/module_loader.h"

namespace orvo::printing {

namespace {

constexpr modules::ModuleSpec kPrintingModule{"orvo_printing.so", "printing module", ORVO_PRINTING_MODULE_ENTRY,
                                              kPrintingModuleAbi};

// Every use of the table goes through here, so a null api is never dereferenced and the caller
// gets the loader's reason instead.
const PrintingModuleApi& usable(const LoadedPrintingModule& module)
{
    if (!module.api) throw PrintError(("Printing is not available: " + module.error).toStdString());
    return *module.api;
}

}  // namespace

const LoadedPrintingModule& printingModule()
{
    // An empty error is the loader's sign of success, which decides between the info and the error
    // log entry.
    return modules::loadModuleOnce<LoadedPrintingModule>(kPrintingModule, [](const QString& error) {
        if (error.isEmpty()) AppLogger::i(QStringLiteral("Printing module loaded"));
        else AppLogger::e(QStringLiteral("Printing module not loaded"), error);
    });
}

std::vector<SystemPrinter> listPrintersWith(const LoadedPrintingModule& module)
{
    std::vector<SystemPrinter> printers;
    QString error;
    if (!usable(module).listPrinters(&printers, &error)) throw PrintError(error.toStdString());
    return printers;
}

void printPdfWith(const LoadedPrintingModule& module, const QString& url, const QByteArray& pdf, const QString& jobName,
                  const PrintJobOptions& options)
{
    QString error;
    if (!usable(module).printPdf(url, pdf, jobName, options, &error)) throw PrintError(error.toStdString());
}

std::optional<PdfPrintDialog::Choice> choosePrintTargetWith(const LoadedPrintingModule& module, const QString& jobName,
                                                            const QSizeF& pageSize)
{
    PdfPrintDialog::Choice choice;
    // Cancelling gives nullopt while a module that did not load throws, so callers can tell the
    // two apart.
    if (!usable(module).choosePrintTarget(jobName, pageSize, &choice)) return std::nullopt;
    return choice;
}

std::optional<PdfPrintDialog::Choice> chooseSystemPrintTarget(const QString& jobName, const QSizeF& pageSize)
{
    return choosePrintTargetWith(printingModule(), jobName, pageSize);
}

}  // namespace orvo::printing

namespace orvo {

// The bridge's blocking calls go through the process's module.
std::vector<SystemPrinter> PrintingBridge::listPrinters()
{
    return printing::listPrintersWith(printing::printingModule());
}

void PrintingBridge::printPdf(const QString& url, const QByteArray& pdf, const QString& jobName,
                              const PrintJobOptions& options)
{
    printing::printPdfWith(printing::printingModule(), url, pdf, jobName, options);
}

}  // namespace orvo
