// Business files of earlier releases, as tests build them: the tables of
// versions 111, 128, 158 and 166 (LegacyShape) filled with a few rows that
// every upgrade step has to carry: documents and their lines, contacts and
// products named by many tables, people-management records, stock, orphans
// that were already dangling and duplicated invoices.
#pragma once

#include <QString>

namespace orvo::sql {
class Connection;
}

namespace orvo::test {

class LegacyFiles {
public:
    // Creates the file at `path` at `version` (111, 128, 158 or 166).
    static void create(const QString& path, int version);

private:
    static void v111(sql::Connection& c);
    static void v128(sql::Connection& c);
    static void v158(sql::Connection& c);
    static void v166(sql::Connection& c);
};

}  // namespace orvo::test
