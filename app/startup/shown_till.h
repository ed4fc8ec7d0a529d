// Work that a screen outside the till hands to it (a quotation to edit, a
// purchase order to start): the main window shows the till, and the work runs
// on it once it has loaded. UI thread.
#pragma once

#include <functional>

namespace orvo {

class TillPage;

// `purpose` names the work in the log when there is no main window or till.
void onShownTill(const char* purpose, std::function<void(TillPage&)> work);

}  // namespace orvo
