// Tells every widget of the application that the language changed, so each
// view sets its texts again (QEvent::LanguageChange). UI thread only.
#pragma once

class QWidget;

namespace orvo {

class LocaleService;

void announceLanguageChange();

// The language `locale` resolves to, applied to the running program: the
// active texts, the toolkit's own texts, the default locale, the layout
// direction, then every widget told.
void switchLanguage(const LocaleService& locale);

// A main-window page that sets its own texts and direction again on a
// language change is marked so; the main window makes any other page it
// shows anew in the new language (one without edits and nothing pushed over it).
void setFollowsLanguage(QWidget* page);
[[nodiscard]] bool followsLanguage(const QWidget* page);

}  // namespace orvo
