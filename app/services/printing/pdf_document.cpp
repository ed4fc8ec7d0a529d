#include "app/services/printing/pdf_document.h"

#include "app/services/printing/document_painter.h"

#include <QBuffer>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <stdexcept>

namespace orvo {

namespace {

// A 72-dpi device for measuring without painting: units are points as on the PDF.
QImage& pointMetricsDevice()
{
    thread_local QImage device = [] {
        QImage img(1, 1, QImage::Format_ARGB32);
        img.setDotsPerMeterX(2835);  // 72 dpi
        img.setDotsPerMeterY(2835);
        return img;
    }();
    return device;
}

QPageLayout pageLayout(const QSizeF& pageSize, const QMarginsF& margins)
{
    return QPageLayout(QPageSize(pageSize, QPageSize::Point, QString(), QPageSize::ExactMatch), QPageLayout::Portrait,
                       margins, QPageLayout::Point, QMarginsF());
}

// Pages of `pageSize`; `lastPage` set before the page of that number begins.
QByteArray renderPages(const QSizeF& pageSize, const QMarginsF& margins, const QString& title,
                       const PdfDocument::Paint& paint, std::optional<std::pair<int, QSizeF>> lastPage)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setCreator(QStringLiteral("Orvo"));
        writer.setTitle(title);
        if (!writer.setPageLayout(pageLayout(pageSize, margins))) throw std::runtime_error("the page format was refused");
        std::function<void(int)> pageStart;
        if (lastPage) {
            pageStart = [&writer, &margins, lastPage](int page) {
                if (page == lastPage->first && !writer.setPageLayout(pageLayout(lastPage->second, margins)))
                    throw std::runtime_error("the page format was refused");
            };
        }
        PdfDocument::paintOn(writer, paint, pageStart);
    }
    if (bytes.isEmpty()) throw std::runtime_error("the PDF document could not be written");
    return bytes;
}

struct RollBreaks {
    int pages = 1;
    double last = 1;  // the height of the last page
};

// Laid out on pages of the longest length without painting: where the
// breaks fall, and how much the last page holds.
RollBreaks rollBreaks(double width, double longest, const PdfDocument::Paint& paint)
{
    QBuffer sink;
    QPdfWriter breaks(&sink);
    DocumentPainter doc(nullptr, &pointMetricsDevice(), QRectF(0, 0, width, longest), &breaks);
    paint(doc);
    return {doc.pages(), std::clamp(std::ceil(doc.usedHeight()), 1.0, longest)};
}

// A white page of `points`, 72 dpi so a text's size is what it is on the PDF;
// the painter's scale makes the pixels.
QImage whitePage(const QSizeF& points, double pixelsPerPoint)
{
    QImage image(static_cast<int>(std::ceil(points.width() * pixelsPerPoint)),
                 static_cast<int>(std::ceil(points.height() * pixelsPerPoint)), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) throw std::runtime_error("the page is too large to be shown");
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(2835);
    image.fill(Qt::white);
    return image;
}

void beginScaled(QPainter& painter, QImage& image, double pixelsPerPoint)
{
    if (!painter.begin(&image)) throw std::runtime_error("the page could not be drawn");
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(pixelsPerPoint, pixelsPerPoint);
}

}  // namespace

QByteArray PdfDocument::render(const QSizeF& pageSize, const QMarginsF& margins, const QString& title,
                               const Paint& paint)
{
    return renderPages(pageSize, margins, title, paint, std::nullopt);
}

QByteArray PdfDocument::renderRoll(double width, double longest, const QString& title, const Paint& paint)
{
    const RollBreaks breaks = rollBreaks(width, longest, paint);
    if (breaks.pages == 1) return render(QSizeF(width, breaks.last), QMarginsF(), title, paint);
    return renderPages(QSizeF(width, longest), QMarginsF(), title, paint,
                       std::pair(breaks.pages, QSizeF(width, breaks.last)));
}

QList<QImage> PdfDocument::renderRollImages(double width, double longest, double pixelsPerPoint, const Paint& paint)
{
    const RollBreaks breaks = rollBreaks(width, longest, paint);
    QList<QImage> pages;
    const auto addPage = [&](int page) {
        pages << whitePage(QSizeF(width, page < breaks.pages ? longest : breaks.last), pixelsPerPoint);
    };
    addPage(1);
    QPainter painter;
    beginScaled(painter, pages.front(), pixelsPerPoint);
    // The same layout as the measure above, page for page: each break ends
    // one picture and begins the next.
    DocumentPainter doc(&painter, &pointMetricsDevice(), QRectF(0, 0, width, longest));
    doc.setBreaksPages(true);
    doc.setPageStart([&](int page) {
        if (page > breaks.pages) throw std::runtime_error("the receipt's pages changed while it was drawn");
        painter.end();
        addPage(page);
        beginScaled(painter, pages.back(), pixelsPerPoint);
    });
    paint(doc);
    painter.end();
    return pages;
}

