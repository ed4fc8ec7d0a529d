// A modal wait (a media file copied to the Downloads folder, a chat being
// created): a running progress bar and, when given, a line of text. Neither
// a click outside nor Escape closes it; its owner closes it when the work
// answered. UI thread.
#pragma once

#include <QDialog>

class QLabel;

namespace orvo {

class SavingDialog : public QDialog {
    Q_OBJECT
public:
    SavingDialog(const QString& text, QWidget* parent);

    void reject() override {}
    // The line of text; none when the dialog was made without one.
    [[nodiscard]] QLabel* textLabel() const { return text_; }
    // Closes and goes (close() would ask reject()).
    void finish();

private:
    QLabel* text_ = nullptr;
};

}  // namespace orvo
