// Asks for the current password and a new one twice, checks them in order
// and has AuthProvider change the password on a worker. While the change
// runs the fields and buttons are disabled and a click outside does nothing,
// so a change that went through is always announced. Drawn inside the window
// over a dimmed barrier; UI thread; deletes itself when closed.
#pragma once

#include <QFrame>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;

namespace orvo {

class AuthProvider;
class ModalBarrier;

class ChangePasswordDialog : public QFrame {
    Q_OBJECT
public:
    // Opens over `over`'s window; `onSuccess` runs after a change, once the dialog has closed.
    static ChangePasswordDialog* open(QWidget* over, AuthProvider* auth, std::function<void()> onSuccess);

    // The warning of the first rule the texts break, or none.
    [[nodiscard]] static std::optional<QString> firstBrokenRule(const QString& current, const QString& newPassword,
                                                                const QString& confirmation, bool english);

    [[nodiscard]] QLineEdit* currentField() const { return fields_[0]; }
    [[nodiscard]] QLineEdit* newField() const { return fields_[1]; }
    [[nodiscard]] QLineEdit* confirmField() const { return fields_[2]; }
    [[nodiscard]] QPushButton* changeButton() const { return change_; }
    [[nodiscard]] QPushButton* cancelButton() const { return cancel_; }
    [[nodiscard]] bool isLoading() const { return loading_; }

    void handleChangePassword();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ChangePasswordDialog(AuthProvider* auth, std::function<void()> onSuccess, bool english);
    void setLoading(bool loading);
    [[nodiscard]] QString tr2(const char* english, const char* arabic) const;
    [[nodiscard]] QString spoken(const QString& serverAnswer) const;

    AuthProvider* auth_;
    std::function<void()> onSuccess_;
    bool english_;
    bool loading_ = false;
    ModalBarrier* barrier_ = nullptr;
    QLineEdit* fields_[3] = {};
    QPushButton* change_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QWidget* spinner_ = nullptr;
};

}  // namespace orvo
