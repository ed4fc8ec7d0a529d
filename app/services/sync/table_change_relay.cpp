/*
 * Gathers the names of tables changed on a source connection and marks them changed on the
 * connection that Target returns. The subscription adds names to a pending set and posts one call
 * to the UI thread, where handOver keeps announcements apart and announce sends the whole set in
 * one transaction. The shared State is held by each callback, queued call and timer, so these stay
 * valid after the relay is gone.
 */
#include "app/services/sync/table_change_relay.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "base/sqlite/transaction.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <mutex>

namespace orvo {

namespace {
bool announcing = false;  // UI thread
}

struct TableChangeRelay::State {
    QString file;
    Target target;
    int spacingMs = kSpacingMs;
    QPointer<QObject> uiContext;
    std::mutex mutex;
    QSet<QString> pending;  // guarded by mutex
    bool posted = false;    // a hand-over of `pending` waits on the UI thread; guarded by mutex
    // UI thread, after the constructor: since the run began or the last announcement; a timer is armed.
    QElapsedTimer sinceAnnounced;
    bool armed = false;
};

TableChangeRelay::TableChangeRelay(QObject* uiContext, sql::Connection& source, Target target, int spacingMs)
    : state_(std::make_shared<State>())
{
    state_->file = source.path();
    state_->target = std::move(target);
    state_->spacingMs = spacingMs;
    state_->uiContext = uiContext;
    state_->sinceAnnounced.start();
    auto state = state_;
    // The callback holds the state, not `this`. Only the first change posts a call; later ones
    // join `pending` until announce clears `posted`.
    subscription_ = source.subscribe([state](const QSet<QString>& tables) {
        {
            std::lock_guard lock(state->mutex);
            state->pending.unite(tables);
            if (state->posted) return;
            state->posted = true;
        }
        QMetaObject::invokeMethod(state->uiContext, [state] { handOver(state, HandOver::whenDue); },
                                  Qt::QueuedConnection);
    });
}

TableChangeRelay::~TableChangeRelay()
{
    // Unsubscribing comes first, so no change arrives behind the last hand-over, which skips the
    // spacing.
    subscription_.reset();
    post(HandOver::now);
}

void TableChangeRelay::flush()
{
    post(HandOver::now);
}

void TableChangeRelay::post(HandOver when)
{
    {
        std::lock_guard lock(state_->mutex);
        if (state_->pending.isEmpty()) return;
    }
    auto state = state_;
    QMetaObject::invokeMethod(state_->uiContext, [state, when] { handOver(state, when); }, Qt::QueuedConnection);
}

TableChangeRelay::Target TableChangeRelay::shownFile()
{
    return [](const QString& file) -> sql::Connection* {
        if (!AppDatabase::hasInstance()) return nullptr;
        sql::Connection& shown = AppDatabase::getInstance().connection();
        // Another file may be open by the time this runs, for instance after a change of account;
        // its views must not be told of this file's changes.
        return shown.path() == file ? &shown : nullptr;
    };
}

bool TableChangeRelay::isAnnouncing()
{
    return announcing;
}

// UI thread. What waits goes out now, or once `spacingMs` has passed since the
// last announcement (or the run's start): a timer then, armed once.
void TableChangeRelay::handOver(const std::shared_ptr<State>& state, HandOver when)
{
    if (when == HandOver::whenDue) {
        // With a spacing of 1000 ms and 400 ms gone, the timer is set for 600 ms. Changes that
        // come meanwhile go out with it.
        const qint64 wait = state->spacingMs - state->sinceAnnounced.elapsed();
        if (wait > 0) {
            if (!std::exchange(state->armed, true) && state->uiContext)
                QTimer::singleShot(int(wait), state->uiContext.data(), [state] {
                    state->armed = false;
                    handOver(state, HandOver::whenDue);
                });
            return;
        }
    }
    announce(*state);
}

void TableChangeRelay::announce(State& state)
{
    QSet<QString> tables;
    {
        // The set is taken and `posted` cleared under one lock, so a change reported just after it
        // posts a new call and isn't left waiting.
        std::lock_guard lock(state.mutex);
        tables.swap(state.pending);
        state.posted = false;
    }
    if (tables.isEmpty()) return;
    state.sinceAnnounced.restart();
    sql::Connection* connection = state.target(state.file);
    if (!connection) return;
    try {
        sql::Transaction once(*connection, sql::Transaction::Mode::deferred);
        for (const QString& table : tables) connection->markChanged(table);
        // Raised around the commit alone, so code that runs during it can ask isAnnouncing().
        announcing = true;
        try {
            once.commit();
        } catch (...) {
            // Without this a failed commit would leave the flag up, and later edits would pass for
            // a run's changes.
            announcing = false;
            throw;
        }
        announcing = false;
        QStringList names(tables.begin(), tables.end());
        names.sort();
        AppLogger::i(QStringLiteral("Sync changed %1: announced to the open views that follow them")
                         .arg(names.join(QStringLiteral(", "))));
    } catch (const std::exception& error) {
        // Stops here because the callers are queued calls and timers, and an exception must not
        // escape into Qt's event loop.
        AppLogger::e(QStringLiteral("Failed to announce the tables a sync changed"), error);
    }
}

}  // namespace orvo
