#pragma once

#include <QElapsedTimer>

#include <atomic>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace orvo::backend {
class BackendSession;
class SupabaseQueryService;
}  // namespace orvo::backend

namespace orvo::chat {

// The operating system's active transports ("wifi", "ethernet", "mobile",
// "vpn", "other"; empty when there is none), as a feed of changes.
class ConnectivitySource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    [[nodiscard]] virtual QStringList transports() const = 0;
signals:
    void transportsChanged(const QStringList& transports);
};

// The source backed by Qt's network information; null when the platform has none.
std::unique_ptr<ConnectivitySource> makeSystemConnectivitySource(QObject* parent = nullptr);

// Can the backend host be reached right now? Two failures in a row (probes
// or reported host failures) say no, one success says yes again; bursts of
// failures cause at most one probe at a time. Lives on the UI thread.
class NetworkHealth : public QObject {
    Q_OBJECT
public:
    enum class ProbeOutcome { Answered, NoAnswer, TimedOut, SocketError, OtherError };
    using ProbeDone = std::function<void(ProbeOutcome)>;
    using Probe = std::function<void(ProbeDone)>;
    using Answer = std::function<void(bool reachable)>;

    static constexpr int kFreshMs = 8000;
    static constexpr int kProbeTimeoutMs = 4000;

    static NetworkHealth& instance();

    // A later call replaces probe and host; the first one subscribes to `source`
    // (which must outlive the process's use of this object), when given.
    static void configure(Probe probe, const QString& hostLabel, ConnectivitySource* source = nullptr);
    // Probes the session's health address and takes the query wrapper's host
    // failures and successes (`queries` may be null). `session` must outlive its use here.
    static void attach(backend::BackendSession& session, backend::SupabaseQueryService* queries,
                       ConnectivitySource* source);
    static void probe(bool force, Answer answer);
    static void recordHostFailure(const QString& reason);
    static void recordHostSuccess();
    [[nodiscard]] static bool isReachable();
    [[nodiscard]] static int consecutiveFailures();
    [[nodiscard]] static bool probeInFlight();
    // Back to the start state; for tests.
    static void reset();

signals:
    void reachableChanged(bool reachable, const QString& reason);

private:
    NetworkHealth() = default;
    void startProbe();
    void finishProbe(bool success);
    void setReachable(bool value, const QString& reason);
    void onTransports(const QStringList& transports);
    [[nodiscard]] bool cacheFresh() const;

    // Read from the chat's service thread as well (the status retry queue).
    std::atomic<bool> reachable_{true};
    QString host_;
    Probe probe_;
    QElapsedTimer lastProbe_;
    int failures_ = 0;
    bool inFlight_ = false;
    quint64 probeRound_ = 0;
    std::vector<Answer> waiting_;
    ConnectivitySource* source_ = nullptr;
};

}  // namespace orvo::chat
