// The drawing pieces of the media bubbles: rings, crosses, spinners, the
// small icons and pictures fitted to cover a box. Plain QPainter work.
#pragma once

#include "app/features/chat/widgets/document_bubble_kind.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QTextOption>

class QFont;

class QPainter;

namespace orvo {
class MediaBubbleThumbnails;
}

namespace orvo::media_paint {

// The picture decoded for `rect` at the painter's pixel ratio; null while decoding.
[[nodiscard]] QImage pictureFor(QPainter& painter, MediaBubbleThumbnails* thumbnails, const QString& messageId,
                                const QString& path, const QRectF& rect);
void drawCover(QPainter& painter, const QRectF& rect, const QImage& image, double radius);
void drawRing(QPainter& painter, QPointF center, double diameter, double stroke, double progress, const QColor& track);
void drawCross(QPainter& painter, QPointF center, double size, const QColor& color);
void drawSpinner(QPainter& painter, QPointF center, double diameter, const QColor& color);
void drawBrokenImage(QPainter& painter, QPointF center, double size, const QColor& color);
void drawError(QPainter& painter, QPointF center, double size, const QColor& color);
void drawPlay(QPainter& painter, QPointF center, double size, const QColor& color);
void drawCamera(QPainter& painter, QPointF center, double size, const QColor& color);
void drawDownload(QPainter& painter, QPointF center, double size, const QColor& color);
void drawOpenInNew(QPainter& painter, QPointF center, double size, const QColor& color);
void drawDocumentIcon(QPainter& painter, const QRectF& rect, DocumentIcon icon, const QColor& color);
// How a file name breaks over at most `lines` lines of `width`: where a word
// or a hyphen allows ("invoice-" over "march-2027.pdf", not a letter left on
// its own line), anywhere when that would take more lines.
[[nodiscard]] QTextOption::WrapMode nameWrap(const QString& name, const QFont& font, double width, int lines = 2);
// Labels of this program (times, "SEND", counts, lengths) read left to right
// even on a right-to-left screen; alignment is absolute. In the painter's font and pen.
void drawLeftToRight(QPainter& painter, const QRectF& rect, Qt::Alignment align, const QString& text);
// Left-to-right text of this program (percentages, labels), absolute alignment.
void drawText(QPainter& painter, const QRectF& rect, Qt::Alignment align, const QString& text, double pixels,
              int weight, const QColor& color, bool italic = false);

}  // namespace orvo::media_paint
