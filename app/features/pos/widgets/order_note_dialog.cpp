/*
 * Builds a small form with a text box over a row of buttons and keeps the answer in result_ until
 * the caller is told. Save, Clear and a plain Enter set result_ first and then accept the dialog;
 * Cancel leaves it unset. The event filter sends Enter in the text box to the same save() as the
 * button.
 */
#include "app/features/pos/widgets/order_note_dialog.h"

#include "app/widgets/open_dialog.h"
#include "app/widgets/till_dialog_parts.h"
#include "app/widgets/till_text.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace orvo {

OrderNoteDialog::OrderNoteDialog(const std::optional<QString>& note, QWidget* parent) : QDialog(parent)
{
    auto* column = tillDialogColumn(this, QStringLiteral("orderNoteDialog"), tillText("Order Note", "ملاحظة الطلب"));
    setMaximumWidth(320);

    edit_ = new QPlainTextEdit(this);
    edit_->setObjectName(QStringLiteral("orderNoteField"));
    edit_->setPlaceholderText(tillText("Add order note...", "أضف ملاحظة للطلب..."));
    edit_->setPlainText(note.value_or(QString()));
    edit_->setTabChangesFocus(true);
    const int line = edit_->fontMetrics().lineSpacing();
    // Room for three lines of the present font plus 16 pixels: a line spacing of 17 gives 17 * 3 +
    // 16 = 67.
    edit_->setFixedHeight(line * 3 + 16);
    edit_->installEventFilter(this);
    column->addWidget(edit_);

    auto* row = new QHBoxLayout;
    if (note && !note->isEmpty()) {
        auto* clear = dialogButton(tillText("Clear", "مسح"), QStringLiteral("orderNoteClear"), this,
                                   QStringLiteral("text"));
        connect(clear, &QPushButton::clicked, this, [this] {
            // An empty string, not an unset value, marks the note as cleared; it is stored before
            // accept() announces the end of the dialog.
            result_ = QString();
            accept();
        });
        row->addWidget(clear);
    }
    row->addStretch(1);
    // Made in the order of the row, which is also the order Tab takes.
    row->addWidget(dialogEndButton(tillText("Cancel", "إلغاء"), QStringLiteral("orderNoteCancel"), this));
    auto* saveButton = dialogButton(tillText("Save", "حفظ"), QStringLiteral("orderNoteSave"), this);
    connect(saveButton, &QPushButton::clicked, this, &OrderNoteDialog::save);
    row->addWidget(saveButton);
    column->addLayout(row);
    edit_->setFocus();
}

void OrderNoteDialog::save()
{
    result_ = edit_->toPlainText().trimmed();
    accept();
}

bool OrderNoteDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Enter submits the note; Shift+Enter starts a new line.
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Return is the main key and Enter the keypad's. Returning true below keeps the press from
        // the text box, which would add a line break.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & Qt::ShiftModifier)) {
            save();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

OrderNoteDialog* showOrderNoteDialog(QWidget* context, const std::optional<QString>& note,
                                     std::function<void(std::optional<QString>)> onResult)
{
    return openDialogForResult(new OrderNoteDialog(note, context), context, std::move(onResult));
}

}  // namespace orvo

#include "moc_order_note_dialog.cpp"
