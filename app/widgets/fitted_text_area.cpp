/*
 * Holds a plain text edit at the exact height of a given number of lines. The height is computed
 * at construction and again after each polish, font or style change, since those alter the metrics
 * it is built from.
 */
#include "app/widgets/fitted_text_area.h"

#include <QEvent>
#include <QTextDocument>

#include <cmath>

namespace orvo {

FittedTextArea::FittedTextArea(int lines, QWidget* parent) : QPlainTextEdit(parent), lines_(lines)
{
    setProperty("lines", lines);
    fitLines();
}

bool FittedTextArea::event(QEvent* event)
{
    // The base class goes first, so the measuring below sees the new font and frame.
    const bool done = QPlainTextEdit::event(event);
    if (event->type() == QEvent::Polish || event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitLines();
    return done;
}

void FittedTextArea::fitLines()
{
    const QMargins content = contentsMargins();
    const QMargins view = viewportMargins();
    const int around = 2 * frameWidth() + content.top() + content.bottom() + view.top() + view.bottom();
    // With a line spacing of 20, two lines and a document margin of 4 this gives 2 * 20 + 2 * 4 =
    // 48. The margin is fractional and rounded up, so the last line is not cut.
    const int text = fontMetrics().lineSpacing() * lines_ + 2 * int(std::ceil(document()->documentMargin()));
    if (height() != around + text || minimumHeight() != around + text) setFixedHeight(around + text);
}

}  // namespace orvo
