#include "app/services/remote/worker_crypto_state.h"

#include <QCoreApplication>
#include <QThread>

#include <openssl/crypto.h>

namespace orvo {

void releaseCryptoStateWhenThreadFinishes()
{
    thread_local bool registered = false;
    if (registered) return;
    registered = true;
    QThread* thread = QThread::currentThread();
    // The main thread's state is freed by OpenSSL's exit handler.
    if (const auto* app = QCoreApplication::instance(); app && thread == app->thread()) return;
    QObject::connect(thread, &QThread::finished, thread, [] { OPENSSL_thread_stop(); }, Qt::DirectConnection);
}

}  // namespace orvo
