#include "app/widgets/text_look.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace orvo {

void TextLook::apply(QLabel* label, int pixelSize, QFont::Weight weight, const QColor& color)
{
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

void TextLook::fill(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void TextLook::fitLines(QPlainTextEdit* edit, int lines)
{
    // Polished first: the program's style sheet sets a larger font and a
    // padding that the default metrics know nothing of.
    edit->ensurePolished();
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = QRect(0, 0, 200, 200);
    option.lineWidth = edit->lineWidth();
    option.frameShape = edit->frameShape();
    const QRect inside = edit->style()->subElementRect(QStyle::SE_ShapedFrameContents, &option, edit);
    const int frame = option.rect.height() - (inside.isValid() ? inside.height() : option.rect.height());
    const int margin = int(2 * edit->document()->documentMargin());
    edit->setFixedHeight(lines * edit->fontMetrics().lineSpacing() + margin + frame + 2);
}

void TextLook::keepGlyphsWhole(QLabel* label)
{
    label->ensurePolished();
    const QFontMetrics metrics(label->font());
    label->setMinimumHeight(std::max(metrics.height(), metrics.tightBoundingRect(label->text()).height()) + 2);
}

}  // namespace orvo
