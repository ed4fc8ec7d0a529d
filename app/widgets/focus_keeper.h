// Keeps the keyboard focus across a rebuild of what `area` shows (a list of
// entries made anew, a page reading its rows again): made before the old
// controls go, it notes the focused control inside `area` by its object
// name; restore() then gives the focus to the control of that name made in
// its place, else to `fallback`. A button held down by the keyboard (Space
// pressed, not yet released) is held down in its place too, so the release
// still clicks. Nothing happens when the focus was elsewhere. UI thread;
// lives on the stack of the rebuild.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace orvo {

class FocusKeeper {
public:
    explicit FocusKeeper(QWidget* area) : area_(area)
    {
        QWidget* focus = QApplication::focusWidget();
        if (!area || !focus || !area->isAncestorOf(focus)) return;
        held_ = true;
        name_ = focus->objectName();
        const auto* button = qobject_cast<const QAbstractButton*>(focus);
        keyDown_ = button && button->isDown() && QApplication::mouseButtons() == Qt::NoButton;
    }

    [[nodiscard]] bool held() const { return held_; }

    void restore(QWidget* fallback = nullptr) const
    {
        if (!held_ || !area_) return;
        QWidget* now = QApplication::focusWidget();
        // Still on a control of the area that is shown: nothing was lost.
        if (now && area_->isAncestorOf(now) && now->isVisible() && now->objectName() == name_) return;
        QWidget* same = nullptr;
        if (!name_.isEmpty())
            for (QWidget* w : area_->findChildren<QWidget*>(name_))
                if (w->isVisibleTo(area_) && w->isEnabled()) {
                    same = w;
                    break;
                }
        QWidget* target = same ? same : fallback;
        if (!target) return;
        target->setFocus(Qt::OtherFocusReason);
        if (auto* button = qobject_cast<QAbstractButton*>(same); button && keyDown_) button->setDown(true);
    }

private:
    QPointer<QWidget> area_;
    bool held_ = false;
    bool keyDown_ = false;
    QString name_;
};

// The keys on a control of `area` about to be disabled for a while (a switch
// while its change runs): Qt hands them on to the next control as it is
// disabled, here often the window's first. Made before the disabling and
// told moved() after it. When the change ends, untouched() (asked before the
// page redraws, which may move them again) says whether the person left them
// where Qt put them; giveBack() then returns them to the control, enabled
// again. Copyable, so an answer that comes later can carry it. UI thread.
class DisabledKeys {
public:
    DisabledKeys() = default;
    explicit DisabledKeys(QWidget* area)
    {
        QWidget* focus = QApplication::focusWidget();
        if (area && focus && area->isAncestorOf(focus)) control_ = focus;
    }

    void moved() { movedTo_ = QApplication::focusWidget(); }
    [[nodiscard]] bool untouched() const { return control_ && QApplication::focusWidget() == movedTo_.data(); }

    void giveBack() const
    {
        if (control_ && control_->isEnabled() && control_->isVisible() && !control_->hasFocus())
            control_->setFocus(Qt::OtherFocusReason);
    }

private:
    QPointer<QWidget> control_;
    QPointer<QWidget> movedTo_;
};

}  // namespace orvo
