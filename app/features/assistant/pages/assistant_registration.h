// Hooks the assistant service into its module switch: starting or switching
// on the module initialises the service once. Called once at start-up.
#pragma once

namespace orvo {

class ZibboService;

void registerAssistant(ZibboService& service);

}  // namespace orvo
