// The note editor shared by the contact and school screens: the note text
// (required) and its attachments, added from an image or any files and
// removed one by one. Each file is limited to 10 MiB. Answers a NoteDraft on
// Save. Its texts are English in both languages; the caller gives the title.
// UI thread; a modal dialog owned by its parent.
#pragma once

#include "app/features/shared_contacts/widgets/contact_prompts.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPlainTextEdit;

namespace orvo {

class StudentNoteDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr qint64 kMaxBytes = 10 * 1024 * 1024;
    static constexpr int kListMaxHeight = 200;
    // One attachment row (or the empty list's word), its name over its size.
    static constexpr int kRowHeight = 40;

    StudentNoteDialog(const QString& title, const NoteDraft& initial, QWidget* parent = nullptr);

    [[nodiscard]] NoteDraft draft() const;
    // Adds files by path; a file over the limit is skipped with a message, an
    // empty one silently. `asImage` is the "Image" button's single picture.
    void addFiles(const QStringList& paths, bool asImage = false);
    void removeAttachment(int index);
    // Save: refused with "Note cannot be empty" for a blank text.
    void trySave();

    // MIME type by the name's extension, ignoring case.
    [[nodiscard]] static QString typeForName(const QString& name);

    [[nodiscard]] QString errorText() const;

private:
    void refreshList();

    QPlainTextEdit* text_ = nullptr;
    QLabel* error_ = nullptr;
    QListWidget* list_ = nullptr;
    NoteDraft draft_;
};

}  // namespace orvo
