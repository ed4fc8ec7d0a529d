#include "app/widgets/enter_presses_button.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace orvo {

namespace {

QPointer<EnterPressesButton> installedRule;

}  // namespace

void EnterPressesButton::install(QApplication& app)
{
    if (installedRule) return;
    installedRule = new EnterPressesButton(&app);
    app.installEventFilter(installedRule);
}

bool EnterPressesButton::reaches(const QAbstractButton& button)
{
    if (qobject_cast<const QCheckBox*>(&button) || qobject_cast<const QRadioButton*>(&button)) return false;
    // In a dialog with a default button Enter answers the dialog, whatever
    // has the focus: a quantity's + stepped with Space, then Enter, confirms
    // rather than stepping again. With no default there the key would do
    // nothing, so the focused button takes it.
    if (qobject_cast<const QDialog*>(button.window())) {
        const auto pushes = button.window()->findChildren<QPushButton*>();
        if (std::any_of(pushes.begin(), pushes.end(), [](const QPushButton* b) { return b->isDefault() && b->isVisible(); }))
            return false;
    }
    return button.isVisible() && button.isEnabled();
}

bool EnterPressesButton::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || (key->modifiers() & ~Qt::KeypadModifier))
        return false;
    // The key on its way up from the focused button: the button did not want it.
    auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    if (!button || button->isWindow() || button->parentWidget() != watched || !reaches(*button)) return false;
    // One press per key press: held down, it does not repeat.
    if (!key->isAutoRepeat()) button->click();
    key->accept();
    return true;
}

}  // namespace orvo
