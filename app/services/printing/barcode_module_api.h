// What the barcode module (data/orvo_barcodes.so) gives the program: Code 128
// (libzint) and QR (libqrencode) symbols as filled rectangles. Only the module
// links the two libraries; it is loaded the first time a barcode is drawn, so
// a start maps neither. Both sides are built from this header in one tree;
// nothing crosses as an exception.
#pragma once

#include <QRectF>
#include <QString>

#include <cstddef>
#include <vector>

namespace orvo::printing {

// Bumped whenever the table below changes; a module of another build is refused.
inline constexpr int kBarcodeModuleAbi = 1;

struct BarcodeModuleApi {
    int abi = kBarcodeModuleAbi;
    std::size_t size = sizeof(BarcodeModuleApi);
    // False with `error` when the value cannot be encoded.
    bool (*code128)(const QString& value, double width, double height, std::vector<QRectF>* bars,
                    QString* error) = nullptr;
    bool (*qr)(const QString& value, double size, std::vector<QRectF>* cells, QString* error) = nullptr;
};

}  // namespace orvo::printing

// The module's one exported symbol: its table, or null for another `abi`.
#define ORVO_BARCODE_MODULE_ENTRY "orvo_barcode_module_api"
