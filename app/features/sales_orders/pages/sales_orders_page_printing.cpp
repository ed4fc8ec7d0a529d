// The print sheet's entries: the thermal receipt, the A4 document and the
// delivery label, printed or saved as PDF. Each reads the settings when it
// runs, works on a worker where the service does, and reports back only
// while the page still exists; continuations run in the application's
// context, so a page closed meanwhile does not take them along.
#include "app/features/sales_orders/pages/sales_orders_page.h"
#include "app/utils/document_number_text.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service.h"
#include "app/features/documents/services/stored_document_prints.h"
#include "app/features/pos/services/receipt_service.h"
#include "app/features/pos/services/stored_receipt.h"
#include "app/widgets/print_dialogs/label_size_dialog.h"
#include "app/widgets/print_dialogs/print_options_dialog.h"
#include "app/features/sales_orders/widgets/receipt_pdf_saver.h"
#include "app/widgets/saved_pdf_notice.h"
#include "app/services/printing/delivery_label.h"
#include "app/services/printing/sales_order_print_service.h"

#include <QApplication>
#include <QPointer>

namespace orvo {

namespace {

// Carries out one print action for one invoice and turns the outcome into a coloured message on
// the page. printEntry is the way in: it turns away a label for anything but a delivery order,
// loads the settings once and hands both to the receipt, A4 or label path. The A4 and label paths
// first ask something in a dialog and go on in its callback, so what they need later is captured
// by value. Blue marks a printed receipt, green a printed A4 form or label, red a refusal or a
// failure.
const QColor kPrintedGreen = QColor::fromRgba(0xFF4CAF50);
const QColor kPrintFailedRed = QColor::fromRgba(0xFFD32F2F);
const QColor kPrintedBlue = QColor::fromRgba(0xFF2196F3);

// A missing "logoBytes" key and an empty array both end as nullopt, so a logo that is present has
// at least one byte.
std::optional<QByteArray> logoOf(const QVariantMap& settings)
{
    const QByteArray bytes = settings.value(QStringLiteral("logoBytes")).toByteArray();
    return bytes.isEmpty() ? std::nullopt : std::optional<QByteArray>(bytes);
}

// Gathers the label's fields from three places: the main address and phone from the invoice's
// customer, the company name and logo from the settings, and the delivery details from the receipt
// stored with the invoice.
DeliveryLabelRequest labelRequestFor(const Invoice& invoice, const QVariantMap& settings, const QString& size)
{
    // Built just to read its delivery fields; this receipt is not printed.
    const Receipt delivery = StoredReceipt::fromInvoice(invoice, {});
    DeliveryLabelRequest request;
    request.invoice = invoice;
    request.labelSize = size;
    request.companyName = settings.value(QStringLiteral("companyName")).toString();
    request.logoBytes = logoOf(settings);
    request.address1 = invoice.customer.address;
    request.phoneNumber = invoice.customer.phoneNumber;
    request.address2 = delivery.address2;
    request.phoneNumber2 = delivery.phoneNumber2;
    request.barcode = delivery.barcode;
    request.notes = delivery.orderNote;
    // The bag count is optional. Without one the request keeps its own default, and the optional
    // is not dereferenced while empty.
    if (delivery.numberOfBags) request.numberOfBags = *delivery.numberOfBags;
    request.timeToReceive = delivery.timeToReceive;
    request.customizationDetails = delivery.customizationDetails;
    request.attentions = delivery.attentions;
    return request;
}

// Logs a failed print or save and tells the user why.
std::function<void(const std::exception&)> failureReporter(std::function<void(const QString&, const QColor&)> say,
                                                           QString failure)
{
    // The failure text is a prefix that the reason is appended to, so callers end it with a colon
    // and a space: "Error saving PDF: " with the reason "disk full" shows "Error saving PDF: disk
    // full". Both captures are owned by the returned function, which runs long after this call has
    // returned.
    return [say = std::move(say), failure = std::move(failure)](const std::exception& error) {
        AppLogger::e(failure, error);
        say(failure + QString::fromUtf8(error.what()), kPrintFailedRed);
    };
}

}  // namespace

// A message on the page, dropped once the page is gone.
std::function<void(const QString&, const QColor&)> SalesOrdersPage::printNotice()
{
    // The returned function holds a QPointer, which turns null when the page is destroyed, so
    // copies of it may sit in continuations that outlive the page. Capturing this instead would
    // leave them a dangling pointer.
    const QPointer<SalesOrdersPage> self(this);
    return [self](const QString& text, const QColor& color) {
        if (self) self->message(text, color);
    };
}

void SalesOrdersPage::printEntry(const Invoice& invoice, PrintAction action)
{
    const auto say = printNotice();
    const bool label = action == PrintAction::printDeliveryLabel || action == PrintAction::saveDeliveryLabelPdf;
    // Tested before the settings are read and before the size dialog opens, so a refused label
    // asks the user nothing.
    if (label && invoice.orderType != OrderType::deliveryOrder) {
        say(t("Delivery label is only available for delivery orders", "ملصق التوصيل متاح فقط لطلبات التوصيل"), kPrintFailedRed);
        return;
    }
    // Declared outside the try because the switch below needs it; a failed load returns early, so
    // nothing is printed from an empty map.
    QVariantMap settings;
    try {
        settings = DataService(db_).settings().loadSettings();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error loading settings for printing"), error);
        say(t("Error printing receipt", "خطأ في طباعة الإيصال"), kPrintFailedRed);
        return;
    }
    switch (action) {
    case PrintAction::printReceipt:
        printReceiptEntry(invoice, settings);
        break;
    case PrintAction::saveReceiptPdf:
        // Written on a worker; the saver tells the user and opens the file and its folder.
        // The number the receipt carries, as the list shows it.
        (void)ReceiptPdfSaver::save(this, StoredDocumentPrints::receiptFor(db_, invoice, settings), invoice.number());
        break;
    case PrintAction::printA4:
    case PrintAction::saveA4Pdf:
        // Both A4 actions share one path, and the last argument tells them apart: saveA4Pdf passes
        // true, printA4 passes false.
        printA4Entry(invoice, settings, action == PrintAction::saveA4Pdf);
        break;
    case PrintAction::printDeliveryLabel:
    case PrintAction::saveDeliveryLabelPdf:
        printLabelEntry(invoice, settings, action == PrintAction::saveDeliveryLabelPdf);
        break;
    }
}

void SalesOrdersPage::printReceiptEntry(const Invoice& invoice, const QVariantMap& settings)
{
    // The number and the language are copied before printing starts: the continuations may run
    // when the invoice reference and the page are gone, so they use neither.
    const QString id = invoice.number();
    const bool english = isEnglish();
    const auto say = printNotice();
    // An exception from the print skips the then step and lands in onFailed, so a failed print
    // shows the red message and not the blue one as well.
    ReceiptService::printReceipt(StoredDocumentPrints::receiptFor(db_, invoice, settings))
        .then(qApp, [say, id, english](bool printed) {
            if (!printed) return;  // the print dialog was cancelled: nothing printed, nothing said
            say(english ? QStringLiteral("Receipt printed for Order #%1").arg(unbrokenDocumentNumber(id))
                        : QStringLiteral("تم طباعة الإيصال للطلب %1").arg(arabicDocumentNumber(id)),
                kPrintedBlue);
        })
        .onFailed(qApp, [say, english](const std::exception& error) {
            AppLogger::e(QStringLiteral("Error printing receipt"), error);
            say(english ? QStringLiteral("Error printing receipt") : QStringLiteral("خطأ في طباعة الإيصال"), kPrintFailedRed);
        });
}

// Asks the print options, then prints the A4 form or saves it as PDF.
void SalesOrdersPage::printA4Entry(const Invoice& invoice, const QVariantMap& settings, bool save)
{
    const QString id = invoice.number();
    const bool english = isEnglish();
    const QPointer<SalesOrdersPage> self(this);
    const auto say = printNotice();
    // Taken as a plain string here, so the callback can pass it on without reaching into the page.
    const QString databasePath = db_.connection().path();
    // The invoice and the settings come in as references but are captured as copies, since the
    // answer may arrive after this function has returned.
    PrintOptionsDialog::ask(this, invoice.orderType,
                            [self, say, invoice, settings, save, id, english, databasePath](
                                std::optional<SalesOrderPrintOptions> options) {
        if (!self || !options) return;  // cancelled: nothing printed, nothing said
        const auto request = StoredDocumentPrints::salesOrderRequestFor(invoice, settings, *options);
        // A failed save stays five seconds: its reason is worth reading.
        const auto sayLonger = [self](const QString& text, const QColor& color) {
            if (self) self->message(text, color, std::chrono::milliseconds(5000));
        };
        // The way of showing and the wording are both chosen by save: a failed save stays up for
        // 5000 ms, a failed print for the page's usual time.
        const auto failed = failureReporter(
            save ? std::function<void(const QString&, const QColor&)>(sayLonger) : say,
            save ? (english ? QStringLiteral("Error saving PDF: ") : QStringLiteral("خطأ في حفظ ملف PDF: "))
                 : (english ? QStringLiteral("Error printing A4 sales order: ")
                            : QStringLiteral("خطأ في طباعة طلب المبيعات A4: ")));
        if (save) {
            SalesOrderPrintService::saveSalesOrderAsPdf(request, {}, databasePath)
                .then(qApp, [self, english](const SavedDocument& saved) {
                    SavedPdfNotice::announce(self, english ? QStringLiteral("Sales Order saved as PDF: ")
                                                           : QStringLiteral("تم حفظ طلب المبيعات كملف PDF: "),
                                             saved.path);
                })
                .onFailed(qApp, failed);
            // Ends the save path here; without it the saved form would go on to the printer too.
            return;
        }
        SalesOrderPrintService::printSalesOrder(request, databasePath)
            .then(qApp, [say, id, english](bool handedOver) {
                // False is not an error: nothing is said, and the red message is left to
                // exceptions.
                if (!handedOver) return;
                say(english ? QStringLiteral("A4 Sales Order printed for Order #%1").arg(unbrokenDocumentNumber(id))
                            : QStringLiteral("تم طباعة طلب المبيعات A4 للطلب %1").arg(arabicDocumentNumber(id)),
                    kPrintedGreen);
            })
            .onFailed(qApp, failed);
    });
}

// Asks the label's size, then prints the delivery label or saves it as PDF.
void SalesOrdersPage::printLabelEntry(const Invoice& invoice, const QVariantMap& settings, bool save)
{
    const QString id = invoice.number();
    const bool english = isEnglish();
    const QPointer<SalesOrdersPage> self(this);
    const auto say = printNotice();
    LabelSizeDialog::ask(this, [self, say, invoice, settings, save, id, english](std::optional<QString> size) {
        if (!self || !size) return;  // cancelled: nothing printed, nothing said
        // Built after the answer because the request carries the chosen size; the test above makes
        // the dereference valid.
        const DeliveryLabelRequest request = labelRequestFor(invoice, settings, *size);
        // Unlike the A4 path, a failed save and a failed print are shown for the same time here;
        // just the prefix differs.
        const auto failed = failureReporter(
            say, save ? (english ? QStringLiteral("Error saving delivery label: ")
                                 : QStringLiteral("خطأ في حفظ ملصق التوصيل: "))
                      : (english ? QStringLiteral("Error printing delivery label: ")
                                 : QStringLiteral("خطأ في طباعة ملصق التوصيل: ")));
        if (save) {
            SalesOrderPrintService::saveDeliveryLabelAsPdf(request)
                .then(qApp, [self, english](const SavedDocument& saved) {
                    SavedPdfNotice::announce(self, english ? QStringLiteral("Delivery label saved to: ")
                                                           : QStringLiteral("تم حفظ ملصق التوصيل في: "),
                                             saved.path);
                })
                .onFailed(qApp, failed);
            return;
        }
        // With save false in English, a true result for order 15 reports "Delivery label printed
        // for Order #" and the number in green; false stays silent, and an exception shows the
        // printing prefix with its reason in red.
        SalesOrderPrintService::printDeliveryLabel(request)
            .then(qApp, [say, id, english](bool handedOver) {
                if (!handedOver) return;
                say(english ? QStringLiteral("Delivery label printed for Order #%1").arg(unbrokenDocumentNumber(id))
                            : QStringLiteral("تم طباعة ملصق التوصيل للطلب %1").arg(arabicDocumentNumber(id)),
                    kPrintedGreen);
            })
            .onFailed(qApp, failed);
    });
}

}  // namespace orvo
