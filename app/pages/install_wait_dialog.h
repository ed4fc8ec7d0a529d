// What the user sees of an update's install step: the dialog that stands
// while the downloaded installer is checked (a spinner and one line of text;
// it cannot be dismissed, a reject while the step runs shows it again), then
// a red snackbar for a failure or a green one telling what was left to do.
// UI thread; a member of the view that follows the controller.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QDialog;
class QWidget;

namespace orvo {

class InstallWait {
public:
    // Follows `controller` (either update controller: both send
    // installStarted, installFailed and installLeftToUser) for `view`, as long
    // as `context` lives. `text` is read when the dialog opens; `installing`
    // answers whether the step still runs.
    template <typename Controller>
    void follow(Controller* controller, QObject* context, QWidget* view, const QString& objectName,
                std::function<QString()> text, std::function<bool()> installing)
    {
        QObject::connect(controller, &Controller::installStarted, context,
                         [this, view, objectName, text = std::move(text), installing = std::move(installing)] {
                             open(view, objectName, text(), installing);
                         });
        QObject::connect(controller, &Controller::installFailed, context,
                         [this, view](const QString& message) { failed(view, message); });
        QObject::connect(controller, &Controller::installLeftToUser, context,
                         [this, view](const QString&, const QString& message) { leftToUser(view, message); });
    }

    [[nodiscard]] QDialog* dialog() const;

private:
    // Replaces any open dialog.
    void open(QWidget* view, const QString& objectName, const QString& text, std::function<bool()> installing);
    void close();
    void failed(QWidget* view, const QString& message);
    void leftToUser(QWidget* view, const QString& message);

    QPointer<QDialog> dialog_;
};

}  // namespace orvo
