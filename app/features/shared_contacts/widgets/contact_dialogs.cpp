// The real dialogs behind ContactPrompts.
#include "app/features/shared_contacts/widgets/contact_prompts.h"

#include "app/features/shared_contacts/widgets/contact_photo.h"
#include "app/features/shared_contacts/widgets/contact_text.h"
#include "app/features/shared_contacts/widgets/student_note_dialog.h"
#include "app/services/printing/file_opener.h"
#include "app/theme/app_theme.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/literal_text.h"
#include "app/widgets/material_icons.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace orvo {

namespace {

// Two kinds of call live here. The question boxes and the note editor are opened with open(), so
// the method returns at once and the answer comes later from the finished signal. The two file
// pickers run Qt's static file dialogs, which block in their own event loop, so their callback
// runs before the method returns. A caller has to work with both orders.
class DialogContactPrompts : public ContactPrompts {
public:
    // Four answers are told apart by which button QMessageBox remembers as clicked, not by its
    // result code. The box has a single RejectRole button, which Qt also presses for Escape, so
    // Escape answers `cancel`.
    void askUnsavedChanges(QWidget* page, const QString& saveLabel, std::function<void(Unsaved)> answered) override
    {
        auto* box = makeBox(page, contactText("Unsaved Changes", "تغييرات غير محفوظة"),
                            contactText("You have unsaved changes. What would you like to do?",
                                        "لديك تغييرات غير محفوظة. ماذا تريد أن تفعل؟"));
        auto* cancel = box->addButton(contactText("Cancel", "إلغاء"), QMessageBox::RejectRole);
        auto* discard = box->addButton(contactText("Discard", "تجاهل"), QMessageBox::DestructiveRole);
        discard->setObjectName(QStringLiteral("discardButton"));
        // The error red itself is too light for text on the dialog's white.
        discard->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().scheme.error.darker(125).name()));
        // Qt reads a single & in a button's text as the mark of a shortcut letter, so a label from
        // the caller goes through literalAmpersands first.
        auto* save = box->addButton(literalAmpersands(saveLabel), QMessageBox::AcceptRole);
        save->setObjectName(QStringLiteral("saveAndExitButton"));
        // The save glyph on the filled button, as on the form's own Save.
        save->setIcon(MaterialIcons::icon(0xe161, AppTheme::current().scheme.onPrimary, 18));
        // The box is both sender and context, so the captured button pointers are still valid when
        // this runs: delete-on-close only schedules the deletion. `dismissed` is what remains when
        // the box ended without one of the three buttons, for example through reject() from code.
        QObject::connect(box, &QMessageBox::finished, box, [box, cancel, discard, save, answered] {
            const auto* clicked = box->clickedButton();
            answered(clicked == discard ? Unsaved::discard
                     : clicked == save  ? Unsaved::save
                     : clicked == cancel ? Unsaved::cancel
                                         : Unsaved::dismissed);
        });
        box->open();
    }

    void askDiscard(QWidget* page, std::function<void(bool)> answered) override
    {
        auto* box = makeBox(page, contactText("Unsaved Changes", "تغييرات غير محفوظة"),
                            contactText("You have unsaved changes. What would you like to do?",
                                        "لديك تغييرات غير محفوظة. ماذا تريد أن تفعل؟"));
        box->addButton(contactText("Continue Editing", "متابعة التعديل"), QMessageBox::RejectRole);
        auto* discard = box->addButton(contactText("Discard", "تجاهل"), QMessageBox::DestructiveRole);
        // Only a click on Discard gives true. Escape and "Continue Editing" both give false, so
        // the edits are kept unless the user clearly gives them up.
        QObject::connect(box, &QMessageBox::finished, box, [box, discard, answered] { answered(box->clickedButton() == discard); });
        box->open();
    }

    // Answers true only for the accept button. The label and both texts are the caller's, so the
    // same box serves for deleting, removing and the like.
    void confirm(QWidget* page, const QString& title, const QString& text, const QString& acceptLabel,
                 std::function<void(bool)> answered) override
    {
        auto* box = makeBox(page, title, text);
        // Enter on the open question is Cancel: the answer (delete, remove) takes a click.
        box->setDefaultButton(box->addButton(contactText("Cancel", "إلغاء"), QMessageBox::RejectRole));
        auto* accept = box->addButton(literalAmpersands(acceptLabel), QMessageBox::DestructiveRole);
        accept->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().scheme.error.name()));
        QObject::connect(box, &QMessageBox::finished, box, [box, accept, answered] { answered(box->clickedButton() == accept); });
        box->open();
    }

    // An empty path after a cancel is passed on as it is, so the callback runs in either case. The
    // page may be destroyed while the picker's event loop runs; a callback that uses it must
    // check, as pickPhoto() does.
    void pickImage(QWidget* page, std::function<void(QString)> picked) override
    {
        // The filter goes by file name only. What is really inside the file is found out later,
        // when ContactPhoto::fromFile() decodes it.
        picked(QFileDialog::getOpenFileName(page, QString(), QString(),
                                            QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.bmp *.webp *.heic)")));
    }

    void editNote(QWidget* page, const QString& title, const NoteDraft& initial,
                  std::function<void(std::optional<NoteDraft>)> done) override
    {
        auto* dialog = new StudentNoteDialog(title, initial, page);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // The draft is read inside the finished handler because the dialog deletes itself after
        // closing. Any result other than Accepted gives no draft, which the caller takes as
        // "change nothing".
        QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done](int result) {
            done(result == QDialog::Accepted ? std::optional<NoteDraft>(dialog->draft()) : std::nullopt);
        });
        dialog->open();
    }

    void saveFilePath(QWidget* page, const QString& proposedName, std::function<void(QString)> chosen) override
    {
        chosen(QFileDialog::getSaveFileName(page, contactText("Save attachment", "حفظ المرفق"), proposedName));
    }

    bool openFile(const QString& path) override { return FileOpener::open(path); }
    bool showInFolder(const QString& path) override { return FileOpener::showInFolder(path); }

private:
    // Makes the parts the three question boxes share; the caller adds the buttons, connects
    // finished and opens it. The title is escaped because it is placed inside bold markup: a title
    // such as "A<B" would otherwise be read as a tag.
    static QMessageBox* makeBox(QWidget* page, const QString& title, const QString& text)
    {
        auto* box = new QMessageBox(page);
        // The box frees itself once closed, so callers must not keep the pointer beyond the
        // finished handler.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowTitle(title);
        box->setText(QStringLiteral("<b>%1</b>").arg(title.toHtmlEscaped()));
        box->setInformativeText(text);
        return box;
    }
};

}  // namespace

std::shared_ptr<ContactPrompts> ContactPrompts::dialogs() { return std::make_shared<DialogContactPrompts>(); }

// Not virtual: it is built on pickImage(), so an implementation with scripted answers supplies
// only the path and still goes through the same decoding and error message.
void ContactPrompts::pickPhoto(QWidget* page, std::function<void(QByteArray)> picked)
{
    // The picker can run an event loop in which the page is closed, so the page is watched and
    // looked at again before the photo is decoded or a message is shown on it.
    QPointer<QWidget> alive(page);
    pickImage(page, [alive, picked = std::move(picked)](const QString& path) {
        if (!alive || path.isEmpty()) return;
        const auto photo = ContactPhoto::fromFile(path);
        if (const auto* message = std::get_if<QString>(&photo)) {
            EnhancedSnackBar::showError(alive, *message);
            return;
        }
        picked(std::get<QByteArray>(photo));
    });
}

}  // namespace orvo
