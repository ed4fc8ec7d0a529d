// One price plan of a recurring product as read from `recurring_prices`: a
// price per period in a named price list, optionally limited in sessions. The
// price is a main-currency amount, stored and shown as typed, never converted.
#pragma once

#include <QDateTime>
#include <QString>

#include <optional>
#include <stdexcept>

namespace orvo {

struct RecurringPrice {
    QString id;
    qint64 periodValue = 0;
    QString periodUnit;  // normalised: days, weeks, months or years
    QString priceList;
    double price = 0.0;
    bool isActive = true;
    std::optional<QString> notes;
    std::optional<qint64> sessionLimit;  // none: unlimited
    QDateTime updatedAt;

    // One plan is one id, whatever its other fields say.
    bool operator==(const RecurringPrice& other) const { return id == other.id; }
};

// A plan that repeats a live one; the message is shown as it stands.
class UniqueConstraintException : public std::runtime_error {
public:
    explicit UniqueConstraintException(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message)
    {
    }
    [[nodiscard]] const QString& message() const { return message_; }

private:
    QString message_;
};

}  // namespace orvo
