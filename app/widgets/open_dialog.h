// Opens a till dialog window-modal, deleted once it closes, and answers what
// it was asked when it closes, unless the widget it was opened over is gone by
// then.
#pragma once

#include <QDialog>
#include <QPointer>

#include <optional>
#include <utility>

namespace orvo {

// Runs `closed` when `dialog` closes, unless `context` (when one is given) is gone by then.
template <class Dialog, class Closed>
Dialog* openDialogThen(Dialog* dialog, QWidget* context, Closed closed)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const bool guarded = context != nullptr;
    QPointer<QWidget> guard(context);
    QObject::connect(dialog, &QDialog::finished, dialog, [guarded, guard, closed = std::move(closed)](int) {
        if (!guarded || guard) closed();
    });
    dialog->open();
    return dialog;
}

// Hands the dialog's result() to `onResult`.
template <class Dialog, class Callback>
Dialog* openDialogForResult(Dialog* dialog, QWidget* context, Callback onResult)
{
    return openDialogThen(dialog, context, [dialog, onResult = std::move(onResult)] {
        if (onResult) onResult(dialog->result());
    });
}

// Hands `done` what `answer` reads off the dialog when it was accepted,
// nullopt when it was not.
template <class Dialog, class Answer, class Done>
void askDialog(Dialog* dialog, Answer answer, Done done)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<Dialog> guard(dialog);
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [guard, answer = std::move(answer), done = std::move(done)](int code) {
        if (!guard) return;
        done(code == QDialog::Accepted ? std::optional(answer(*guard)) : std::nullopt);
    });
    dialog->open();
}

}  // namespace orvo
