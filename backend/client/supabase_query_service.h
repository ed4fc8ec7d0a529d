// The bounded, logged and retried road for one request to the hosted backend:
// the caller names the operation and hands a function that sends it; each
// attempt has its own time-out, failures that can heal are tried again after
// a short, jittered wait, a refusal of the token refreshes the session (one
// refresh shared with every caller), and after two calls in a row fail for
// the host's sake every call fails at once for a while (the circuit). Callers
// get a `QueryResult`, never an exception; a unique violation comes back as
// the backend's own error so the caller can take the row as present.
// One per process, on the session's thread; answers come there, later, and
// are dropped when their context object is gone.
#pragma once

#include "backend/client/backend_error.h"
#include "backend/client/rest_client.h"

#include <QJsonValue>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace orvo::backend {

class BackendSession;
class RestQuery;

struct QueryResult {
    bool success = false;
    QJsonValue data;
    QString error;
    // Set for a unique violation (code 23505): the backend's own error.
    std::optional<BackendError> thrown;

    [[nodiscard]] static QueryResult ok(QJsonValue data) { return {true, std::move(data), {}, std::nullopt}; }
    [[nodiscard]] static QueryResult failure(QString error) { return {false, {}, std::move(error), std::nullopt}; }
};

class SupabaseQueryService : public QObject {
    Q_OBJECT
public:
    enum class LogLevel { info, warning, error };
    using LogSink = std::function<void(LogLevel, const QString&)>;
    // One attempt: send the request and answer once; `attempt` is the
    // attempt's context, gone when the attempt was abandoned.
    using Request = std::function<void(QObject* attempt, RestClient::Done answer)>;
    using Done = std::function<void(const QueryResult&)>;

    static constexpr int kCircuitOpenMs = 10000;
    static constexpr int kBaseDelayMs = 500;
    static constexpr int kMaxDelayMs = 2000;
    static constexpr const char* kCircuitOpenError = "offline (circuit open: host unreachable)";

    explicit SupabaseQueryService(BackendSession& session, QObject* parent = nullptr);
    ~SupabaseQueryService() override;

    void query(const QString& label, Request request, int attempts, std::chrono::milliseconds timeout,
               QObject* context, Done done);
    // The common case: one REST request through `client`.
    void query(const QString& label, RestClient& client, const RestQuery& request, int attempts,
               std::chrono::milliseconds timeout, QObject* context, Done done);

    // Lines go to the program's logger; by default to Qt's message handler.
    void setLogSink(LogSink sink) { log_ = std::move(sink); }
    // Told of each host failure ("<label>: <failure>") and host success.
    void setHostHealth(std::function<void(const QString&)> failure, std::function<void()> success);
    // Milliseconds since some fixed moment; tests move it by hand.
    void setClock(std::function<qint64()> now) { now_ = std::move(now); }
    void setRetryDelays(int baseMs, int maxMs);

    [[nodiscard]] bool circuitIsOpen();
    // A request sent outside this road got the host's answer: a host success,
    // so an open circuit closes instead of refusing calls to a host that is back.
    void noteHostAnswered() { recordHostSuccess(); }
    [[nodiscard]] int consecutiveHostFailures() const { return hostFailures_; }

private:
    struct Call;
    struct Failure;

    void runAttempt(const std::shared_ptr<Call>& call);
    void settleAttempt(const std::shared_ptr<Call>& call, const Failure& failure);
    void classify(const std::shared_ptr<Call>& call, const RestResponse& response);
    void refreshThenFail(const std::shared_ptr<Call>& call, const BackendError& error);
    void afterFailure(const std::shared_ptr<Call>& call, const Failure& failure);
    void finish(const std::shared_ptr<Call>& call, const Failure& failure);
    void deliver(const std::shared_ptr<Call>& call, const QueryResult& result);
    [[nodiscard]] int retryDelayMs(int failedAttempt) const;
    void recordHostFailure(const QString& label, const QString& failure);
    void recordHostSuccess();
    void write(LogLevel level, const QString& line) const;

    BackendSession& session_;
    LogSink log_;
    std::function<void(const QString&)> hostFailed_;
    std::function<void()> hostSucceeded_;
    std::function<qint64()> now_;
    int baseDelayMs_ = kBaseDelayMs;
    int maxDelayMs_ = kMaxDelayMs;
    int hostFailures_ = 0;
    std::optional<qint64> circuitOpenedAt_;
};

}  // namespace orvo::backend
