// Has an open view read its rows again after committed writes to the tables
// it shows: a page's own edit, a sync's pull or an import (both announced on
// the UI thread's connection once their worker commits). Changes are gathered
// for a moment and read once; a view that is hidden reads when it is shown
// again. Lives as a child of the view it serves, on its thread.
#pragma once

#include <QSet>
#include <QString>

#include <functional>

class QObject;

namespace orvo {

namespace sql {
class Connection;
}

class TableChangeFollower {
public:
    // How long changes are gathered before `reload` runs once.
    static constexpr int kGatherMs = 150;

    // Calls `reload` after writes on `connection` that touched one of
    // `tables`, for as long as `view` lives. `reload` handles its own failures.
    static void follow(sql::Connection& connection, QObject* view, QSet<QString> tables, std::function<void()> reload);
};

}  // namespace orvo
