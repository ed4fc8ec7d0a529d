// The keyboard focus made visible everywhere: while a person moves through
// the program by keyboard (Tab, Shift+Tab, arrows, a shortcut), a ring of
// the theme's focus colour is drawn over the edge of the control that has
// the focus; a mouse press hides it again. The ring is a frame named
// "focusRing", transparent to the mouse, laid around the control (a pixel
// outside its edge) inside its parent so it scrolls and clips as the control
// does; it never changes a layout. Its colour is the theme's focus colour,
// or a shade of it, black or white, whichever stands out 3:1 from what it
// covers and what lies beside it. A control Tab reaches is scrolled into
// view. Text fields get it too: many draw no frame of their own (a search
// inside its box, a tile's editor), and their focused frame shows a mouse's
// focus. A multi-line field passes Tab on rather than typing it.
// Installed once on the application; UI thread.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QApplication;
class QColor;
class QFrame;
class QPainter;
class QRect;
class QWidget;

namespace orvo {

class FocusRing : public QObject {
public:
    // Installs the ring on `app` once; later calls do nothing.
    static void install(QApplication& app);
    // The ring while it shows, else nullptr (tests).
    [[nodiscard]] static QFrame* shown();
    // Whether `widget` gets the ring when it takes the focus by keyboard.
    [[nodiscard]] static bool ringsWidget(const QWidget* widget);
    // `widget` paints its own focus mark (3:1 against what it covers), so it gets no ring.
    static void setDrawsOwnFocus(QWidget* widget);
    // The keyboard's current item in a painted view: a ring 3 pixels wide
    // just inside `item`, in the ring's colour for what lies under it (the
    // item's fill, the page around it, any accent drawn at its edge).
    static void paintCurrentItem(QPainter& painter, const QRect& item, const QList<QColor>& under);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
    void follow(QWidget* target);
    void place();
    void hide();

    QPointer<QWidget> target_;
    QPointer<QFrame> ring_;
    bool byKeyboard_ = false;
};

}  // namespace orvo
