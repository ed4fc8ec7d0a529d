// One numbered step of the business file's upgrade chain and what it is given.
#pragma once

#include <QtGlobal>

#include <functional>

namespace orvo::sql {
class Connection;
}

namespace orvo {

// The chain runs from the first step to the last, every number present.
inline constexpr int kFirstUpgradeStep = 112;
inline constexpr int kLastUpgradeStep = 187;

struct UpgradeContext {
    sql::Connection& c;
    qint64 now;  // Unix seconds, read once per step
};

struct UpgradeStep {
    int number;
    std::function<void(UpgradeContext&)> run;
};

}  // namespace orvo
