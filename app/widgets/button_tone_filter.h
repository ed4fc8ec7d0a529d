// The program's style sheet fills every push button with the primary colour
// and writes on it in its "on" colour. A button that names its own text
// colour in a style sheet of its own (a red "Discard", a green outlined
// "Create Profile", a link-like phone number) keeps that fill under its
// colour, per property, and reads as red or green on blue. This filter gives
// such a button no fill of its own unless its sheet names one, so its colour
// stands on what is behind it. It also paints a push button with an icon and
// a label whose direction is not the application's (a left-to-right date
// field on an Arabic form) with a painter in the button's own direction: the
// sheet lays the pair out in the painter's direction, which follows the
// application, and drew the icon in the middle and the label at the far side.
// Installed once on the application; UI thread.
#pragma once

#include <QObject>

class QApplication;
class QPushButton;

namespace orvo {

class ButtonToneFilter : public QObject {
public:
    static void install(QApplication& app);
    // True when `sheet` names a text colour and no background.
    [[nodiscard]] static bool namesColourWithoutFill(const QString& sheet);
    static void clearFill(QPushButton* button);
    // True when `button` is painted here rather than by its own paint event.
    [[nodiscard]] static bool paintsInOwnDirection(const QPushButton* button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

}  // namespace orvo
