// "Edit Profile" of one employee: names, e-mail and phone, stored on the
// employee (the contact it was hired from keeps its own). The e-mail links a
// sign-in to the employee: the dialog says which sign-in the address is, and
// "Link my sign-in" puts the signed-in user's address in. Only what the
// signed-in user may change is editable, and a note says who may change the
// rest (PeopleRecordRights). Closes with true
// after a save. UI thread; shown modally.
#pragma once

#include "app/features/hr/models/employee.h"
#include "app/features/hr/services/hr_service_context.h"
#include "app/features/hr/widgets/hr_form_dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvo {

class EmployeeProfileDialog : public HrFormDialog {
    Q_OBJECT
public:
    EmployeeProfileDialog(HrServiceContext context, Employee employee, QWidget* parent = nullptr);

    // The signed-in user's address into the e-mail field.
    void linkMySignIn();

private:
    void updateSignInLine();
    void applyRights(QPushButton* link);
    QString saveProfile();

    HrServiceContext context_;
    Employee employee_;
    QLineEdit* first_ = nullptr;
    QLineEdit* last_ = nullptr;
    QLineEdit* email_ = nullptr;
    QLineEdit* phone_ = nullptr;
    QLabel* signIn_ = nullptr;
};

// "demo (you)", "hala", or "Not linked to a sign-in": who signs in as the
// holder of the employee's e-mail.
[[nodiscard]] QString employeeSignInText(const HrServiceContext& context, const std::optional<QString>& email);

}  // namespace orvo
