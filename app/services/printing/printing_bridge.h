// The printers CUPS offers and direct printing of PDF bytes to one of them
// (libcups, in the printing module loaded at first use). A printer's URL is its CUPS printer URI, stable across calls.
// The CUPS server is the system's, or the one CUPS_SERVER names. Blocking
// calls: run them on a worker (printAsync and listAsync do).
#pragma once

#include "app/services/printing/print_target.h"

#include <QByteArray>
#include <QException>
#include <QFuture>
#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

namespace orvo {

class PrintError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A failure carried through a QFuture to the caller (printing on a worker).
class PrintFailure : public QException {
public:
    explicit PrintFailure(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    void raise() const override { throw *this; }
    [[nodiscard]] PrintFailure* clone() const override { return new PrintFailure(*this); }
    [[nodiscard]] const char* what() const noexcept override { return utf8_.constData(); }
    [[nodiscard]] QString message() const { return message_; }

private:
    QString message_;
    QByteArray utf8_;
};

class PrintingBridge {
public:
    // Throws PrintError when the CUPS server cannot be asked.
    [[nodiscard]] static std::vector<SystemPrinter> listPrinters();
    // Prints the PDF as job `jobName` on the printer of `url`. Throws
    // PrintError when there is no such printer or the job is refused.
    static void printPdf(const QString& url, const QByteArray& pdf, const QString& jobName,
                         const PrintJobOptions& options = {});

    [[nodiscard]] static QFuture<std::vector<SystemPrinter>> listAsync();
    [[nodiscard]] static QFuture<void> printAsync(const QString& url, const QByteArray& pdf, const QString& jobName,
                                                  const PrintJobOptions& options = {});

    // The printer to use: the one whose URL is `chosenUrl` when listed, else
    // the system's default, else the first; nullopt with no printer.
    [[nodiscard]] static std::optional<SystemPrinter> choose(const std::vector<SystemPrinter>& printers,
                                                             const std::optional<QString>& chosenUrl);
};

}  // namespace orvo
