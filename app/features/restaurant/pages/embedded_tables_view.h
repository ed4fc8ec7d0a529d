// The floors and tables view as another feature's screen shows it inside
// itself: embedded, not expanded, with the close and "Add items" it is
// handed. What the `MakeEmbeddedTablesView` port is bound to in the
// composition root. UI thread.
#pragma once

#include "app/features/restaurant/services/embedded_tables_view_inputs.h"

namespace orvo {

[[nodiscard]] QWidget* makeEmbeddedTablesView(AppDatabase& db, const RestaurantTableSettingsService& settings,
                                              const EmbeddedTablesViewInputs& inputs, QWidget* parent);

}  // namespace orvo
