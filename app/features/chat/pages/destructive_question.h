// The question asked before a chat action that cannot be taken back (delete
// a message, clear a chat, remove a member): its title within the dialog (a
// window's title bar is not drawn everywhere), the way back as a line of
// text and the answer filled in the error colour. UI thread.
#pragma once

#include <QString>

class QMessageBox;
class QWidget;

namespace orvo {

struct ConfirmText;

// Asks, and tells whether the answer was chosen (Cancel and dismissal are no).
[[nodiscard]] bool askDestructive(QWidget* parent, const ConfirmText& text, const QString& action);
// The question built and not yet run; owned by the caller.
[[nodiscard]] QMessageBox* destructiveQuestion(QWidget* parent, const ConfirmText& text, const QString& action);

}  // namespace orvo
