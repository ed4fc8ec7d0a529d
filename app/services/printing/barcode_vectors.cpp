#include "app/services/printing/barcode_vectors.h"

#include <qrencode.h>
#include <zint.h>

#include <memory>

namespace orvo {

std::vector<QRectF> BarcodeVectors::code128(const QString& value, double width, double height)
{
    if (value.isEmpty()) throw BarcodeError("Code 128 needs a value");
    std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(), &ZBarcode_Delete);
    if (!symbol) throw BarcodeError("out of memory");
    symbol->symbology = BARCODE_CODE128;
    symbol->show_hrt = 0;
    symbol->input_mode = UNICODE_MODE;  // UTF-8 in; what Latin-1 cannot hold is refused
    symbol->whitespace_width = 0;
    symbol->border_width = 0;
    const QByteArray data = value.toUtf8();
    const int rc = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()), static_cast<int>(data.size()), 0);
    if (rc >= ZINT_ERROR || !symbol->vector) throw BarcodeError(symbol->errtxt);
    const double sx = width / symbol->vector->width;
    const double sy = height / symbol->vector->height;
    std::vector<QRectF> bars;
    for (const zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next) {
        bars.emplace_back(r->x * sx, r->y * sy, r->width * sx, r->height * sy);
    }
    return bars;
}

std::vector<QRectF> BarcodeVectors::qr(const QString& value, double size)
{
    const QByteArray data = value.toUtf8();
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(static_cast<int>(data.size()), reinterpret_cast<const unsigned char*>(data.constData()), 0,
                          QR_ECLEVEL_M),
        &QRcode_free);
    if (!code) throw BarcodeError("the QR code cannot hold this value");
    const int n = code->width;
    const double module = size / n;
    std::vector<QRectF> cells;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            if (code->data[y * n + x] & 1) cells.emplace_back(x * module, y * module, module, module);
        }
    }
    return cells;
}

}  // namespace orvo
