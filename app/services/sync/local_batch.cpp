#include "app/services/sync/local_batch.h"

#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"

namespace orvo {

LocalBatch::LocalBatch(sql::Connection& connection, int limitMs) : connection_(connection), limitMs_(limitMs) {}

LocalBatch::~LocalBatch() = default;

void LocalBatch::open()
{
    if (open_) return;
    // The wait for the write lock counts: a batch that waited for the UI thread holds it the less.
    held_.start();
    open_ = std::make_unique<sql::Transaction>(connection_);
}

bool LocalBatch::due() const
{
    return open_ && (held_.elapsed() >= limitMs_ || connection_.waitingWriters() > 0);
}

void LocalBatch::end()
{
    if (!open_) return;
    // Closed before it commits: a failed commit leaves nothing open to commit again.
    const std::unique_ptr<sql::Transaction> batch = std::move(open_);
    batch->commit();
}

void LocalBatch::endIfDue()
{
    if (due()) end();
}

}  // namespace orvo
