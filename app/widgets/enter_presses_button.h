// Return and Enter press the focused button of a page as Space does: Qt's
// push buttons take Enter only as a dialog's default buttons, so on a page
// the key did nothing. The rule hears the key only once the button has let
// it go by (the key travels on to the button's parent): whatever takes
// Enter itself (a default button, a button with keys of its own, the
// application's key chain) keeps it. In a dialog with a default button
// Enter keeps Qt's own way (an auto-default push button, else the default);
// in one without, its focused buttons are pressed as a page's are. Check
// boxes and radio buttons stay Space's.
// Installed once on the application; UI thread.
#pragma once

#include <QObject>

class QAbstractButton;
class QApplication;

namespace orvo {

class EnterPressesButton : public QObject {
public:
    // Installs the rule on `app` once; later calls do nothing.
    static void install(QApplication& app);
    // Whether Enter on `button`, focused, is the rule's to answer.
    [[nodiscard]] static bool reaches(const QAbstractButton& button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

}  // namespace orvo
