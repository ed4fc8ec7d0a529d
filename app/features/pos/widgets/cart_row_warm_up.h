// Paints one sample cart line off screen once the till is showing, so the
// first scan of the day does not pay for the cart's fonts: their first use
// matches them through fontconfig, shapes their glyphs and rasterises them
// (about 35 ms on the UI thread, against 1-2 ms for every later scan).
// UI thread.
#pragma once

class QWidget;

namespace orvo {

struct CartLineRowLook;

namespace CartRowWarmUp {

// Just after `panel` (the cart panel) first paints; once per process is enough
// (the font engines and glyph caches are shared), later calls do nothing.
void schedule(QWidget* panel, const CartLineRowLook& look);

}  // namespace CartRowWarmUp

}  // namespace orvo
