/*
 * Filters a dialog's key events and, when a plain Escape arrives while the caller's `edited` test
 * says yes, asks before closing. The question is a window-modal box, so control returns at once
 * and the answer comes back through its finished signal. Only the discard button rejects the
 * dialog; every other ending leaves it open.
 */
#include "app/widgets/escape_keeps_edits.h"

#include <QDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

namespace orvo {

void EscapeKeepsEdits::install(QDialog* dialog, std::function<bool()> edited, bool english)
{
    // The filter is a child of the dialog and is deleted with it, so whatever `edited` captures
    // must live as long as the dialog.
    dialog->installEventFilter(new EscapeKeepsEdits(dialog, std::move(edited), english));
}

EscapeKeepsEdits::EscapeKeepsEdits(QDialog* dialog, std::function<bool()> edited, bool english)
    : QObject(dialog), dialog_(dialog), edited_(std::move(edited)), english_(english)
{
}

bool EscapeKeepsEdits::eventFilter(QObject* watched, QEvent* event)
{
    // The key reaches the dialog only when the focused field left it alone
    // (an open list or completer takes its own Escape first).
    if (watched != dialog_ || event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // The test for edits stands last, so it runs only for Escape without modifiers and not on
    // every key.
    if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier || !edited_())
        return QObject::eventFilter(watched, event);
    ask();
    // Taking the event keeps it from QDialog, whose own handling of Escape would reject the dialog
    // behind the question.
    return true;
}

void EscapeKeepsEdits::ask()
{
    const auto t = [this](const char* en, const char* ar) { return QString::fromUtf8(english_ ? en : ar); };
    // Worded and laid out as the program's other questions on unsaved changes.
    const QString title = t("Unsaved Changes", "تغييرات غير محفوظة");
    auto* box = new QMessageBox(dialog_);
    box->setWindowTitle(title);
    box->setText(QStringLiteral("<b>%1</b>").arg(title.toHtmlEscaped()));
    box->setInformativeText(t("You have unsaved changes. What would you like to do?",
                              "لديك تغييرات غير محفوظة. ماذا تريد أن تفعل؟"));
    box->setObjectName(QStringLiteral("discardEditsQuestion"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setLayoutDirection(english_ ? Qt::LeftToRight : Qt::RightToLeft);
    auto* keep = box->addButton(t("Continue Editing", "متابعة التعديل"), QMessageBox::RejectRole);
    keep->setObjectName(QStringLiteral("continueEditing"));
    auto* discard = box->addButton(t("Discard", "تجاهل"), QMessageBox::DestructiveRole);
    discard->setObjectName(QStringLiteral("discard"));
    box->setDefaultButton(keep);
    // Escape and closing the box by its frame both count as this button, so neither loses the
    // edits.
    box->setEscapeButton(keep);
    QDialog* dialog = dialog_;
    connect(box, &QMessageBox::finished, dialog, [dialog, box, discard] {
        // A direct reject() sends no key through the filter, so the question is not asked a second
        // time.
        if (box->clickedButton() == discard) dialog->reject();
    });
    box->open();
}

}  // namespace orvo
