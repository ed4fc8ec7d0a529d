#include "app/features/hr/pages/onboarding_task_dialog.h"

#include "app/features/hr/pages/hr_page_words.h"

#include "app/features/hr/pages/recruiting_page_style.h"
#include "app/features/hr/services/employee_service.h"
#include "app/features/hr/services/onboarding_service.h"

#include "app/l10n/calendar_locale.h"
#include "app/widgets/material_icons.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace orvo {

namespace {

std::optional<QDate> calendarDay(QWidget* parent, QDate initial, QDate first)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("dueDatePicker"));
    dialog.setWindowTitle(HrPageWords()("Due Date", "تاريخ الاستحقاق"));
    auto* column = new QVBoxLayout(&dialog);
    auto* calendar = new QCalendarWidget(&dialog);
    calendar->setLocale(calendarLocale());
    calendar->setDateRange(first, QDate(2100, 1, 1));
    calendar->setSelectedDate(initial);
    column->addWidget(calendar);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel | QDialogButtonBox::Ok, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(calendar, &QCalendarWidget::activated, &dialog, &QDialog::accept);
    column->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return calendar->selectedDate();
}

}  // namespace

OnboardingTaskDialog::OnboardingTaskDialog(HrServiceContext context, QWidget* parent)
    : HrFormDialog({HrPageWords()("Add Onboarding Task", "إضافة مهمة تأهيل"), QString(), HrPageWords()("Add Task", "إضافة مهمة"), QStringLiteral("task")},
                   parent),
      context_(std::move(context))
{
    setObjectName(QStringLiteral("onboardingTaskDialog"));
    employee_ = addChoice(QStringLiteral("employee"), HrPageWords()("Employee *", "الموظف *"), HrPageWords()("Select employee", "اختر الموظف"),
                          HrPageWords()("Please select an employee", "يرجى اختيار موظف"));
    checklist_ = addChoice(QStringLiteral("checklist"), HrPageWords()("Checklist *", "قائمة المراجعة *"), HrPageWords()("Select checklist", "اختر قائمة المراجعة"),
                           HrPageWords()("Please select a checklist", "يرجى اختيار قائمة مراجعة"));
    title_ = addLineField(QStringLiteral("taskTitle"), HrPageWords()("Task Title *", "عنوان المهمة *"),
                          HrPageWords()("e.g., Complete paperwork", "مثال: إكمال الأوراق"), [](const QString& text) {
                              return text.trimmed().isEmpty() ? HrPageWords()("Please enter a task title", "يرجى إدخال عنوان المهمة") : QString();
                          });
    category_ = addChoice(QStringLiteral("category"), HrPageWords()("Category", "الفئة"), QString());
    due_ = addLineField(QStringLiteral("dueDate"), HrPageWords()("Due Date", "تاريخ الاستحقاق"), HrPageWords()("Select date", "اختر التاريخ"));
    // A box to click, not to type in: the day comes from the calendar.
    due_->setReadOnly(true);
    due_->setCursor(Qt::PointingHandCursor);
    due_->installEventFilter(this);
    due_->addAction(MaterialIcons::icon(0xe935, QColor(0x6B, 0x72, 0x80), 18), QLineEdit::LeadingPosition);  // calendar_today
    clearDue_ = due_->addAction(MaterialIcons::icon(MaterialIcons::close, QColor(0x6B, 0x72, 0x80), 18),
                                QLineEdit::TrailingPosition);
    clearDue_->setToolTip(HrPageWords()("Clear", "مسح"));
    clearDue_->setVisible(false);
    connect(clearDue_, &QAction::triggered, this, &OnboardingTaskDialog::clearDueDate);
    pickDay_ = calendarDay;
    description_ = addTextArea(QStringLiteral("description"), HrPageWords()("Description", "الوصف"),
                               HrPageWords()("Task details (optional)", "تفاصيل المهمة (اختياري)"), 2);

    std::vector<HrChoice> employees;
    for (const Employee& e : EmployeeService(context_).getActiveEmployees()) employees.push_back({e.fullName(), e.id});
    employee_->setChoices(employees);
    employee_->setCurrentIndex(-1);
    std::vector<HrChoice> checklists;
    for (const OnboardingChecklist& c : OnboardingService(context_).getActiveChecklists())
        checklists.push_back({c.name, c.id});
    checklist_->setChoices(checklists);
    checklist_->setCurrentIndex(-1);
    std::vector<HrChoice> categories;
    for (const QString& c : OnboardingTask::categories) categories.push_back({HrPageWords().label(c), c});
    category_->setChoices(categories);
    category_->select(QStringLiteral("HR"));
    setSave([this] { return saveTask(); });
    setErrorText([](const std::exception& error) { return HrPageWords().failure(error); });
    setFailurePrefix(HrPageWords()("Error creating task: ", "خطأ في إنشاء المهمة: "));
}

QString OnboardingTaskDialog::saveTask()
{
    OnboardingTask t;
    t.employeeId = employee_->value().value_or(QString());
    t.checklistId = checklist_->value().value_or(QString());
    t.title = title_->text();
    t.description = description_->toPlainText();
    t.category = category_->value();
    if (dueDay_) t.dueDate = sql::DateTime::fromQDateTime(dueDay_->startOfDay());
    t.status = QStringLiteral("pending");
    t.sortOrder = 0;
    (void)OnboardingService(context_).createTask(t);
    return HrPageWords()("Task added", "تمت إضافة المهمة");
}

void OnboardingTaskDialog::selectDueDate()
{
    const QDate today = context_.now().toQDateTime().date();
    if (const auto day = pickDay_(this, dueDay_.value_or(today.addDays(7)), today)) {
        dueDay_ = *day;
        showDueDay();
    }
}

void OnboardingTaskDialog::clearDueDate()
{
    dueDay_.reset();
    showDueDay();
}

void OnboardingTaskDialog::showDueDay()
{
    due_->setText(dueDay_ ? HrPageWords().day(*dueDay_, QStringLiteral("MMM d, yyyy")) : QString());
    clearDue_->setVisible(dueDay_.has_value());
}

bool OnboardingTaskDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == due_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        selectDueDate();
        return true;
    }
    if (watched == due_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            selectDueDate();
            return true;
        }
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            clearDueDate();
            return true;
        }
    }
    return HrFormDialog::eventFilter(watched, event);
}

}  // namespace orvo

#include "moc_onboarding_task_dialog.cpp"
