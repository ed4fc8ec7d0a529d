// The sign-in failure the session holder reports, in the program's language.
// The server's answers come in English; the ones this program knows are told
// in Arabic on an Arabic page, with any detail they carry (a figure, the
// driver's reason) kept as it stands. An answer it does not know is shown
// unchanged rather than lost.
#pragma once

#include <QString>

namespace orvo {

class AppLocalizations;

[[nodiscard]] QString loginFailureText(const QString& message, const AppLocalizations& t);

}  // namespace orvo
