// Texts laid out once and kept, for delegates that paint the same texts on
// every frame: shaping a text again costs more than drawing it. Keyed by the
// painter's font and direction, the text and the width it is elided to; a
// cache that outgrows a few screens of texts starts again. UI thread; owned
// by a delegate.
#pragma once

#include <QHash>
#include <QRect>
#include <QStaticText>
#include <QString>

class QPainter;

namespace orvo {

class TextLayoutCache {
public:
    struct Text {
        QStaticText text;
        int advance = 0;  // of the whole text, before eliding
    };

    // `text` in the painter's font and direction, elided at the right to
    // `width` when that is positive.
    [[nodiscard]] const Text& laidOut(QPainter* painter, const QString& text, int width = 0);
    // Draws `t` in `r` where painter->drawText(r, horizontal | Qt::AlignVCenter)
    // would draw its one line.
    static void draw(QPainter* painter, const QRect& r, const QStaticText& t, Qt::Alignment horizontal);

private:
    QHash<QString, Text> texts_;
};

}  // namespace orvo
