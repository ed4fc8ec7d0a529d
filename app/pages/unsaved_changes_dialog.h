// The one "Unsaved Changes" question of the main window, asked by the rail,
// the drawer, the grid menu and the profile menu alike before a page with
// unsaved edits is replaced. A click outside does not close it; Escape and
// closing the window count as Cancel. UI thread; deletes itself when answered.
#pragma once

#include "app/pages/dialog_answer.h"

#include <QDialog>

#include <functional>

namespace orvo {

class UnsavedChangesDialog : public QDialog {
    Q_OBJECT
public:
    enum class Answer { cancel, saveAndExit, leaveWithoutSaving };

    // Opens the dialog over `parent`'s window and returns at once; `place`
    // names the page whose edits would be left (its title, as the menus show it).
    static UnsavedChangesDialog* ask(QWidget* parent, const QString& place, std::function<void(Answer)> answered);

    [[nodiscard]] static QString answerName(Answer answer);

private:
    UnsavedChangesDialog(QWidget* parent, const QString& place, std::function<void(Answer)> answered);
    void finish(Answer answer) { answer_.give(this, answer); }

    DialogAnswer<Answer> answer_;
};

}  // namespace orvo
