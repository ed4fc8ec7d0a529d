// Tells every widget of the application that the language changed, so each
// view sets its texts again (QEvent::LanguageChange). UI thread only.
#pragma once

namespace orvo {

void announceLanguageChange();

}  // namespace orvo
