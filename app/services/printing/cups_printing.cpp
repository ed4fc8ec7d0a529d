/*
 * Lists the CUPS printers and sends PDF bytes to one of them as a job. printPdf() finds the queue
 * by listing the printers again and comparing urls, so a url must be one that listPrinters()
 * gives. A job is created first, then its document is opened, written and finished. CUPS keeps its
 * last error as shared state, so the text is read before another CUPS call can replace it.
 */
#include "app/services/printing/cups_printing.h"

#include <cups/cups.h>

namespace orvo {

namespace {

// An option that is absent and one that is empty both answer nullopt, so the callers' defaults
// cover both.
std::optional<QString> cupsOption(const cups_dest_t& dest, const char* name)
{
    const char* value = cupsGetOption(name, dest.num_options, dest.options);
    if (!value || !*value) return std::nullopt;
    return QString::fromUtf8(value);
}

SystemPrinter toSystemPrinter(const cups_dest_t& dest)
{
    SystemPrinter p;
    p.name = QString::fromUtf8(dest.name);
    // The fallback url is built from the queue name alone, so it comes out the same in the later
    // listing that printPdf() compares with.
    p.url = cupsOption(dest, "printer-uri-supported").value_or(QStringLiteral("ipp://localhost/printers/") + p.name);
    p.model = cupsOption(dest, "printer-make-and-model");
    p.location = cupsOption(dest, "printer-location");
    p.comment = cupsOption(dest, "printer-info");
    p.isDefault = dest.is_default != 0;
    // 5 is the IPP printer state "stopped". A queue that reports neither state nor acceptance
    // counts as available.
    const bool stopped = cupsOption(dest, "printer-state").value_or(QString()) == QLatin1String("5");
    const bool accepting = cupsOption(dest, "printer-is-accepting-jobs").value_or(QStringLiteral("true")) !=
                           QLatin1String("false");
    p.isAvailable = !stopped && accepting;
    return p;
}

QString lastCupsError()
{
    return QString::fromUtf8(cupsLastErrorString());
}

}  // namespace

std::vector<SystemPrinter> CupsPrinting::listPrinters()
{
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    // Read at once, before a later CUPS call can overwrite it.
    const ipp_status_t status = cupsLastError();
    std::vector<SystemPrinter> printers;
    for (int i = 0; i < count; ++i) {
        // An instance is a saved set of options for a queue that is also listed by itself, so
        // taking it would show the printer twice.
        if (!dests[i].instance) printers.push_back(toSystemPrinter(dests[i]));
    }
    cupsFreeDests(count, dests);
    // No server to ask (a machine without CUPS) has no printers; any other refusal is a failure.
    if (count == 0 && status > IPP_STATUS_OK_EVENTS_COMPLETE && status != IPP_STATUS_ERROR_NOT_FOUND &&
        status != IPP_STATUS_ERROR_SERVICE_UNAVAILABLE) {
        throw PrintError(("The printers could not be listed: " + lastCupsError()).toStdString());
    }
    return printers;
}

void CupsPrinting::printPdf(const QString& url, const QByteArray& pdf, const QString& jobName,
                              const PrintJobOptions& options)
{
    QString name;
    for (const SystemPrinter& p : listPrinters()) {
        if (p.url == url) name = p.name;
    }
    if (name.isEmpty()) throw PrintError(("No printer " + url + " is available").toStdString());
    const QByteArray printer = name.toUtf8();
    const QByteArray title = jobName.toUtf8();
    int numOptions = 0;
    cups_option_t* cupsOptions = nullptr;
    // Each add may move the array and answers the new count, so both are carried from call to
    // call.
    if (options.fitToPage) numOptions = cupsAddOption("print-scaling", "fit", numOptions, &cupsOptions);
    if (options.copies > 1)
        numOptions = cupsAddOption("copies", QByteArray::number(options.copies).constData(), numOptions, &cupsOptions);
    if (!options.pageRanges.isEmpty())
        numOptions = cupsAddOption("page-ranges", options.pageRanges.toUtf8().constData(), numOptions, &cupsOptions);
    if (!options.sides.isEmpty())
        numOptions = cupsAddOption("sides", options.sides.toUtf8().constData(), numOptions, &cupsOptions);
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, printer.constData(), title.constData(), numOptions, cupsOptions);
    // The options went out with the job's creation and are freed before the check below, so a
    // refusal does not leak them.
    cupsFreeOptions(numOptions, cupsOptions);
    if (job <= 0) throw PrintError(("The printer " + name + " refused the job: " + lastCupsError()).toStdString());
    // The 1 marks this as the job's last document, which lets CUPS start it once the document is
    // finished.
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, printer.constData(), job, title.constData(), CUPS_FORMAT_PDF, 1) !=
            HTTP_STATUS_CONTINUE ||
        cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.constData(), static_cast<size_t>(pdf.size())) !=
            HTTP_STATUS_CONTINUE) {
        // Kept before the clean-up calls, which set an error of their own. The job already exists
        // here, so it is cancelled rather than left in the queue without its document.
        const QString error = lastCupsError();
        cupsFinishDocument(CUPS_HTTP_DEFAULT, printer.constData());
        cupsCancelJob2(CUPS_HTTP_DEFAULT, printer.constData(), job, 0);
        throw PrintError(("The document could not be sent to " + name + ": " + error).toStdString());
    }
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, printer.constData()) != IPP_STATUS_OK) {
        throw PrintError(("The printer " + name + " did not take the document: " + lastCupsError()).toStdString());
    }
}

}  // namespace orvo
