// The assistant's one entry point for the screens. It owns the engine (filled
// once by initialize), runs every query on a worker with its own connection
// inside one read transaction, and answers by queued signal on the UI thread.
// Each query carries a number; the answer of a query older than the newest
// one started is dropped. The module switches, the money settings and the
// clock are read on the UI thread when the query starts.
// The signed-in user's file and switches come through its ports, bound to the
// session by the composition, which owns the program's one service. Lives on
// the UI thread.
#pragma once

#include "app/features/assistant/services/zibbo_engine.h"
#include "app/features/assistant/services/zibbo_navigator.h"
#include "app/utils/required.h"

#include <QDateTime>
#include <QFuture>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace orvo {

class AppDatabase;

// What the service reads of the signed-in user.
struct ZibboServicePorts {
    // The signed-in user's file; throws NoOpenDatabaseError while nobody is
    // signed in. UI thread: a query's worker opens its own connection to it.
    Required<AppDatabase&()> database;
    // Whether the module switch of this id is on for the signed-in user.
    Required<bool(const QString&)> featureOn;
};

class ZibboService : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    explicit ZibboService(ZibboServicePorts ports, QObject* parent = nullptr);

    // Registers the adapters and answer sources, once.
    void initialize();
    [[nodiscard]] bool isInitialized() const { return initialized_; }
    [[nodiscard]] const ZibboEngine& engine() const { return *engine_; }

    // Starts the query; its number. responseReady or searchFailed follow
    // unless a newer query was started meanwhile.
    int search(const QString& text);
    // The same work as a future, numbered and dropped by nobody (benchmarks, tests).
    [[nodiscard]] QFuture<ZibboResponse> process(const QString& text);
    [[nodiscard]] int latestQueryNumber() const { return latest_; }

    // Where a found record leads: its details page; a gone product says so,
    // other gone records and expenses lead nowhere. Reads one row of the
    // signed-in user's file on the UI thread.
    [[nodiscard]] std::optional<ZibboDestination> destinationFor(const SearchResult& result) const;
    // Where an action leads: its page, or the empty editor the menus open.
    [[nodiscard]] static ZibboDestination destinationFor(const ZibboAction& action);
    // Opens the record behind the result through the navigator.
    void navigateToResult(const SearchResult& result);
    // Opens the action's page or editor; false without a navigator.
    bool executeAction(const ZibboAction& action);

    // The composition binds the program's navigator; tests bind their own.
    void setNavigator(ZibboNavigator* navigator) { navigator_ = navigator; }
    [[nodiscard]] ZibboNavigator* navigator() const { return navigator_; }
    [[nodiscard]] bool hasNavigator() const { return navigator_ != nullptr; }
    void setClock(Clock clock);

    // Tests only: a new engine, the real clock, no navigator, numbering from 0.
    void resetForTesting();

signals:
    void responseReady(int queryNumber, const orvo::ZibboResponse& response);
    void searchFailed(int queryNumber, const QString& message);

private:
    [[nodiscard]] SearchContext contextNow() const;

    ZibboServicePorts ports_;
    std::shared_ptr<ZibboEngine> engine_;
    bool initialized_ = false;
    int latest_ = 0;
    Clock clock_;
    ZibboNavigator* navigator_ = nullptr;
};

}  // namespace orvo
