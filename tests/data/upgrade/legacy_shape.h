// Builds the tables of a business file of an earlier release from the current
// declarations, changed as that release had them: columns not yet added,
// extra columns since dropped, integer ids and references where text ones
// came later, or a table copied without key, NOT NULL, defaults or
// references (as an earlier release's CREATE TABLE ... AS SELECT left it).
#pragma once

#include <QString>

#include <vector>

namespace orvo::sql {
class Connection;
}

namespace orvo::test {

struct LegacyTable {
    const char* name;
    std::vector<const char*> without = {};       // columns the release did not have yet
    std::vector<const char*> integerColumns = {};  // text ids and references still integers
    bool integerKey = false;                       // id INTEGER PRIMARY KEY AUTOINCREMENT
    std::vector<const char*> extra = {};           // "name TYPE ..." columns since dropped
    bool keyless = false;                          // no key, NOT NULL, default or reference
};

class LegacyShape {
public:
    // CREATE TABLE of `table` as described.
    [[nodiscard]] static QString createSql(const LegacyTable& table);
    // Creates every table and sets the file's version.
    static void build(sql::Connection& c, const std::vector<LegacyTable>& tables, int version);
};

}  // namespace orvo::test
