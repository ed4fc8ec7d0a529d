// The printing module (libcups and Qt Print Support, loaded at first use):
// found in the build tree with every call it promises; without it listing,
// printing and the print dialog say why instead of crashing. What is refused
// in its place, and why, is the shared loader's (tests/base/module_loader).
#include "app/services/printing/pdf_print_dialog.h"
#include "app/services/printing/printing_bridge.h"
#include "app/services/printing/printing_module.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

using orvo::PrintError;
using orvo::printing::LoadedPrintingModule;

TEST(PrintingModule, TheBuildTreesModuleLoadsWithEveryCall)
{
    const LoadedPrintingModule& module = orvo::printing::printingModule();
    ASSERT_NE(module.api, nullptr) << module.error.toStdString();
    EXPECT_TRUE(module.error.isEmpty());
    EXPECT_EQ(&orvo::printing::printingModule(), &module) << "loaded once";
    EXPECT_NE(module.api->listPrinters, nullptr);
    EXPECT_NE(module.api->printPdf, nullptr);
    EXPECT_NE(module.api->choosePrintTarget, nullptr);
}

// Each door to the printers fails with the reason; a print through the
// dialog fails its future with it instead of throwing at the caller.
TEST(PrintingModule, WithoutItListingPrintingAndTheDialogSayWhy)
{
    const LoadedPrintingModule absent{nullptr, QStringLiteral("the printing module is missing (looked for /x/orvo_printing.so)")};
    const std::string why = "Printing is not available: " + absent.error.toStdString();
    const auto failureOf = [](const std::function<void()>& call) -> std::string {
        try {
            call();
        } catch (const PrintError& error) {
            return error.what();
        }
        return "no failure";
    };
    EXPECT_EQ(failureOf([&] { (void)orvo::printing::listPrintersWith(absent); }), why);
    EXPECT_EQ(failureOf([&] { orvo::printing::printPdfWith(absent, QStringLiteral("ipp://x"), "%PDF", QStringLiteral("job"), {}); }),
              why);
    EXPECT_EQ(failureOf([&] { (void)orvo::printing::choosePrintTargetWith(absent, QStringLiteral("job"), QSizeF(100, 100)); }),
              why);

    orvo::PdfPrintDialog::setHandler([&absent](const QString& jobName, const QSizeF& pageSize) {
        return orvo::printing::choosePrintTargetWith(absent, jobName, pageSize);
    });
    QFuture<bool> printed = orvo::PdfPrintDialog::print("%PDF-1.4", QStringLiteral("job"), QSizeF(100, 100));
    orvo::PdfPrintDialog::setHandler({});
    ASSERT_TRUE(QTest::qWaitFor([&printed] { return printed.isFinished(); }, 10000));
    try {
        (void)printed.result();
        ADD_FAILURE() << "the print did not fail";
    } catch (const orvo::PrintFailure& failure) {
        EXPECT_EQ(failure.message().toStdString(), why);
    }
}

}  // namespace