QList<QSizeF> PdfDocument::rollPageSizes(double width, double longest, const Paint& paint)
{
    const RollBreaks breaks = rollBreaks(width, longest, paint);
    QList<QSizeF> sizes;
    for (int page = 1; page <= breaks.pages; ++page) sizes << QSizeF(width, page < breaks.pages ? longest : breaks.last);
    return sizes;
}

QImage PdfDocument::renderRollPart(double width, double longest, double pixelsPerPoint, int page, const QRect& part,
                                   const Paint& paint)
{
    QImage image(part.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) throw std::runtime_error("the page is too large to be shown");
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(2835);
    image.fill(Qt::white);
    // The other pages go on as laid out, onto a pixel that is thrown away:
    // the breaks, and so this page's content, stay where the print has them.
    QImage elsewhere = whitePage(QSizeF(1, 1), 1);
    QPainter painter;
    const auto begin = [&](int at) {
        QImage& device = at == page + 1 ? image : elsewhere;
        beginScaled(painter, device, 1);
        // Moved by whole pixels before the scale: every pixel is the one the whole page has there.
        if (&device == &image) painter.translate(-part.topLeft());
        painter.scale(pixelsPerPoint, pixelsPerPoint);
    };
    struct PastThePage {};
    begin(1);
    DocumentPainter doc(&painter, &pointMetricsDevice(), QRectF(0, 0, width, longest));
    doc.setBreaksPages(true);
    doc.setPageStart([&](int at) {
        painter.end();
        if (at > page + 1) throw PastThePage{};  // nothing after it shows here
        begin(at);
    });
    try {
        paint(doc);
        painter.end();
    } catch (const PastThePage&) {
    }
    return image;
}

double PdfDocument::measureHeight(double width, const QMarginsF& margins, const Paint& paint)
{
    QImage& device = pointMetricsDevice();
    DocumentPainter doc(nullptr, &device, QRectF(margins.left(), margins.top(),
                                                 width - margins.left() - margins.right(), 1e9));
    paint(doc);
    return doc.usedHeight() + margins.top() + margins.bottom();
}

QImage PdfDocument::renderImage(const QSizeF& pageSize, const QMarginsF& margins, double pixelsPerPoint,
                               const Paint& paint)
{
    const QSize pixels(static_cast<int>(std::ceil(pageSize.width() * pixelsPerPoint)),
                       static_cast<int>(std::ceil(pageSize.height() * pixelsPerPoint)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) throw std::runtime_error("the page is too large to be shown");
    // Its resolution says how many pixels a point is, so texts keep their
    // point size as on the PDF page.
    const int dotsPerMeter = static_cast<int>(std::lround(pixelsPerPoint * 72.0 / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(pixelsPerPoint, pixelsPerPoint);
    DocumentPainter doc(&painter, &image, QRectF(margins.left(), margins.top(),
                                                 pageSize.width() - margins.left() - margins.right(),
                                                 pageSize.height() - margins.top() - margins.bottom()));
    paint(doc);
    painter.end();
    return image;
}

void PdfDocument::paintOn(QPagedPaintDevice& device, const Paint& paint, const std::function<void(int page)>& pageStart)
{
    QPainter painter;
    if (!painter.begin(&device)) throw std::runtime_error("the document could not be started");
    painter.setRenderHint(QPainter::Antialiasing);
    // QPainter's origin is the paint rectangle (inside the margins) on both
    // QPdfWriter and QPrinter; the painter is scaled so one unit is one point,
    // and fonts are sized against the device so text keeps its point size.
    const QRectF paintRect = device.pageLayout().paintRect(QPageLayout::Point);
    const double unitsPerPoint = device.logicalDpiY() / 72.0;
    if (unitsPerPoint != 1.0) painter.scale(unitsPerPoint, unitsPerPoint);
    DocumentPainter doc(&painter, &device, QRectF(0, 0, paintRect.width(), paintRect.height()), &device);
    doc.setPageStart(pageStart);
    paint(doc);
    painter.end();
}

}  // namespace orvo
