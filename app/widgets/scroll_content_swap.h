// Replaces what a scroll area shows without deleting the old content at once.
// QScrollArea::setWidget deletes the previous widget on the spot; when the
// swap runs from a signal of a button inside that widget (a navigation entry
// rebuilding its own list), the sender would be freed while its signal is
// still being emitted. The old content is taken out, hidden and deleted once
// control is back in the event loop. UI thread.
#pragma once

#include <QScrollArea>
#include <QWidget>

namespace orvo {

inline void swapScrollContent(QScrollArea* scroll, QWidget* content)
{
    if (QWidget* old = scroll->widget(); old && old != content) {
        // Taken out without a parent (so lookups by name find only the new
        // content); never shown again, so it never becomes a window.
        scroll->takeWidget();
        old->hide();
        old->deleteLater();
    }
    scroll->setWidget(content);
}

}  // namespace orvo
