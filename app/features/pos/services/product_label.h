// A shelf or packaging label of one product: one PDF page of 52 x 26 mm (or
// 58 x 40 mm for the ratio "58:40") with the name, its QR code and barcode as
// vectors, and the retail price in the main currency. Content taller than the
// label is scaled down as a whole, never drawn past the page. Any thread.
#pragma once

#include "app/models/product.h"

#include <QByteArray>
#include <QMarginsF>
#include <QSizeF>
#include <QString>

namespace orvo {

class DocumentPainter;

struct ProductLabelMetrics {
    QSizeF page;  // points
    double margin = 2;
    double qrSize = 20;
    double barcodeWidth = 70;
    double barcodeHeight = 14;
    double titleFontBase = 7;
    double priceFontSize = 8;
    double codeFontSize = 4;
    double labelFontSize = 4;
    double spacing = 2;
};

struct ProductLabel {
    Product product;  // barcode and QR code as the form holds them
    bool showPrice = true;
    bool showQrCode = true;
    QString labelRatio = QStringLiteral("52:26");
};

class ProductLabelLayout {
public:
    // "58:40" is the large label; every other ratio the small one.
    [[nodiscard]] static ProductLabelMetrics metricsFor(const QString& labelRatio);
    [[nodiscard]] static double getFontSizeForName(const ProductLabelMetrics& m, const QString& name);
    // The barcode's spaced text size for a code of `length` characters.
    [[nodiscard]] static double barcodeTextSize(const ProductLabelMetrics& m, qsizetype length, bool standalone = true);
    // "1 2 3 4" for "1234".
    [[nodiscard]] static QString spacedCode(const QString& code);
    // Which code blocks the label shows.
    enum class Codes { none, barcode, qr, both };
    [[nodiscard]] static Codes codesOf(const ProductLabel& label);
    // The factor the content is drawn at: 1 when it fits the page.
    [[nodiscard]] static double contentScale(const ProductLabel& label);
    static void paint(DocumentPainter& doc, const ProductLabel& label);
    [[nodiscard]] static QByteArray render(const ProductLabel& label);
};

}  // namespace orvo
