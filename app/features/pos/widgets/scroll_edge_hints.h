// Fading strips with an up or down arrow over the top and bottom edges of a
// scroll area, each shown while there is more content beyond that edge. They
// follow every scroll, range change and resize of the area. Lives on the UI
// thread as a child of the scroll area it watches.
#pragma once

#include <QColor>
#include <QObject>

class QScrollArea;
class QWidget;

namespace orvo {

class ScrollEdgeHints : public QObject {
    Q_OBJECT
public:
    // `fade` is the colour the strips fade from: the area's background.
    ScrollEdgeHints(QScrollArea* area, QColor fade);

    [[nodiscard]] bool showsUp() const;
    [[nodiscard]] bool showsDown() const;
    // Places the strips and shows those with content beyond their edge.
    void update();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QScrollArea* area_;
    QWidget* viewport_;
    QWidget* up_;
    QWidget* down_;
};

}  // namespace orvo
