// Tells every widget of the application that the language changed, so each
// view sets its texts again (QEvent::LanguageChange). UI thread only.
#pragma once

namespace orvo {

class LocaleService;

void announceLanguageChange();

// The language `locale` resolves to, applied to the running program: the
// active texts, the toolkit's own texts, the default locale, the layout
// direction, then every widget told.
void switchLanguage(const LocaleService& locale);

}  // namespace orvo
