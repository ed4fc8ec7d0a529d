// PDF bytes of a document painted by a DocumentPainter, and the same painting
// on any paged device (a QPrinter from the print dialog). One unit is one
// point. Any thread: nothing here touches a widget.
#pragma once

#include <QByteArray>
#include <QMarginsF>
#include <QRect>
#include <QSizeF>
#include <QString>

#include <QImage>
#include <QList>

#include <functional>

class QPagedPaintDevice;

namespace orvo {

class DocumentPainter;

class PdfDocument {
public:
    // Paints the document; `page` is the column inside the margins.
    using Paint = std::function<void(DocumentPainter& doc)>;

    static constexpr double kMmToPt = 72.0 / 25.4;

    // A document whose pages are `pageSize` points with `margins` (points).
    [[nodiscard]] static QByteArray render(const QSizeF& pageSize, const QMarginsF& margins, const QString& title,
                                           const Paint& paint);
    // A roll's pages, `width` points wide: as tall as the content up to
    // `longest` points; a longer document goes on as pages of `longest`
    // points, its last page as tall as what is left on it, so a roll printer
    // prints it whole and feeds no blank paper after it.
    [[nodiscard]] static QByteArray renderRoll(double width, double longest, const QString& title, const Paint& paint);
    // The pages of renderRoll as pictures on white, `pixelsPerPoint` pixels
    // for each point: laid out at the printer's 72 dpi, so the breaks fall
    // where the printed roll has them.
    [[nodiscard]] static QList<QImage> renderRollImages(double width, double longest, double pixelsPerPoint,
                                                        const Paint& paint);
    // The sizes (points) of renderRoll's pages, measured without painting.
    [[nodiscard]] static QList<QSizeF> rollPageSizes(double width, double longest, const Paint& paint);
    // Only `part` (pixels) of page `page` (from 0) of renderRollImages, the
    // same pixels: a preview zoomed in draws what is in view, not the whole
    // roll page (hundreds of megabytes at three times the size).
    [[nodiscard]] static QImage renderRollPart(double width, double longest, double pixelsPerPoint, int page,
                                               const QRect& part, const Paint& paint);
    // The height the content takes on a page of `width` points (measuring only).
    [[nodiscard]] static double measureHeight(double width, const QMarginsF& margins, const Paint& paint);
    // Paints on a device that is already set up (its page layout is kept).
    static void paintOn(QPagedPaintDevice& device, const Paint& paint,
                        const std::function<void(int page)>& pageStart = {});
    // One page as a picture on white, `pixelsPerPoint` pixels for each point:
    // what a preview inside the program shows of the printed page.
    [[nodiscard]] static QImage renderImage(const QSizeF& pageSize, const QMarginsF& margins, double pixelsPerPoint,
                                            const Paint& paint);
};

}  // namespace orvo
