// Putting a finished file at its final name in one step: the file already
// there stays whole until the new one takes its name, so a move that fails
// loses neither. Any thread.
#pragma once

#include <QString>

namespace orvo::chat {

// Moves `from` to `to`, replacing a file at `to`. False, with the reason in
// `error`, when it could not: `to` then holds what it held before and `from`
// is left where it was.
[[nodiscard]] bool replaceFileAtomically(const QString& from, const QString& to, QString* error);

}  // namespace orvo::chat
