/*
 * Reads an order into plain structs, cuts its lines down to one printer's categories, draws them
 * as a PDF and hands the bytes to a print queue or the print dialog. printOnOrderCreated reads the
 * order once and chains printTicket for each automatic printer; printForPrinter does the same for
 * a single one. The database is read before printing starts, and later steps work on copies. Empty
 * results travel as empty lines or empty bytes, and each of them ends in a finished future with
 * nothing printed.
 */
#include "app/features/pos/services/preparation_ticket_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "app/data/tables/restaurant_tables.h"
#include "app/services/printing/document_painter.h"
#include "app/services/printing/pdf_document.h"
#include "app/services/printing/pdf_print_dialog.h"
#include "app/services/printing/printing_bridge.h"
#include "base/workers/worker_pool.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtConcurrent/QtConcurrentRun>

namespace orvo {

namespace {

// Reads a column as text whatever type SQLite stored, so an order number kept as integer 17
// becomes "17". NULL, and a type other than text, integer or real, gives no value.
std::optional<QString> ticketText(const sql::SqlValue& v)
{
    if (v.isNull()) return std::nullopt;
    if (v.type() == sql::SqlValue::Type::text) return v.text();
    if (v.type() == sql::SqlValue::Type::integer) return QString::number(v.integer());
    if (v.type() == sql::SqlValue::Type::real) return QString::number(v.real());
    return std::nullopt;
}

// A real is cut toward zero, so 2.7 becomes 2. Text that is not a whole number, NULL and other
// types give 0.
qint64 ticketInteger(const sql::SqlValue& v)
{
    if (v.type() == sql::SqlValue::Type::integer) return v.integer();
    if (v.type() == sql::SqlValue::Type::real) return qint64(v.real());
    if (v.type() == sql::SqlValue::Type::text) return v.text().toLongLong();
    return 0;
}

// Text of blanks only counts as absent, so the ticket shows no bare "Table: " or "Note: " caption.
bool ticketFilled(const std::optional<QString>& text)
{
    return text && !text->trimmed().isEmpty();
}

TextStyle ticketStyle(double size, bool bold = false)
{
    TextStyle s;
    s.size = size;
    s.weight = bold ? QFont::Bold : QFont::Normal;
    return s;
}

// What became of a direct print on the worker.
struct DirectPrint {
    // Starts as failed, so the worker's catch has only the error text to add.
    enum class Outcome { printed, notFound, failed } outcome = Outcome::failed;
    QString error;
};

// The dialog's yes or no is dropped: a caller learns that it finished, or gets its exception, but
// not which answer was given.
QFuture<void> printThroughDialog(const QByteArray& pdf, const QString& jobName)
{
    return PdfPrintDialog::print(pdf, jobName, QSizeF()).then([](bool) {});
}

}  // namespace

QString PreparationTicketService::jobName(const QString& orderId, const QString& printerName)
{
    QString safe;
    for (const QChar c : printerName) {
        // Replaces character by character: order 17 on printer "Bar #2" gives "prep_17_Bar__2".
        // Two names of equal length without any kept character end up the same. The order id goes
        // in unchanged.
        const bool keep = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                          (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') || c == QLatin1Char('-');
        safe += keep ? c : QLatin1Char('_');
    }
    return QStringLiteral("prep_") + orderId + QLatin1Char('_') + safe;
}

QString PreparationTicketService::formatTime(const QDateTime& at)
{
    const QTime t = at.time();
    // Hours 0 and 12 both show as 12: 00:05 is "12:05 AM", 12:05 is "12:05 PM" and 13:05 is "1:05
    // PM".
    const int hour = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(hour)
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

QString PreparationTicketService::optionsLine(const std::optional<QString>& attributeOptions)
{
    if (!ticketFilled(attributeOptions)) return {};
    const QJsonDocument doc = QJsonDocument::fromJson(attributeOptions->toUtf8());
    // Anything but a JSON array, plain text included, is printed as it stands rather than lost
    // from the ticket.
    if (!doc.isArray()) return QStringLiteral("  Options: ") + attributeOptions->trimmed();
    QStringList names;
    for (const QJsonValue& v : doc.array()) {
        // An element that is no object, or has no text under "name", yields an empty string here
        // and is skipped. If no name is left the whole line is empty, and buildPdf then leaves it
        // out.
        const QString name = v.toObject().value(QLatin1String("name")).toString().trimmed();
        if (!name.isEmpty()) names << name;
    }
    return names.isEmpty() ? QString() : QStringLiteral("  Options: ") + names.join(QStringLiteral(", "));
}

std::optional<PreparationTicketData> PreparationTicketService::getTicketData(AppDatabase& db, qint64 invoiceId)
{
    try {
        sql::Connection& c = db.connection();
        // A deleted invoice is treated like a missing one. Both give nullopt without a log entry,
        // while an exception is logged below.
        const auto invoice =
            c.query("SELECT id, date, order_number FROM invoices WHERE id = ? AND deleted_at IS NULL", {invoiceId});
        if (invoice.empty()) return std::nullopt;
        PreparationTicketData data;
        // The kitchen calls the order by the number on its receipt; by its id only when it has none.
        const std::optional<QString> number = ticketText(invoice.front().value(QStringLiteral("order_number")));
        data.orderId = number && !number->trimmed().isEmpty()
                           ? *number
                           : QString::number(ticketInteger(invoice.front().value(QStringLiteral("id"))));
        // The column holds seconds since the epoch. The result is in local time, which formatTime
        // later prints.
        data.date = QDateTime::fromSecsSinceEpoch(ticketInteger(invoice.front().value(QStringLiteral("date"))));
        // An order without a live table entry has no table name, and the ticket then omits that
        // line.
        data.tableName = ticketText(c.queryValue(
                                        "SELECT rt.name FROM table_orders t JOIN restaurant_tables rt ON rt.id = t.table_id "
                                        "WHERE t.invoice_id = ? AND t.deleted_at IS NULL LIMIT 1",
                                        {invoiceId})
                                        .value_or(sql::SqlValue()));
        data.serverName = ticketText(c.queryValue("SELECT server_name FROM settings LIMIT 1").value_or(sql::SqlValue()));
        // The LEFT JOIN keeps lines whose product row is gone. They come back without a category,
        // which filterLinesByCategory takes into account.
        for (const sql::ResultRow& row :
             c.query("SELECT l.product_name, l.quantity, l.notes, l.attribute_options, p.category_name "
                     "FROM invoice_lines l LEFT JOIN products p ON p.id = l.product_id "
                     "WHERE l.invoice_id = ? AND l.deleted_at IS NULL",
                     {invoiceId})) {
            PreparationTicketLine line;
            line.productName = ticketText(row.value(QStringLiteral("product_name"))).value_or(QStringLiteral("—"));
            line.quantity = ticketInteger(row.value(QStringLiteral("quantity")));
            line.notes = ticketText(row.value(QStringLiteral("notes")));
            line.attributeOptions = ticketText(row.value(QStringLiteral("attribute_options")));
            line.categoryName = ticketText(row.value(QStringLiteral("category_name")));
            data.lines.push_back(line);
        }
        return data;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("PreparationTicketService.getTicketData failed"), error);
        return std::nullopt;
    }
}

// Names are compared trimmed and in lower case: " Drinks, ,BAR" wants "drinks" and "bar". Under
// such a filter a line without a category is dropped, so it prints only on printers whose filter
// names nothing.
std::vector<PreparationTicketLine> PreparationTicketService::filterLinesByCategory(
    const std::vector<PreparationTicketLine>& lines, const std::optional<QString>& filter)
{
    if (!ticketFilled(filter)) return lines;
    QStringList wanted;
    for (const QString& piece : filter->split(QLatin1Char(','))) {
        const QString name = piece.trimmed().toLower();
        if (!name.isEmpty()) wanted << name;
    }
    // Reached by a filter such as ", ,": it is not blank, yet it names no category, so it filters
    // nothing.
    if (wanted.isEmpty()) return lines;
    std::vector<PreparationTicketLine> kept;
    for (const PreparationTicketLine& line : lines) {
        const QString category = line.categoryName.value_or(QString()).trimmed().toLower();
        if (!category.isEmpty() && wanted.contains(category)) kept.push_back(line);
    }
    return kept;
}

QByteArray PreparationTicketService::buildPdf(const PreparationTicketData& data,
                                              const std::vector<PreparationTicketLine>& lines, int paperWidthMm)
{
    // Empty bytes mean "nothing to print" to printTicket and printPdf.
    if (lines.empty()) return {};
    // Three lines give a page of 3 x 14 + 96 = 138 mm, turned into points like the width.
    const QSizeF page(paperWidthMm * PdfDocument::kMmToPt, double(lines.size() * 14 + 96) * PdfDocument::kMmToPt);
    return PdfDocument::render(page, QMarginsF(8, 8, 8, 8), QStringLiteral("Preparation Ticket"),
                               [&data, &lines](DocumentPainter& doc) {
                                   const auto left = std::optional<Qt::Alignment>(Qt::AlignLeft);
                                   doc.text(QStringLiteral("Order #") + data.orderId, ticketStyle(14, true), left);
                                   if (ticketFilled(data.tableName)) {
                                       doc.text(QStringLiteral("Table: ") + *data.tableName, ticketStyle(10), left);
                                   }
                                   doc.text(formatTime(data.date), ticketStyle(10), left);
                                   if (ticketFilled(data.serverName)) {
                                       doc.text(QStringLiteral("Server: ") + *data.serverName, ticketStyle(10), left);
                                   }
                                   doc.divider(1, 16);
                                   for (const PreparationTicketLine& l : lines) {
                                       doc.text(QStringLiteral("%1 x%2").arg(l.productName).arg(l.quantity), ticketStyle(11), left);
                                       const QString options = optionsLine(l.attributeOptions);
                                       if (!options.isEmpty()) doc.text(options, ticketStyle(9), left);
                                       if (ticketFilled(l.notes)) doc.text(QStringLiteral("  Note: ") + *l.notes, ticketStyle(9), left);
                                       doc.gap(4);
                                   }
                               });
}

// Picks the route: without a URL the dialog opens at once; with one, a worker tries the queue and
// a second step falls back to the dialog if the printer is not listed or the attempt throws.
QFuture<void> PreparationTicketService::printPdf(const QByteArray& pdf, const QString& name,
                                                 const std::optional<QString>& url)
{
    if (pdf.isEmpty()) return QtFuture::makeReadyFuture();
    const QString job = name + QStringLiteral(".pdf");
    if (!url || url->isEmpty()) return printThroughDialog(pdf, job);
    // The bytes, job name and URL are captured by value because the worker runs on after this call
    // has returned and its references may be gone.
    return QtConcurrent::run(orvo::workerPool(), [pdf, job, url = *url] {
               DirectPrint result;
               try {
                   bool listed = false;
                   for (const SystemPrinter& p : PrintingBridge::listPrinters()) listed = listed || p.url == url;
                   // Asking for the list first tells a removed printer from a failed job. The
                   // first is logged as a warning, the second as an error, and both end in the
                   // dialog.
                   if (!listed) {
                       result.outcome = DirectPrint::Outcome::notFound;
                       return result;
                   }
                   // The ticket's page size is in the document.
                   PrintingBridge::printPdf(url, pdf, job, PrintJobOptions{.fitToPage = false});
                   result.outcome = DirectPrint::Outcome::printed;
               } catch (const std::exception& error) {
                   result.error = QString::fromUtf8(error.what());
               }
               return result;
           })
        .then(QCoreApplication::instance(),
              [pdf, job](const DirectPrint& result) {
                  if (result.outcome == DirectPrint::Outcome::printed) return QtFuture::makeReadyFuture();
                  if (result.outcome == DirectPrint::Outcome::notFound) {
                      AppLogger::w(QStringLiteral("Preparation print: configured printer not found, falling back to dialog"));
                  } else {
                      AppLogger::e(QStringLiteral("Preparation direct print failed, falling back to dialog"), result.error);
                  }
                  return printThroughDialog(pdf, job);
              })
        .unwrap();
}

QFuture<void> PreparationTicketService::printForPrinter(AppDatabase& db, qint64 invoiceId,
                                                        const db::PreparationPrinter& printer)
{
    // An order that cannot be read gives the same finished future as a printed one. The reason, if
    // reading failed, is only in the log.
    const std::optional<PreparationTicketData> data = getTicketData(db, invoiceId);
    if (!data) return QtFuture::makeReadyFuture();
    return printTicket(*data, printer);
}

QFuture<void> PreparationTicketService::printTicket(const PreparationTicketData& data,
                                                    const db::PreparationPrinter& printer)
{
    // A printer whose categories are not in the order gets no job at all, rather than a ticket
    // with a heading and no lines.
    const std::vector<PreparationTicketLine> lines = filterLinesByCategory(data.lines, printer.categoryFilter);
    if (lines.empty()) return QtFuture::makeReadyFuture();
    const QByteArray pdf = buildPdf(data, lines, int(printer.paperWidth));
    if (pdf.isEmpty()) return QtFuture::makeReadyFuture();
    return printPdf(pdf, jobName(data.orderId, printer.name), printer.systemPrinterUrl);
}

QFuture<void> PreparationTicketService::printOnOrderCreated(AppDatabase& db, qint64 invoiceId)
{
    std::vector<db::PreparationPrinter> printers;
    try {
        // The id settles printers with equal display_order, so the sequence stays the same from
        // order to order.
        printers = db.preparationPrinters().select(
            QStringLiteral("WHERE auto_print = 1 AND deleted_at IS NULL ORDER BY display_order ASC, id ASC"));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("PreparationTicketService.printOnOrderCreated failed"), error);
        return QtFuture::makeReadyFuture();
    }
    if (printers.empty()) return QtFuture::makeReadyFuture();
    // Read now, once: the jobs that follow never touch the file, which may
    // have closed with its user before the last printer's turn.
    const std::optional<PreparationTicketData> data = getTicketData(db, invoiceId);
    if (!data) return QtFuture::makeReadyFuture();
    QObject* ui = QCoreApplication::instance();
    // Starts finished, so the first printer needs no special case. Each round hangs the next
    // printer on the end of the last.
    QFuture<void> chain = QtFuture::makeReadyFuture();
    // One printer after the other.
    for (const db::PreparationPrinter& printer : printers) {
        chain = chain
                    .then(ui,
                          [ticket = *data, printer] {
                              return printTicket(ticket, printer)
                                  .onFailed([name = printer.name](const std::exception& error) {
                                      AppLogger::e(QStringLiteral("Preparation print failed for printer ") + name, error);
                                  });
                          })
                    .unwrap()
                    .onFailed(ui, [name = printer.name](const std::exception& error) {
                        AppLogger::e(QStringLiteral("Preparation print failed for printer ") + name, error);
                    });
    }
    return chain;
}

}  // namespace orvo
