// What the pieces of the printed sales order share: the text styles and
// strokes it draws with, and the page whose blocks they paint.
#pragma once

#include "app/services/printing/document_painter.h"
#include "app/services/money/currency_service.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace orvo {
struct InvoiceLine;
struct SalesOrderDocument;
struct SalesOrderPaging;
}  // namespace orvo

namespace orvo::sales_order_parts {

inline constexpr double kRowInsetX = 8;
inline constexpr double kBoxPad = 10;
inline constexpr double kBarWidth = 3;

inline bool filled(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

inline TextStyle style(double size, const QColor& color = Qt::black, int weight = QFont::Normal)
{
    TextStyle s;
    s.size = size;
    s.color = color;
    s.weight = weight;
    s.arabicRule = false;
    return s;
}

// User data: the Arabic-capable font, right to left when it holds Arabic.
inline TextStyle userStyle(double size, const QColor& color = Qt::black, int weight = QFont::Normal)
{
    TextStyle s = style(size, color, weight);
    s.arabicFont = true;
    s.arabicRule = true;
    return s;
}

inline void roundedBox(QPainter* p, const QRectF& box, double radius, const QColor& fill)
{
    if (!p) return;
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    p->fillPath(path, fill);
}

inline void line(QPainter* p, double x1, double x2, double y, double thickness, const QColor& color)
{
    if (p) p->fillRect(QRectF(x1, y, x2 - x1, thickness), color);
}

// What one page holds of the delivery block: its lines (a long one cut where
// the page ends) and, on the first, the block's title.
struct DeliveryPiece {
    std::vector<std::pair<QString, TextStyle>> lines;
    bool titled = false;
};

// One block of the page, painted at a given top; measuring first gives its height.
struct Page {
    DocumentPainter& doc;
    const SalesOrderDocument& d;
    const SalesOrderPaging& paging;
    QString currency;

    [[nodiscard]] double left() const { return doc.area().left(); }
    [[nodiscard]] double width() const { return doc.area().width(); }
    [[nodiscard]] QString money(double amount) const { return CurrencyService::formatCurrency(currency, amount); }
    [[nodiscard]] QString unitPrice(double amount) const { return CurrencyService::formatUnitPrice(currency, amount); }

    // Draws (unless only measuring) a text at x, y in a box `w` wide; its height.
    double text(double x, double y, double w, const QString& t, const TextStyle& s, bool draw,
                std::optional<Qt::Alignment> align = {}) const
    {
        const double h = doc.textHeight(t, s, w);
        if (draw) doc.drawText(QRectF(x, y, w, h), t, s, align);
        return h;
    }

    double header(double top, bool draw) const;
    double customer(double top, bool draw) const;
    // The delivery block cut into what each page holds, the first piece
    // starting at `top`: one piece when it fits, none when it is empty.
    [[nodiscard]] std::vector<DeliveryPiece> deliveryPieces(double top) const;
    double deliveryPiece(const DeliveryPiece& piece, double top, bool draw) const;
    double table(double top, int page, int firstLine, int rows) const;
    double tableHeader(double top) const;
    void row(double top, const InvoiceLine& l, double lineTotal, const QImage& image) const;
    double totals(double top) const;
    void footer() const;
    [[nodiscard]] double footerHeight() const;
    void badge(double x, double y, const QString& t, const TextStyle& s, const QColor& fill, bool draw,
               double* w = nullptr, double* h = nullptr) const;
};

}  // namespace orvo::sales_order_parts
