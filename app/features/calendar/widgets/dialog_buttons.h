#pragma once

class QBoxLayout;
class QDialog;
class QDialogButtonBox;
class QWidget;

namespace orvo {

// Runs a small modal picker: `buttons` closes it by their accept and reject roles, under the rest of `layout`;
// `focus` (if any) takes the focus first. True when it was accepted.
bool execWithButtons(QDialog& dialog, QBoxLayout* layout, QDialogButtonBox* buttons, QWidget* focus = nullptr);

}  // namespace orvo
