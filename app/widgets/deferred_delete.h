// Takes a widget out of the screen at once and deletes it once control is
// back in the event loop. For rebuilding a list of buttons from one of their
// own signals (a chip's remove button, a row's click): deleting the sender
// there frees it while its signal is still being emitted, and the listeners
// after the one that rebuilt are silently skipped. UI thread.
#pragma once

#include <QWidget>

namespace orvo {

inline void deleteAfterSignal(QWidget* widget)
{
    if (!widget) return;
    widget->hide();
    // Without a parent: lookups among the old parent's children no longer see it.
    widget->setParent(nullptr);
    widget->deleteLater();
}

}  // namespace orvo
