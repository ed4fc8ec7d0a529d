#include "app/services/sync/table_change_relay.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "base/sqlite/transaction.h"

#include <QMetaObject>
#include <QStringList>

#include <mutex>

namespace orvo {

namespace {
bool announcing = false;  // UI thread
}

struct TableChangeRelay::State {
    QString file;
    Target target;
    std::mutex mutex;
    QSet<QString> pending;
    bool posted = false;
};

TableChangeRelay::TableChangeRelay(QObject* uiContext, sql::Connection& source, Target target)
    : state_(std::make_shared<State>())
{
    state_->file = source.path();
    state_->target = std::move(target);
    auto state = state_;
    subscription_ = source.subscribe([state, uiContext](const QSet<QString>& tables) {
        {
            std::lock_guard lock(state->mutex);
            state->pending.unite(tables);
            if (state->posted) return;
            state->posted = true;
        }
        QMetaObject::invokeMethod(uiContext, [state] { announce(*state); }, Qt::QueuedConnection);
    });
}

TableChangeRelay::~TableChangeRelay() = default;

TableChangeRelay::Target TableChangeRelay::shownFile()
{
    return [](const QString& file) -> sql::Connection* {
        if (!AppDatabase::hasInstance()) return nullptr;
        sql::Connection& shown = AppDatabase::getInstance().connection();
        return shown.path() == file ? &shown : nullptr;
    };
}

bool TableChangeRelay::isAnnouncing()
{
    return announcing;
}

void TableChangeRelay::announce(State& state)
{
    QSet<QString> tables;
    {
        std::lock_guard lock(state.mutex);
        tables.swap(state.pending);
        state.posted = false;
    }
    if (tables.isEmpty()) return;
    sql::Connection* connection = state.target(state.file);
    if (!connection) return;
    try {
        sql::Transaction once(*connection, sql::Transaction::Mode::deferred);
        for (const QString& table : tables) connection->markChanged(table);
        announcing = true;
        try {
            once.commit();
        } catch (...) {
            announcing = false;
            throw;
        }
        announcing = false;
        QStringList names(tables.begin(), tables.end());
        names.sort();
        AppLogger::i(QStringLiteral("Sync changed %1: announced to the open views that follow them")
                         .arg(names.join(QStringLiteral(", "))));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Failed to announce the tables a sync changed"), error);
    }
}

}  // namespace orvo
