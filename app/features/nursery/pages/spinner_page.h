#pragma once

class QStackedWidget;

namespace orvo {

class BusySpinner;

// Adds to `stack` a page of only a spinner, `size` pixels, centred and in the primary colour; answers the
// spinner (its parent is the page).
BusySpinner* addSpinnerPage(QStackedWidget* stack, int size);

}  // namespace orvo
