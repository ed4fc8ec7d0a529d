// Every tooltip stays whole on its screen: as Qt's tooltip label is shown,
// resized or moved, a text wider than kMaxWidth is wrapped at that width
// (Qt lays a plain text out on one line, which a long sentence carries past
// the screen's edge), the label reads in its text's direction (an Arabic
// sentence from the right), and it is kept inside the screen's free area,
// beside the pointer on the side the text reads towards. Installed once on
// the application; UI thread.
#pragma once

#include <QObject>

class QApplication;
class QLabel;

namespace orvo {

class TooltipFit : public QObject {
public:
    static constexpr int kMaxWidth = 420;

    // Installs the filter on `app` once; later calls do nothing.
    static void install(QApplication& app);
    // Fits `tip` (Qt's tooltip label, or any label standing in for it).
    static void fit(QLabel* tip);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
    bool fitting_ = false;
};

}  // namespace orvo
