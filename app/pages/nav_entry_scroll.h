// The scrolling list of entries both home navigation columns (the rail and
// the drawer) hold. UI thread.
#pragma once

#include <QString>

class QScrollArea;
class QWidget;

namespace orvo {

// Frameless, vertical only, with a thin bar; its entries are the focus stops,
// the list itself is none. The caller adds it to its layout.
[[nodiscard]] QScrollArea* makeNavEntryScroll(QWidget* parent, const QString& objectName);

// Shows a rebuilt list of entries at the place the old one was scrolled to,
// moved only as far as it takes to bring `selected` (may be null) into view:
// choosing a page low in the list must not throw the list back to its top.
void swapNavEntries(QScrollArea* scroll, QWidget* entries, QWidget* selected);

}  // namespace orvo
