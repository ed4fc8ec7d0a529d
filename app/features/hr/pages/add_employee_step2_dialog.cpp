#include "app/features/hr/pages/add_employee_step2_dialog.h"

#include "app/features/hr/pages/department_dialog.h"
#include "app/features/hr/pages/hr_page_words.h"
#include "app/features/hr/services/employee_hiring_service.h"
#include "app/features/hr/services/organization_service.h"
#include "app/l10n/bidi_text.h"
#include "app/theme/muted_ink.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/enter_activates.h"
#include "app/widgets/material_icons.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

namespace orvo {

AddEmployeeStep2Dialog::AddEmployeeStep2Dialog(HrServiceContext context, db::Contact contact, QString currency,
                                               QWidget* parent)
    : HrFormDialog({HrPageWords()("Add New Employee", "إضافة موظف جديد"), HrPageWords()("Step 2 of 2: Employment Details", "الخطوة 2 من 2: تفاصيل التوظيف"),
                    HrPageWords()("Create Employee", "إنشاء الموظف"), QStringLiteral("employee"), char16_t(0xea67)},  // badge
                   parent),
      context_(std::move(context)),
      contact_(std::move(contact)),
      currency_(std::move(currency)),
      openedAt_(context_.now())
{
    setObjectName(QStringLiteral("addEmployeeStep2"));
    // The frame's width and height bounds hold: a smaller maximum than its
    // minimum width cut the fields at the side.
    buildPerson();
    buildFields();
    addBackButton();
    // The hire has its own failure text, so the frame's save is replaced.
    disconnect(actionButton(), nullptr, this, nullptr);
    connect(actionButton(), &QPushButton::clicked, this, &AddEmployeeStep2Dialog::createEmployee);
}

void AddEmployeeStep2Dialog::buildPerson()
{
    auto* person = addCheck(QStringLiteral("person"), QString(), QString());
    person->hide();
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("chosenPersonBox"));
    // A tint of the accent, so the theme's text reads on it in every theme.
    box->setStyleSheet(QStringLiteral("#chosenPersonBox{border-radius:8px;background:rgba(139,92,246,38);}"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(8, 4, 4, 4);
    // The same letter circle as step 1, the name with the phone under it.
    auto* letter = new QLabel(contact_.name.isEmpty() ? QStringLiteral("?") : contact_.name.left(1).toUpper(), box);
    letter->setObjectName(QStringLiteral("chosenPersonLetter"));
    letter->setTextFormat(Qt::PlainText);
    letter->setFixedSize(36, 36);
    letter->setAlignment(Qt::AlignCenter);
    letter->setStyleSheet(QStringLiteral("background:#8B5CF6;color:white;border-radius:18px;font-weight:700;"));
    row->addWidget(letter);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(0);
    auto* label = new QLabel(contact_.name, box);
    label->setObjectName(QStringLiteral("chosenPerson"));
    // As typed, and wrapped in its box: drawn as markup, a long name also
    // pushed the form's fields out sideways.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("font-weight:600;"));
    lines->addWidget(label);
    if (contact_.phoneNumber && !contact_.phoneNumber->isEmpty()) {
        auto* phone = new QLabel(figureInLine(*contact_.phoneNumber, box->isRightToLeft()), box);
        phone->setObjectName(QStringLiteral("chosenPersonPhone"));
        // Muted, in a shade that reads on the tint.
        phone->setStyleSheet(QStringLiteral("color:%1;").arg(
            readableTone(appColors().textSecondary, toneOver(QColor(139, 92, 246, 38), palette().color(QPalette::Window)))
                .name()));
        lines->addWidget(phone);
    }
    row->addLayout(lines, 1);
    // Another person means going through step 1 again: the wizard ends here.
    auto* change = new QPushButton(HrPageWords()("Change", "تغيير"), box);
    change->setObjectName(QStringLiteral("changePerson"));
    connect(change, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(change);
    person->parentWidget()->layout()->addWidget(box);
}

void AddEmployeeStep2Dialog::addBackButton()
{
    auto* cancel = findChild<QPushButton*>(QStringLiteral("hrDialogCancel"));
    for (int i = 0; cancel && i < layout()->count(); ++i) {
        auto* footer = qobject_cast<QBoxLayout*>(layout()->itemAt(i)->layout());
        const int at = footer ? footer->indexOf(cancel) : -1;
        if (at < 0) continue;
        auto* back = new QPushButton(HrPageWords()("Back", "رجوع"), this);
        back->setObjectName(QStringLiteral("backButton"));
        // A drawn arrow, pointing the way back in either direction (a typed one
        // lands on the wrong side of the word on a right-to-left page).
        const char16_t arrow = QGuiApplication::isRightToLeft() ? 0xe5c8 : 0xe5c4;  // arrow forward / back
        // Back ends the wizard as Cancel does: a plain word like it, so the
        // only filled button is Create Employee.
        back->setProperty("variant", QStringLiteral("text"));
        back->setIcon(MaterialIcons::icon(arrow, AppTheme::current().components.textButton.foreground, 18));
        back->setProperty("glyph", int(arrow));
        connect(back, &QPushButton::clicked, this, &QDialog::reject);
        footer->insertWidget(at, back);
        return;
    }
}

void AddEmployeeStep2Dialog::buildFields()
{
    addLineField(QStringLiteral("jobTitle"), HrPageWords()("Job Title *", "المسمى الوظيفي *"), HrPageWords()("e.g., Teacher, Accountant", "مثال: معلم، محاسب"),
                 [](const QString& t) { return t.isEmpty() ? HrPageWords()("Job title is required", "المسمى الوظيفي مطلوب") : QString(); });
    addChoice(QStringLiteral("department"), HrPageWords()("Department *", "القسم *"), HrPageWords()("Select department...", "اختر القسم..."),
              HrPageWords()("Department is required", "القسم مطلوب"));
    auto* addDepartment = new QToolButton(this);
    addDepartment->setObjectName(QStringLiteral("addDepartment"));
    addDepartment->setText(HrPageWords()("Add new department", "إضافة قسم جديد"));
    addDepartment->setIcon(MaterialIcons::icon(0xe145, QColor(0x25, 0x63, 0xEB), 18));  // add
    // Beside the drop-down, an icon named by its tooltip.
    addDepartment->setToolButtonStyle(Qt::ToolButtonIconOnly);
    addDepartment->setAccessibleName(addDepartment->text());
    addDepartment->setToolTip(HrPageWords()("Add new department", "إضافة قسم جديد"));
    // Return opens the department form rather than creating the employee.
    EnterActivates::install(addDepartment);
    connect(addDepartment, &QToolButton::clicked, this, [this] {
        QPointer<AddEmployeeStep2Dialog> self(this);
        DepartmentDialog dialog(context_, std::nullopt, this);
        if (dialog.exec() == QDialog::Accepted && self) reloadDepartments(true);
    });
    {
        // The drop-down and its add button on one row, in the drop-down's place.
        auto* choice = findChild<HrChoiceField*>(QStringLiteral("department"));
        auto* form = qobject_cast<QBoxLayout*>(choice->parentWidget()->layout());
        const int at = form->indexOf(choice);
        auto* row = new QWidget(choice->parentWidget());
        row->setObjectName(QStringLiteral("departmentRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        form->removeWidget(choice);
        line->addWidget(choice, 1);
        line->addWidget(addDepartment, 0, Qt::AlignVCenter);
        form->insertWidget(at, row);
    }
    reloadDepartments(false);
    auto* type = addChoice(QStringLiteral("employmentType"), HrPageWords()("Employment Type", "نوع التوظيف"), QString());
    type->setChoices({{HrPageWords()("Full-time", "دوام كامل"), QStringLiteral("full_time")},
                      {HrPageWords()("Part-time", "دوام جزئي"), QStringLiteral("part_time")},
                      {HrPageWords()("Contract", "عقد"), QStringLiteral("contract")}});
    type->select(std::nullopt);
    auto* manager = addChoice(QStringLiteral("manager"), HrPageWords()("Reports To", "المدير المباشر"), QString());
    std::vector<HrChoice> managers;
    for (const auto& e : EmployeeService(context_).getActiveEmployees()) managers.push_back({e.fullName(), e.id});
    manager->setChoices(managers);
    manager->select(std::nullopt);
    const QDate today = openedAt_.toLocal().toQDateTime().date();
    auto* start = addDate(QStringLiteral("startDate"), HrPageWords()("Start Date *", "تاريخ البدء *"), QDate(2000, 1, 1), today);
    start->setDate(today);
    start->setDisplayFormat(QStringLiteral("d/M/yyyy"));  // 5 March 2024 reads 5/3/2024
    addLineField(QStringLiteral("salary"), HrPageWords()("Salary (", "الراتب (") + currency_ + QStringLiteral(")"),
                 HrPageWords()("Monthly salary", "الراتب الشهري"))
        ->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
}

void AddEmployeeStep2Dialog::reloadDepartments(bool selectNewest)
{
    auto* field = findChild<HrChoiceField*>(QStringLiteral("department"));
    const auto units = OrganizationService(context_).getUnitsByType(QStringLiteral("department"));
    std::vector<HrChoice> choices;
    for (const auto& u : units) choices.push_back({u.name, u.id});
    field->setChoices(choices);
    if (!selectNewest || units.empty()) {
        if (!selectNewest) field->select(std::nullopt);
        return;
    }
    // The list is by name; the newest write wins, the later one on a tie.
    auto newest = units.begin();
    for (auto it = units.begin(); it != units.end(); ++it)
        if (it->updatedAt.value_or(sql::DateTime()).toMicrosSinceEpoch() >=
            newest->updatedAt.value_or(sql::DateTime()).toMicrosSinceEpoch())
            newest = it;
    field->select(newest->id);
}

void AddEmployeeStep2Dialog::createEmployee()
{
    if (!validate()) return;
    HireForm form;
    form.contact = contact_;
    form.jobTitle = findChild<QLineEdit*>(QStringLiteral("jobTitle"))->text();
    form.departmentId = findChild<HrChoiceField*>(QStringLiteral("department"))->value();
    form.employmentType = findChild<HrChoiceField*>(QStringLiteral("employmentType"))->value();
    form.managerId = findChild<HrChoiceField*>(QStringLiteral("manager"))->value();
    const QDate start = findChild<QDateEdit*>(QStringLiteral("startDate"))->date();
    // An untouched date keeps the moment the dialog opened; a picked one is that day's midnight.
    form.startDate = start == openedAt_.toLocal().toQDateTime().date()
                         ? openedAt_
                         : sql::DateTime::fromLocal(start.year(), start.month(), start.day());
    form.salaryText = findChild<QLineEdit*>(QStringLiteral("salary"))->text();
    form.currency = currency_;
    QPointer<AddEmployeeStep2Dialog> self(this);
    actionButton()->setEnabled(false);
    try {
        Employee employee = EmployeeHiringService(context_).hire(form);
        if (!self) return;
        created_ = std::move(employee);
        accept();
    } catch (const std::exception& error) {
        if (!self) return;
        actionButton()->setEnabled(true);
        showMessage(HrPageWords()("Error creating employee: ", "تعذر إنشاء الموظف: ") + HrServiceContext::userErrorText(error));
    }
}

}  // namespace orvo

#include "moc_add_employee_step2_dialog.cpp"
