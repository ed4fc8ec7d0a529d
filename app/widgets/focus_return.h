// Gives a dialog the keys as it shows and gives them back to the control
// they left when it closes. The control focused as a dialog (or message
// box) shows is noted; once the dialog is gone and no other dialog has the
// keys, its window is activated by the program itself (on a display without
// a window manager nothing else would: the keys fell to the root window)
// and the control takes the focus again; one gone or hidden since gives it
// to the control of its name made in its place (a list read again after a
// save), else leaves the window's own choice. Escape in an open list closes
// the list alone.
// Installed once on the application; UI thread.
#pragma once

#include "app/widgets/focus_keeper.h"

#include <QHash>
#include <QObject>
#include <QPointer>

class QApplication;
class QWidget;

namespace orvo {

class FocusReturn : public QObject {
public:
    // Installs the return on `app` once; later calls do nothing.
    static void install(QApplication& app);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
    void noteOpened(QWidget* dialog);
    void giveBack(QWidget* dialog);
    [[nodiscard]] QWidget* holder() const;

    struct Left {
        QPointer<QWidget> control;
        QPointer<QWidget> window;  // activated even when the control went
        FocusKeeper place;         // the control made in its place when it went
    };
    QHash<QWidget*, Left> left_;
};

}  // namespace orvo
