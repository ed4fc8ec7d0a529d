// The one thread the chat's services live on, for the process: made and
// started on first use (again after it ended), and ended with the
// application once what asked to be told first has let go of it.
#pragma once

#include <functional>

class QThread;

namespace orvo::chat {

[[nodiscard]] QThread* chatServiceThread();
// `drop` runs, on the thread that ends the application, before the service thread ends.
void onChatServiceThreadEnd(std::function<void(QThread*)> drop);

}  // namespace orvo::chat
