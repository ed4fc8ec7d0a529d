/*
 * Builds the form for an onboarding checklist and saves it through OnboardingService. The
 * constructor creates the fields, sets the switch and then fills in the given checklist, if there
 * is one. The line under the switch follows its state through the toggled signal. saveChecklist
 * starts from the stored record when editing, or from an empty one, and lays the form's values
 * over it.
 */
#include "app/features/hr/pages/onboarding_checklist_dialog.h"

#include "app/features/hr/pages/hr_page_words.h"

#include "app/features/hr/services/onboarding_service.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace orvo {

namespace {

HrFormDialog::Texts checklistTexts(bool editing)
{
    return {editing ? HrPageWords()("Edit Checklist", "تعديل قائمة المراجعة") : HrPageWords()("Add Onboarding Checklist", "إضافة قائمة مراجعة للتأهيل"), QString(),
            editing ? HrPageWords()("Save", "حفظ") : HrPageWords()("Add", "إضافة"), QStringLiteral("checklist")};
}

// Used both for the first text and after each toggle, so the wording matches the switch from the
// start.
QString switchLine(bool on)
{
    return on ? HrPageWords()("This checklist can be used for new employees", "يمكن استخدام قائمة المراجعة هذه للموظفين الجدد")
              : HrPageWords()("This checklist is disabled", "قائمة المراجعة هذه معطلة");
}

}  // namespace

OnboardingChecklistDialog::OnboardingChecklistDialog(HrServiceContext context,
                                                     std::optional<OnboardingChecklist> checklist, QWidget* parent)
    : HrFormDialog(checklistTexts(checklist.has_value()), parent), context_(std::move(context)),
      checklist_(std::move(checklist))
{
    setObjectName(QStringLiteral("onboardingChecklistDialog"));
    name_ = addLineField(QStringLiteral("checklistName"), HrPageWords()("Checklist Name *", "اسم قائمة المراجعة *"),
                         HrPageWords()("e.g., New Developer Onboarding", "مثال: تأهيل مطور جديد"), [](const QString& text) {
                             // Spaces alone count as no name.
                             return text.trimmed().isEmpty() ? HrPageWords()("Please enter a checklist name", "يرجى إدخال اسم قائمة المراجعة") : QString();
                         });
    role_ = addLineField(QStringLiteral("role"), HrPageWords()("Role / Job Family", "الدور / العائلة الوظيفية"),
                         HrPageWords()("e.g., Software Engineer, Sales", "مثال: مهندس برمجيات، مبيعات"));
    description_ = addTextArea(QStringLiteral("description"), HrPageWords()("Description", "الوصف"),
                               HrPageWords()("Brief description of this checklist", "وصف موجز لقائمة المراجعة هذه"), 3);
    // A new checklist starts active.
    const bool on = checklist_ ? checklist_->isActive : true;
    active_ = addSwitch(QStringLiteral("active"), HrPageWords()("Active", "نشط"), switchLine(on));
    // The label is looked up by object name, so this has to come after addSwitch. The toggle
    // handler and activeSubtitle both use the pointer directly.
    activeLine_ = findChild<QLabel*>(QStringLiteral("activeNote"));
    // Set before the signal is connected; the line already got the matching text when the switch
    // was added.
    active_->setChecked(on);
    connect(active_, &QCheckBox::toggled, this, [this](bool checked) { activeLine_->setText(switchLine(checked)); });
    if (checklist_) {
        name_->setText(checklist_->name);
        role_->setText(checklist_->role.value_or(QString()));
        description_->setPlainText(checklist_->description.value_or(QString()));
    }
    name_->setFocus();
    setSave([this] { return saveChecklist(); });
    setErrorText([](const std::exception& error) { return HrPageWords().failure(error); });
}

QString OnboardingChecklistDialog::activeSubtitle() const
{
    return activeLine_->text();
}

QString OnboardingChecklistDialog::saveChecklist()
{
    OnboardingChecklist c;
    // Copies the stored part of the record first, so that whatever the form does not show, such as
    // the id, survives the update. The assignments below must stay after it, or the old values
    // would win.
    if (checklist_) static_cast<db::OnboardingChecklist&>(c) = *checklist_;
    c.name = name_->text();
    // A blank role or description is saved as empty text and not as none, so readers have to treat
    // the two alike.
    c.role = role_->text();
    c.description = description_->toPlainText();
    c.isActive = active_->isChecked();
    OnboardingService service(context_);
    if (checklist_) {
        // The update reports a missing checklist by returning false; raising it as an error keeps
        // the success message from appearing.
        if (!service.updateChecklist(c)) throw HrRuleError(QStringLiteral("it no longer exists"));
        return HrPageWords()("Checklist updated", "تم تحديث قائمة المراجعة");
    }
    (void)service.createChecklist(c);
    return HrPageWords()("Checklist added", "تمت إضافة قائمة المراجعة");
}

}  // namespace orvo

#include "moc_onboarding_checklist_dialog.cpp"
