// Every question the contact screens ask the user and every outside program
// they call (image and file pickers, the note editor, opening a file), behind
// one interface so the screens' flows run the same with the real dialogs and
// with scripted answers. Each question answers once through its callback; the
// screens guard the callback with their own lifetime. UI thread.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace orvo {

// What the note editor answers on Save.
struct NoteDraft {
    QString note;
    QStringList names;
    QList<QByteArray> data;
    QStringList types;
};

class ContactPrompts {
public:
    enum class Unsaved { cancel, save, discard, dismissed };

    virtual ~ContactPrompts() = default;

    // "Unsaved Changes" with Cancel, Discard and `saveLabel`.
    virtual void askUnsavedChanges(QWidget* page, const QString& saveLabel, std::function<void(Unsaved)> answered) = 0;
    // "Unsaved Changes" with "Continue Editing" and "Discard": true for Discard.
    virtual void askDiscard(QWidget* page, std::function<void(bool)> answered) = 0;
    virtual void confirm(QWidget* page, const QString& title, const QString& text, const QString& acceptLabel,
                         std::function<void(bool)> answered) = 0;
    // An image file's path; empty when cancelled.
    virtual void pickImage(QWidget* page, std::function<void(QString)> picked) = 0;
    // A picked image read as a contact's photo (ContactPhoto). Answers only
    // while `page` lives, and not at all when cancelled or when the file is no
    // image (then `page` shows why).
    void pickPhoto(QWidget* page, std::function<void(QByteArray)> picked);
    // The note editor with `title` and what it starts with; none when cancelled.
    virtual void editNote(QWidget* page, const QString& title, const NoteDraft& initial,
                          std::function<void(std::optional<NoteDraft>)> done) = 0;
    // The path to save to; empty when cancelled.
    virtual void saveFilePath(QWidget* page, const QString& proposedName, std::function<void(QString)> chosen) = 0;
    // Opens the file with its associated program; false when none takes it.
    virtual bool openFile(const QString& path) = 0;
    // Shows a saved file in the file manager; false when that fails.
    virtual bool showInFolder(const QString& path) = 0;

    // The real dialogs.
    [[nodiscard]] static std::shared_ptr<ContactPrompts> dialogs();
};

}  // namespace orvo
