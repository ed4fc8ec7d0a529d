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
#include "app/features/documents/services/stored_document_prints.h"
#include "app/features/pos/services/receipt_service.h"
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

}  // namespace

QToolButton* InvoiceDetailsPage::buildPrintButton(QWidget* bar)
{
    auto* button = new QToolButton(bar);
    button->setObjectName(QStringLiteral("printButton"));
    button->setIcon(MaterialIcons::icon(0xe8ad /* print */, palette().color(QPalette::WindowText), 22));
    button->setToolTip(detailsText("Print", "طباعة"));
    // The printer's own size: in the default 16 px box its right side was cut.
    button->setIconSize(QSize(22, 22));
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    // No menu arrow, and no room kept for one.
    button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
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
        const Receipt receipt = StoredDocumentPrints::receiptFor(db_, current_, DataService(db_).settings().loadSettings());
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
            StoredDocumentPrints::salesOrderRequestFor(invoice, DataService(db_).settings().loadSettings(), options);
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
