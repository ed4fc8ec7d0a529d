// The customer receipt of a sale: rendered as one PDF page 80 mm wide (the
// 3000 mm roll page of the file; a printer job's page is cut to the content,
// so a roll printer feeds only what is printed, and is scaled to fit, so the
// 80 mm receipt also prints on 58 mm rolls), printed to the chosen receipt
// printer (else the system's default, else the first; with none listed,
// through the system print dialog), shown in the PDF viewer or saved as a
// PDF file. Rendering and printing run on a worker;
// the returned future carries any failure to the caller. Static; the calls
// start on the UI thread.
#pragma once

#include "app/features/pos/services/receipt.h"
#include "app/models/product.h"
#include "app/services/printing/pdf_document.h"
#include "app/services/printing/saved_file.h"

#include <QByteArray>
#include <QDateTime>
#include <QFuture>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>

#include <functional>

namespace orvo {

class ReceiptService {
public:
    static constexpr double kPageWidthPt = 226.77;   // 80 mm
    static constexpr double kPageHeightPt = 8503.94;  // 3000 mm
    // The longest page PDF readers and print filters take (200 inches): a
    // roll receipt longer than 3000 mm stays one page up to it, and a longer
    // one goes on over pages of this length.
    static constexpr double kLongestRollPt = 14400;

    // Nothing (false) for a receipt without lines. With `useDialog` the PDF is
    // written to the user's private cache ("<cache>/Orvo/previews/
    // receipt_<number>_<random>.pdf") and opened in the desktop's viewer; a
    // missing viewer fails the future. Otherwise it is printed
    // on the roll page cut to its content. True once handed over, false when
    // the print dialog was cancelled; a failed render, write or job fails the
    // future (PrintFailure).
    [[nodiscard]] static QFuture<bool> printReceipt(Receipt receipt, bool useDialog = false);
    // Prints only on a printer found without asking (the chosen one, else the
    // system's); false, with no dialog, when there is none.
    [[nodiscard]] static QFuture<bool> printReceiptWithoutAsking(Receipt receipt);
    // 80 mm wide, as tall as the content (at most kLongestRollPt).
    [[nodiscard]] static QSizeF rollPageSize(const Receipt& receipt, const QDateTime& now);
    // The PDF of the receipt on the 80 x 3000 mm page.
    [[nodiscard]] static QByteArray renderPdf(const Receipt& receipt, const QDateTime& now);
    // The PDF a roll printer gets: 80 mm wide, as tall as the content; past
    // kLongestRollPt on further pages, the last as tall as what is left.
    [[nodiscard]] static QByteArray renderRollPdf(const Receipt& receipt, const QDateTime& now);
    // The first roll page as a picture, `pixelsPerPoint` pixels a point.
    [[nodiscard]] static QImage renderRollImage(const Receipt& receipt, const QDateTime& now, double pixelsPerPoint);
    // Every roll page of renderRollPdf as a picture, broken where it breaks.
    [[nodiscard]] static QList<QImage> renderRollImages(const Receipt& receipt, const QDateTime& now,
                                                        double pixelsPerPoint);
    // The sizes (points) of renderRollPdf's pages.
    [[nodiscard]] static QList<QSizeF> rollPageSizes(const Receipt& receipt, const QDateTime& now);
    // `part` (pixels) of roll page `page` (from 0), as renderRollImages has it.
    [[nodiscard]] static QImage renderRollPart(const Receipt& receipt, const QDateTime& now, double pixelsPerPoint,
                                               int page, const QRect& part);

    using SavedFile = ::orvo::SavedFile;
    // Nothing (nullopt) for a receipt without lines; else the medium receipt
    // saved as "receipt_order_<orderId>_<ms>.pdf" in `folder` (the documents
    // folder when empty). Throws std::runtime_error when it cannot be written.
    [[nodiscard]] static std::optional<SavedFile> saveReceiptAsPdf(const Receipt& receipt, const QString& orderId,
                                                                   const QString& folder = {});

    // A product label for the shelf or the package:
    // "product_label_<id>_<ms>.pdf" in `folder` (the documents folder when
    // empty). Throws std::runtime_error when it cannot be written.
    [[nodiscard]] static SavedFile saveProductLabelAsPdf(const QString& labelRatio, const Product& product,
                                                         bool showPrice, bool showQrCode, const QString& folder = {});

    // The stored "receipt_size" preference, medium when unset or unknown.
    [[nodiscard]] static ReceiptSize getReceiptSize();
    // The number printed: the given one, else now (ms) modulo 100000.
    [[nodiscard]] static QString receiptNumberFor(const std::optional<QString>& number, qint64 nowMs);
    [[nodiscard]] static QString documentsFolder();
    // A receipt number or order id as a part of a file name: letters, digits,
    // "-" and "_" kept, anything else (a "/" or "..") made "_", so the text can
    // never lead out of the folder.
    [[nodiscard]] static QString safeFileNamePart(const QString& text);

    // Tests: a fixed clock; an empty function restores the real one.
    static void setClockForTesting(std::function<QDateTime()> clock);
    [[nodiscard]] static QDateTime now();

private:
    [[nodiscard]] static QFuture<bool> printOnPrinter(Receipt receipt, bool askWhenNoPrinter, bool useDialog = false);
};

}  // namespace orvo
