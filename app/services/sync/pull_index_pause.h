// The secondary indexes of local tables set aside while a pull fills those
// tables from empty, and built again once it is filled: SQLite builds an index
// over rows already there (one sort) much faster than it keeps it up to date
// row by row. Only plain indexes are set aside (non-unique, made by CREATE
// INDEX) and only those the schema declares exactly as the file holds them,
// so the file's open can make any that a crash left missing
// (AppDatabase::prepareFile). Reads meanwhile stay correct, only slower.
//
// RAII on the pull's thread and connection: the destructor builds whatever
// is still set aside (a failed or stopped pull included); restore() does it
// at the end of a run and throws on failure.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <string>
#include <utility>
#include <vector>

namespace orvo {
namespace sql {
class Connection;
struct SchemaEntity;
}

class PullIndexPause {
public:
    // Drops the plain indexes of `tables` declared by `schema` (their CREATE
    // text read from the file first), all in one transaction of its own: each
    // schema change makes every other connection read the schema again.
    // Those named in `keep` stay (the pull itself looks rows up by them).
    PullIndexPause(sql::Connection& connection, const QStringList& tables, const std::vector<sql::SchemaEntity>& schema,
                   const QSet<QString>& keep = {});
    ~PullIndexPause();
    PullIndexPause(const PullIndexPause&) = delete;
    PullIndexPause& operator=(const PullIndexPause&) = delete;

    // Creates the set-aside indexes again in one commit (one more reading of
    // the schema for the other connections), but a writer of this process
    // waiting for the file gets in after the index being built.
    void restore();

private:
    sql::Connection& connection_;
    QStringList tables_;
    std::vector<std::pair<QString, std::string>> dropped_;  // name, CREATE text
};

}  // namespace orvo
