// The CUPS calls behind PrintingBridge: the printers and direct printing of
// PDF bytes. Built only into the printing module (data/orvo_printing.so), the
// one binary that links libcups. Blocking; any thread.
#pragma once

#include "app/services/printing/printing_bridge.h"

namespace orvo {

class CupsPrinting {
public:
    // Throws PrintError when the CUPS server cannot be asked.
    [[nodiscard]] static std::vector<SystemPrinter> listPrinters();
    // Throws PrintError when there is no such printer or the job is refused.
    static void printPdf(const QString& url, const QByteArray& pdf, const QString& jobName,
                         const PrintJobOptions& options);
};

}  // namespace orvo
