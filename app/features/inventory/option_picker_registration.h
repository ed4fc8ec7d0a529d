// Installs the option picker of products with attribute groups as the till's
// way to ask for options. Called once at start-up.
#pragma once

namespace orvo {

void registerOptionPicker();

}  // namespace orvo
