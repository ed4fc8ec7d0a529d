/*
 * Runs a labelled request up to a set number of times, each attempt against its own deadline, and
 * hands the caller one QueryResult. A failed attempt is sorted into a Failure kind, which decides
 * whether to wait and try again or to finish. Finishing also feeds a circuit breaker shared by all
 * calls of the service: repeated host failures open it, and new queries then fail at once until it
 * closes. One shared Call record travels through these steps and is kept alive by the callbacks
 * that hold it.
 */
#include "backend/client/supabase_query_service.h"

#include "backend/client/backend_session.h"
#include "backend/client/rest_query.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>

#include <cmath>

namespace orvo::backend {

namespace {
Q_LOGGING_CATEGORY(lcQuery, "orvo.backend.query")

QString seconds(std::chrono::milliseconds timeout)
{
    // Whole seconds print without decimals, others with three significant digits: 10000 ms gives
    // "10s", 1500 ms "1.5s" and 12345 ms "12.3s".
    const qint64 ms = timeout.count();
    return (ms % 1000 == 0 ? QString::number(ms / 1000) : QString::number(double(ms) / 1000.0, 'g', 3)) +
           QLatin1Char('s');
}

bool isServerError(const BackendError& error)
{
    static const QStringList codes = {QStringLiteral("500"), QStringLiteral("502"), QStringLiteral("503")};
    // The number may sit in the status or, as text, in the code. Other 5xx values such as 504
    // don't count here and are handled as general database errors.
    return error.status == 500 || error.status == 502 || error.status == 503 || codes.contains(error.code);
}

bool isAuthError(const BackendError& error)
{
    return error.isAuthFailure() || error.code == QLatin1String("401") || error.code == QLatin1String("403");
}

QString describe(const BackendError& error)
{
    // The four-argument arg() fills all places in one pass, so a "%2" inside a server message
    // stays as it is.
    return QStringLiteral("BackendError(message: %1, code: %2, details: %3, hint: %4)")
        .arg(error.message, error.code, error.details, error.hint);
}

// Plain, case-sensitive substring search; the word lists below must match the spelling of the
// error texts.
bool containsAny(const QString& text, const QStringList& words)
{
    for (const QString& word : words)
        if (text.contains(word)) return true;
    return false;
}
}  // namespace

// `kind` steers both the retry decision and the host's health count. `rest` means that the server
// answered with an error, while `other` is judged by the words in `text`.
struct SupabaseQueryService::Failure {
    enum class Kind { rest, timeout, network, other };
    Kind kind = Kind::other;
    BackendError rest;
    QString text;
};

struct SupabaseQueryService::Call {
    QString label;
    Request request;
    int attempts = 1;
    std::chrono::milliseconds timeout{};
    QPointer<QObject> context;
    // Tells "no context was given" from "the context has been destroyed", since the QPointer is
    // null in both cases.
    bool hasContext = false;
    Done done;
    int attempt = 0;
};

SupabaseQueryService::SupabaseQueryService(BackendSession& session, QObject* parent)
    : QObject(parent), session_(session), now_([] { return QDateTime::currentMSecsSinceEpoch(); })
{
}

SupabaseQueryService::~SupabaseQueryService() = default;

void SupabaseQueryService::setHostHealth(std::function<void(const QString&)> failure, std::function<void()> success)
{
    hostFailed_ = std::move(failure);
    hostSucceeded_ = std::move(success);
}

// The first wait is about twice `baseMs`, because the doubling starts with the first failed
// attempt; no wait exceeds `maxMs`.
void SupabaseQueryService::setRetryDelays(int baseMs, int maxMs)
{
    baseDelayMs_ = baseMs;
    maxDelayMs_ = maxMs;
}

void SupabaseQueryService::write(LogLevel level, const QString& line) const
{
    // An installed log function replaces the Qt logging category; a line never goes to both.
    if (log_) return log_(level, line);
    switch (level) {
    case LogLevel::info: qCInfo(lcQuery).noquote() << line; break;
    case LogLevel::warning: qCWarning(lcQuery).noquote() << line; break;
    case LogLevel::error: qCCritical(lcQuery).noquote() << line; break;
    }
}

void SupabaseQueryService::query(const QString& label, RestClient& client, const RestQuery& request, int attempts,
                                 std::chrono::milliseconds timeout, QObject* context, Done done)
{
    // Built once, so each attempt sends the same request even if the caller changes its RestQuery
    // meanwhile.
    const RestRequest built = request.toRequest();
    QPointer<RestClient> sender(&client);
    query(label, [sender, built](QObject* attempt, RestClient::Done answer) {
        // With the client gone nothing is sent, and the attempt ends at its deadline.
        if (sender) sender->send(built, attempt, std::move(answer));
    }, attempts, timeout, context, std::move(done));
}

void SupabaseQueryService::query(const QString& label, Request request, int attempts, std::chrono::milliseconds timeout,
                                 QObject* context, Done done)
{
    auto call = std::make_shared<Call>();
    call->label = label;
    call->request = std::move(request);
    // Zero or a negative count still gives one attempt.
    call->attempts = qMax(1, attempts);
    call->timeout = timeout;
    call->context = context;
    call->hasContext = context != nullptr;
    call->done = std::move(done);
    // Checked only when a call starts. Calls already running go on with their retries while the
    // circuit is open, and one that succeeds closes it early.
    if (circuitIsOpen()) {
        write(LogLevel::warning, QStringLiteral("🔌 CIRCUIT OPEN: fast-failing %1 (host unreachable)").arg(label));
        return deliver(call, QueryResult::failure(QString::fromLatin1(kCircuitOpenError)));
    }
    write(LogLevel::info, QStringLiteral("QUERY START: %1 (timeout: %2, retries: %3)")
                              .arg(label, seconds(timeout)).arg(call->attempts));
    runAttempt(call);
}

void SupabaseQueryService::runAttempt(const std::shared_ptr<Call>& call)
{
    const int attempt = ++call->attempt;
    if (attempt > 1)
        write(LogLevel::info, QStringLiteral("RETRY: Attempt %1/%2 for %3").arg(attempt).arg(call->attempts).arg(call->label));
    // The attempt's own context: deleting it abandons whatever answer is still on its way.
    auto* scope = new QObject(this);
    // The first of answer and deadline wins. The scope is deleted only later, from the event loop,
    // so without this flag the other one could still run and the call would be handled twice.
    auto settled = std::make_shared<bool>(false);
    const QPointer<SupabaseQueryService> self(this);
    // A timer of the scope's own: a single-shot timer of this Qt stays registered
    // after its receiver is gone, and thousands of those slow every timer down.
    auto* deadline = new QTimer(scope);
    deadline->setSingleShot(true);
    deadline->start(call->timeout);
    QObject::connect(deadline, &QTimer::timeout, scope, [self, call, scope, settled] {
        if (*settled || !self) return;
        *settled = true;
        // deleteLater, because this handler is running on a timer that the scope owns.
        scope->deleteLater();
        const QString text = QStringLiteral("Query timeout after %1").arg(seconds(call->timeout));
        self->write(LogLevel::warning, QStringLiteral("TIMEOUT: %1 - %2").arg(call->label, text));
        self->afterFailure(call, {Failure::Kind::timeout, {}, text});
    });
    call->request(scope, [self, call, scope, settled, attempt](const RestResponse& response) {
        if (*settled || !self) return;
        *settled = true;
        scope->deleteLater();
        if (!response.ok()) return self->classify(call, response);
        self->write(LogLevel::info, QStringLiteral("QUERY SUCCESS: %1 (attempt %2)").arg(call->label).arg(attempt));
        self->recordHostSuccess();
        self->deliver(call, QueryResult::ok(response.data));
    });
}

// Expects a response with an error set. The order of the tests matters: transport errors,
// duplicates and server errors are taken out first, so the authentication branch sees only what is
// left.
void SupabaseQueryService::classify(const std::shared_ptr<Call>& call, const RestResponse& response)
{
    const BackendError& error = *response.error;
    const QString& label = call->label;
    if (error.isTransport()) {
        write(LogLevel::warning, QStringLiteral("NETWORK ERROR: %1 - %2").arg(label, error.message));
        return afterFailure(call, {Failure::Kind::network, error, error.message});
    }
    const Failure rest{Failure::Kind::rest, error, describe(error)};
    if (error.isUniqueViolation()) {
        write(LogLevel::info, QStringLiteral("DUPLICATE KEY: %1 - %2").arg(label, error.message));
        return afterFailure(call, rest);
    }
    if (isServerError(error)) {
        write(LogLevel::warning, QStringLiteral("SERVER ERROR: %1 - %2").arg(label, error.message));
        return afterFailure(call, rest);
    }
    // Kind `other` makes this final, unless the message itself contains one of the words that
    // afterFailure looks for.
    if (!isAuthError(error)) {
        write(LogLevel::warning, QStringLiteral("POSTGREST ERROR: %1 - %2").arg(label, error.message));
        return afterFailure(call, {Failure::Kind::other, error, QStringLiteral("Database error: ") + error.message});
    }
    write(LogLevel::warning, QStringLiteral("AUTH ERROR: %1 - %2").arg(label, error.message));
    // Says how far the sender got with renewing the token itself, so that the session isn't
    // refreshed twice for one refusal.
    switch (response.authRetry) {
    case AuthRetry::refreshed:
        // The sender already refreshed for this attempt; a second refresh would gain nothing.
        write(LogLevel::info, QStringLiteral("RETRY: Re-executing %1 with refreshed session").arg(label));
        return afterFailure(call, rest);
    case AuthRetry::refreshFailed: {
        const QString why = response.refreshError ? response.refreshError->message : QString();
        write(LogLevel::error, QStringLiteral("AUTH FIX: Refresh failed: %1").arg(why));
        return afterFailure(call, {Failure::Kind::other, error,
                                   QStringLiteral("Auth error: %1 (refresh failed)").arg(error.message)});
    }
    case AuthRetry::none:
        return refreshThenFail(call, error);
    }
}

// A successful refresh still counts as a failed attempt; the resend comes from the normal retry.
// With attempts = 1 the session is renewed, yet this call ends with the authentication error.
void SupabaseQueryService::refreshThenFail(const std::shared_ptr<Call>& call, const BackendError& error)
{
    write(LogLevel::info, QStringLiteral("AUTH FIX: Attempting session refresh for %1").arg(call->label));
    session_.refresh(this, [this, call, error](const std::optional<BackendError>& refreshError) {
        if (!refreshError) {
            write(LogLevel::info, QStringLiteral("AUTH FIX: Session refreshed for %1").arg(call->label));
            write(LogLevel::info, QStringLiteral("RETRY: Re-executing %1 with refreshed session").arg(call->label));
            return afterFailure(call, {Failure::Kind::rest, error, describe(error)});
        }
        // `why` goes to the log only; the caller's text carries the original error.
        const QString why = refreshError->code == QLatin1String("no_session")
                                ? refreshError->message
                                : QStringLiteral("Token refresh failed: ") + refreshError->message;
        write(LogLevel::error, QStringLiteral("AUTH FIX: Refresh failed: %1").arg(why));
        afterFailure(call, {Failure::Kind::other, error, QStringLiteral("Auth error: %1 (refresh failed)").arg(error.message)});
    });
}

void SupabaseQueryService::afterFailure(const std::shared_ptr<Call>& call, const Failure& failure)
{
    // With three attempts, failures 1 and 2 may lead to a retry and failure 3 finishes.
    bool retry = call->attempt < call->attempts;
    if (retry) {
        switch (failure.kind) {
        // A duplicate key would fail the same way again, so it is final at once.
        case Failure::Kind::rest: retry = !failure.rest.isUniqueViolation(); break;
        case Failure::Kind::timeout:
        case Failure::Kind::network: break;
        case Failure::Kind::other:
            retry = containsAny(failure.text, {QStringLiteral("NetworkError"), QStringLiteral("Connection refused"),
                                               QStringLiteral("500"), QStringLiteral("502"), QStringLiteral("503")});
            break;
        }
    }
    if (!retry) return finish(call, failure);
    write(LogLevel::warning, QStringLiteral("RETRY: %1 failed, retrying... (%2)").arg(call->label, failure.text));
    const QPointer<SupabaseQueryService> self(this);
    QTimer::singleShot(retryDelayMs(call->attempt), this, [self, call] {
        if (self) self->runAttempt(call);
    });
}

// Doubles per failed attempt and spreads by 0.75 to 1.25, so that calls which failed together
// don't all return together. With a base of 200 ms the first wait is 300 to 500 ms and the third
// 1200 to 2000 ms, if the maximum allows. The cap is applied before the conversion to int, which
// keeps large powers from overflowing.
int SupabaseQueryService::retryDelayMs(int failedAttempt) const
{
    const double factor = 0.75 + 0.5 * QRandomGenerator::global()->generateDouble();
    const double wait = double(baseDelayMs_) * std::pow(2.0, qMin(failedAttempt, 31)) * factor;
    return int(qMin<double>(wait, maxDelayMs_));
}

void SupabaseQueryService::finish(const std::shared_ptr<Call>& call, const Failure& failure)
{
    // The duplicate keeps its bare message and the full error in `thrown`, so the caller can tell
    // it from other failures.
    if (failure.kind == Failure::Kind::rest && failure.rest.isUniqueViolation()) {
        recordHostSuccess();
        QueryResult result = QueryResult::failure(failure.rest.message);
        result.thrown = failure.rest;
        return deliver(call, result);
    }
    if (failure.kind == Failure::Kind::rest) {
        // An error answer still proves that the host is reachable, so it resets the failure count.
        recordHostSuccess();
    } else {
        static const QStringList hostWords = {
            QStringLiteral("Failed host lookup"), QStringLiteral("Connection refused"),
            QStringLiteral("Connection closed"), QStringLiteral("Connection reset"),
            QStringLiteral("No address associated with hostname"), QStringLiteral("Network is unreachable"),
            QStringLiteral("Host not found"), QStringLiteral("closed by the remote host")};
        const bool hostShaped = failure.kind == Failure::Kind::timeout || failure.kind == Failure::Kind::network ||
                                containsAny(failure.text, hostWords);
        // A failure of kind `other` without any of these words leaves the count as it was, neither
        // raised nor reset.
        if (hostShaped) recordHostFailure(call->label, failure.text);
    }
    write(LogLevel::error, QStringLiteral("QUERY FAILED: %1 - All %2 retries failed: %3")
                               .arg(call->label).arg(call->attempts).arg(failure.text));
    deliver(call, QueryResult::failure(failure.text));
}

void SupabaseQueryService::deliver(const std::shared_ptr<Call>& call, const QueryResult& result)
{
    if (!call->done) return;
    // Even a fast failure is answered after query() has returned. The context is checked when the
    // timer fires, so one destroyed in between gets no answer.
    QTimer::singleShot(0, this, [call, result] {
        if (call->hasContext && !call->context) return;
        call->done(result);
    });
}

// Not a plain getter: the first check after the open period closes the circuit and clears the
// count, so it takes two new host failures to open it again.
bool SupabaseQueryService::circuitIsOpen()
{
    if (!circuitOpenedAt_) return false;
    if (now_() - *circuitOpenedAt_ < kCircuitOpenMs) return true;
    circuitOpenedAt_.reset();
    hostFailures_ = 0;
    write(LogLevel::info, QStringLiteral("🔌 CIRCUIT: auto-closed after 10s"));
    return false;
}

// Called from finish, so it counts calls and not attempts: two calls with three timeouts each make
// a count of 2, which opens the circuit.
void SupabaseQueryService::recordHostFailure(const QString& label, const QString& failure)
{
    ++hostFailures_;
    if (hostFailed_) hostFailed_(label + QStringLiteral(": ") + failure);
    // While the circuit is open, late failures of running calls don't move its start time, so they
    // can't prolong it.
    if (hostFailures_ >= 2 && !circuitOpenedAt_) {
        circuitOpenedAt_ = now_();
        write(LogLevel::warning, QStringLiteral("🔌 CIRCUIT: opened after %1 consecutive host failures — "
                                                "fast-failing queries for 10s").arg(hostFailures_));
    }
}

void SupabaseQueryService::recordHostSuccess()
{
    // Taken before the reset, so the log line appears only on a real change, while the success
    // hook runs each time.
    const bool changed = hostFailures_ != 0 || circuitOpenedAt_.has_value();
    hostFailures_ = 0;
    circuitOpenedAt_.reset();
    if (hostSucceeded_) hostSucceeded_();
    if (changed) write(LogLevel::info, QStringLiteral("🔌 CIRCUIT: closed (host reachable)"));
}

}  // namespace orvo::backend

#include "moc_supabase_query_service.cpp"
