// Code 128 (libzint) and QR (libqrencode) symbols as filled rectangles, so a
// document draws them as vectors at any size. The two libraries live in the
// barcode module (barcode_module_api.h), loaded by the first barcode drawn;
// without it each call throws BarcodeError "Barcodes are not available: <why>".
// Any thread.
#pragma once

#include <QRectF>
#include <QString>

#include <stdexcept>
#include <vector>

namespace orvo {

class BarcodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A value the symbol cannot carry: empty, a character it lacks, too long.
class BarcodeValueError : public BarcodeError {
public:
    using BarcodeError::BarcodeError;
};

class BarcodeVectors {
public:
    // The bars of a Code 128 symbol of `value` stretched over width x height,
    // without human-readable text. Throws BarcodeError when the value cannot
    // be encoded (BarcodeValueError: empty, a character Code 128 lacks, too long).
    [[nodiscard]] static std::vector<QRectF> code128(const QString& value, double width, double height);
    // The same bars, or none (logged) for a value Code 128 cannot carry: an
    // order's code then shows as its text alone and the document still prints.
    [[nodiscard]] static std::vector<QRectF> code128OrNone(const QString& value, double width, double height);
    // The dark modules of a QR symbol (level M) over a square of `size`.
    // Throws BarcodeValueError when the value cannot be encoded.
    [[nodiscard]] static std::vector<QRectF> qr(const QString& value, double size);
};

}  // namespace orvo
