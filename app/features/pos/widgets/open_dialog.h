// Opens a till dialog window-modal and hands its result() to `onResult` when
// it closes, unless the widget it was opened over is gone by then.
#pragma once

#include <QDialog>
#include <QPointer>

#include <utility>

namespace orvo {

template <class Dialog, class Callback>
Dialog* openDialogForResult(Dialog* dialog, QWidget* context, Callback onResult)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const bool guarded = context != nullptr;
    QPointer<QWidget> guard(context);
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [dialog, guarded, guard, onResult = std::move(onResult)](int) {
        if ((!guarded || guard) && onResult) onResult(dialog->result());
    });
    dialog->open();
    return dialog;
}

}  // namespace orvo
