// The remote half of a pull: reads the keyset pages of one table on a thread
// of its own, one page ahead of the caller, so the server's work and the
// conversion of a page overlap the local writes of the page before it. All
// pages come from one repeatable-read snapshot. The remote connection is
// used by the reader thread only while it runs (created in the constructor,
// joined in the destructor; the caller must not use it meanwhile).
#pragma once

#include <QString>
#include <QVariantList>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <pqxx/connection>

namespace orvo {

struct PulledRow {
    QVariantList values;  // select-list order
    qint64 mark = 0;
    QString id;
};

struct PulledPage {
    std::vector<PulledRow> rows;
    qint64 snapshotXmin = 0;
    bool last = false;  // fewer rows than a page: nothing follows
};

class PullPageReader {
public:
    struct Query {
        QString selectColumns;  // "id, title, ..."
        QString remoteTable;    // "public.expenses"
        int width = 0;          // columns in selectColumns
        int pageSize = 1000;
        // Where the run starts: after (mark, id), or open at mark, or nothing read yet.
        std::optional<std::pair<qint64, QString>> after;
        std::optional<qint64> openAt;
    };

    PullPageReader(pqxx::connection& remote, Query query);
    ~PullPageReader();
    PullPageReader(const PullPageReader&) = delete;
    PullPageReader& operator=(const PullPageReader&) = delete;

    // The next page (blocking), nullopt once the rows are all read (an empty
    // table gives none). The reader's failure is thrown here.
    [[nodiscard]] std::optional<PulledPage> next();

private:
    void run();
    [[nodiscard]] PulledPage fetch(class pqxx::transaction_base& tx);
    void hand(std::optional<PulledPage> page);

    pqxx::connection& remote_;
    Query query_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<PulledPage> ready_;
    bool finished_ = false;  // no page follows ready_
    bool stop_ = false;
    std::exception_ptr failure_;
    qint64 snapshotXmin_ = 0;  // of the reader's snapshot, written before the first page
    std::thread thread_;
};

}  // namespace orvo
