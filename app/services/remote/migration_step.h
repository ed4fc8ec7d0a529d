// One numbered step of the remote migration chain. `work` runs inside the
// step's transaction, together with the step's version record; a step whose
// work is empty is not built in this release and stops the chain before it.
// Value type.
#pragma once

#include <QString>

#include <functional>

namespace pqxx {
class transaction_base;
}

namespace orvo {

struct MigrationStep {
    int version = 0;
    std::function<void(pqxx::transaction_base&)> work;
    QString startLine;       // info line before the work, when not empty
    QString completionLine;  // info line after the version is recorded
    QString errorLine;       // error line when the work or the record fails

    [[nodiscard]] bool isBuilt() const { return static_cast<bool>(work); }
};

}  // namespace orvo
