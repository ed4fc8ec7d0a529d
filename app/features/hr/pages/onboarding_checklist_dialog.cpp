#include "app/features/hr/pages/onboarding_checklist_dialog.h"

#include "app/features/hr/services/onboarding_service.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace orvo {

namespace {

HrFormDialog::Texts checklistTexts(bool editing)
{
    return {editing ? QStringLiteral("Edit Checklist") : QStringLiteral("Add Onboarding Checklist"), QString(),
            editing ? QStringLiteral("Save") : QStringLiteral("Add"), QStringLiteral("checklist")};
}

QString switchLine(bool on)
{
    return on ? QStringLiteral("This checklist can be used for new employees")
              : QStringLiteral("This checklist is disabled");
}

}  // namespace

OnboardingChecklistDialog::OnboardingChecklistDialog(HrServiceContext context,
                                                     std::optional<OnboardingChecklist> checklist, QWidget* parent)
    : HrFormDialog(checklistTexts(checklist.has_value()), parent), context_(std::move(context)),
      checklist_(std::move(checklist))
{
    setObjectName(QStringLiteral("onboardingChecklistDialog"));
    name_ = addLineField(QStringLiteral("checklistName"), QStringLiteral("Checklist Name *"),
                         QStringLiteral("e.g., New Developer Onboarding"), [](const QString& text) {
                             return text.trimmed().isEmpty() ? QStringLiteral("Please enter a checklist name") : QString();
                         });
    role_ = addLineField(QStringLiteral("role"), QStringLiteral("Role / Job Family"),
                         QStringLiteral("e.g., Software Engineer, Sales"));
    description_ = addTextArea(QStringLiteral("description"), QStringLiteral("Description"),
                               QStringLiteral("Brief description of this checklist"), 3);
    const bool on = checklist_ ? checklist_->isActive : true;
    active_ = addCheck(QStringLiteral("active"), QStringLiteral("Active"), switchLine(on));
    // addCheck's grey line, found by its text.
    for (QLabel* label : findChildren<QLabel*>())
        if (label->text() == switchLine(on)) activeLine_ = label;
    active_->setChecked(on);
    connect(active_, &QCheckBox::toggled, this, [this](bool checked) { activeLine_->setText(switchLine(checked)); });
    if (checklist_) {
        name_->setText(checklist_->name);
        role_->setText(checklist_->role.value_or(QString()));
        description_->setPlainText(checklist_->description.value_or(QString()));
    }
    name_->setFocus();
    setSave([this] { return saveChecklist(); });
    setErrorText(&HrServiceContext::userErrorText);
}

QString OnboardingChecklistDialog::activeSubtitle() const
{
    return activeLine_->text();
}

QString OnboardingChecklistDialog::saveChecklist()
{
    OnboardingChecklist c;
    if (checklist_) static_cast<db::OnboardingChecklist&>(c) = *checklist_;
    c.name = name_->text();
    c.role = role_->text();
    c.description = description_->toPlainText();
    c.isActive = active_->isChecked();
    OnboardingService service(context_);
    if (checklist_) {
        if (!service.updateChecklist(c)) throw HrRuleError(QStringLiteral("it no longer exists"));
        return QStringLiteral("Checklist updated");
    }
    (void)service.createChecklist(c);
    return QStringLiteral("Checklist added");
}

}  // namespace orvo

#include "moc_onboarding_checklist_dialog.cpp"
