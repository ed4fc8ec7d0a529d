#include "app/services/printing/printing_module.h"

#include "app/core/app_logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <dlfcn.h>

namespace orvo::printing {

namespace {

constexpr const char* kModuleFile = "orvo_printing.so";

// The folder of the binary this code is linked into: data/ for the shipped
// application module.
QString ownFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&ownFolder), &info) == 0 || !info.dli_fname) return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

LoadedPrintingModule locatePrintingModule()
{
    const QStringList candidates = printingModuleCandidates();
    for (const QString& file : candidates) {
        if (QFileInfo(file).isFile()) return openPrintingModule(file);
    }
    return {nullptr,
            QStringLiteral("the printing module is missing (looked for %1)").arg(candidates.join(QStringLiteral(", ")))};
}

const PrintingModuleApi& usable(const LoadedPrintingModule& module)
{
    if (!module.api) throw PrintError(("Printing is not available: " + module.error).toStdString());
    return *module.api;
}

}  // namespace

QStringList printingModuleCandidates()
{
    QStringList candidates;
    const auto add = [&candidates](const QString& folder) {
        if (folder.isEmpty()) return;
        const QString file = QDir(folder).absoluteFilePath(QLatin1String(kModuleFile));
        if (!candidates.contains(file)) candidates.append(file);
    };
    add(ownFolder());
    if (QCoreApplication::instance()) add(QCoreApplication::applicationDirPath() + QStringLiteral("/data"));
#ifdef ORVO_PRINTING_MODULE_BUILD_DIR
    add(QStringLiteral(ORVO_PRINTING_MODULE_BUILD_DIR));
#endif
    return candidates;
}

LoadedPrintingModule openPrintingModule(const QString& file)
{
    if (!QFileInfo(file).isFile()) return {nullptr, QStringLiteral("%1 is missing").arg(file)};
    // Never unloaded: a dialog or a job may still run its code.
    QLibrary library(file);
    library.setLoadHints(QLibrary::PreventUnloadHint);
    if (!library.load()) return {nullptr, library.errorString()};
    const auto entry = reinterpret_cast<OrvoPrintingModuleEntry>(library.resolve(ORVO_PRINTING_MODULE_ENTRY));
    if (!entry) return {nullptr, QStringLiteral("%1 is not the printing module").arg(file)};
    const PrintingModuleApi* api = entry(kPrintingModuleAbi);
    if (!api || api->abi != kPrintingModuleAbi || api->size != sizeof(PrintingModuleApi))
        return {nullptr, QStringLiteral("%1 is from another build of the program").arg(file)};
    return {api, {}};
}

const LoadedPrintingModule& printingModule()
{
    static const LoadedPrintingModule loaded = [] {
        LoadedPrintingModule found = locatePrintingModule();
        if (found.api) AppLogger::i(QStringLiteral("Printing module loaded"));
        else AppLogger::e(QStringLiteral("Printing module not loaded"), found.error);
        return found;
    }();
    return loaded;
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
    if (!usable(module).choosePrintTarget(jobName, pageSize, &choice)) return std::nullopt;
    return choice;
}

void installSystemPrintDialog()
{
    PdfPrintDialog::setHandler([](const QString& jobName, const QSizeF& pageSize) {
        return choosePrintTargetWith(printingModule(), jobName, pageSize);
    });
}

}  // namespace orvo::printing
