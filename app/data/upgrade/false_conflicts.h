// Conflict records that no two values ever made: the same value on both
// sides (as shown, as an amount, as one JSON list or object spelled two ways,
// or an empty list sent for an empty field), or a device against itself. Earlier releases wrote thousands of them when a
// push was sent again after its acknowledgement was lost and when a value
// came back rounded by the server. The business file's are cleared once by
// its upgrade chain; the engine clears the account database's the same way.
// Works on the connection it is given, on that thread.
#pragma once

#include <QString>

namespace orvo::sql {
class Connection;
}

namespace orvo {

class FalseConflicts {
public:
    [[nodiscard]] static bool isFalse(const QString& kept, const QString& lost, const QString& keptDevice,
                                      const QString& lostDevice);
    // Deletes the business file's false records; returns how many went.
    static int clearLocal(sql::Connection& c);
};

}  // namespace orvo
