#include "app/features/hr/pages/attendance_events_view.h"

#include "app/features/hr/pages/hr_loading_pane.h"
#include "app/features/hr/pages/hr_worker_read.h"
#include "app/features/hr/services/employee_attendance_service.h"
#include "app/features/hr/services/employee_service.h"
#include "app/features/hr/widgets/employee_avatar.h"
#include "app/l10n/app_localizations.h"
#include "app/widgets/enhanced_snack_bar.h"

#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace orvo {

namespace {

const QString kAll = QStringLiteral("all");

bool inEnglish() { return AppLocalizations::of().localeName() == QLatin1String("en"); }

QString attendanceText(const char* english, const char* arabic)
{
    return QString::fromUtf8(inEnglish() ? english : arabic);
}

// The engine's name of the kind in English; its Arabic otherwise.
QString eventKind(EventType type)
{
    if (inEnglish()) return eventTypeName(type);
    switch (type) {
    case EventType::oneTime: return QStringLiteral("مرة واحدة");
    case EventType::recurring: return QStringLiteral("متكرر");
    case EventType::scheduledInterval: return QStringLiteral("فترة مجدولة");
    }
    return eventTypeName(type);
}

constexpr int kBadge = 32;

}  // namespace

AttendanceEventsView::AttendanceEventsView(HrServiceContext context, QWidget* parent)
    : QWidget(parent), context_(std::move(context))
{
    setObjectName(QStringLiteral("attendanceEventsView"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(16, 12, 16, 12);
    selector_ = new QComboBox(this);
    selector_->setObjectName(QStringLiteral("attendanceEmployee"));
    selector_->addItem(attendanceText("All Employees", "جميع الموظفين"), kAll);
    root->addWidget(selector_);
    stack_ = new QStackedWidget(this);
    auto* loadingPane = makeHrLoadingPane(stack_);
    auto* listPane = new QWidget(stack_);
    auto* column = new QVBoxLayout(listPane);
    column->setContentsMargins(0, 0, 0, 0);
    list_ = new QListWidget(listPane);
    list_->setObjectName(QStringLiteral("attendanceList"));
    list_->setSpacing(4);
    list_->setIconSize(QSize(kBadge, kBadge));
    column->addWidget(list_, 1);
    create_ = new QPushButton(attendanceText("Create Work Schedule Event", "إنشاء حدث جدول العمل"), listPane);
    create_->setObjectName(QStringLiteral("createWorkScheduleEvent"));
    column->addWidget(create_, 0, Qt::AlignCenter);
    stack_->addWidget(loadingPane);
    stack_->addWidget(listPane);
    root->addWidget(stack_, 1);

    connect(selector_, &QComboBox::currentIndexChanged, this,
            [this](int index) { select(selector_->itemData(index).toString()); });
    // A tap on an employee's line chooses that employee.
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const QString id = item->data(Qt::UserRole).toString();
        if (!id.isEmpty()) select(id);
    });
    connect(create_, &QPushButton::clicked, this, [this] {
        const QString id = selector_->currentData().toString();
        WorkScheduleProblem problem = WorkScheduleProblem::none;
        (void)EmployeeAttendanceService(context_).createWorkScheduleEvent(id, context_.now(), &problem);
        showEvents(id);
        // A press that made nothing says why, instead of leaving the list as it was.
        if (problem != WorkScheduleProblem::none)
            EnhancedSnackBar::showError(
                this, EmployeeAttendanceService::problemText(problem, AppLocalizations::of().localeName() != "en"));
    });
    runHrRead(
        this, context_, [](const HrServiceContext& c) { return EmployeeService(c).getActiveEmployees(); },
        [this](std::optional<std::vector<Employee>> employees) {
            if (employees) employees_ = std::move(*employees);
            for (const auto& e : employees_) selector_->addItem(e.fullName(), e.id);
            loading_ = false;
            stack_->setCurrentIndex(1);
            showEmployees();
        });
}

void AttendanceEventsView::select(const QString& employeeId)
{
    const int index = selector_->findData(employeeId);
    if (index >= 0 && index != selector_->currentIndex()) return selector_->setCurrentIndex(index);
    if (employeeId == kAll) return showEmployees();
    showEvents(employeeId);
}

void AttendanceEventsView::showEmployees()
{
    list_->clear();
    create_->hide();
    const QString noSchedule = attendanceText("No schedule defined", "لا يوجد جدول محدد");
    // Forward points the way the page reads.
    const QString forward = inEnglish() ? QStringLiteral("  ›") : QStringLiteral("  ‹");
    const qreal dpr = list_->devicePixelRatioF();
    for (const auto& e : employees_) {
        auto* item = new QListWidgetItem(QIcon(EmployeeAvatar::render({}, e.initials(), kBadge, dpr)),
                                         e.fullName() + QLatin1Char('\n') + e.workSchedule.value_or(noSchedule) + forward,
                                         list_);
        item->setData(Qt::UserRole, e.id);
    }
}

void AttendanceEventsView::showEvents(const QString& employeeId)
{
    list_->clear();
    if (employeeId.isEmpty()) {
        create_->hide();
        new QListWidgetItem(attendanceText("Invalid employee ID", "معرف الموظف غير صالح"), list_);
        return;
    }
    const auto events = EmployeeAttendanceService(context_).getEmployeeAttendanceEvents(employeeId);
    for (const auto& event : events)
        new QListWidgetItem(event.name + QStringLiteral("  (") + eventKind(event.eventType) +
                                QStringLiteral(")\n") + event.description.value_or(QString()),
                            list_);
    if (events.empty())
        new QListWidgetItem(attendanceText("No attendance events found", "لم يتم العثور على أحداث حضور"), list_);
    create_->setVisible(events.empty());
}

QStringList AttendanceEventsView::shownLines() const
{
    QStringList lines;
    for (int i = 0; i < list_->count(); ++i) lines << list_->item(i)->text();
    return lines;
}

}  // namespace orvo

#include "moc_attendance_events_view.cpp"
