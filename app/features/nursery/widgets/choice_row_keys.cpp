/*
 * Filters the key presses of a set of buttons and turns them into focus moves and clicks. A click
 * made here runs the button's own handlers; the Tab stop moves only when setChosen() is called
 * with the new index.
 */
#include "app/features/nursery/widgets/choice_row_keys.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace orvo {

ChoiceRowKeys::ChoiceRowKeys(std::vector<QAbstractButton*> buttons, QObject* parent) : QObject(parent)
{
    for (QAbstractButton* button : buttons) {
        buttons_.emplace_back(button);
        button->installEventFilter(this);
    }
    setChosen(-1);
}

void ChoiceRowKeys::setChosen(int index)
{
    // An index outside the row falls back to the first button, so Tab can still reach the row.
    const int stop = index >= 0 && index < int(buttons_.size()) ? index : 0;
    for (int i = 0; i < int(buttons_.size()); ++i)
        if (buttons_[i]) buttons_[i]->setFocusPolicy(i == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

int ChoiceRowKeys::indexOf(QObject* watched) const
{
    for (int i = 0; i < int(buttons_.size()); ++i)
        if (buttons_[i] == watched) return i;
    return -1;
}

void ChoiceRowKeys::move(int from, int step)
{
    const int count = int(buttons_.size());
    // Wraps at both ends: of 5 buttons, 0 with step -1 gives 4, and 4 with step 1 gives 0. Adding
    // `count` keeps the remainder from going negative.
    QAbstractButton* next = buttons_[(from + step + count) % count];
    if (!next) return;
    next->setFocus(Qt::OtherFocusReason);
    next->click();  // chooses it, and the page tells setChosen
}

bool ChoiceRowKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const int at = indexOf(watched);
    auto* key = static_cast<QKeyEvent*>(event);
    if (at < 0 || key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const bool rightToLeft = static_cast<QWidget*>(watched)->layoutDirection() == Qt::RightToLeft;
    switch (key->key()) {
    case Qt::Key_Left: move(at, rightToLeft ? 1 : -1); return true;
    case Qt::Key_Right: move(at, rightToLeft ? -1 : 1); return true;
    case Qt::Key_Up: move(at, -1); return true;
    case Qt::Key_Down: move(at, 1); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A held key clicks once, yet its repeats are still swallowed, so they do not reach the
        // dialog's default button.
        if (!key->isAutoRepeat()) buttons_[at]->click();
        return true;
    default: return false;
    }
}

}  // namespace orvo
