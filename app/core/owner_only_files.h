// The program's data folder and the files it keeps there (business and chat
// databases, logs) are readable by their owner only: they hold the business's
// records and decrypted messages. Safe from any thread.
#pragma once

#include <QString>

namespace orvo {

// Makes `folder` (and any missing parents) and leaves it at mode 0700 where
// the file system allows. False when the folder cannot be made.
[[nodiscard]] bool makeOwnerOnlyFolder(const QString& folder);

// Leaves an existing `file` at mode 0600; false when it is not there or cannot be changed.
bool restrictToOwner(const QString& file);

}  // namespace orvo
