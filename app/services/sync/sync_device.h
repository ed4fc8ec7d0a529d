// The device a business file belongs to, as the server's edit records and
// the conflict records name it: a random id made once per file and a name a
// person recognises (the computer's name and the id's first characters).
// Works on the connection it is given, on that connection's thread.
#pragma once

#include "base/sqlite/connection.h"

#include <QString>

namespace orvo {

struct SyncDevice {
    QString id;
    QString name;

    // This file's device, made on first use.
    [[nodiscard]] static SyncDevice of(sql::Connection& connection);
};

}  // namespace orvo
