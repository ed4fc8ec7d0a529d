// A notice for the signed-in user from the program itself (not the chat): a
// desktop notification, and the program's own message on its active window
// where one is shown. UI thread.
#pragma once

#include <QString>

namespace orvo {

// `key` names the notice, so telling it again replaces it on the desktop.
void showProgramNotice(const QString& key, const QString& title, const QString& body);

}  // namespace orvo
