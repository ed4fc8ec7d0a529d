// The one ordered set of application-wide key handlers: an event filter on
// the application that offers every key press, before the focused widget
// sees it, to the scanner wedge first, then to the open line editor, then to
// the window's shortcuts. The first handler that takes a key ends its way.
// A handler hears only keys typed in its owner's window while no popup
// (a choice list, a completer, a menu) is open over it.
// One rule decides "the keyboard focus is in a text field" for all of them:
// a handler registered for plain keys is skipped while it holds. The release
// of a press a handler took waits with it: a press passed on later arrives
// before its release, so a quick Space still presses a focused button.
// UI thread; one per application, made on first use and owned by it.
#pragma once

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

class QKeyEvent;
class QWidget;

namespace orvo {

class KeyHandlerChain : public QObject {
    Q_OBJECT
public:
    // The order in which handlers are offered a key.
    enum class Stage { scannerWedge = 0, lineEditor = 1, windowShortcuts = 2 };
    // When a handler is offered keys.
    enum class Focus { outsideTextFields, anywhere };
    // Offered KeyPress and ShortcutOverride events; true takes the key (for a
    // ShortcutOverride: the key is wanted as a key press, no shortcut runs).
    using Handler = std::function<bool(const QKeyEvent& event)>;

    // The application's chain, installed on first use.
    [[nodiscard]] static KeyHandlerChain& application();

    // The handler goes when `owner` is destroyed or removed; within a stage,
    // handlers are offered keys in the order they were added.
    void add(Stage stage, QObject* owner, Handler handler, Focus focus = Focus::outsideTextFields);
    void remove(QObject* owner);

    // A key held back by an earlier stage, offered to the stages after `after`
    // and, when none takes it, delivered to the focused widget as if it had
    // just been typed.
    void passOn(const QKeyEvent& event, Stage after);

    // The one rule: the focus is in an editable text field (line edit, text
    // edit, plain text edit, spin box, editable combo box).
    [[nodiscard]] static bool focusIsInTextField();
    [[nodiscard]] static bool isTextField(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit KeyHandlerChain(QObject* parent);
    [[nodiscard]] bool offer(const QKeyEvent& event, int fromStage, const QWidget* typedIn);
    // A key reaches only the handlers of the window it was typed in, and none
    // outside an open popup: a dialog's or a choice list's keys never change
    // the page behind them.
    [[nodiscard]] static bool reachesOwner(const QObject* owner, const QWidget* typedIn);
    // A release whose press a handler holds: kept to follow the press.
    bool holdRelease(QObject* watched, const QKeyEvent& release);

    struct Entry {
        Stage stage;
        QObject* owner;
        Handler handler;
        Focus focus;
    };
    std::vector<Entry> entries_;
    bool passingOn_ = false;
    // Keys whose press a handler took and has not passed on, and the
    // releases that came meanwhile.
    std::set<int> takenPresses_;
    std::map<int, std::unique_ptr<QKeyEvent>> heldReleases_;
};

}  // namespace orvo
