// The dark bubble that names a navigation entry beside it (the rail's icons
// and squares, the collapsed drawer's squares), laid over the whole window.
// It never takes the pointer. UI thread; the window owns the bubble.
#pragma once

#include <QPointer>
#include <QString>

class QLabel;
class QWidget;

namespace orvo {

class NavHoverBubble {
public:
    static constexpr int kHeight = 28;

    // A sized, hidden bubble over `window`; the caller moves and shows it.
    [[nodiscard]] static QLabel* make(QWidget* window, const QString& text, const QString& objectName);
    // Deletes the bubble, and has its window repaint where its shadow lay.
    static void remove(QPointer<QLabel>& bubble);
};

}  // namespace orvo
