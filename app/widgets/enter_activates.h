// Return and Enter press a navigation entry as Space does: a keyboard user
// chooses a page with either. Lives on the button it serves (UI thread).
// A list whose rows open on a click opens its current row on Return or Enter
// the same way (EnterOpensCurrentRow); a double click stays the click's.
#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>

#include <functional>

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

class EnterOpensCurrentRow : public QObject {
public:
    static void install(QAbstractItemView* view, std::function<void(const QModelIndex&)> open)
    {
        view->installEventFilter(new EnterOpensCurrentRow(view, std::move(open)));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        const QModelIndex current = static_cast<QAbstractItemView*>(parent())->currentIndex();
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->modifiers() & ~Qt::KeypadModifier ||
            !current.isValid())
            return QObject::eventFilter(watched, event);
        if (!key->isAutoRepeat()) open_(current);
        return true;
    }

private:
    EnterOpensCurrentRow(QAbstractItemView* view, std::function<void(const QModelIndex&)> open)
        : QObject(view), open_(std::move(open))
    {
    }
    std::function<void(const QModelIndex&)> open_;
};

}  // namespace orvo
