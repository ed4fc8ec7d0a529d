// The numbered steps of the business file's upgrade chain, 112 to 186, in
// order. Each step is written for any file at the version below it, checks
// what is there (a missing table is passed over, a column already present is
// kept) and leaves the rows of every table it touches. Tables that change ids
// or lose their key are rebuilt in their current form; the last step brings
// every table and index to exactly the form of a new file.
#pragma once

#include "app/data/upgrade/upgrade_step.h"

#include <vector>

namespace orvo {

class UpgradeSteps {
public:
    [[nodiscard]] static const std::vector<UpgradeStep>& all();
    [[nodiscard]] static const UpgradeStep& step(int number);

    // A column added by a step, when its table exists and lacks it.
    struct ColumnAddition {
        int step;
        const char* table;
        const char* column;
        const char* declaration;
    };

private:
    static void addColumnSteps(std::vector<UpgradeStep>& steps);
    static void addSteps112To128(std::vector<UpgradeStep>& steps);
    static void addSteps129To161(std::vector<UpgradeStep>& steps);
    static void addSteps162To174(std::vector<UpgradeStep>& steps);
};

}  // namespace orvo
