// The two steps of picking when a delivery is received: a day within the
// given range, then an hour and minute. Each step is its own window-modal
// dialog; dismissing either picks nothing. UI thread.
#pragma once

#include "app/features/pos/widgets/delivery_order_details_form.h"

#include <QDateTime>

#include <functional>

class QWidget;

namespace orvo {

class DeliveryDateTimePicker {
public:
    // Opens the day picker over `parent`; `onPicked` gets the local
    // date-time once both steps were confirmed, never while `parent` is gone.
    static void pick(QWidget* parent, const DeliveryPickerRange& range, std::function<void(QDateTime)> onPicked);

private:
    static void pickTime(QWidget* parent, const QDate& day, const QTime& first, std::function<void(QDateTime)> onPicked);
};

}  // namespace orvo
