// Carries the tables a sync run's commits touched on a worker's connection
// over to the UI thread's connection of the same file, so every open list
// watching them reads again (the worker's own connection announces to nobody
// on the UI thread). A pull commits page after page: the tables are
// announced once when the run ends or a step of it (one table's sync) ends,
// and while a long step goes on at most once every `spacingMs`, so an open
// page reads its rows once per table rather than once per page and a long
// first sync still shows its progress. Made and destroyed on the worker
// thread that owns `source`; announces on the thread of `uiContext`.
#pragma once

#include "base/sqlite/connection.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

namespace orvo {

class TableChangeRelay {
public:
    // UI thread: the connection the open views watch for `file`, or null when none is (another user's file by now).
    using Target = std::function<sql::Connection*(const QString& file)>;

    // At most two announcements a second while a step goes on: a reload of
    // the catalogue's stock is felt when it comes after every page, and a
    // change pulled for an open screen still shows within a second.
    static constexpr int kSpacingMs = 500;

    TableChangeRelay(QObject* uiContext, sql::Connection& source, Target target = shownFile(),
                     int spacingMs = kSpacingMs);
    // Announces what is left at once.
    ~TableChangeRelay();
    TableChangeRelay(const TableChangeRelay&) = delete;
    TableChangeRelay& operator=(const TableChangeRelay&) = delete;

    // A step of the run ended: what it wrote is announced now.
    void flush();

    // The signed-in user's file (AppDatabase's instance), when it is `file`.
    [[nodiscard]] static Target shownFile();
    // True on the UI thread while a relay announces: those changes came from the server and ask for no sync.
    [[nodiscard]] static bool isAnnouncing();

private:
    struct State;
    enum class HandOver { whenDue, now };
    static void handOver(const std::shared_ptr<State>& state, HandOver when);
    static void announce(State& state);
    void post(HandOver when);

    std::shared_ptr<State> state_;
    sql::ChangeSubscription subscription_;
};

}  // namespace orvo
