// The parts the transfer and stock dialogs share: the bold title, the source
// and destination warehouse pickers, the optional reason and the row of a
// text "Cancel" beside the button that confirms. UI thread; each part is
// owned by the given parent.
#pragma once

#include "app/widgets/warehouse_selector.h"

#include <QColor>

#include <optional>

class QDialog;
class QDialogButtonBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace orvo {

// The English or Arabic form of a dialog's own text, by the active language:
// an Arabic screen keeps no English.
[[nodiscard]] QString dialogText(const char* english, const char* arabic);

// Puts a stored name or figure at the start of its line in the program's
// reading direction: a label aligns by its own text's direction, which put a
// Latin name or a date at the far end of an Arabic dialog. Shown as plain
// text: a name typed as markup is its characters, never a formatted page
// (nor a picture loaded from a path). Returns `label`.
QLabel* atReadingStart(QLabel* label);

// False, with the reason shown on `dialog`, unless both warehouses are chosen and differ.
[[nodiscard]] bool checkTransferWarehouses(QWidget* dialog, const std::optional<QString>& source,
                                           const std::optional<QString>& destination);

// The theme's dialog surface: what a dialog's parts stand on (a widget's
// window colour is the page's).
[[nodiscard]] QColor dialogSurface();
// A scrolled body of `dialog` stands on the dialog's surface, not on a panel
// of the page's colour.
void standOnDialogSurface(QDialog* dialog);

// A bold title `pixelSize` high, added to `layout`.
QLabel* addDialogTitle(QWidget* parent, QVBoxLayout* layout, const QString& text, int pixelSize);

// A required warehouse picker under `label` that reports each choice.
[[nodiscard]] WarehouseSelector* makeTransferWarehouseSelector(AppDatabase& db, const QString& label,
                                                               WarehouseSelector::OnChanged chosen, QWidget* parent);

// The "Reason (Optional)" label and its two-line field, added to `layout`.
[[nodiscard]] QPlainTextEdit* addOptionalReasonField(QWidget* parent, QVBoxLayout* layout);

// A button box with a text "Cancel" that rejects `dialog` and the button that
// confirms, named `confirmName`; the box no longer closes the dialog by
// itself, so the confirming button's handler decides.
struct DialogButtons {
    QDialogButtonBox* box = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* confirm = nullptr;
};
[[nodiscard]] DialogButtons makeDialogButtons(QDialog* dialog, const QString& confirmText, const QString& confirmName);

}  // namespace orvo
