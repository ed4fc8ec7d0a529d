// The small dialog in which the cashier writes the order note, used by the
// cart panel and the checkout dialog. Its answer: the trimmed note (empty
// when the cashier cleared it or saved blanks), or nothing when cancelled.
// UI thread.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QPlainTextEdit;

namespace orvo {

class OrderNoteDialog : public QDialog {
    Q_OBJECT
public:
    explicit OrderNoteDialog(const std::optional<QString>& note, QWidget* parent = nullptr);

    // Set once saved or cleared; nothing when cancelled or dismissed.
    [[nodiscard]] std::optional<QString> result() const { return result_; }
    void save();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPlainTextEdit* edit_ = nullptr;
    std::optional<QString> result_;
};

// Opens the dialog over `context` without blocking; `onResult` gets the
// answer once while `context` still exists. The dialog deletes itself.
OrderNoteDialog* showOrderNoteDialog(QWidget* context, const std::optional<QString>& note,
                                     std::function<void(std::optional<QString>)> onResult);

}  // namespace orvo
