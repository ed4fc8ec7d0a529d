// Moves a table of an older business file from integer ids to text UUIDs and
// carries every reference along. Each old id gets a new one (version 5 of a
// prefix and the row's remote_id when the table has a prefix and the row a
// remote id, so the same remote row gets the same local id everywhere; else
// version 4). The table is rebuilt in its current form; each referring column
// is rewritten in place. A reference whose row is missing keeps its old value
// (still visibly dangling) unless the reference is marked to become NULL.
// Runs inside an upgrade step's transaction.
#pragma once

#include <QString>

#include <vector>

namespace orvo::sql {
class Connection;
}

namespace orvo {

class IdConversion {
public:
    struct Reference {
        const char* table;
        const char* column;
        bool nullWhenMissing = false;
    };

    // Returns the number of rows whose id changed; 0 (and nothing done) when
    // the table is missing or holds no integer id.
    static int run(sql::Connection& c, const QString& table, const QString& namePrefix,
                   const std::vector<Reference>& references);

    [[nodiscard]] static QString derivedId(const QString& namePrefix, qint64 remoteId);
    [[nodiscard]] static QString randomId();
};

}  // namespace orvo
