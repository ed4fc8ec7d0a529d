// Whether the account server is reachable, for the start-up session check, the
// progress view's chip and the login page. The probe opens a connection to the
// configured server on a worker thread and reports back on the UI thread; the
// flag is true only when the server accepted it. One process-wide instance.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace orvo {

class ConnectivityService : public QObject {
    Q_OBJECT
public:
    static constexpr char kLastSuccessfulConnectionKey[] = "connectivity.last_successful_connection";
    static constexpr int kProbeTimeoutMs = 5000;

    struct ProbeResult {
        bool reachable = false;
        QString error;
    };
    // Runs on a worker thread: may block up to the time-out.
    using Probe = std::function<ProbeResult()>;

    [[nodiscard]] static ConnectivityService& instance();

    // Probes once; `done` runs on the UI thread when the flag is set.
    void initialize(QObject* context = nullptr, std::function<void()> done = {});
    // Whether a start may skip the login page; answered on the UI thread.
    // Until stored sign-ins can be validated it always answers false, after
    // probing when the flag is not set.
    void shouldSkipLogin(QObject* context, std::function<void(bool)> done);

    [[nodiscard]] bool isPostgresConnected() const { return connected_; }

    // The probe used from now on (tests hand in their own).
    void setProbe(Probe probe);
    // A probe of DB_HOST:DB_PORT from the loaded environment file.
    [[nodiscard]] static Probe serverProbe();

    // Tests only: back to the start state with the server probe.
    void resetForTesting();

signals:
    void connectedChanged(bool connected);

private:
    ConnectivityService();

    void testPostgresConnection(QObject* context, std::function<void()> done);
    void setConnected(bool connected);
    void markSuccessfulConnection();

    bool connected_ = false;
    Probe probe_;
};

}  // namespace orvo
