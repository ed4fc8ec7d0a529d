#pragma once

#include <QString>

class QBoxLayout;
class QColor;
class QDialog;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QToolButton;
class QWidget;

namespace orvo {

// A label showing one glyph of the icon font, `size` pixels, in `colour`.
QLabel* glyphLabel(QWidget* parent, char16_t glyph, const QColor& colour, int size);

// The column laid into `box`, no margins of its own, headed by a plain `title` label.
QVBoxLayout* titledColumn(QWidget* box, const QString& title);

// The cross in a dialog's header that closes (rejects) it; no name or tip when none is given.
QToolButton* closeCross(QDialog* dialog, QWidget* parent, const QColor& color, const QString& objectName = {},
                        const QString& toolTip = {});

// A small dialog's header: its title over a grey subtitle, and the close cross ("closeButton") at the end.
QHBoxLayout* titledDialogHeader(QDialog* dialog, const QString& title, const QString& subtitle);

// Cancel, which rejects the dialog, then the confirming button (the caller connects that one), added to `row`.
void addCancelConfirm(QBoxLayout* row, QDialog* dialog, QPushButton* cancel, QPushButton* confirm);
// A dialog's last row, pushed to the end: Cancel then the confirming button, as above.
QHBoxLayout* cancelConfirmRow(QDialog* dialog, QPushButton* cancel, QPushButton* confirm);

}  // namespace orvo
