// The application-wide Enter rule on plain widgets offscreen: which focused
// controls Return and keypad Enter press, and what keeps the key itself.
#include "app/widgets/enter_activates.h"
#include "app/widgets/enter_presses_button.h"
#include "app/widgets/key_handler_chain.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace orvo {
namespace {

// What a case made: the control that holds the focus and a count of the
// presses the case watches.
struct Made {
    // Receives the key events. The page or dialog owns it, so the pointer is good only while the
    // case's page lives.
    QWidget* focus = nullptr;
    // Shared because Made is returned by value: the click handler and each copy of Made must see
    // the same number.
    std::shared_ptr<int> presses = std::make_shared<int>(0);
};

// Takes the button as both the focused and the watched control; a case that focuses something else
// overwrites `focus` afterwards.
Made counted(QAbstractButton* button)
{
    Made made{button};
    // The handler holds its own reference to the count, so the count outlives the local `made`. A
    // click adds one, whether a key or a direct click() caused it.
    QObject::connect(button, &QAbstractButton::clicked, button, [count = made.presses] { ++*count; });
    return made;
}

// The page must already have a layout. Adding the control makes the page its parent, so it is
// deleted with the page. Callers cast the result back to the type they just created.
QWidget* onPage(QWidget& page, QWidget* control)
{
    page.layout()->addWidget(control);
    return control;
}

// A dialog with an OK (its default unless `noDefault`) and `other` focused;
// `watchDefault` counts OK's presses, else the other button's.
Made inDialog(QWidget& page, QAbstractButton* other, bool watchDefault, bool noDefault = false)
{
    // A child of the page, yet a window of its own: it goes when the page does, and window() of a
    // control inside it gives the dialog, not the page.
    auto* dialog = new QDialog(&page);
    auto* column = new QVBoxLayout(dialog);
    auto* ok = new QPushButton(QStringLiteral("OK"));
    column->addWidget(other);
    column->addWidget(ok);
    // Push buttons in a dialog are auto-default unless told otherwise, and QDialog picks such a
    // button as its default when shown. Left on, OK would become the default even with
    // `noDefault`.
    ok->setAutoDefault(false);
    ok->setDefault(!noDefault);
    dialog->show();
    Made made = counted(watchDefault ? static_cast<QAbstractButton*>(ok) : other);
    // counted() pointed the focus at the button it watches. With a tool button focused, watching
    // OK expects 1 and watching the tool button expects 0: Enter goes to the default, not to the
    // focused button.
    made.focus = other;
    return made;
}

QPushButton* notAutoDefault()
{
    auto* button = new QPushButton(QStringLiteral("More"));
    button->setAutoDefault(false);
    return button;
}

// One row of the table. `make` runs anew for each key, so `pressesPerKey` is the count after a
// single press and release.
struct Case {
    const char* what;
    std::function<Made(QWidget& page)> make;
    int pressesPerKey;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    bool autoRepeat = false;
};

TEST(EnterPressesButton, PressesTheFocusedButtonOfAPageAndLeavesWhatTakesEnterItself)
{
    EnterPressesButton::install(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    const Case cases[] = {
        {"a push button", [](QWidget& p) { return counted(static_cast<QPushButton*>(onPage(p, new QPushButton("Save")))); }, 1},
        {"a tool button", [](QWidget& p) { return counted(static_cast<QToolButton*>(onPage(p, new QToolButton))); }, 1},
        {"a button in a card",
         [](QWidget& p) {
             // The button's parent is the frame, not the page, so the rule has to hold for a
             // nested button too.
             auto* card = static_cast<QFrame*>(onPage(p, new QFrame));
             auto* button = new QPushButton("Open", card);
             return counted(button);
         },
         1},
        {"an auto-default button (its own Enter)",
         [](QWidget& p) {
             auto* button = static_cast<QPushButton*>(onPage(p, new QPushButton("Go")));
             // Such a button clicks itself on Enter. The expected 1 also shows that the rule
             // doesn't add a second press, which would make it 2.
             button->setAutoDefault(true);
             return counted(button);
         },
         1},
        {"a button with its own Enter filter",
         [](QWidget& p) {
             auto* button = static_cast<QPushButton*>(onPage(p, new QPushButton("Nav")));
             EnterActivates::install(button);
             return counted(button);
         },
         1},
        {"a check box", [](QWidget& p) { return counted(static_cast<QCheckBox*>(onPage(p, new QCheckBox("Paid")))); }, 0},
        {"a radio button", [](QWidget& p) { return counted(static_cast<QRadioButton*>(onPage(p, new QRadioButton("A")))); }, 0},
        {"a tool button of a dialog", [](QWidget& p) { return inDialog(p, new QToolButton, false); }, 0},
        {"the dialog's default, a tool button focused", [](QWidget& p) { return inDialog(p, new QToolButton, true); }, 1},
        {"a tool button of a dialog with no default", [](QWidget& p) { return inDialog(p, new QToolButton, false, true); },
         1},
        {"a dialog's push button that is not auto-default", [](QWidget& p) { return inDialog(p, notAutoDefault(), false); },
         0},
        {"the dialog's default, such a push button focused",
         [](QWidget& p) { return inDialog(p, notAutoDefault(), true); }, 1},
        {"such a push button of a dialog with no default",
         [](QWidget& p) { return inDialog(p, notAutoDefault(), false, true); }, 1},
        {"a line edit beside a button",
         [](QWidget& p) {
             auto* field = static_cast<QLineEdit*>(onPage(p, new QLineEdit));
             // The button is watched while the field has the focus: Enter in a field must not
             // press its neighbour.
             Made made = counted(static_cast<QPushButton*>(onPage(p, new QPushButton("Add"))));
             made.focus = field;
             return made;
         },
         0},
        {"a list beside a button",
         [](QWidget& p) {
             auto* list = static_cast<QListWidget*>(onPage(p, new QListWidget));
             list->addItem(QStringLiteral("row"));
             Made made = counted(static_cast<QPushButton*>(onPage(p, new QPushButton("Add"))));
             made.focus = list;
             return made;
         },
         0},
        {"a button the key chain takes Enter from",
         [](QWidget& p) {
             // Answers true only for the press of either Enter key, so the release gets false.
             // Without it this button would count 1, like the plain push button above.
             KeyHandlerChain::application().add(KeyHandlerChain::Stage::scannerWedge, &p, [](const QKeyEvent& key) {
                 return key.type() == QEvent::KeyPress && (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter);
             });
             return counted(static_cast<QPushButton*>(onPage(p, new QPushButton("Pay"))));
         },
         0},
        {"a push button, Ctrl held", [](QWidget& p) { return counted(static_cast<QPushButton*>(onPage(p, new QPushButton("S")))); }, 0,
         Qt::ControlModifier},
        {"a push button, the key held down",
         [](QWidget& p) { return counted(static_cast<QPushButton*>(onPage(p, new QPushButton("S")))); }, 0, Qt::NoModifier,
         true},
    };
    // Qt reports keypad Enter with KeypadModifier set, so a rule that accepted only an empty
    // modifier set would miss it.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Enter, Qt::KeypadModifier}};
    for (const Case& c : cases) {
        for (const auto& key : keys) {
            SCOPED_TRACE(std::string(c.what) + (key.key == Qt::Key_Return ? ", Return" : ", keypad Enter"));
            QWidget page;
            // Must come before `make`, since onPage() adds to this layout.
            new QVBoxLayout(&page);
            const Made made = c.make(page);
            page.show();
            QWidget* window = made.focus->window();
            window->show();
            window->activateWindow();
            // QApplication::focusWidget() follows the active window, so the focus check below
            // would fail before activation.
            ASSERT_TRUE(QTest::qWaitForWindowActive(window));
            made.focus->setFocus(Qt::TabFocusReason);
            ASSERT_EQ(QApplication::focusWidget(), made.focus);
            // Read before the key is sent, for the comparison at the end; controls that aren't
            // buttons count as unchecked.
            const bool checked = qobject_cast<QAbstractButton*>(made.focus) &&
                                 static_cast<QAbstractButton*>(made.focus)->isChecked();
            // Built by hand so the auto-repeat flag can be set. The modifiers combine: the Ctrl
            // case sends Ctrl with Return, then Ctrl and Keypad with Enter.
            QKeyEvent press(QEvent::KeyPress, key.key, key.modifiers | c.modifiers, QString(), c.autoRepeat);
            QApplication::sendEvent(made.focus, &press);
            QKeyEvent release(QEvent::KeyRelease, key.key, key.modifiers | c.modifiers, QString(), c.autoRepeat);
            QApplication::sendEvent(made.focus, &release);
            EXPECT_EQ(*made.presses, c.pressesPerKey);
            // A state can change without clicked being emitted, so a count of 0 alone wouldn't
            // prove that Enter left a check box or radio button as it was.
            if (auto* button = qobject_cast<QAbstractButton*>(made.focus); button && button->isCheckable())
                EXPECT_EQ(button->isChecked(), checked) << "Enter toggled it";
        }
    }
}

}  // namespace
}  // namespace orvo
