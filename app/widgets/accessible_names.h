// Gives every control a name assistive tools can read, in the language the
// program shows. Qt names a button by its text and a field by the label
// linked to it (its buddy); what it leaves unnamed is named here as a person
// sees it: a field from the label set just before it in its layout (linked
// as its buddy, so the name follows the label's text), an icon button from
// its tooltip, a field that shows only a placeholder from the placeholder.
// A name the code set itself is left alone. Names given here are given
// again when the tooltip changes and after a language switch. A widget of
// the program's own that paints itself and takes clicks (it shows the
// pointing hand) is read as a button named by its texts, reached by Tab and
// pressed by Enter or Space as a click would. Installed once on the
// application; UI thread.
#pragma once

#include <QAccessible>
#include <QObject>
#include <QPointF>

class QApplication;
class QWidget;

namespace orvo {

class AccessibleNames : public QObject {
public:
    // Installs the naming on `app` once; later calls do nothing.
    static void install(QApplication& app);
    // Names `widget` again (a label linked, a name derived) where needed.
    static void refresh(QWidget* widget);
    // Names every widget of the application again (after a language switch).
    static void refreshAll();
    // Whether assistive tools meet `widget` as a control a person works.
    [[nodiscard]] static bool isControl(const QWidget* widget);
    // Whether `widget` is a painted widget that takes clicks (see above).
    [[nodiscard]] static bool isClickable(const QWidget* widget);
    // Enter and Space on `widget`, while it takes clicks, press it as a click
    // does (given to the painted widgets made Tab stops here; a widget that
    // is a stop of its own asks for it).
    static void pressByKeys(QWidget* widget);
    // A painted widget of the program's own that is a switch reads as a check
    // box, checked while `on`; one that is one of several choices (a chip)
    // reports "selected" while it is the chosen one (a button too, when marked
    // before tools first read it). Tools hear each change.
    static void setSwitchState(QWidget* widget, bool on);
    static void setChosen(QWidget* widget, bool chosen);
    // A widget of the program's own read in the role it plays for a person:
    // a box of painted rows as a list, each row as a list item.
    static void setRole(QWidget* widget, QAccessible::Role role);
    // Presses `widget` as a click in its middle does.
    static void click(QWidget* widget);
    // The name assistive tools read for `widget` (empty when it has none).
    [[nodiscard]] static QString readName(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

}  // namespace orvo
