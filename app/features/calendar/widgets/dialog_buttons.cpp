/*
 * Wires a picker's button box to its dialog, runs it modally and reports the outcome.
 */
#include "app/features/calendar/widgets/dialog_buttons.h"

#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>

namespace orvo {

bool execWithButtons(QDialog& dialog, QBoxLayout* layout, QDialogButtonBox* buttons, QWidget* focus)
{
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (focus) focus->setFocus();
    // Blocks until the dialog closes; Escape gives false too.
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace orvo
