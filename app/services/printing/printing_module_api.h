// What the printing module (data/orvo_printing.so) gives the program: the
// CUPS printers, direct printing of PDF bytes and the system print dialog.
// Only the module links libcups (with its TLS and service discovery) and Qt
// Print Support; it is loaded the first time something prints or lists the
// printers, so a start maps neither. Both sides are built from this header in
// one tree; nothing crosses as an exception.
#pragma once

#include "app/services/printing/print_target.h"

#include <QByteArray>
#include <QSizeF>
#include <QString>

#include <cstddef>
#include <vector>

namespace orvo::printing {

// Bumped whenever the table below changes; a module of another build is refused.
inline constexpr int kPrintingModuleAbi = 1;

struct PrintingModuleApi {
    int abi = kPrintingModuleAbi;
    std::size_t size = sizeof(PrintingModuleApi);
    // False with `error` when the CUPS server cannot be asked.
    bool (*listPrinters)(std::vector<SystemPrinter>* printers, QString* error) = nullptr;
    // False with `error` when there is no such printer or the job is refused.
    bool (*printPdf)(const QString& url, const QByteArray& pdf, const QString& jobName, const PrintJobOptions& options,
                     QString* error) = nullptr;
    // The system print dialog; false when the user cancelled, else `choice` says where to.
    bool (*choosePrintTarget)(const QString& jobName, const QSizeF& pageSize, PrintTargetChoice* choice) = nullptr;
};

}  // namespace orvo::printing

// The module's one exported symbol: its table, or null for another `abi`.
#define ORVO_PRINTING_MODULE_ENTRY "orvo_printing_module_api"
