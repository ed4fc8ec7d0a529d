// Brings a business file of an earlier release or build (an earlier schema version) to
// the current version. A copy of the file is made beside it first
// ("<file>.v<version>.bak"). Each numbered step runs in its own transaction
// with foreign keys off and records its number as the file's version when it
// commits, so a failure leaves the file whole at the last completed step and
// the next open goes on from there. Runs inside the connection's setup, on its
// thread, before anything else uses the file.
#pragma once

#include "app/data/upgrade/upgrade_step.h"

#include <QString>

#include <optional>

namespace orvo::sql {
class Connection;
}

namespace orvo {

struct UpgradeOptions {
    // Test seam: step N throws before it changes anything.
    std::optional<int> failAtStep;
    bool backup = true;
};

class UpgradeRunner {
public:
    static constexpr int firstStep = kFirstUpgradeStep;
    static constexpr int lastStep = kLastUpgradeStep;
    // The last step that changes the tables of a file this program wrote; the
    // steps after it change rows only, or the tables of the earlier release's
    // files, so a file of that version or later made here already holds the
    // current tables.
    static constexpr int lastSchemaStep = 179;

    // Runs every step above the file's version. Throws DatabaseFileError,
    // carrying the version the file was left at, when a step or the copy fails.
    static void run(sql::Connection& c, const UpgradeOptions& options = {});
    [[nodiscard]] static QString backupPathFor(const QString& file, int version);

private:
    static void backUp(sql::Connection& c, int version);
    static void runStep(sql::Connection& c, int number, const UpgradeOptions& options);
};

}  // namespace orvo
