// Asks whether a scheduled order is to be cancelled, with an optional reason.
// Its answer is the reason typed (possibly empty) when confirmed, none when
// the cashier kept the order. UI thread; deletes itself when opened with
// showScheduledOrderCancelDialog.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QPlainTextEdit;

namespace orvo {

class ScheduledOrderCancelDialog : public QDialog {
    Q_OBJECT
public:
    // `title`: the order's title ("Order" when it has none).
    explicit ScheduledOrderCancelDialog(const QString& title, QWidget* parent = nullptr);

    [[nodiscard]] std::optional<QString> result() const { return result_; }
    [[nodiscard]] QPlainTextEdit* reasonField() const { return reason_; }
    void confirm();

private:
    QPlainTextEdit* reason_ = nullptr;
    std::optional<QString> result_;
};

ScheduledOrderCancelDialog* showScheduledOrderCancelDialog(QWidget* context, const QString& title,
                                                           std::function<void(std::optional<QString>)> onResult);

}  // namespace orvo
