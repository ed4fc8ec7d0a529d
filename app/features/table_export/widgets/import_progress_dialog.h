// Shows how far the import of one file has come, with a Cancel that asks the
// worker to stop; the file is then rolled back whole. Escape and the close
// button mean Cancel too. The flow closes the dialog when the worker ends.
// UI thread.
#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace orvo {

class ImportProgressDialog : public QDialog {
public:
    ImportProgressDialog(QWidget* parent, const QString& fileName, bool arabic);

    void setProgress(qint64 done, qint64 total);
    // Called once, when the user first asks to cancel.
    std::function<void()> cancelRequested;

    void reject() override;

private:
    [[nodiscard]] QString tr2(const char* english, const char* arabic) const;

    bool arabic_;
    bool cancelling_ = false;
    QLabel* count_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace orvo
