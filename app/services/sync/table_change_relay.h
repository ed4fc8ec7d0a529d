// Carries the tables a sync run's commits touched on a worker's connection
// over to the UI thread's connection of the same file, so every open list
// watching them reads again (the worker's own connection announces to nobody
// on the UI thread). One announcement waits on the UI thread at a time; the
// tables of later commits join it. Made and destroyed on the worker thread
// that owns `source`; announces on the thread of `uiContext`.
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

    TableChangeRelay(QObject* uiContext, sql::Connection& source, Target target = shownFile());
    ~TableChangeRelay();
    TableChangeRelay(const TableChangeRelay&) = delete;
    TableChangeRelay& operator=(const TableChangeRelay&) = delete;

    // The signed-in user's file (AppDatabase's instance), when it is `file`.
    [[nodiscard]] static Target shownFile();
    // True on the UI thread while a relay announces: those changes came from the server and ask for no sync.
    [[nodiscard]] static bool isAnnouncing();

private:
    struct State;
    static void announce(State& state);

    std::shared_ptr<State> state_;
    sql::ChangeSubscription subscription_;
};

}  // namespace orvo
