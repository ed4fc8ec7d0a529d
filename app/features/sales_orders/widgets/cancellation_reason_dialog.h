// Asks why a quotation is cancelled: one of the fixed reasons (stored in
// English in both languages) or, for "Other", the text typed. UI thread;
// modal, owned by whoever opens it.
#pragma once

#include <QDialog>
#include <QString>

#include <optional>

class QButtonGroup;
class QPlainTextEdit;
class QPushButton;

namespace orvo {

class CancellationReasonDialog : public QDialog {
    Q_OBJECT
public:
    // `number` is the quotation's own number, as its card shows it.
    CancellationReasonDialog(const QString& number, bool english, QWidget* parent = nullptr);

    void chooseReason(const QString& reason);
    void setOtherText(const QString& text);
    [[nodiscard]] QString otherText() const;
    [[nodiscard]] bool canConfirm() const;
    // Closes with the reason when there is one; an empty reason keeps it open.
    void confirm();
    [[nodiscard]] std::optional<QString> reason() const { return result_; }

    // Shows the dialog and answers the reason, or none when it was closed.
    [[nodiscard]] static std::optional<QString> ask(const QString& number, bool english, QWidget* parent);

private:
    [[nodiscard]] QString selected() const;

    QButtonGroup* reasons_ = nullptr;
    QPlainTextEdit* other_ = nullptr;
    QPushButton* confirm_ = nullptr;
    std::optional<QString> result_;
};

}  // namespace orvo
