/*
 * Makes the small widgets that title bars share, each handed to its parent, which owns it. Colours
 * are treated in two ways: barIconButton redraws its icon through a theme callback, while
 * backIconButton draws once in the colour it is given.
 */
#include "app/features/chat/pages/bar_parts.h"
#include "app/features/chat/models/chat_texts.h"
#include "app/features/chat/widgets/chat_glyphs.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/theme_change.h"

#include <QApplication>

#include <QLabel>
#include <QToolButton>

namespace orvo {

QToolButton* barButton(QWidget* parent, const char* name, const QString& text, const QString& tip)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    return b;
}

QToolButton* barIconButton(QWidget* parent, const char* name, char16_t glyph, int pixels, const QString& tip)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setIconSize(QSize(pixels, pixels));
    // The icon is set nowhere but in this callback, which reads the palette each time it runs, so
    // the colour is the current one.
    ThemeChange::follow(b, [b, glyph, pixels] {
        b->setIcon(MaterialIcons::icon(glyph, QApplication::palette().color(QPalette::WindowText), pixels));
    });
    return b;
}

QToolButton* backIconButton(QWidget* parent, const char* name, const QColor& color)
{
    auto* back = new QToolButton(parent);
    back->setObjectName(QString::fromLatin1(name));
    back->setAutoRaise(true);
    back->setToolTip(chat_text::pick("Back", "رجوع"));
    // The layout direction is read once, at creation, so it must be set on `parent` beforehand,
    // and `parent` must not be null. Right-to-left takes the forward arrow.
    back->setIcon(MaterialIcons::icon(parent->layoutDirection() == Qt::RightToLeft ? chat_glyphs::arrowForward : chat_glyphs::arrowBack, color, 24));
    back->setIconSize(QSize(24, 24));
    return back;
}

QLabel* sheetTitle(const QString& text, QWidget* parent)
{
    auto* title = new QLabel(text, parent);
    QFont f = title->font();
    f.setPixelSize(20);
    f.setBold(true);
    title->setFont(f);
    return title;
}

}  // namespace orvo
