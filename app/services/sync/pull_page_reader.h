// The remote half of a pull: reads the keyset pages of one table on a thread
// of its own and converts them on another, so the server's work on a page,
// the conversion of the page before it and the local writes of the one
// before that all overlap. All pages come from one repeatable-read snapshot.
// The remote connection is used by the fetching thread only while it runs
// (created in the constructor, joined in the destructor; the caller must not
// use it meanwhile).
#pragma once

#include <QString>
#include <QVariantList>

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <pqxx/connection>
#include <pqxx/result>
#include <pqxx/transaction_base>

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
    // The rows the whole pull will read, in the same snapshot (on the first page only).
    std::optional<long long> total;
    pqxx::result raw;       // Query::raw: the rows as the server sent them
    pqxx::result children;  // Query::children: what it read for this page
};

class PullPageReader {
public:
    struct Query {
        QString selectColumns;  // "id, title, ..."
        QString remoteTable;    // "public.expenses"
        int width = 0;          // columns in selectColumns
        int pageSize = 1000;
        // The first page is smaller: writing starts once it is here, so it
        // sets how long the run waits before its first row (0: a whole page).
        int firstPageSize = 0;
        // Where the run starts: after (mark, id), or open at mark, or nothing read yet.
        std::optional<std::pair<qint64, QString>> after;
        std::optional<qint64> openAt;
        // Read with each page, in its snapshot, given the page's ids as an
        // array text ("{7,9}"): the rows of a child table that belong to them.
        std::function<pqxx::result(pqxx::transaction_base& tx, const std::string& ids)> children;
        // The rows handed as the server sent them (PulledPage::raw), for a
        // caller that reads the fields itself; `rows` then carry only keys.
        bool raw = false;
    };

    PullPageReader(pqxx::connection& remote, Query query);
    ~PullPageReader();
    PullPageReader(const PullPageReader&) = delete;
    PullPageReader& operator=(const PullPageReader&) = delete;

    // The next page (blocking), nullopt once the rows are all read (an empty
    // table gives none). The reader's failure is thrown here.
    [[nodiscard]] std::optional<PulledPage> next();

private:
    // A page as the server sent it, not yet converted.
    struct RawPage {
        pqxx::result result;
        qint64 snapshotXmin = 0;
        bool last = false;
        std::optional<long long> total;
        pqxx::result children;
    };

    void fetchPages();
    void convertPages();
    [[nodiscard]] RawPage fetch(class pqxx::transaction_base& tx, int limit);
    // The WHERE clause of the rows after the key reached so far, and its parameters.
    [[nodiscard]] QString condition(std::vector<std::optional<std::string>>& params) const;
    [[nodiscard]] pqxx::result fetchChildren(pqxx::transaction_base& tx, const pqxx::result& parents) const;
    [[nodiscard]] PulledPage convert(const RawPage& raw) const;

    pqxx::connection& remote_;
    Query query_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<RawPage> raw_;      // fetched, for the converter
    bool fetched_ = false;            // no raw page follows raw_
    std::exception_ptr fetchFailure_; // handed on once the pages before it are
    std::optional<PulledPage> ready_; // converted, for the caller
    bool finished_ = false;           // no page follows ready_
    bool stop_ = false;
    std::exception_ptr failure_;
    std::thread fetcher_;
    std::thread converter_;
};

}  // namespace orvo
