// Writes marked for push (is_pushed false) also move updated_at: the sync's
// newer-wins rule compares that time, so an edit stamped with an older one
// would be overwritten by the server's copy it was meant to replace.
#pragma once

#include "base/sqlite/date_time.h"

namespace orvo {

// The companion, with updated_at set to now when it marks the row for push
// without giving a time of its own.
template <typename Companion>
[[nodiscard]] Companion markedForPush(Companion companion)
{
    if (companion.isPushed.present() && !companion.isPushed.value() && !companion.updatedAt.present()) {
        companion.updatedAt = sql::DateTime::currentDateTime();
    }
    return companion;
}

}  // namespace orvo
