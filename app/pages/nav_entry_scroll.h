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

}  // namespace orvo
