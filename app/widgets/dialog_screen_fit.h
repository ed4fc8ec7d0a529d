// Every dialog fits the screen it opens on: as it is shown, a dialog taller
// or wider than the screen's free area is capped to it and moved inside it;
// its body (what stands above the row of buttons at its foot) scrolls while
// the buttons stay in sight. A body that already scrolls gives up the height
// it lacks; one that does not is put in a scroll area. A dialog that fits is
// only kept inside the screen. Installed once on the application; UI thread.
#pragma once

#include <QObject>
#include <QSize>

class QApplication;
class QDialog;

namespace orvo {

class DialogScreenFit : public QObject {
public:
    // Installs the filter on `app` once; later calls do nothing.
    static void install(QApplication& app);
    // Fits `dialog` into `room` (its screen's free area less the window frame
    // when empty). True when its body had to scroll.
    static bool fit(QDialog* dialog, QSize room = {});
    // The room a dialog's contents have on its screen.
    [[nodiscard]] static QSize roomFor(const QDialog* dialog);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

}  // namespace orvo
