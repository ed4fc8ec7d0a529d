// The customer of a scheduled order, as the order stored it: name, position,
// phone and address ("-" for what it lacks). It only shows; opened from the
// details panel's customer chip, deleted when closed. UI thread.
#pragma once

#include "app/models/contact.h"

#include <QDialog>

namespace orvo {

class ScheduledOrderCustomerDialog : public QDialog {
    Q_OBJECT
public:
    ScheduledOrderCustomerDialog(const Contact& customer, bool arabic, QWidget* parent = nullptr);
};

}  // namespace orvo
