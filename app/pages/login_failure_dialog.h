// The dialog a failed sign-in opens: an error icon and "Login Failed", the
// message, and one "OK" that closes it. The three texts are English in both
// languages. UI thread; deletes itself when closed.
#pragma once

#include <QDialog>

namespace orvo {

class LoginFailureDialog : public QDialog {
    Q_OBJECT
public:
    LoginFailureDialog(const QString& message, QWidget* parent);

    // Opens a dialog over `parent` without blocking; it deletes itself when closed.
    static LoginFailureDialog* open(const QString& message, QWidget* parent);
};

}  // namespace orvo
