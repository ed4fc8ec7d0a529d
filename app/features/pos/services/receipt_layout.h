// The thermal receipt laid out on a DocumentPainter: the printed form (text
// sizes x 0.82, Arabic rule on user texts), the on-screen preview (sizes as
// they stand, the screen's own text layout, colours of the preview) and the
// receipt saved as a PDF file (always the medium set). Any thread.
#pragma once

#include "app/features/pos/services/receipt.h"

#include <QDateTime>

namespace orvo {

class DocumentPainter;

class ReceiptLayout {
public:
    static constexpr double kPrintTextScale = 0.82;

    // The printed receipt; `now` is the rendering time (scheduled test, footer).
    static void paintPrinted(DocumentPainter& doc, const Receipt& receipt, const QDateTime& now);
    // The checkout's preview of the same receipt.
    static void paintPreview(DocumentPainter& doc, const Receipt& receipt, const QDateTime& now);
    // The receipt of a stored order saved as a PDF file.
    static void paintSaved(DocumentPainter& doc, const Receipt& receipt, const QDateTime& now);

    // The product text of a line: the package's display name for a line
    // sold from a package, else the product's name.
    [[nodiscard]] static QString lineName(const CartItem& item);
};

}  // namespace orvo
