// Finds and loads the printing module on first use (base/module_loader):
// beside the application module (data/ beside `orvo`), or the build tree's
// data/ for programs run from the tree. It stays loaded for the process's
// life: a dialog or a job may still run its code. Without it every print and listing fails with
// "Printing is not available: <why>", logged; nothing crashes. Any thread.
#pragma once

#include "app/services/printing/pdf_print_dialog.h"
#include "app/services/printing/printing_module_api.h"

#include <QString>
#include <QStringList>

namespace orvo::printing {

struct LoadedPrintingModule {
    const PrintingModuleApi* api = nullptr;  // null: not loaded, `error` says why
    QString error;
};

// The process's module, loaded by the first call.
[[nodiscard]] const LoadedPrintingModule& printingModule();

// What PrintingBridge and the print dialog do, through `module`; each throws
// PrintError, "Printing is not available: <why>" without the module.
[[nodiscard]] std::vector<SystemPrinter> listPrintersWith(const LoadedPrintingModule& module);
void printPdfWith(const LoadedPrintingModule& module, const QString& url, const QByteArray& pdf,
                  const QString& jobName, const PrintJobOptions& options);
[[nodiscard]] std::optional<PdfPrintDialog::Choice> choosePrintTargetWith(const LoadedPrintingModule& module,
                                                                          const QString& jobName,
                                                                          const QSizeF& pageSize);

// The module's system print dialog: the handler finished documents are
// printed through.
[[nodiscard]] std::optional<PdfPrintDialog::Choice> chooseSystemPrintTarget(const QString& jobName,
                                                                            const QSizeF& pageSize);

}  // namespace orvo::printing
