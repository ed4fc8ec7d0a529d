#include "app/widgets/key_handler_chain.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

#include <algorithm>

namespace orvo {

KeyHandlerChain::KeyHandlerChain(QObject* parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

KeyHandlerChain& KeyHandlerChain::application()
{
    static QPointer<KeyHandlerChain> chain;
    if (!chain) chain = new KeyHandlerChain(qApp);
    return *chain;
}

void KeyHandlerChain::add(Stage stage, QObject* owner, Handler handler, Focus focus)
{
    entries_.push_back(Entry{stage, owner, std::move(handler), focus});
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry& a, const Entry& b) { return int(a.stage) < int(b.stage); });
    // A lambda cannot be a unique connection (Qt refuses it and the owner would
    // stay listed after it is gone); a second removal is harmless.
    connect(owner, &QObject::destroyed, this, [this, owner] { remove(owner); });
}

void KeyHandlerChain::remove(QObject* owner)
{
    std::erase_if(entries_, [owner](const Entry& entry) { return entry.owner == owner; });
}

bool KeyHandlerChain::isTextField(const QWidget* widget)
{
    if (!widget) return false;
    if (const auto* line = qobject_cast<const QLineEdit*>(widget)) return !line->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(widget)) return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) return !plain->isReadOnly();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget)) return !spin->isReadOnly();
    if (const auto* combo = qobject_cast<const QComboBox*>(widget)) return combo->isEditable();
    return false;
}

bool KeyHandlerChain::focusIsInTextField()
{
    // A text field's focus can sit on an inner widget (a combo box's line
    // edit, a text edit's viewport): look up the parents too.
    for (const QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        if (isTextField(widget)) return true;
        if (widget->isWindow()) break;
    }
    return false;
}

bool KeyHandlerChain::reachesOwner(const QObject* owner, const QWidget* typedIn)
{
    const auto* widget = qobject_cast<const QWidget*>(owner);
    if (!widget) return !typedIn || !QApplication::activePopupWidget();
    if (!typedIn) return false;
    // An open popup holds the keys, whatever window opened it.
    if (const QWidget* popup = QApplication::activePopupWidget(); popup && widget->window() != popup) return false;
    return widget->window() == typedIn->window();
}

bool KeyHandlerChain::offer(const QKeyEvent& event, int fromStage, const QWidget* typedIn)
{
    const bool inTextField = focusIsInTextField();
    // A handler may add or remove handlers: walk a copy.
    const auto entries = entries_;
    for (const Entry& entry : entries) {
        if (int(entry.stage) < fromStage) continue;
        if (inTextField && entry.focus == Focus::outsideTextFields) continue;
        if (!reachesOwner(entry.owner, typedIn)) continue;
        if (entry.handler(event)) return true;
    }
    return false;
}

void KeyHandlerChain::passOn(const QKeyEvent& event, Stage after)
{
    QWidget* target = QApplication::focusWidget();
    if (!target) target = QApplication::activeWindow();
    // The press goes on now: a release that came meanwhile follows it.
    takenPresses_.erase(event.key());
    std::unique_ptr<QKeyEvent> release;
    if (auto held = heldReleases_.find(event.key()); held != heldReleases_.end()) {
        release = std::move(held->second);
        heldReleases_.erase(held);
    }
    if (offer(event, int(after) + 1, target) || !target) return;
    QKeyEvent copy(event.type(), event.key(), event.modifiers(), event.nativeScanCode(), event.nativeVirtualKey(),
                   event.nativeModifiers(), event.text(), event.isAutoRepeat(), ushort(event.count()));
    passingOn_ = true;
    QPointer<QWidget> receiver(target);
    QApplication::sendEvent(target, &copy);
    if (release && receiver) QApplication::sendEvent(receiver, release.get());
    passingOn_ = false;
}

bool KeyHandlerChain::holdRelease(QObject* watched, const QKeyEvent& release)
{
    if (passingOn_ || release.isAutoRepeat() || !takenPresses_.contains(release.key()) || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    QWidget* focus = QApplication::focusWidget();
    if (focus ? widget != focus : !widget->isWindow()) return false;
    heldReleases_[release.key()] = std::make_unique<QKeyEvent>(
        QEvent::KeyRelease, release.key(), release.modifiers(), release.nativeScanCode(), release.nativeVirtualKey(),
        release.nativeModifiers(), release.text(), false, ushort(release.count()));
    return true;
}

bool KeyHandlerChain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyRelease) {
        if (!holdRelease(watched, *static_cast<QKeyEvent*>(event))) return false;
        event->accept();
        return true;
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
    if (passingOn_ || entries_.empty() || !watched->isWidgetType()) return false;
    // A key that nobody accepts travels up the parents and passes this filter
    // again at each: only its first receiver counts (the focused widget, or
    // the window when nothing has the focus).
    auto* widget = static_cast<QWidget*>(watched);
    QWidget* focus = QApplication::focusWidget();
    if (focus ? widget != focus : !widget->isWindow()) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const bool press = event->type() == QEvent::KeyPress && !key->isAutoRepeat();
    // A new press of the key ends what was kept of the last one.
    if (press) {
        takenPresses_.erase(key->key());
        heldReleases_.erase(key->key());
    }
    if (!offer(*key, 0, widget)) return false;
    if (press) takenPresses_.insert(key->key());
    event->accept();
    return true;
}

}  // namespace orvo

#include "moc_key_handler_chain.cpp"
