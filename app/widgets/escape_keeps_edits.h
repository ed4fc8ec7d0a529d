// Escape in a dialog holding typed edits asks before dropping them: "Unsaved
// Changes" with "Continue Editing" (the default, and what a second Escape
// answers) and "Discard", which closes the dialog as Escape would have.
// Untouched, Escape closes at once. Lives on the dialog it serves (UI thread).
#pragma once

#include <QObject>

#include <functional>

class QDialog;

namespace orvo {

class EscapeKeepsEdits : public QObject {
public:
    // `edited` tells whether the fields differ from what the dialog opened with.
    static void install(QDialog* dialog, std::function<bool()> edited, bool english);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    EscapeKeepsEdits(QDialog* dialog, std::function<bool()> edited, bool english);
    void ask();

    QDialog* dialog_;
    std::function<bool()> edited_;
    bool english_;
};

}  // namespace orvo
