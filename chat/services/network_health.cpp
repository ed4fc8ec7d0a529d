/*
 * Keeps one flag for whether the backend host can be reached and announces its changes. Probes,
 * host results reported by the query wrapper and transport changes all feed it. Probes and
 * reported failures share one failure count, so one of each is enough to turn the flag off, while
 * a success clears the count. Callers asking during a probe wait in a list that finishProbe
 * empties. configure or attach has to supply the probe first; until then probe just answers with
 * the current flag.
 */
#include "chat/services/network_health.h"

#include "backend/client/backend_session.h"
#include "backend/client/supabase_query_service.h"
#include "chat/utils/logger.h"

#include <QNetworkInformation>
#include <QTimer>

namespace orvo::chat {

namespace {

class QtConnectivitySource : public ConnectivitySource {
public:
    QtConnectivitySource(QNetworkInformation* info, QObject* parent) : ConnectivitySource(parent), info_(info) {
        const auto changed = [this] { emit transportsChanged(transports()); };
        connect(info_, &QNetworkInformation::reachabilityChanged, this, changed);
        connect(info_, &QNetworkInformation::transportMediumChanged, this, changed);
    }
    QStringList transports() const override {
        // Only a definite Disconnected means no transport. Other states, unknown included, go on
        // to name the medium.
        if (info_->reachability() == QNetworkInformation::Reachability::Disconnected) {
            return {};
        }
        switch (info_->transportMedium()) {
        case QNetworkInformation::TransportMedium::Ethernet: return {QStringLiteral("ethernet")};
        case QNetworkInformation::TransportMedium::WiFi: return {QStringLiteral("wifi")};
        case QNetworkInformation::TransportMedium::Cellular: return {QStringLiteral("mobile")};
        // An unrecognised medium still gives a non-empty list, so onTransports probes the host
        // instead of declaring it unreachable.
        default: return {QStringLiteral("other")};
        }
    }

private:
    // Not owned: this is Qt's shared instance.
    QNetworkInformation* info_;
};

}  // namespace

std::unique_ptr<ConnectivitySource> makeSystemConnectivitySource(QObject* parent) {
    // The backend must be loaded before instance() is asked, which is null until then.
    if (!QNetworkInformation::loadDefaultBackend() || QNetworkInformation::instance() == nullptr) {
        return nullptr;
    }
    return std::make_unique<QtConnectivitySource>(QNetworkInformation::instance(), parent);
}

NetworkHealth& NetworkHealth::instance() {
    // Created on first use and not deleted, so no static destructor takes it away from late
    // callbacks at exit.
    static NetworkHealth* health = new NetworkHealth();
    return *health;
}

void NetworkHealth::configure(Probe probe, const QString& hostLabel, ConnectivitySource* source) {
    NetworkHealth& h = instance();
    h.probe_ = std::move(probe);
    h.host_ = hostLabel;
    if (source != nullptr && h.source_ == nullptr) {
        h.source_ = source;
        connect(source, &ConnectivitySource::transportsChanged, &h, &NetworkHealth::onTransports);
    }
}

void NetworkHealth::attach(backend::BackendSession& session, backend::SupabaseQueryService* queries,
                           ConnectivitySource* source) {
    auto* target = &session;
    configure(
        [target](ProbeDone done) {
            // The session answers false only when no status came back at all.
            target->probeHealth(&instance(), [done](bool reachable, const QString&) {
                done(reachable ? ProbeOutcome::Answered : ProbeOutcome::SocketError);
            });
        },
        session.config().url.toString(), source);
    if (queries != nullptr) {
        queries->setHostHealth([](const QString& reason) { recordHostFailure(reason); },
                               [] { recordHostSuccess(); });
    }
}

// Age counts from the end of the last probe, failed or not. 7999 ms is fresh, 8000 is not, nor is
// the time before the first probe ends.
bool NetworkHealth::cacheFresh() const { return lastProbe_.isValid() && lastProbe_.elapsed() < kFreshMs; }

void NetworkHealth::probe(bool force, Answer answer) {
    NetworkHealth& h = instance();
    // force skips the freshness check, but without a probe function even a forced call gets the
    // current flag.
    if ((!force && h.cacheFresh()) || !h.probe_) {
        if (answer) {
            answer(h.reachable_);
        }
        return;
    }
    if (answer) {
        h.waiting_.push_back(std::move(answer));
    }
    // Callers arriving during a probe share its outcome, forced ones too.
    if (!h.inFlight_) {
        h.startProbe();
    }
}

void NetworkHealth::startProbe() {
    inFlight_ = true;
    const quint64 round = ++probeRound_;
    auto settled = std::make_shared<bool>(false);
    const auto settle = [this, round, settled](ProbeOutcome outcome) {
        // Both checks are needed. settled stops the slower of timer and reply within one round;
        // the round number stops results that outlive a reset or belong to an earlier probe.
        if (*settled || round != probeRound_) {
            return;
        }
        *settled = true;
        // The host answered, even with an error: only silence counts against it.
        finishProbe(outcome == ProbeOutcome::Answered || outcome == ProbeOutcome::OtherError);
    };
    QTimer::singleShot(kProbeTimeoutMs, this, [settle] { settle(ProbeOutcome::TimedOut); });
    probe_([this, settle](ProbeOutcome outcome) {
        // Queued, so a probe that replies at once cannot run finishProbe inside startProbe, and
        // the state is touched on this object's thread.
        QMetaObject::invokeMethod(this, [settle, outcome] { settle(outcome); }, Qt::QueuedConnection);
    });
}

void NetworkHealth::finishProbe(bool success) {
    lastProbe_.start();
    // A first failure takes the count from 0 to 1 and leaves the flag alone; the second makes it 2
    // and turns it off.
    if (success) {
        failures_ = 0;
        setReachable(true, QStringLiteral("probe ok"));
    } else if (++failures_ > 1) {
        setReachable(false, QStringLiteral("probe failed x%1").arg(failures_));
    }
    inFlight_ = false;
    // The list is swapped out and inFlight_ cleared before any answer runs, so an answer may call
    // probe again without disturbing this loop.
    std::vector<Answer> waiting;
    waiting.swap(waiting_);
    for (const Answer& answer : waiting) {
        answer(reachable_);
    }
}

void NetworkHealth::recordHostFailure(const QString& reason) {
    NetworkHealth& h = instance();
    if (++h.failures_ > 1 && h.reachable_) {
        h.setReachable(false, QStringLiteral("host failure: ") + reason);
    }
    // With no fresh probe, a single reported failure starts one: the count is 1, and if that probe
    // times out it becomes 2 and the host counts as unreachable.
    if (!h.cacheFresh()) {
        probe(true, nullptr);
    }
}

void NetworkHealth::recordHostSuccess() {
    NetworkHealth& h = instance();
    h.failures_ = 0;
    if (!h.reachable_) {
        h.setReachable(true, QStringLiteral("host success"));
    }
}

void NetworkHealth::onTransports(const QStringList& transports) {
    // A VPN or an unnamed link may well reach the host: ask it rather than guess.
    if (!transports.isEmpty() && transports != QStringList{QStringLiteral("none")}) {
        // Forced, because a cached result describes the transport before the change.
        probe(true, nullptr);
    } else {
        // Takes effect at once, without waiting for a second failure, and leaves the count as it
        // is.
        setReachable(false, QStringLiteral("no transport"));
    }
}

void NetworkHealth::setReachable(bool value, const QString& reason) {
    if (value == reachable_) {
        return;
    }
    // Stored before the signal, so a slot that calls isReachable sees the new value.
    reachable_ = value;
    Logger::info(QStringLiteral("🌐 NETWORK_HEALTH: %1 (host=%2, reason=%3)")
                     .arg(value ? QStringLiteral("reachable") : QStringLiteral("unreachable"),
                          host_.isEmpty() ? QStringLiteral("?") : host_, reason));
    emit reachableChanged(value, reason);
}

bool NetworkHealth::isReachable() { return instance().reachable_; }

int NetworkHealth::consecutiveFailures() { return instance().failures_; }

bool NetworkHealth::probeInFlight() { return instance().inFlight_; }

void NetworkHealth::reset() {
    NetworkHealth& h = instance();
    if (h.source_ != nullptr) {
        disconnect(h.source_, nullptr, &h, nullptr);
    }
    h.reachable_ = true;
    h.host_.clear();
    h.probe_ = nullptr;
    h.lastProbe_.invalidate();
    h.failures_ = 0;
    h.inFlight_ = false;
    // Makes a probe still under way, and its timer, count for nothing when they report. Answers
    // waiting for it are dropped without being called.
    ++h.probeRound_;
    h.waiting_.clear();
    // Cleared so that the next configure can subscribe to a source again.
    h.source_ = nullptr;
}

}  // namespace orvo::chat

#include "moc_network_health.cpp"
