// The keychain module's entry: QtKeychain's password jobs, their outcomes
// read into the table's own form.
#include "app/services/credentials/keychain_module_api.h"

#include <QObject>

#include <qt6keychain/keychain.h>

namespace {

using orvo::credentials::KeychainOperation;
using orvo::credentials::KeychainOutcome;

QKeychain::Job* makeJob(KeychainOperation operation, const QString& service, const QString& secret)
{
    switch (operation) {
    case KeychainOperation::read: return new QKeychain::ReadPasswordJob(service);
    case KeychainOperation::write: {
        auto* job = new QKeychain::WritePasswordJob(service);
        job->setTextData(secret);
        return job;
    }
    case KeychainOperation::remove: break;
    }
    return new QKeychain::DeletePasswordJob(service);
}

KeychainOutcome outcomeOf(KeychainOperation operation, QKeychain::Job& job)
{
    KeychainOutcome outcome;
    if (job.error() == QKeychain::NoError) {
        outcome.kind = KeychainOutcome::Kind::done;
        if (operation == KeychainOperation::read) outcome.text = static_cast<QKeychain::ReadPasswordJob&>(job).textData();
    } else if (job.error() == QKeychain::EntryNotFound) {
        outcome.kind = KeychainOutcome::Kind::notFound;
    } else {
        outcome.description = QStringLiteral("%1 (%2)").arg(job.errorString()).arg(static_cast<int>(job.error()));
    }
    return outcome;
}

// The job deletes itself once it has finished.
void moduleRun(KeychainOperation operation, const QString& service, const QString& key, const QString& secret,
               QObject* context, std::function<void(const KeychainOutcome&)> done)
{
    QKeychain::Job* job = makeJob(operation, service, secret);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    QObject::connect(job, &QKeychain::Job::finished, context,
                     [operation, done = std::move(done)](QKeychain::Job* finished) {
                         done(outcomeOf(operation, *finished));
                     });
    job->start();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const void* orvo_keychain_module_api(int abi)
{
    static const orvo::credentials::KeychainModuleApi api{orvo::credentials::kKeychainModuleAbi,
                                                          sizeof(orvo::credentials::KeychainModuleApi), &moduleRun};
    return abi == orvo::credentials::kKeychainModuleAbi ? &api : nullptr;
}
