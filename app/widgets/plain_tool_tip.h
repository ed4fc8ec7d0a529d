// A tooltip that shows a text as it was typed. Qt takes a tooltip for markup
// whenever its first line looks like it (a product named "<b>Tea</b>" would
// read as a bold "Tea", an address holding "<img src=...>" would load it), so
// every tooltip carrying a name, note or other stored or typed text goes
// through here. The program's own rich tooltips do not.
#pragma once

#include <QString>

namespace orvo {

// `text` unchanged when Qt would show it as plain text; otherwise the same
// text escaped as markup, its spaces and line breaks kept, wrapping as a
// plain tooltip does (TooltipFit reads its direction from the shown text).
[[nodiscard]] QString plainToolTip(const QString& text);

}  // namespace orvo
