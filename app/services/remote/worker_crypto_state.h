// OpenSSL keeps error and random-generator state per thread and frees it from a
// thread-exit handler. A pool thread runs that handler after QThread::wait() has
// already returned, so at process exit it can race OpenSSL's own clean-up and the
// state is never freed. Called on a thread that is about to use TLS, this frees the
// state when the QThread finishes, still inside that thread and before any waiter
// wakes. Threads joined by std::thread::join need nothing: join waits for the handler.
#pragma once

namespace orvo {

void releaseCryptoStateWhenThreadFinishes();

}  // namespace orvo
