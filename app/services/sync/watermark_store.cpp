/*
 * Guards the two watermark texts, pull and push, that one entity keeps in a single row. A write
 * replaces both columns, so update() and storePullCursor() first read the row, change their own
 * side and hand the other back as it was read. Reading may open the run's connection beforehand,
 * so that a watermark belonging to another server history is not used. Both retrying writers and
 * the cursor write end in writeOnce(); they differ in how long they wait and in whether a failure
 * reaches the caller.
 */
#include "app/services/sync/watermark_store.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/queries/settings_queries.h"
#include "app/services/sync/pull_cursor.h"
#include "app/services/sync/sync_connection.h"
#include "app/services/sync/sync_run.h"
#include "app/services/sync/sync_values.h"

#include <QThread>

#include <stdexcept>

namespace orvo {

namespace {

// A write's first try is quiet; the tries after a failure are logged with it.
void tryLine(int attempt, const QString& line)
{
    if (attempt > 1)
        AppLogger::i(line);
    else
        AppLogger::d(line);
}

// The replacement wait is shared by all stores of the process. Being a local static it is built on
// first use, and while it is empty sleep() really waits.
std::function<void(int)>& sleeper()
{
    static std::function<void(int)> instance;
    return instance;
}

QString word(WatermarkStore::Kind kind)
{
    return kind == WatermarkStore::Kind::pull ? QStringLiteral("pull") : QStringLiteral("push");
}

// A missing row and an empty column both come out as nullopt, so callers treat "never synced" the
// same way in either case.
std::optional<QString> textOf(const std::optional<db::SyncState>& row, WatermarkStore::Kind kind)
{
    if (!row) return std::nullopt;
    return kind == WatermarkStore::Kind::pull ? row->lastPulledAt : row->lastPushedAt;
}

}  // namespace

WatermarkStore::WatermarkStore(AppDatabase& db, QString entity) : db_(db), entity_(std::move(entity)) {}

std::optional<db::SyncState> WatermarkStore::read() const
{
    // A watermark is read only once the run knows which server history it
    // talks to: its first connection checks, and forgets those of another one.
    // A run that cannot reach the server (or has none: the hosted backend's
    // steps) reads what is stored; its own connection checks, if it gets one.
    if (SyncRun* run = SyncRun::current();
        run && run->database() == &db_ && !run->historyChecked() && SyncConnection::signedInDatabase()) {
        // Only the side effect of opening counts, so the connection is dropped at once. The end of
        // the run is caught first and passed on, because the wider handler after it swallows its
        // exception and lets the read go ahead with what is stored.
        try {
            (void)SyncConnection::open();
        } catch (const SyncRunEnded&) {
            throw;
        } catch (const std::exception&) {
        }
    }
    // Queried after the check above, so a watermark forgotten by that check is no longer seen
    // here.
    return SettingsQueries(db_).getSyncState(entity_);
}

// An unreadable text is logged and then looks like no watermark at all; callers cannot tell the
// two apart.
std::optional<QDateTime> WatermarkStore::last(Kind kind) const
{
    const auto text = textOf(read(), kind);
    if (!text) return std::nullopt;
    QString error;
    const auto parsed = sync_values::parseWatermark(*text, &error);
    if (!parsed) AppLogger::e(QStringLiteral("Error parsing %1 watermark: %2").arg(word(kind), error));
    return parsed;
}

// Only a strictly earlier value is turned away: with 10:00 stored, 09:59 returns after the
// warnings, while 10:00 itself is written again. A stored text that does not parse cannot be
// compared, so it is logged and overwritten.
void WatermarkStore::update(Kind kind, const QDateTime& value)
{
    // This one read serves both the comparison and the other column's text, which goes back
    // unchanged in the write below.
    const auto row = read();
    if (const auto stored = textOf(row, kind)) {
        QString error;
        if (const auto old = sync_values::parseWatermark(*stored, &error)) {
            if (value < *old) {
                const QString up = word(kind).toUpper();
                AppLogger::w(QStringLiteral("=== %1 WATERMARK REGRESSION DETECTED ===").arg(up));
                AppLogger::w(QStringLiteral("Attempted to set %1 watermark to %2")
                                 .arg(word(kind), sync_values::watermarkText(value)));
                AppLogger::w(QStringLiteral("Current %1 watermark is %2")
                                 .arg(word(kind), sync_values::watermarkText(*old)));
                AppLogger::w(QStringLiteral("Preventing watermark regression - keeping current watermark"));
                return;
            }
        } else {
            AppLogger::e(QStringLiteral("Error parsing old %1 watermark: %2").arg(word(kind), error));
        }
    }
    const QString text = sync_values::watermarkText(value);
    // The argument order is fixed as pull, then push; kind only decides which of the two is the
    // new text.
    if (kind == Kind::pull)
        writeWithRetry(kind, text, textOf(row, Kind::push));
    else
        writeWithRetry(kind, textOf(row, Kind::pull), text);
}

void WatermarkStore::writeOnce(const std::optional<QString>& pullText, const std::optional<QString>& pushText)
{
    // Both columns are assigned, even when a text is nullopt. A caller that means to change one
    // side must pass the current text of the other.
    auto companion = db::SyncStatesCompanion::insert(entity_);
    companion.lastPulledAt = pullText;
    companion.lastPushedAt = pushText;
    SettingsQueries(db_).upsertSyncState(companion);
}

// Failure is reported in the log alone: the method returns normally either way, so the caller
// cannot see from it whether the row was written.
void WatermarkStore::writeWithRetry(Kind kind, const std::optional<QString>& pullText,
                                    const std::optional<QString>& pushText)
{
    const QString w = word(kind);
    QString lastError;
    for (int n = 1; n <= 3; ++n) {
        tryLine(n, QStringLiteral("%1 %2 watermark update attempt %3/3").arg(entity_, w).arg(n));
        try {
            writeOnce(pullText, pushText);
            tryLine(n, QStringLiteral("%1 %2 watermark update successful on attempt %3").arg(entity_, w).arg(n));
            return;
        } catch (const std::exception& error) {
            lastError = QString::fromUtf8(error.what());
            AppLogger::e(QStringLiteral("%1 %2 watermark update failed on attempt %3/3").arg(entity_, w).arg(n), error);
        }
        // No wait follows the last attempt. The shift doubles the delay: 100 << 0 is 100 ms after
        // the first failure, 100 << 1 is 200 ms after the second.
        if (n < 3) {
            const int delay = 100 << (n - 1);
            AppLogger::i(QStringLiteral("Retrying %1 %2 watermark update in %3ms...").arg(entity_, w).arg(delay));
            sleep(delay);
        }
    }
    // Reached only when all three attempts threw, since a success returns from inside the loop.
    const auto intended = kind == Kind::pull ? pullText : pushText;
    AppLogger::e(QStringLiteral("=== %1 WATERMARK UPDATE FAILED ===").arg(w.toUpper()));
    AppLogger::e(QStringLiteral("Failed to update %1 %2 watermark after 3 attempts").arg(entity_, w));
    AppLogger::e(QStringLiteral("Last error: Exception: %1").arg(lastError));
    AppLogger::e(QStringLiteral("Intended new %1 watermark was: %2").arg(w, intended.value_or(QStringLiteral("null"))));
    AppLogger::w(QStringLiteral("=== DATA CONSISTENCY WARNING ==="));
    AppLogger::w(QStringLiteral("%1 watermark update failure means:").arg(w));
    const QString records = kind == Kind::pull ? QStringLiteral("Remote") : QStringLiteral("Local");
    const QString verb = kind == Kind::pull ? QStringLiteral("pulled") : QStringLiteral("pushed");
    AppLogger::w(QStringLiteral("- %1 records may be %2 again in next sync").arg(records, verb));
    AppLogger::w(kind == Kind::pull ? QStringLiteral("- This is safe due to Last-Write-Wins conflict resolution")
                                    : QStringLiteral("- This is safe due to upsert operations but may cause "
                                                     "performance impact"));
    AppLogger::w(QStringLiteral("- No data loss will occur - all records remain accessible"));
    AppLogger::w(QStringLiteral("- Next sync will attempt to %1 records since the old watermark").arg(w));
    AppLogger::i(QStringLiteral("Continuing with sync completion despite %1 watermark update failure").arg(w));
}

void WatermarkStore::writeWithFrameRetry(Kind kind, const std::optional<QString>& pullText,
                                         const std::optional<QString>& pushText, const QString& logKey)
{
    const QString w = word(kind);
    const QString suffix = logKey.isEmpty() ? QString() : QStringLiteral(" for ") + logKey;
    // The loop has no end condition of its own: it leaves by the return after a write or by the
    // rethrow on the third failure.
    for (int n = 1;; ++n) {
        tryLine(n, QStringLiteral("%1 watermark update attempt %2/3%3").arg(w).arg(n).arg(suffix));
        try {
            writeOnce(pullText, pushText);
            tryLine(n, QStringLiteral("%1 watermark updated successfully to: %2%3")
                             .arg(w, (kind == Kind::pull ? pullText : pushText).value_or(QStringLiteral("null")),
                                  suffix));
            return;
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("%1 watermark update attempt %2 failed%3").arg(w).arg(n).arg(suffix), error);
            if (n == 3) {
                AppLogger::e(QStringLiteral("%1 watermark update failed after 3 attempts%2").arg(w, suffix));
                // A bare throw passes on the original exception with its type intact, not a copy
                // cut down to std::exception.
                throw;
            }
        }
        AppLogger::i(QStringLiteral("Retrying %1 watermark update in %2ms%3...").arg(w).arg(n * 1000).arg(suffix));
        // Waits 1000 ms after the first failure and 2000 ms after the second; the third has
        // already left through the rethrow.
        sleep(n * 1000);
    }
}

std::optional<PullCursor> WatermarkStore::pullCursor() const
{
    return PullCursor::parse(textOf(read(), Kind::pull));
}

// Written once, without a retry or a catch, so that a failure goes straight to the transaction
// around it.
void WatermarkStore::storePullCursor(const PullCursor& cursor)
{
    const auto row = read();
    const auto stored = PullCursor::parse(textOf(row, Kind::pull));
    // An equal cursor is skipped too, which makes storing the same position twice harmless.
    // Without a readable stored cursor there is nothing to compare, and the new one is written.
    if (stored && *stored >= cursor) return;
    writeOnce(cursor.toText(), textOf(row, Kind::push));
}

void WatermarkStore::setSleeperForTesting(std::function<void(int)> function)
{
    // Passing an empty function brings back the real wait. The setting outlives the store, so a
    // test that sets it has to reset it.
    sleeper() = std::move(function);
}

// Blocks the calling thread for the whole delay, so no event of that thread is handled between
// attempts.
void WatermarkStore::sleep(int ms)
{
    if (sleeper())
        sleeper()(ms);
    else
        QThread::msleep(ms);
}

}  // namespace orvo
