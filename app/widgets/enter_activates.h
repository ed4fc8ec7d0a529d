// Return and Enter press a navigation entry as Space does: a keyboard user
// chooses a page with either. Lives on the button it serves (UI thread).
#pragma once

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>

namespace orvo {

class EnterActivates : public QObject {
public:
    static void install(QAbstractButton* button) { button->installEventFilter(new EnterActivates(button)); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->modifiers() & ~Qt::KeypadModifier)
            return QObject::eventFilter(watched, event);
        // One press per key press: held down, it does not repeat.
        if (!key->isAutoRepeat()) static_cast<QAbstractButton*>(parent())->click();
        return true;
    }

private:
    explicit EnterActivates(QAbstractButton* button) : QObject(button) {}
};

}  // namespace orvo
