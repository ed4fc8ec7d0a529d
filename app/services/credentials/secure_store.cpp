/*
 * Sends reads, writes and removes down one shared path: the caller's callback is wrapped, held
 * until the probe has answered, handed to the subclass's operation, and its result is posted to
 * the event loop. Requests that arrive before the probe answers wait in a list and start in the
 * order they came. The probe's outcome is then kept for the life of the object, so later requests
 * go straight to the backend or straight to `unavailable`.
 */
#include "app/services/credentials/secure_store.h"

#include "app/core/app_logger.h"

#include <QPointer>

namespace orvo {

SecureStore::SecureStore(QObject* parent) : QObject(parent) {}

SecureStore::~SecureStore() = default;

void SecureStore::checkAvailable(QObject* context, AvailabilityCallback done)
{
    // A null QPointer can mean that no context was given or that it has since been destroyed. The
    // separate flag tells them apart: only a destroyed context drops the answer.
    whenProbed([this, context = QPointer<QObject>(context), hasContext = context != nullptr,
                done = std::move(done)](bool available) {
        if (hasContext && !context) return;
        deliver(context, [done, available] { done(available); });
    });
}

void SecureStore::read(const QString& key, QObject* context, Callback done)
{
    run(Operation::read, key, {}, context, std::move(done));
}

void SecureStore::write(const QString& key, const QString& secret, QObject* context, Callback done)
{
    run(Operation::write, key, secret, context, std::move(done));
}

void SecureStore::remove(const QString& key, QObject* context, Callback done)
{
    run(Operation::remove, key, {}, context, std::move(done));
}

void SecureStore::run(Operation operation, const QString& key, const QString& secret, QObject* context,
                      Callback done)
{
    QPointer<QObject> guard(context);
    const bool hasContext = context != nullptr;
    const QString what = operation == Operation::read    ? QStringLiteral("read")
                         : operation == Operation::write ? QStringLiteral("write")
                                                         : QStringLiteral("remove");
    // The answer goes through the event loop and only while the caller's context lives.
    auto answer = [this, guard, hasContext, done = std::move(done), what, key](SecretResult result) {
        // Logged before the context check, so a failure leaves a trace even when its caller is
        // gone.
        if (result.status == SecretStatus::failed)
            AppLogger::w(QStringLiteral("Secure store %1 of \"%2\" failed: %3").arg(what, key, result.error));
        if (hasContext && !guard) return;
        deliver(guard, [done, result = std::move(result)] { done(result); });
    };
    if (key.isEmpty()) {
        // An empty key is refused before the probe, yet still answers through the event loop like
        // every other result.
        answer(SecretResult::failure(QStringLiteral("Empty key")));
        return;
    }
    whenProbed([this, operation, key, secret, answer = std::move(answer)](bool available) mutable {
        if (!available) {
            answer(SecretResult::unavailable());
            return;
        }
        switch (operation) {
        case Operation::read: readSecret(key, std::move(answer)); break;
        case Operation::write: writeSecret(key, secret, std::move(answer)); break;
        case Operation::remove: removeSecret(key, std::move(answer)); break;
        }
    });
}

void SecureStore::whenProbed(std::function<void(bool)> next)
{
    if (available_) {
        next(*available_);
        return;
    }
    // Queued before the probe starts, because the probe may answer inside its own call. Three
    // early requests cause one probe: the first starts it, the other two only join the list.
    waiting_.push_back(std::move(next));
    if (probing_) return;
    probing_ = true;
    probe([self = QPointer<SecureStore>(this)](bool available) {
        if (self) self->finishProbe(available);
    });
}

void SecureStore::finishProbe(bool available)
{
    probing_ = false;
    // Set before the signal and the waiting requests run, so a request made from one of them goes
    // ahead at once instead of joining the list.
    available_ = available;
    if (!available)
        AppLogger::w(QStringLiteral("No secret service answers: passwords are not stored on this machine, and "
                                    "stored sign-ins cannot be re-validated at start"));
    emit availabilityChanged(available);
    std::vector<std::function<void(bool)>> waiting;
    waiting.swap(waiting_);
    for (auto& next : waiting) next(available);
}

void SecureStore::deliver(QObject* context, std::function<void()> call)
{
    QPointer<QObject> guard(context);
    const bool hasContext = context != nullptr;
    // With the store as receiver, Qt discards the queued call if the store is destroyed first. The
    // context is tested again inside because it may die between posting and running.
    QMetaObject::invokeMethod(
        this,
        [guard, hasContext, call = std::move(call)] {
            if (hasContext && !guard) return;
            call();
        },
        Qt::QueuedConnection);
}

}  // namespace orvo

#include "moc_secure_store.cpp"
