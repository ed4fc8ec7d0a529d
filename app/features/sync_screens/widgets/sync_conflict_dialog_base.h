// What the two sync clash dialogs share: a warning title, a scrolling
// column for their boxes, what each choice does to either row, the
// "Cancel" / "Keep Both" / "Resolve" row and the 2-second error snack bar.
// Only those buttons close it: Escape and the window's close button are
// ignored, since the clashing row is set aside until the user chooses (the
// sync itself goes on). UI thread.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QPushButton;
class QVBoxLayout;

namespace orvo {

class SyncConflictDialogBase : public QDialog {
    Q_OBJECT
public:
    [[nodiscard]] QPushButton* cancelButton() const { return cancel_; }
    [[nodiscard]] QPushButton* keepBothButton() const { return keepBoth_; }
    [[nodiscard]] QPushButton* resolveButton() const { return resolve_; }

protected:
    SyncConflictDialogBase(const QString& title, QWidget* parent);

    [[nodiscard]] QVBoxLayout* content() const { return content_; }
    // A wrapped label in the content column.
    void addText(const QString& text, const QString& objectName, bool italic);
    // Puts every text line on the page's reading side, Latin names and the
    // server's English message too (a wrapped label lays out by its content).
    void placeTextsOnReadingSide();
    void showError(const QString& message);
    // The note under the boxes saying what each button does to this row and
    // to the other device's row; also each button's tool tip.
    void describeChoices(const QString& cancel, const QString& keepBoth, const QString& resolve);
    // Closes with the answer already stored by the subclass.
    void finish();

    void reject() override {}
    void closeEvent(QCloseEvent* event) override;

    virtual void onCancel() = 0;
    virtual void onKeepBoth() = 0;
    virtual void onResolve() = 0;

private:
    QVBoxLayout* content_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* keepBoth_ = nullptr;
    QPushButton* resolve_ = nullptr;
    bool finishing_ = false;
};

// Opens `dialog` (deleted on close) without waiting and hands `done` its
// answer once: the one its buttons gave, or none when it goes away unanswered.
template <typename Dialog, typename Answer>
void openAnsweredOnce(Dialog* dialog, std::function<void(std::optional<Answer>)> done)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto answered = std::make_shared<bool>(false);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done, answered] {
        if (std::exchange(*answered, true)) return;
        done(dialog->answer());
    });
    QObject::connect(dialog, &QObject::destroyed, [done, answered] {
        if (!std::exchange(*answered, true)) done(std::nullopt);
    });
    dialog->open();
}

}  // namespace orvo
