// A name from outside (another user's attachment, a stored document) cut to a
// plain file name: no folders, no control characters, no leading dots.
#pragma once

#include <QString>

namespace orvo {

[[nodiscard]] QString safeFileName(const QString& storedName);

}  // namespace orvo
