// The barcode module's entry: libzint's Code 128 and libqrencode's QR as
// rectangles over the size asked for.
#include "app/services/printing/barcode_module_api.h"

#include <qrencode.h>
#include <zint.h>

#include <memory>

namespace {

// Failure comes back as false with `error` set and `bars` left as it was. Both pointers are
// written without a check, so the caller must pass real objects.
bool moduleCode128(const QString& value, double width, double height, std::vector<QRectF>* bars, QString* error)
{
    if (value.isEmpty()) {
        *error = QStringLiteral("Code 128 needs a value");
        return false;
    }
    // The deleter frees the symbol on each return below, together with the vector it owns.
    std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(), &ZBarcode_Delete);
    if (!symbol) {
        *error = QStringLiteral("out of memory");
        return false;
    }
    symbol->symbology = BARCODE_CODE128;
    symbol->show_hrt = 0;
    symbol->input_mode = UNICODE_MODE;  // UTF-8 in; what Latin-1 cannot hold is refused
    symbol->whitespace_width = 0;
    symbol->border_width = 0;
    const QByteArray data = value.toUtf8();
    const int rc = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()), static_cast<int>(data.size()), 0);
    // Codes below ZINT_ERROR are warnings and the symbol is still drawn.
    if (rc >= ZINT_ERROR || !symbol->vector) {
        *error = QString::fromUtf8(symbol->errtxt);
        return false;
    }
    // The two axes stretch separately: a vector 200 wide asked for at 100 gives sx 0.5, so a bar
    // at 40, 4 wide, lands at 20, 2 wide.
    const double sx = width / symbol->vector->width;
    const double sy = height / symbol->vector->height;
    bars->clear();
    for (const zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next) {
        bars->emplace_back(r->x * sx, r->y * sy, r->width * sx, r->height * sy);
    }
    return true;
}

bool moduleQr(const QString& value, double size, std::vector<QRectF>* cells, QString* error)
{
    const QByteArray data = value.toUtf8();
    // Version 0 lets the library pick the smallest symbol that holds the bytes at level M; null
    // means none does.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(static_cast<int>(data.size()), reinterpret_cast<const unsigned char*>(data.constData()), 0,
                          QR_ECLEVEL_M),
        &QRcode_free);
    if (!code) {
        *error = QStringLiteral("the QR code cannot hold this value");
        return false;
    }
    const int n = code->width;
    // Cells share the side evenly: 21 modules over 63 give squares of 3.
    const double module = size / n;
    cells->clear();
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            // Only the lowest bit says dark; the others describe the module's role.
            if (code->data[y * n + x] & 1) cells->emplace_back(x * module, y * module, module, module);
        }
    }
    return true;
}

}  // namespace

// C linkage keeps the name unmangled, so it matches ORVO_BARCODE_MODULE_ENTRY.
extern "C" __attribute__((visibility("default"))) const void* orvo_barcode_module_api(int abi)
{
    static const orvo::printing::BarcodeModuleApi api{orvo::printing::kBarcodeModuleAbi,
                                                      sizeof(orvo::printing::BarcodeModuleApi), &moduleCode128,
                                                      &moduleQr};
    return abi == orvo::printing::kBarcodeModuleAbi ? &api : nullptr;
}
