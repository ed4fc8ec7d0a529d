// "Report Message": the quoted preview, the notice that support will see
// the message, the six reasons (one to choose) and optional details. "Send
// Report" stays disabled until a reason is chosen. UI thread.
#pragma once

#include <QDialog>

class QButtonGroup;
class QPlainTextEdit;
class QPushButton;

namespace orvo {

class ReportDialog : public QDialog {
    Q_OBJECT
public:
    ReportDialog(const QString& preview, const QString& chatName, QWidget* parent = nullptr);

    // Empty until one is chosen.
    [[nodiscard]] QString reason() const;
    [[nodiscard]] QString details() const;  // trimmed
    void chooseReason(int index);
    void setDetails(const QString& text);
    [[nodiscard]] bool canSend() const;
    [[nodiscard]] QPushButton* sendButton() const { return send_; }

private:
    QButtonGroup* reasons_ = nullptr;
    QPlainTextEdit* details_ = nullptr;
    QPushButton* send_ = nullptr;
};

}  // namespace orvo
