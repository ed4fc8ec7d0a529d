// Keeps the keyboard focus across a rebuild of what `area` shows (a list of
// entries made anew, a page reading its rows again): made before the old
// controls go, it notes the focused control inside `area` by its object
// name and its place among the shown controls of that name (the second
// card's button); restore() then gives the focus to the control of that
// name made in its place (the last of them when fewer came back), else to
// `fallback`. A button held down by the keyboard (Space
// pressed, not yet released) is held down in its place too, so the release
// still clicks. Nothing happens when the focus was elsewhere. UI thread;
// lives on the stack of the rebuild.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <algorithm>

namespace orvo {

class FocusKeeper {
public:
    FocusKeeper() = default;
    explicit FocusKeeper(QWidget* area) : FocusKeeper(area, QApplication::focusWidget())
    {
        const auto* button = qobject_cast<const QAbstractButton*>(QApplication::focusWidget());
        keyDown_ = held_ && button && button->isDown() && QApplication::mouseButtons() == Qt::NoButton;
    }
    // `focus` as the control to keep (one a dialog takes the keys from; no key is held down for it).
    FocusKeeper(QWidget* area, QWidget* focus) : area_(area)
    {
        if (!area || !focus || !area->isAncestorOf(focus)) return;
        held_ = true;
        name_ = focus->objectName();
        if (!name_.isEmpty()) place_ = std::max<qsizetype>(0, named(area, name_).indexOf(focus));
    }

    [[nodiscard]] bool held() const { return held_; }

    void restore(QWidget* fallback = nullptr) const
    {
        if (!held_ || !area_) return;
        QWidget* same = nullptr;
        if (const QList<QWidget*> made = name_.isEmpty() ? QList<QWidget*>() : named(area_, name_); !made.isEmpty())
            same = made.value(place_, made.last());
        QWidget* now = QApplication::focusWidget();
        // Still on the control of its place: nothing was lost.
        if (now && now == same) return;
        QWidget* target = same ? same : fallback;
        if (!target) return;
        target->setFocus(Qt::OtherFocusReason);
        if (auto* button = qobject_cast<QAbstractButton*>(same); button && keyDown_) button->setDown(true);
    }

private:
    // The enabled controls of `name` in `area` that show or are about to (one
    // just laid out shows a turn later), in the order they were made.
    static QList<QWidget*> named(QWidget* area, const QString& name)
    {
        QList<QWidget*> shown;
        for (QWidget* w : area->findChildren<QWidget*>(name))
            if (w->isEnabled() && !hiddenOnPurpose(w, area)) shown << w;
        return shown;
    }

    static bool hiddenOnPurpose(const QWidget* w, const QWidget* area)
    {
        for (; w && w != area; w = w->parentWidget())
            if (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide)) return true;
        return !w;
    }

    QPointer<QWidget> area_;
    bool held_ = false;
    bool keyDown_ = false;
    QString name_;
    qsizetype place_ = 0;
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
