// A short message over the bottom of a page, centred, that hides itself
// after a while. UI thread.
#pragma once

#include <QLabel>
#include <QTimer>

namespace orvo {

class BottomNotice : public QLabel {
public:
    // Hidden until shown; `page` is the widget it stands over.
    BottomNotice(const QString& objectName, QWidget* page);

    // `text` in white on `background`, `bottomGap` above the page's bottom, for `ms`.
    void showText(const QString& text, const QColor& background, int bottomGap, int ms);
    // Centred again, as after a resize of the page.
    void place(int bottomGap);

private:
    QTimer timer_;
};

}  // namespace orvo
