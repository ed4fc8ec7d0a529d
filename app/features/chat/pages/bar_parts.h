// The parts the chat pages' title bars are built of. UI thread.
#pragma once

#include <QString>

class QColor;
class QLabel;
class QToolButton;
class QWidget;

namespace orvo {

// A flat button of a bar: its object name, its text (a glyph), its tooltip.
[[nodiscard]] QToolButton* barButton(QWidget* parent, const char* name, const QString& text, const QString& tip = {});
// A flat button of a bar drawing the icon `glyph` at `pixels` in the page's
// text colour, made again in a new theme.
[[nodiscard]] QToolButton* barIconButton(QWidget* parent, const char* name, char16_t glyph, int pixels,
                                         const QString& tip = {});
// A flat "Back" button whose arrow points where the line starts, as `parent`
// is laid out, in `color`.
[[nodiscard]] QToolButton* backIconButton(QWidget* parent, const char* name, const QColor& color);
// A sheet's title: 20 px bold.
[[nodiscard]] QLabel* sheetTitle(const QString& text, QWidget* parent);

}  // namespace orvo
