// The till's option picker for products with attribute groups: the root binds
// it as the till's port (TillPagePorts::pickOptions). UI thread.
#pragma once

#include "app/features/pos/models/option_pick.h"

#include <QString>

#include <functional>

class QWidget;

namespace orvo {

class AppDatabase;

// Opens the attribute picker for `product`, titled `title`, over `context` while the product
// attributes switch is on (`featureOn`), reading its groups from `db`; false,
// with nothing opened, for a product without attribute groups or when they
// cannot be read (the sale goes on without).
[[nodiscard]] bool openOptionPicker(AppDatabase& db, const std::function<bool(const QString& featureId)>& featureOn,
                                    QWidget* context, const Product& product, const QString& title,
                                    OptionPickDone done);

}  // namespace orvo
