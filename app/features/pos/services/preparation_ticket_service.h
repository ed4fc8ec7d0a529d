// Kitchen and bar tickets: when the till stores an order, every preparation
// printer set to print automatically gets a small PDF ticket with the order
// number, table, time, server and the lines of its own categories. Printed
// straight to the printer's CUPS queue when it is listed, else (or when that
// fails) through the system print dialog. Failures are logged, never shown:
// the till does not wait for tickets. Data is read on the UI thread's
// connection; printing runs on a worker. Static; UI thread.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFuture>
#include <QString>

#include <optional>
#include <vector>

namespace orvo {

class AppDatabase;
namespace db {
struct PreparationPrinter;
}

struct PreparationTicketLine {
    QString productName;
    qint64 quantity = 0;
    std::optional<QString> notes;
    std::optional<QString> attributeOptions;  // the till's JSON list of options
    std::optional<QString> categoryName;
};

struct PreparationTicketData {
    QString orderId;
    std::optional<QString> tableName;
    QDateTime date;
    std::optional<QString> serverName;
    std::vector<PreparationTicketLine> lines;
};

class PreparationTicketService {
public:
    // Every automatic, live printer of `db` in display order, one after the
    // other, the order read from `db` once, now; a failing printer is logged
    // and the next one follows.
    static QFuture<void> printOnOrderCreated(AppDatabase& db, qint64 invoiceId);
    // One printer's ticket of the order; failures reach the caller.
    [[nodiscard]] static QFuture<void> printForPrinter(AppDatabase& db, qint64 invoiceId,
                                                       const db::PreparationPrinter& printer);
    // One printer's ticket of order data already read; failures reach the caller.
    [[nodiscard]] static QFuture<void> printTicket(const PreparationTicketData& data,
                                                   const db::PreparationPrinter& printer);
    // Null for a missing or deleted document, or when reading fails (logged).
    [[nodiscard]] static std::optional<PreparationTicketData> getTicketData(AppDatabase& db, qint64 invoiceId);
    // Lines whose category is one of the comma-separated names (any case, blanks
    // ignored); every line for a blank filter or one of only commas.
    [[nodiscard]] static std::vector<PreparationTicketLine> filterLinesByCategory(
        const std::vector<PreparationTicketLine>& lines, const std::optional<QString>& filter);
    // One page `paperWidthMm` wide and (lines x 14 + 96) mm tall; empty without lines.
    [[nodiscard]] static QByteArray buildPdf(const PreparationTicketData& data,
                                             const std::vector<PreparationTicketLine>& lines, int paperWidthMm);
    // Straight to the queue whose URL is `url` when listed, else the print
    // dialog; nothing for empty bytes. Finishes once the job was handed over.
    [[nodiscard]] static QFuture<void> printPdf(const QByteArray& pdf, const QString& name,
                                                const std::optional<QString>& url);

    // "prep_<order>_<printer name, anything but ASCII letters, digits, '_' and '-' as '_'>".
    [[nodiscard]] static QString jobName(const QString& orderId, const QString& printerName);
    // "9:05 PM".
    [[nodiscard]] static QString formatTime(const QDateTime& at);
    // The options line of a ticket: "  Options: Honey, Extra shot"; empty for none.
    [[nodiscard]] static QString optionsLine(const std::optional<QString>& attributeOptions);
};

}  // namespace orvo
