// The working state of the delivery details form at checkout and its rules:
// the type and time-to-receive choices that clear when chosen again, the
// handling marks in the order they were chosen, the picker ranges, and the
// submit step that checks the details and builds the delivery order. The
// dialog only shows it. No widgets; UI thread.
#pragma once

#include "app/features/pos/services/delivery_order_validation_service.h"
#include "app/models/contact.h"
#include "app/models/delivery_order.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>
#include <vector>

namespace orvo {

struct DeliveryOrderDetailsResult {
    DeliveryOrder deliveryOrder;
    QString paymentMethod;
};

enum class TimeToReceiveChoice { anyTime, specific, window };

// Which day and time a date-time picker starts on and may reach.
struct DeliveryPickerRange {
    QDate earliest;
    QDate firstShown;
    QDate latest;
    QTime firstTime;
};

class DeliveryOrderDetailsForm {
public:
    explicit DeliveryOrderDetailsForm(Contact customer);

    // The texts of the choices, in the order the form offers them.
    [[nodiscard]] static const QStringList& offeredPaymentMethods();
    [[nodiscard]] static QString timeChoiceText(TimeToReceiveChoice choice);
    // "any_time", "specific", "window".
    [[nodiscard]] static QString timeChoiceKey(TimeToReceiveChoice choice);
    // 5/3/2027 09:07: day and month without leading zero, a 24-hour clock.
    [[nodiscard]] static QString formatDateTime(const QDateTime& when);

    [[nodiscard]] const Contact& customer() const { return customer_; }

    // Choosing the current type clears it; any change clears the errors.
    void tapType(DeliveryType type);
    void setPaymentMethod(const QString& method);
    void tapAttention(DeliveryAttention attention);
    // Choosing the current choice clears it; leaving a choice clears its date-times.
    void tapTimeChoice(TimeToReceiveChoice choice);
    void setSpecific(std::optional<QDateTime> when) { specific = std::move(when); }
    void setWindowStart(std::optional<QDateTime> when) { windowStart = std::move(when); }
    void setWindowEnd(std::optional<QDateTime> when) { windowEnd = std::move(when); }

    // A Free, Exchange or Custom delivery asks for its reason.
    [[nodiscard]] bool needsReason() const;
    [[nodiscard]] DeliveryPickerRange specificRange(const QDateTime& now) const;
    [[nodiscard]] DeliveryPickerRange windowStartRange(const QDateTime& now) const;
    [[nodiscard]] DeliveryPickerRange windowEndRange(const QDateTime& now) const;

    // The details when they pass the checks; otherwise none, with `errors`
    // replaced by this attempt's messages.
    [[nodiscard]] std::optional<DeliveryOrderDetailsResult> submit();

    QString address2;
    QString phone2;
    QString bags = QStringLiteral("1");
    QString reason;
    QString notes;
    QString paymentMethod = QStringLiteral("COD");
    std::optional<DeliveryType> type = DeliveryType::normal;
    std::vector<DeliveryAttention> attentions;
    std::optional<TimeToReceiveChoice> timeChoice;
    std::optional<QDateTime> specific;
    std::optional<QDateTime> windowStart;
    std::optional<QDateTime> windowEnd;
    QStringList errors;

private:
    [[nodiscard]] std::optional<qint64> numberOfBags() const;
    [[nodiscard]] std::optional<QString> timeToReceive() const;

    Contact customer_;
};

}  // namespace orvo
