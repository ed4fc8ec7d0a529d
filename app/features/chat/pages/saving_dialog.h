// The modal wait shown while a media file is copied to the Downloads folder:
// a running progress bar and, when given, a line of text. Neither a click
// outside nor Escape closes it; its owner closes it when the copy answered.
// UI thread.
#pragma once

#include <QDialog>

namespace orvo {

class SavingDialog : public QDialog {
    Q_OBJECT
public:
    SavingDialog(const QString& text, QWidget* parent);

    void reject() override {}
    // Closes and goes (close() would ask reject()).
    void finish();
};

}  // namespace orvo
