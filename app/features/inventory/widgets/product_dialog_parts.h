// The pieces the product screens' pages and dialogs share: the dialog's
// start, the bold page title, the flat icon button, the "Cancel" and "Save"
// row of the attribute forms and the question before an option is deleted.
// UI thread; each piece is owned by the given parent.
#pragma once

#include <functional>

class QColor;
class QDialog;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QString;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace orvo {

// A modal dialog over `page`'s window, titled `title`, deleted once closed.
[[nodiscard]] QDialog* makeProductDialog(QWidget* page, const QString& title);

// A row of a text "Cancel" (named `cancelName`, rejecting `dialog`) and then
// the filled default button `accept` at the end. A row of our own: a button
// box orders its buttons by platform.
[[nodiscard]] QHBoxLayout* makeAnswerRow(QDialog* dialog, const char* cancelName, const QString& acceptLabel,
                                         const char* acceptName, QPushButton** accept);

// The attribute dialogs' common start: `dialog` named `objectName`, modal,
// deleted once closed, laid out the way the program reads, titled and sized.
void prepareAttributeDialog(QDialog* dialog, const char* objectName, const QString& title, int width, int height);

// A flat icon button in `tone`, named `name`, its tip also its accessible name.
[[nodiscard]] QToolButton* makeAttributeIconButton(char16_t icon, const QColor& tone, const QString& tip, const char* name,
                                                   QWidget* parent);

// The attribute forms' close cross at the head's end, named `name`: it
// rejects `dialog` as Cancel does, and is pressed, never focused, so the
// first field keeps the focus the form opens with (Escape closes too).
[[nodiscard]] QToolButton* makeDialogCloseButton(QDialog* dialog, const char* name);

// A product page tab's section header: `icon` in a small rounded square
// tinted with the primary colour, the title in small bold letter-spaced
// capitals, and under it a thin line fading from the primary colour to
// nothing along the reading direction. Named `name`; its title label is
// `name` + "_title". It follows a theme switched while it shows.
[[nodiscard]] QWidget* makeProductSectionHeader(QWidget* parent, const QString& title, char16_t icon, const char* name);

// `icon` in `tone` on a square of `side` pixels tinted with `tone`, its
// corners rounded by `radius` (half the side makes a circle).
[[nodiscard]] QLabel* makeTintedSymbol(char16_t icon, const QColor& tone, int side, int radius, QWidget* parent);

// Aligns `label` to the start of its layout direction, whatever the direction
// of its own text (a Latin name on an Arabic page would otherwise sit at the far end).
void alignToStart(QLabel* label);

// The dialog's window title drawn inside it in bold, named `name`, added to
// `column`: no window frame draws it on this platform's plain windows.
QLabel* addInsideTitle(QDialog* dialog, QVBoxLayout* column, const char* name);

// A bold title a fifth larger than the usual text.
[[nodiscard]] QLabel* makeLargeBoldTitle(const QString& text, QWidget* parent);

// The form's last row: "Cancel" beside the wider `store`, the default button,
// added to `column`. `store` runs `save`; any rejection of `dialog` (Cancel,
// Escape, closing) runs `rejected`.
void addCancelSaveRow(QDialog* dialog, QVBoxLayout* column, QPushButton* store, std::function<void()> save,
                      std::function<void()> rejected);

// Opens "Delete this option?" over `parent`'s window; "Delete" runs
// `confirmed`. `errorTone` paints "Delete" in the error colour.
void askToDeleteOption(QWidget* parent, bool errorTone, std::function<void()> confirmed);

}  // namespace orvo
