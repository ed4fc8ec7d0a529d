// The details page's two print actions: the customer receipt of the stored
// document and the A4 sales document. Both start on the UI thread, print on a
// worker and report back only while the page still exists. The continuations
// run in the application's context, never the page's: a page closed while
// its print runs must not take the continuation with it.
#include "app/features/documents/pages/invoice_details_page.h"
#include "app/features/documents/pages/invoice_details_text.h"

#include "app/core/app_logger.h"
#include "app/l10n/bidi_text.h"
#include "app/data/data_service.h"
#include "app/features/pos/services/receipt_service.h"
#include "app/features/pos/services/stored_receipt.h"
#include "app/widgets/print_dialogs/print_options_dialog.h"
#include "app/services/printing/sales_order_print_service.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QStringList>
#include <QToolButton>

namespace orvo {
namespace {

// "<words> #<number>", the number isolated in Arabic so its hash stays in front.
QString detailsPrintedText(const char* english, const char* arabic, const QString& number)
{
    if (!detailsIsArabic()) return QString::fromUtf8(english) + number;
    return QString::fromUtf8(arabic) + figureInLine(QStringLiteral("#") + number, true);
}

}  // namespace
namespace {

constexpr QRgb kPrintedBlue = 0xFF2196F3;
constexpr QRgb kPrintedGreen = 0xFF4CAF50;

bool flagOrTrue(const QVariantMap& settings, const char* key)
{
    const QVariant value = settings.value(QLatin1String(key));
    return value.isNull() || value.toBool();
}

std::optional<QByteArray> logoOf(const QVariantMap& settings)
{
    const QByteArray bytes = settings.value(QStringLiteral("logoBytes")).toByteArray();
    return bytes.isEmpty() ? std::nullopt : std::optional<QByteArray>(bytes);
}

// The document's own lines as they were sold: product, quantity, stored price
// and line discount; notes, package details and options stay off the receipt.
void plainLines(Receipt& receipt, const Invoice& invoice)
{
    for (std::size_t i = 0; i < receipt.items.size() && i < invoice.lines.size(); ++i) {
        CartItem& item = receipt.items[i];
        item.product = invoice.lines[i].product.toProduct();
        item.notes.reset();
        item.packCount = 0;
        item.packageProductId.reset();
        item.packageProductName.reset();
        item.quantityPerPack.reset();
    }
}

}  // namespace

Receipt InvoiceDetailsPage::receiptFor(const Invoice& invoice, const QVariantMap& settings)
{
    ReceiptIdentity identity;
    identity.companyName = settings.value(QStringLiteral("companyName")).toString();
    identity.serverName = settings.value(QStringLiteral("serverName")).toString();
    identity.logoBytes = logoOf(settings);
    identity.showCustomerPhoneOnReceipt = flagOrTrue(settings, "showCustomerPhoneOnReceipt");
    identity.showProductItemCountOnReceipt = flagOrTrue(settings, "showProductItemCountOnReceipt");
    identity.size = ReceiptService::getReceiptSize();
    Receipt receipt = StoredReceipt::fromInvoice(invoice, identity);
    plainLines(receipt, invoice);
    receipt.scheduledTime.reset();
    receipt.tableName.reset();
    return receipt;
}

SalesOrderPrintRequest InvoiceDetailsPage::salesOrderRequestFor(const Invoice& invoice, const QVariantMap& settings,
                                                                const SalesOrderPrintOptions& options)
{
    // The delivery values are gathered exactly as for the receipt.
    const Receipt delivery = StoredReceipt::fromInvoice(invoice, {});
    SalesOrderPrintRequest request;
    request.address1 = invoice.customer.address;
    request.address2 = delivery.address2;
    request.attentions = delivery.attentions;
    request.barcode = delivery.barcode;
    request.companyName = settings.value(QStringLiteral("companyName")).toString();
    request.customizationDetails = delivery.customizationDetails;
    request.invoice = invoice;
    request.logoBytes = logoOf(settings);
    request.notes = delivery.orderNote;
    if (delivery.numberOfBags) request.numberOfBags = *delivery.numberOfBags;
    request.options = options;
    request.phoneNumber2 = delivery.phoneNumber2;
    request.serverName = settings.value(QStringLiteral("serverName")).toString();
    request.timeOrderTaken = invoice.date;
    request.timeToReceive = delivery.timeToReceive;
    return request;
}

QToolButton* InvoiceDetailsPage::buildPrintButton(QWidget* bar)
{
    auto* button = new QToolButton(bar);
    button->setObjectName(QStringLiteral("printButton"));
    button->setIcon(MaterialIcons::icon(0xe8ad /* print */, palette().color(QPalette::WindowText), 22));
    button->setToolTip(detailsText("Print", "طباعة"));
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    auto* menu = new QMenu(button);
    QAction* receipt = menu->addAction(MaterialIcons::icon(0xe8b0 /* receipt */, palette().color(QPalette::WindowText), 18),
                                       detailsText("Print Receipt", "طباعة الإيصال"));
    receipt->setData(QStringLiteral("receipt"));
    QAction* a4 = menu->addAction(MaterialIcons::icon(0xe873 /* description */, palette().color(QPalette::WindowText), 18),
                                  detailsText("Print A4 Sales Order", "طباعة طلب المبيعات A4"));
    a4->setData(QStringLiteral("a4"));
    connect(receipt, &QAction::triggered, this, &InvoiceDetailsPage::printReceipt);
    connect(a4, &QAction::triggered, this, &InvoiceDetailsPage::printA4SalesOrder);
    button->setMenu(menu);
    return button;
}

void InvoiceDetailsPage::printReceipt()
{
    const QString id = current_.number();  // the number the receipt carries
    const auto fail = [](QPointer<InvoiceDetailsPage> page, const QString& error) {
        if (page) EnhancedSnackBar::showError(page->window(), detailsText("Error printing receipt: ", "خطأ في طباعة الإيصال: ") + error);
    };
    const QPointer<InvoiceDetailsPage> self(this);
    try {
        const Receipt receipt = receiptFor(current_, DataService(db_).settings().loadSettings());
        ReceiptService::printReceipt(receipt)
            .then(qApp, [self, id](bool printed) {
                if (!self) return;
                if (!printed) return emit self->printFinished(QStringLiteral("receipt"), false);  // dialog cancelled
                EnhancedSnackBar::showCustom(self->window(), QColor(kPrintedBlue), QIcon(),
                                             detailsPrintedText("Receipt printed for Invoice #", "تمت طباعة الإيصال للفاتورة ", id));
                emit self->printFinished(QStringLiteral("receipt"), true);
            })
            .onFailed(qApp, [self, fail](const std::exception& error) {
                AppLogger::e(QStringLiteral("Error printing receipt"), error);
                fail(self, QString::fromUtf8(error.what()));
                if (self) emit self->printFinished(QStringLiteral("receipt"), false);
            });
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error printing receipt"), error);
        fail(self, QString::fromUtf8(error.what()));
    }
}

void InvoiceDetailsPage::printA4SalesOrder()
{
    const Invoice invoice = current_;
    const QPointer<InvoiceDetailsPage> self(this);
    PrintOptionsDialog::ask(this, invoice.orderType, [self, invoice](std::optional<SalesOrderPrintOptions> options) {
        if (!self || !options) return;  // cancelled: nothing printed, nothing said
        self->printA4With(invoice, *options);
    });
}

void InvoiceDetailsPage::printA4With(const Invoice& invoice, const SalesOrderPrintOptions& options)
{
    const QString id = invoice.number();  // the number the form carries
    const auto fail = [](QPointer<InvoiceDetailsPage> page, const QString& error) {
        if (page) EnhancedSnackBar::showError(page->window(), detailsText("Error printing A4 sales order: ", "خطأ في طباعة طلب المبيعات A4: ") + error);
    };
    const QPointer<InvoiceDetailsPage> self(this);
    try {
        const SalesOrderPrintRequest request =
            salesOrderRequestFor(invoice, DataService(db_).settings().loadSettings(), options);
        SalesOrderPrintService::printSalesOrder(request, db_.connection().path())
            .then(qApp, [self, id](bool handedOver) {
                if (!self) return;
                if (handedOver) {
                    EnhancedSnackBar::showCustom(self->window(), QColor(kPrintedGreen), QIcon(),
                                                 detailsPrintedText("A4 Sales Order printed for Invoice #",
                                                             "تمت طباعة طلب المبيعات A4 للفاتورة ", id));
                }
                emit self->printFinished(QStringLiteral("a4"), handedOver);
            })
            .onFailed(qApp, [self, fail](const std::exception& error) {
                AppLogger::e(QStringLiteral("Error printing A4 sales order"), error);
                fail(self, QString::fromUtf8(error.what()));
                if (self) emit self->printFinished(QStringLiteral("a4"), false);
            });
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error printing A4 sales order"), error);
        fail(self, QString::fromUtf8(error.what()));
    }
}

}  // namespace orvo
