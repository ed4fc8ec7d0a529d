/*
 * Builds a small form around a text field and hands the result to the answer callback given at
 * construction. Save and Clear call it once and then close the dialog; Cancel closes without
 * calling it, which is how the caller's note stays as it was.
 */
#include "app/features/pos/widgets/cart_line_note_dialog.h"

#include "app/l10n/app_localizations.h"
#include "app/widgets/text_look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvo {

CartLineNoteDialog::CartLineNoteDialog(const std::optional<QString>& note, Answer answer, QWidget* parent)
    : QDialog(parent), answer_(std::move(answer))
{
    setObjectName(QStringLiteral("cartLineNoteDialog"));
    // The dialog deletes itself on closing, so it must be created with new, and a pointer kept to
    // it goes stale after that.
    setAttribute(Qt::WA_DeleteOnClose);
    const bool arabic = AppLocalizations::of(parent).localeName() == QLatin1String("ar");
    const auto text = [arabic](const char* en, const char* ar) { return QString::fromUtf8(arabic ? ar : en); };
    setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
    setWindowTitle(text("Line Note", "ملاحظة"));
    setMaximumWidth(280);
    auto* column = new QVBoxLayout(this);
    auto* title = new QLabel(windowTitle(), this);
    title->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 15px;"));
    column->addWidget(title);
    field_ = new QPlainTextEdit(note.value_or(QString()), this);
    field_->setPlaceholderText(text("Add note...", "أضف ملاحظة..."));
    field_->setFrameShape(QFrame::NoFrame);
    TextLook::fitLines(field_, 3);
    column->addWidget(field_);
    auto* row = new QHBoxLayout;
    // Clear is offered only when there is a note to remove; null and empty both count as none.
    if (note && !note->isEmpty()) {
        auto* clear = new QPushButton(text("Clear", "مسح"), this);
        clear->setObjectName(QStringLiteral("noteClear"));
        connect(clear, &QPushButton::clicked, this, &CartLineNoteDialog::clearNote);
        row->addWidget(clear);
    }
    row->addStretch(1);
    auto* cancel = new QPushButton(text("Cancel", "إلغاء"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(cancel);
    auto* saveButton = new QPushButton(text("Save", "حفظ"), this);
    saveButton->setObjectName(QStringLiteral("noteSave"));
    saveButton->setDefault(true);
    connect(saveButton, &QPushButton::clicked, this, &CartLineNoteDialog::save);
    row->addWidget(saveButton);
    column->addLayout(row);
    field_->setFocus();
}

void CartLineNoteDialog::save()
{
    const QString trimmed = field_->toPlainText().trimmed();
    // The answer goes out before accept(), as closing schedules the deletion of the dialog that
    // owns the callback. A note of spaces alone trims to empty and is sent as no note, the same
    // value clearNote() sends.
    if (answer_) answer_(trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed));
    accept();
}

void CartLineNoteDialog::clearNote()
{
    if (answer_) answer_(std::nullopt);
    accept();
}

}  // namespace orvo

#include "moc_cart_line_note_dialog.cpp"
