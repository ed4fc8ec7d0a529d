/*
 * Turns a value into rectangles by calling the function table of a module loaded on first use, and
 * turns that table's false-with-error answers into exceptions. barcodeModule() throws when there
 * is no table, so the public methods call through it without a check. A value that cannot be
 * encoded and a module that is absent are kept apart by exception type.
 */
#include "app/services/printing/barcode_vectors.h"

#include "app/core/app_logger.h"
#include "app/services/printing/barcode_module_api.h"
#include "base/module_loader/module_loader.h"

namespace orvo {

namespace {

constexpr modules::ModuleSpec kBarcodeModule{"orvo_barcodes.so", "barcode module", ORVO_BARCODE_MODULE_ENTRY,
                                             printing::kBarcodeModuleAbi};

struct LoadedBarcodeModule {
    const printing::BarcodeModuleApi* api = nullptr;  // null: not loaded, `error` says why
    QString error;
};

// The process's module, loaded by the first barcode drawn.
const printing::BarcodeModuleApi& barcodeModule()
{
    const LoadedBarcodeModule& module =
        modules::loadModuleOnce<LoadedBarcodeModule>(kBarcodeModule, [](const QString& error) {
            if (error.isEmpty()) AppLogger::i(QStringLiteral("Barcode module loaded"));
            else AppLogger::e(QStringLiteral("Barcode module not loaded"), error);
        });
    if (!module.api) throw BarcodeError(("Barcodes are not available: " + module.error).toStdString());
    return *module.api;
}

}  // namespace

std::vector<QRectF> BarcodeVectors::code128(const QString& value, double width, double height)
{
    // Checked before the module is touched, so an empty value is reported as such even where the
    // module cannot load.
    if (value.isEmpty()) throw BarcodeValueError("Code 128 needs a value");
    std::vector<QRectF> bars;
    QString error;
    if (!barcodeModule().code128(value, width, height, &bars, &error)) throw BarcodeValueError(error.toStdString());
    return bars;
}

std::vector<QRectF> BarcodeVectors::code128OrNone(const QString& value, double width, double height)
{
    try {
        return code128(value, width, height);
    } catch (const BarcodeValueError& error) {
        AppLogger::w(QStringLiteral("No bars for the code \"%1\": %2").arg(value, QString::fromUtf8(error.what())));
        return {};
    }
}

std::vector<QRectF> BarcodeVectors::qr(const QString& value, double size)
{
    std::vector<QRectF> cells;
    QString error;
    if (!barcodeModule().qr(value, size, &cells, &error)) throw BarcodeValueError(error.toStdString());
    return cells;
}

}  // namespace orvo
