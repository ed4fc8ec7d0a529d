/*
 * Moves blocking printer calls onto the worker pool and picks a printer from a list. listAsync and
 * printAsync wrap listPrinters and printPdf, and a std::exception thrown on the worker reaches the
 * future's caller as a PrintFailure.
 */
#include "app/services/printing/printing_bridge.h"
#include "base/workers/worker_pool.h"

#include <QtConcurrent/QtConcurrentRun>

namespace orvo {

QFuture<std::vector<SystemPrinter>> PrintingBridge::listAsync()
{
    return QtConcurrent::run(orvo::workerPool(), [] {
        try {
            return listPrinters();
        } catch (const std::exception& error) {
            throw PrintFailure(QString::fromUtf8(error.what()));
        }
    });
}

QFuture<void> PrintingBridge::printAsync(const QString& url, const QByteArray& pdf, const QString& jobName,
                                         const PrintJobOptions& options)
{
    // Captured by copy, since the job may run after the caller's arguments are gone; references
    // would dangle.
    return QtConcurrent::run(orvo::workerPool(), [=] {
        try {
            printPdf(url, pdf, jobName, options);
        } catch (const std::exception& error) {
            throw PrintFailure(QString::fromUtf8(error.what()));
        }
    });
}

std::optional<SystemPrinter> PrintingBridge::choose(const std::vector<SystemPrinter>& printers,
                                                    const std::optional<QString>& chosenUrl)
{
    if (printers.empty()) return std::nullopt;
    if (chosenUrl) {
        for (const SystemPrinter& p : printers) {
            if (p.url == *chosenUrl) return p;
        }
    }
    // Also reached when chosenUrl is not in the list, so a printer that has vanished is no error.
    for (const SystemPrinter& p : printers) {
        if (p.isDefault) return p;
    }
    return printers.front();
}

}  // namespace orvo
