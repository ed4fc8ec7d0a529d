// The printing module's entry: the table of what it gives the program.
#include "app/services/printing/print_dialog_runner.h"
#include "app/services/printing/cups_printing.h"
#include "app/services/printing/printing_module_api.h"

#include <exception>

namespace {

// Catches here because no exception may cross the module boundary. `printers` is assigned only
// once the list is complete, and `error` is written only on failure.
bool moduleListPrinters(std::vector<orvo::SystemPrinter>* printers, QString* error)
{
    try {
        *printers = orvo::CupsPrinting::listPrinters();
        return true;
    } catch (const std::exception& failure) {
        *error = QString::fromUtf8(failure.what());
        return false;
    }
}

bool modulePrintPdf(const QString& url, const QByteArray& pdf, const QString& jobName,
                    const orvo::PrintJobOptions& options, QString* error)
{
    try {
        orvo::CupsPrinting::printPdf(url, pdf, jobName, options);
        return true;
    } catch (const std::exception& failure) {
        *error = QString::fromUtf8(failure.what());
        return false;
    }
}

bool moduleChoosePrintTarget(const QString& jobName, const QSizeF& pageSize, orvo::PdfPrintDialog::Choice* choice)
{
    std::optional<orvo::PdfPrintDialog::Choice> chosen = orvo::PrintDialogRunner::choose(jobName, pageSize);
    // On cancel `choice` is left untouched, so it has meaning only after true.
    if (!chosen) return false;
    *choice = std::move(*chosen);
    return true;
}

}  // namespace

// extern "C" keeps the symbol's name unmangled, so it must stay equal to the string in
// ORVO_PRINTING_MODULE_ENTRY.
extern "C" __attribute__((visibility("default"))) const void* orvo_printing_module_api(int abi)
{
    // Static, so the returned pointer outlives the call. The initializers follow the field order
    // of PrintingModuleApi.
    static const orvo::printing::PrintingModuleApi api{orvo::printing::kPrintingModuleAbi,
                                                       sizeof(orvo::printing::PrintingModuleApi), &moduleListPrinters,
                                                       &modulePrintPdf, &moduleChoosePrintTarget};
    // Another abi gets null rather than a table whose layout the caller would misread.
    return abi == orvo::printing::kPrintingModuleAbi ? &api : nullptr;
}
