#include "app/features/hr/pages/employee_profile_dialog.h"

#include "app/features/hr/services/employee_service.h"
#include "app/features/hr/services/signed_in_employee.h"

#include <QLabel>
#include <QBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace orvo {

QString employeeSignInText(const HrServiceContext& context, const std::optional<QString>& email)
{
    const SignedInEmployee signedIn(context);
    const auto name = signedIn.signInNameOf(email);
    if (!name) return QStringLiteral("Not linked to a sign-in");
    const auto own = signedIn.signedInEmail();
    const bool mine = own && email && own->compare(email->trimmed(), Qt::CaseInsensitive) == 0;
    return mine ? *name + QStringLiteral(" (you)") : *name;
}

EmployeeProfileDialog::EmployeeProfileDialog(HrServiceContext context, Employee employee, QWidget* parent)
    : HrFormDialog({QStringLiteral("Edit Profile"), employee.fullName(), QStringLiteral("Save"),
                    QStringLiteral("profile")},
                   parent),
      context_(std::move(context)),
      employee_(std::move(employee))
{
    setObjectName(QStringLiteral("employeeProfileDialog"));
    first_ = addLineField(QStringLiteral("profileFirstName"), QStringLiteral("First Name *"), QString(),
                          [](const QString& text) {
                              return text.trimmed().isEmpty() ? QStringLiteral("First name is required") : QString();
                          });
    last_ = addLineField(QStringLiteral("profileLastName"), QStringLiteral("Last Name"), QString());
    email_ = addLineField(QStringLiteral("profileEmail"), QStringLiteral("Email"), QStringLiteral("name@example.com"));
    signIn_ = new QLabel(this);
    signIn_->setObjectName(QStringLiteral("profileSignIn"));
    signIn_->setWordWrap(true);
    email_->parentWidget()->layout()->addWidget(signIn_);
    auto* link = new QPushButton(QStringLiteral("Link my sign-in"), this);
    link->setObjectName(QStringLiteral("linkMySignIn"));
    link->setFlat(true);
    link->setToolTip(QStringLiteral("Use the address you sign in with, so your sign-in acts as this employee"));
    link->setEnabled(SignedInEmployee(context_).signedInEmail().has_value());
    connect(link, &QPushButton::clicked, this, &EmployeeProfileDialog::linkMySignIn);
    if (auto* column = qobject_cast<QBoxLayout*>(email_->parentWidget()->layout()))
        column->addWidget(link, 0, Qt::AlignLeading);
    phone_ = addLineField(QStringLiteral("profilePhone"), QStringLiteral("Phone"), QString());
    first_->setText(employee_.firstName);
    last_->setText(employee_.lastName);
    email_->setText(employee_.email.value_or(QString()));
    phone_->setText(employee_.phone.value_or(QString()));
    connect(email_, &QLineEdit::textChanged, this, [this] { updateSignInLine(); });
    updateSignInLine();
    first_->setFocus();
    setSave([this] { return saveProfile(); });
    setErrorText(&HrServiceContext::userErrorText);
}

void EmployeeProfileDialog::linkMySignIn()
{
    if (const auto own = SignedInEmployee(context_).signedInEmail()) email_->setText(*own);
}

void EmployeeProfileDialog::updateSignInLine()
{
    signIn_->setText(QStringLiteral("Sign-in: ") + employeeSignInText(context_, email_->text()));
}

QString EmployeeProfileDialog::saveProfile()
{
    EmployeeProfileEdit edit;
    edit.firstName = first_->text();
    edit.lastName = last_->text();
    edit.email = email_->text();
    edit.phone = phone_->text();
    if (!EmployeeService(context_).updateProfile(employee_.id, edit))
        throw HrRuleError(QStringLiteral("this employee no longer exists"));
    return QStringLiteral("Profile updated");
}

}  // namespace orvo

#include "moc_employee_profile_dialog.cpp"
