// The questions the scheduled orders page asks (payment method, confirmations,
// date and time, note texts) and the receipt it prints. The page calls them
// in order and goes on from each answer; none means dismissed. The default
// set shows the program's dialogs; tests answer them directly. UI thread.
#pragma once

#include <QDateTime>
#include <QFuture>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace orvo {

struct Receipt;

class ScheduledOrdersPrompts {
public:
    template <typename T>
    using Answer = std::function<void(std::optional<T>)>;

    struct Confirmation {
        QString title;
        QString message;
        QString detail;  // a framed line under the message, may be empty
        QString cancelLabel;
        QString confirmLabel;
        QString secondConfirmLabel;  // a second confirming button ("Print & Complete"), may be empty
        QColor confirmColor;
    };

    virtual ~ScheduledOrdersPrompts() = default;
    // "Pay Later" is offered when `offerPayLater`.
    virtual void paymentMethod(QWidget* parent, bool offerPayLater, Answer<QString> answer);
    // 0: not confirmed, 1: the confirm button, 2: the second confirm button.
    virtual void confirm(QWidget* parent, const Confirmation& question, std::function<void(int)> answer);
    // A date from today to a year ahead and a time; none when either is dismissed.
    virtual void dateTime(QWidget* parent, const QDateTime& initial, Answer<QDateTime> answer);
    virtual void noteText(QWidget* parent, const QString& title, const QString& heading, const QString& hint,
                          const QString& text, Answer<QString> answer);
    virtual QFuture<bool> printReceipt(const Receipt& receipt);
    // The text of the active language for the two forms.
    static QString text(bool arabic, const QString& en, const QString& ar) { return arabic ? ar : en; }
};

}  // namespace orvo
