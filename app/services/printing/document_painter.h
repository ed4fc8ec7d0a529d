// Lays a document out top to bottom in one column and paints it with a
// QPainter on any device: a PDF page (QPdfWriter), a printer (QPrinter), an
// image or a widget. Lengths are device units: points on a 72-dpi PDF, pixels
// on a screen; text sizes are given in the same units. With no painter it
// only measures, so a caller can size a page or a widget before painting.
// On a paged device (QPdfWriter, QPrinter) a block that does not fit opens a
// new page. Texts whose style asks for it follow the Arabic rule: a text
// holding Arabic runs right to left, aligned as asked, else to the right.
// The thread that owns the painter.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QPainter;
class QPaintDevice;
class QPagedPaintDevice;

namespace orvo {

struct TextStyle {
    double size = 10;
    int weight = QFont::Normal;  // QFont::Weight
    bool italic = false;
    QColor color = Qt::black;
    bool arabicFont = false;  // Noto Sans Arabic instead of the document's font
    bool arabicRule = true;   // direction and default alignment from the text
    QString family;           // a family of its own (an icon font); empty for the above
    double letterSpacing = 0; // extra space after each character, in units
};

// A piece of an inline row: text, optionally inside a filled rounded badge.
struct InlinePart {
    QString text;
    TextStyle style;
    double gapBefore = 0;
    std::optional<QColor> badge;
    double badgeRadius = 0;
    double badgePadX = 0;
    double badgePadY = 0;
};

// One text stacked in a right-hand column or a framed block.
struct StackedText {
    QString text;
    TextStyle style;
    double gapBefore = 0;
};

// A box drawn around a centred stack of texts.
struct FrameStyle {
    std::optional<QColor> fill;
    QColor border = Qt::black;
    double borderWidth = 1;
    double radius = 0;
    double padX = 0;
    double padY = 0;
};

class DocumentPainter {
public:
    // `metrics` gives the resolution (the painter's device when painting);
    // `area` is the column on the page. `paged` opens new pages when set.
    DocumentPainter(QPainter* painter, QPaintDevice* metrics, const QRectF& area,
                    QPagedPaintDevice* paged = nullptr);

    [[nodiscard]] double y() const { return y_; }
    [[nodiscard]] double width() const { return area_.width(); }
    // The height used so far on the current page.
    [[nodiscard]] double usedHeight() const { return y_ - area_.top(); }
    [[nodiscard]] int pageCount() const { return pages_; }

    // The family of texts that do not ask for the Arabic font (Noto Sans by default).
    void setDefaultFamily(const QString& family) { family_ = family; }
    // Every text laid out from now on (icons aside) is added to `lines`, in
    // the order it is laid: what a preview reads aloud. Null stops it.
    void setTranscript(QStringList* lines) { transcript_ = lines; }
    [[nodiscard]] QFont font(const TextStyle& style) const;
    [[nodiscard]] double textWidth(const QString& text, const TextStyle& style) const;
    [[nodiscard]] double textHeight(const QString& text, const TextStyle& style, double width) const;

    // Narrows the column by `horizontal` on both sides.
    void inset(double horizontal);
    void gap(double height);
    // A full-width text, wrapped; alignment as asked, else by the Arabic rule.
    void text(const QString& text, const TextStyle& style, std::optional<Qt::Alignment> align = {});
    // A horizontal rule `thickness` thick in the middle of `height`.
    void divider(double thickness = 1, double height = 8, const QColor& color = Qt::black);
    // Label at the left (taking the free width), a stack of texts right-aligned at the right.
    void labelRow(const QString& label, const TextStyle& labelStyle, const std::vector<StackedText>& right);
    // Pieces side by side from the left (or centred as a group), centred on
    // one line; the last piece with `fillLast` takes the free width and wraps.
    void inlineRow(const std::vector<InlinePart>& parts, bool fillLast = false, bool centred = false);
    // An image fitted into a box `boxHeight` high, centred; nothing for bytes that are no image.
    void image(const QByteArray& bytes, double boxHeight);
    // A Code 128 symbol, centred. A value it cannot hold takes no room and
    // gives false (an order's code then shows as its text alone).
    bool code128(const QString& value, double barWidth, double barHeight);
    // A QR symbol, centred; throws BarcodeError for a value it cannot hold.
    void qr(const QString& value, double size);
    // Texts centred inside a box around them, the box centred on the column.
    void framed(const std::vector<StackedText>& lines, const FrameStyle& frame);

    // For layouts that place blocks themselves (tables, fixed-height rows).
    // The painter is null while only measuring.
    [[nodiscard]] QPainter* painter() const { return painter_; }
    [[nodiscard]] QPaintDevice* metricsDevice() const { return metrics_; }
    [[nodiscard]] QRectF area() const { return area_; }
    void setY(double y) { y_ = y; }
    // Starts the next page whatever room is left (a paged device only).
    void newPage();
    // The pages begun so far (1 before any break).
    [[nodiscard]] int pages() const { return pages_; }
    // Called with the number of the page about to begin, before the device
    // begins it: the page's own layout may be set there.
    void setPageStart(std::function<void(int page)> start) { pageStart_ = std::move(start); }
    // Breaks pages as a paged device would, with no such device: the page
    // start moves the painter to the next page (pictures of the pages).
    void setBreaksPages(bool on) { breaksPages_ = on; }
    // A text in `box`, directed by the Arabic rule when its style asks for it.
    void drawText(const QRectF& box, const QString& text, const TextStyle& style, std::optional<Qt::Alignment> align);

private:
    void ensureRoom(double height);

    QPainter* painter_;
    QPaintDevice* metrics_;
    QRectF area_;
    QPagedPaintDevice* paged_;
    double y_;
    int pages_ = 1;
    double dpi_;
    QString family_;
    QStringList* transcript_ = nullptr;
    std::function<void(int page)> pageStart_;
    bool breaksPages_ = false;
};

}  // namespace orvo
