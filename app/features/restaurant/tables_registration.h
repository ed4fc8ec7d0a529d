// Registers the restaurant tables screen with the main window under the
// logical key "tables".
#pragma once

namespace orvo {

void registerTablesPages();

}  // namespace orvo
