// One numbered step of the remote migration chain. `work` runs inside the
// step's transaction, together with the step's version record, so a step
// that fails leaves nothing half done; a step whose work is empty is not
// built and stops the chain before it. Value type.
#pragma once

#include <QString>

#include <functional>

namespace pqxx {
class dbtransaction;
}

namespace orvo {

struct MigrationStep {
    int version = 0;
    std::function<void(pqxx::dbtransaction&)> work;
    QString startLine;       // info line before the work, when not empty
    QString completionLine;  // info line after the version is recorded
    QString errorLine;       // error line when the work or the record fails

    [[nodiscard]] bool isBuilt() const { return static_cast<bool>(work); }
};

}  // namespace orvo
