#include "app/widgets/focus_return.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

namespace orvo {

namespace {

QPointer<FocusReturn> installedReturn;

bool isDialogWindow(const QObject* object)
{
    if (!object->isWidgetType()) return false;
    const auto* widget = static_cast<const QWidget*>(object);
    return widget->isWindow() && (widget->windowType() == Qt::Dialog || widget->windowType() == Qt::Sheet);
}

bool insideOpenPopup(const QObject* object)
{
    const QWidget* popup = QApplication::activePopupWidget();
    if (!popup || !object->isWidgetType()) return false;
    const auto* widget = static_cast<const QWidget*>(object);
    return widget == popup || popup->isAncestorOf(widget);
}

}  // namespace

void FocusReturn::install(QApplication& app)
{
    if (installedReturn) return;
    installedReturn = new FocusReturn(&app);
    app.installEventFilter(installedReturn);
}

bool FocusReturn::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
        if (isDialogWindow(watched)) {
            auto* dialog = static_cast<QWidget*>(watched);
            noteOpened(dialog);
            // Its keys from the first: with no window manager nothing else gives them.
            if (!dialog->testAttribute(Qt::WA_ShowWithoutActivating))
                QTimer::singleShot(0, dialog, [dialog] {
                    if (dialog->isVisible() && QApplication::activeWindow() != dialog && !QApplication::activePopupWidget())
                        dialog->activateWindow();
                });
        }
        break;
    case QEvent::Hide:
        if (isDialogWindow(watched)) giveBack(static_cast<QWidget*>(watched));
        break;
    case QEvent::Destroy: left_.remove(static_cast<QWidget*>(watched)); break;
    case QEvent::ShortcutOverride:
        // Escape in an open list closes the list alone: a page's Escape
        // shortcut (back, its unsaved-changes question) counts a popup as
        // its own child and ran under it.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && insideOpenPopup(watched)) {
            event->accept();
            return true;
        }
        break;
    default: break;
    }
    return false;
}

void FocusReturn::noteOpened(QWidget* dialog)
{
    if (left_.contains(dialog)) return;
    QWidget* focus = QApplication::focusWidget();
    // The control in the window behind (a dialog closing as this one opens is
    // no longer behind it), else that window's own choice.
    if (!focus || focus->window() == dialog || !focus->window()->isVisible()) {
        QWidget* behind = dialog->parentWidget() ? dialog->parentWidget()->window() : QApplication::activeWindow();
        focus = behind && behind != dialog && behind->isVisible()
                    ? (behind->focusWidget() ? behind->focusWidget() : behind)
                    : nullptr;
    }
    if (focus) left_.insert(dialog, Left{focus, focus->window(), FocusKeeper(focus->window(), focus)});
}

// The dialog now holding the keys, if any.
QWidget* FocusReturn::holder() const
{
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) return modal;
    QWidget* active = QApplication::activeWindow();
    return active && isDialogWindow(active) && active->isVisible() ? active : nullptr;
}

void FocusReturn::giveBack(QWidget* dialog)
{
    const Left left = left_.take(dialog);
    if (!left.window) return;
    // A dialog left open while the person went on working elsewhere hands nothing back.
    const QWidget* focus = QApplication::focusWidget();
    const QWidget* active = QApplication::activeWindow();
    if (active && active != dialog && focus && focus->window() != dialog) return;
    // After the dialog's own closing work: it may open the next dialog,
    // which then gives the keys back when it closes.
    QTimer::singleShot(0, left.window, [this, left] {
        if (!left.window || QApplication::activePopupWidget()) return;
        // The dialog the keys go back to may be modal itself: it holds them, not a next one.
        QWidget* next = holder();
        const bool backToHolder = next && next == left.window;
        if (next && !backToHolder) {
            const Left noted = left_.value(next);
            if (!noted.window || !noted.window->isVisible()) left_.insert(next, left);
            return;
        }
        QWidget* window = left.window;
        if (!window->isVisible()) return;
        if (QApplication::activeWindow() != window) {
            window->raise();
            window->activateWindow();
        }
        // That dialog may have chosen its own control meanwhile (the next field after a pick).
        if (const QWidget* own = window->focusWidget(); backToHolder && own && own->isVisible()) return;
        QWidget* control = left.control;
        if (control && control != window && control->window() == window && control->isVisible() && control->isEnabled()) {
            if (!control->hasFocus()) control->setFocus(Qt::OtherFocusReason);
            return;
        }
        // Made anew while the dialog was open (a list read again after a save).
        left.place.restore();
    });
}

}  // namespace orvo
