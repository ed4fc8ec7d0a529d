// Answers the contact screens' questions from a script and records what was
// asked, so the page flows run offscreen without real dialogs.
#pragma once

#include "app/features/shared_contacts/widgets/contact_prompts.h"

#include <QStringList>

#include <deque>
#include <functional>

namespace orvo::test {

// Every callback runs before the asking method returns, so a page's follow-up code executes inside
// its own call. The queued answers are used up front first, while the paths, the note and the
// success flags stay as set and serve every later call.
class ScriptedContactPrompts : public ContactPrompts {
public:
    QStringList asked;
    // Holds two entries per confirm(), the text and then the button label, so the second
    // question's text is at index 2.
    QStringList confirmTexts;
    std::deque<Unsaved> unsavedAnswers;
    std::deque<bool> discardAnswers;
    std::deque<bool> confirmAnswers;
    QString imagePath;
    std::optional<NoteDraft> noteAnswer;
    QString savePath;
    QStringList opened;
    bool openSucceeds = true;

    void askUnsavedChanges(QWidget*, const QString& saveLabel, std::function<void(Unsaved)> answered) override
    {
        asked << QStringLiteral("unsaved:") + saveLabel;
        // The answer is copied and popped before the callback runs, so a question asked from
        // inside the callback gets the next entry.
        const Unsaved a = unsavedAnswers.empty() ? Unsaved::dismissed : unsavedAnswers.front();
        if (!unsavedAnswers.empty()) unsavedAnswers.pop_front();
        answered(a);
    }
    void askDiscard(QWidget*, std::function<void(bool)> answered) override
    {
        asked << QStringLiteral("discard");
        const bool a = !discardAnswers.empty() && discardAnswers.front();
        if (!discardAnswers.empty()) discardAnswers.pop_front();
        answered(a);
    }
    void confirm(QWidget*, const QString& title, const QString& text, const QString& confirmLabel,
                 std::function<void(bool)> answered) override
    {
        asked << QStringLiteral("confirm:") + title;
        confirmTexts << text << confirmLabel;
        // The emptiness test must come first, since front() on an empty deque is undefined. With
        // {true, false} queued, a third confirm() also gets false.
        const bool a = !confirmAnswers.empty() && confirmAnswers.front();
        if (!confirmAnswers.empty()) confirmAnswers.pop_front();
        answered(a);
    }
    // Leaves no entry in asked, as does saveFilePath().
    void pickImage(QWidget*, std::function<void(QString)> picked) override { picked(imagePath); }
    // When set, the answer is made from what the editor was given.
    std::function<std::optional<NoteDraft>(const NoteDraft&)> noteEdit;
    void editNote(QWidget*, const QString& title, const NoteDraft& given,
                  std::function<void(std::optional<NoteDraft>)> done) override
    {
        asked << QStringLiteral("note:") + title;
        // A set noteEdit takes precedence over noteAnswer, which is nullopt unless assigned.
        done(noteEdit ? noteEdit(given) : noteAnswer);
    }
    void saveFilePath(QWidget*, const QString&, std::function<void(QString)> chosen) override { chosen(savePath); }
    bool openFile(const QString& path) override
    {
        // The path is recorded even when openSucceeds is false.
        opened << path;
        return openSucceeds;
    }
    QStringList shownInFolder;
    bool showInFolderSucceeds = true;
    bool showInFolder(const QString& path) override
    {
        shownInFolder << path;
        return showInFolderSucceeds;
    }
};

}  // namespace orvo::test
