/*
 * Builds the form that edits an employee's names, e-mail and phone, and shows which sign-in the
 * typed e-mail belongs to. The constructor makes the fields, fills them from employee_ and then
 * lets applyRights lock what the signed-in user may not change. A change of the e-mail text, typed
 * or set by linkMySignIn, runs updateSignInLine, which takes its wording from employeeSignInText.
 * On saving, saveProfile collects the field texts and hands them to EmployeeService under the id
 * of the employee the dialog was opened with.
 */
#include "app/features/hr/pages/employee_profile_dialog.h"

#include "app/features/hr/pages/hr_page_words.h"
#include "app/features/hr/services/employee_service.h"
#include "app/features/hr/services/people_record_rights.h"
#include "app/features/hr/services/signed_in_employee.h"

#include <QLabel>
#include <QBoxLayout>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>

namespace orvo {

// Looks the address up first and adds the "you" mark only to a name that was found, so an address
// without a sign-in gives the "Not linked" text even if it equals the user's own.
QString employeeSignInText(const HrServiceContext& context, const std::optional<QString>& email)
{
    const SignedInEmployee signedIn(context);
    const auto name = signedIn.signInNameOf(email);
    const HrPageWords w;
    if (!name) return w("Not linked to a sign-in", "غير مرتبط بتسجيل دخول");
    const auto own = signedIn.signedInEmail();
    const bool mine = own && email && own->compare(email->trimmed(), Qt::CaseInsensitive) == 0;
    return mine ? *name + w(" (you)", " (أنت)") : *name;
}

// The base class is built before the members, so employee.fullName() is read while the parameter
// is still whole; only then is it moved into employee_. The body must use context_ and employee_,
// as the parameters have been moved from.
EmployeeProfileDialog::EmployeeProfileDialog(HrServiceContext context, Employee employee, QWidget* parent)
    : HrFormDialog({HrPageWords()("Edit Profile", "تعديل الملف الشخصي"), employee.fullName(), HrPageWords()("Save", "حفظ"),
                    QStringLiteral("profile")},
                   parent),
      context_(std::move(context)),
      employee_(std::move(employee))
{
    setObjectName(QStringLiteral("employeeProfileDialog"));
    first_ = addLineField(QStringLiteral("profileFirstName"), HrPageWords()("First Name *", "الاسم الأول *"), QString(),
                          [](const QString& text) {
                              return text.trimmed().isEmpty() ? HrPageWords()("First name is required", "الاسم الأول مطلوب") : QString();
                          });
    last_ = addLineField(QStringLiteral("profileLastName"), HrPageWords()("Last Name", "اسم العائلة"), QString());
    email_ = addLineField(QStringLiteral("profileEmail"), HrPageWords()("Email", "البريد الإلكتروني"), QStringLiteral("name@example.com"));
    signIn_ = new QLabel(this);
    signIn_->setObjectName(QStringLiteral("profileSignIn"));
    signIn_->setWordWrap(true);
    // The label goes into the layout that already holds the e-mail field, so it stands with that
    // field and ahead of the phone field added later.
    email_->parentWidget()->layout()->addWidget(signIn_);
    auto* link = new QPushButton(HrPageWords()("Link my sign-in", "ربط تسجيل دخولي"), this);
    link->setObjectName(QStringLiteral("linkMySignIn"));
    link->setFlat(true);
    link->setToolTip(HrPageWords()("Use the address you sign in with, so your sign-in acts as this employee",
                                    "استخدم العنوان الذي تسجل الدخول به، ليعمل تسجيل دخولك باسم هذا الموظف"));
    link->setEnabled(SignedInEmployee(context_).signedInEmail().has_value());
    connect(link, &QPushButton::clicked, this, &EmployeeProfileDialog::linkMySignIn);
    if (auto* column = qobject_cast<QBoxLayout*>(email_->parentWidget()->layout()))
        column->addWidget(link, 0, Qt::AlignLeading);
    phone_ = addLineField(QStringLiteral("profilePhone"), HrPageWords()("Phone", "الهاتف"), QString());
    // A phone number or an address laid out right to left reads backwards
    // ("70999000 961+"): they keep their own order, on the form's reading side.
    for (QLineEdit* figure : {email_, phone_}) {
        figure->setLayoutDirection(Qt::LeftToRight);
        if (QGuiApplication::isRightToLeft()) figure->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    first_->setText(employee_.firstName);
    last_->setText(employee_.lastName);
    email_->setText(employee_.email.value_or(QString()));
    phone_->setText(employee_.phone.value_or(QString()));
    // Connected after the fields are filled, so the direct call below writes the first text. That
    // call also covers an employee without an e-mail, for whom no change would be signalled.
    connect(email_, &QLineEdit::textChanged, this, [this] { updateSignInLine(); });
    updateSignInLine();
    applyRights(link);
    first_->setFocus();
    setSave([this] { return saveProfile(); });
    setErrorText(&HrServiceContext::userErrorText);
}

// Names and phone hang on one right, the e-mail and its button on another. A single note is shown
// at most: a user who lacks both rights reads only the one about personal data, and the sign-in
// note appears when that right alone is missing.
void EmployeeProfileDialog::applyRights(QPushButton* link)
{
    // The form offers only what the service would store; it still refuses
    // whatever reaches it from elsewhere.
    const PeopleRecordRights rights(context_);
    const bool personal = rights.mayEditPersonal(employee_.id);
    const bool signIn = rights.mayLinkSignIn();
    for (QLineEdit* field : {first_, last_, phone_}) field->setReadOnly(!personal);
    // Read-only stops typing but not setText, so the link button, which fills this field from
    // code, is hidden under the same right.
    email_->setReadOnly(!signIn);
    link->setVisible(signIn);
    QString why;
    if (!personal) why = HrPageWords().failure(HrRuleError(QString::fromLatin1(PeopleRecordRights::kNotYours)));
    else if (!signIn) why = HrPageWords().failure(HrRuleError(QString::fromLatin1(PeopleRecordRights::kSignInLink)));
    if (!why.isEmpty()) addNote(QStringLiteral("profileRights"), why);
}

// Only fills the field, whose change signal then refreshes the sign-in line; nothing is stored
// until the user saves. Without a signed-in address the field keeps its text.
void EmployeeProfileDialog::linkMySignIn()
{
    if (const auto own = SignedInEmployee(context_).signedInEmail()) email_->setText(*own);
}

void EmployeeProfileDialog::updateSignInLine()
{
    signIn_->setText(HrPageWords()("Sign-in: ", "تسجيل الدخول: ") + employeeSignInText(context_, email_->text()));
}

// Returns the success text. When updateProfile answers false the employee is taken as gone, and
// the exception carries that message instead.
QString EmployeeProfileDialog::saveProfile()
{
    EmployeeProfileEdit edit;
    edit.firstName = first_->text();
    edit.lastName = last_->text();
    edit.email = email_->text();
    edit.phone = phone_->text();
    if (!EmployeeService(context_).updateProfile(employee_.id, edit))
        throw HrRuleError(HrPageWords()("this employee no longer exists", "هذا الموظف لم يعد موجوداً"));
    return HrPageWords()("Profile updated", "تم تحديث الملف الشخصي");
}

}  // namespace orvo

#include "moc_employee_profile_dialog.cpp"
