// A name from outside (another user's attachment, a stored document) cut to a
// plain file name: no folders, no control characters, no leading dots, at
// most 200 bytes of UTF-8 with its extension kept.
#pragma once

#include <QString>

namespace orvo {

[[nodiscard]] QString safeFileName(const QString& storedName);

// The first whole characters of `text` within `bytes` of UTF-8: a file system
// counts a name's bytes, and a cut never leaves half of a pair.
[[nodiscard]] QString leadingUtf8Within(const QString& text, qsizetype bytes);

}  // namespace orvo
