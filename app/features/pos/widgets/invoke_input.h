// Calls a callback a widget was handed in its inputs through a copy of it.
// The till answers most callbacks by handing every widget fresh inputs, which
// destroys the stored callback while it runs; the copy keeps the running one
// and its captures alive until it returns.
#pragma once

#include <utility>

namespace orvo {

template <class Fn, class... Args>
void invokeInput(const Fn& callback, Args&&... args)
{
    if (!callback) return;
    const Fn running = callback;
    running(std::forward<Args>(args)...);
}

}  // namespace orvo
