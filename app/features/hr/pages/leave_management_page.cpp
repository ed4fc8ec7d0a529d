#include "app/features/hr/pages/leave_management_page.h"

#include "app/features/hr/pages/hr_loading_pane.h"
#include "app/features/hr/pages/hr_worker_read.h"
#include "app/features/hr/services/employee_service.h"
#include "app/features/hr/services/leave_service.h"
#include "app/features/hr/widgets/employee_avatar.h"
#include "app/features/hr/widgets/leave_calendar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace orvo {

namespace {

const QDate kFirstMonth(2020, 1, 1);
const QDate kLastMonth(2030, 12, 1);

QDate firstOfMonth(const QDate& day) { return QDate(day.year(), day.month(), 1); }

LeaveBoard readBoard(const HrServiceContext& context, const QDate& month)
{
    LeaveService leave(context);
    EmployeeService employees(context);
    LeaveBoard board;
    board.approved = leave.getLeaveRequestsForMonth(month);
    board.pendingRequests = leave.getPendingLeaveRequests();
    std::map<QString, std::optional<Employee>> people;
    std::map<QString, QString> types;
    for (const auto& request : board.pendingRequests) {
        auto person = people.find(request.employeeId);
        if (person == people.end())
            person = people.emplace(request.employeeId, employees.getEmployeeById(request.employeeId)).first;
        if (!person->second) continue;
        auto type = types.find(request.leaveTypeId);
        if (type == types.end()) {
            const auto found = leave.getLeaveTypeById(request.leaveTypeId);
            type = types.emplace(request.leaveTypeId, found ? found->name : QStringLiteral("Leave")).first;
        }
        board.pendingCards.push_back({request, person->second->fullName(), person->second->initials(), type->second});
    }
    return board;
}

QPushButton* flatButton(const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

LeaveManagementPage::LeaveManagementPage(HrServiceContext context, QWidget* parent)
    : HrTabPage(parent), context_(std::move(context))
{
    setObjectName(QStringLiteral("leaveManagementPage"));
    const QDate today = context_.now().toQDateTime().date();
    focused_ = std::clamp(today, kFirstMonth, QDate(2030, 12, 31));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    auto* loadingPane = makeHrLoadingPane(stack_);
    auto* content = new QWidget(stack_);
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(16);
    row->addWidget(buildCalendarPane(), 2);
    row->addWidget(buildPendingPane(), 1);
    stack_->addWidget(loadingPane);
    stack_->addWidget(content);
    layout->addWidget(stack_);
    calendar_->setToday(today);
    calendar_->setSelectedDate(focused_);
    setFocusedDay(focused_, false);
    QTimer::singleShot(0, this, [this] {
        if (generation_ == 0) reload();
    });
}

QWidget* LeaveManagementPage::buildCalendarPane()
{
    auto* pane = new QWidget(this);
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    previous_ = flatButton(QStringLiteral("‹  Previous"), QStringLiteral("previousMonth"), pane);
    next_ = flatButton(QStringLiteral("Next  ›"), QStringLiteral("nextMonth"), pane);
    title_ = new QLabel(pane);
    title_->setObjectName(QStringLiteral("monthTitle"));
    title_->setAlignment(Qt::AlignCenter);
    title_->setStyleSheet(QStringLiteral("font-size:18px;font-weight:600;"));
    bar->addWidget(previous_);
    bar->addWidget(title_, 1);
    bar->addWidget(next_);
    column->addLayout(bar);
    calendar_ = new LeaveCalendar(pane);
    // The title above names the month; a second bar in the grid would page
    // it away from the loaded month.
    calendar_->setNavigationBarVisible(false);
    column->addWidget(calendar_, 1);
    connect(previous_, &QPushButton::clicked, this, &LeaveManagementPage::showPreviousMonth);
    connect(next_, &QPushButton::clicked, this, &LeaveManagementPage::showNextMonth);
    // A day picked from a neighbouring month moves to that month, and its
    // leave is read: the dots always belong to the month shown.
    connect(calendar_, &QCalendarWidget::clicked, this, [this](const QDate& day) {
        setFocusedDay(day, firstOfMonth(day) != firstOfMonth(focused_));
    });
    return pane;
}

QWidget* LeaveManagementPage::buildPendingPane()
{
    auto* pane = new QWidget(this);
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QLabel(QStringLiteral("Pending Requests"), pane);
    heading->setStyleSheet(QStringLiteral("font-size:16px;font-weight:600;"));
    column->addWidget(heading);
    noPending_ = new QLabel(QStringLiteral("No pending requests"), pane);
    noPending_->setObjectName(QStringLiteral("noPendingRequests"));
    noPending_->setStyleSheet(QStringLiteral("color:#6B7280;"));
    column->addWidget(noPending_);
    auto* scroll = new QScrollArea(pane);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cardsHost_ = new QWidget(scroll);
    cards_ = new QVBoxLayout(cardsHost_);
    cards_->setContentsMargins(0, 0, 0, 0);
    cards_->setSpacing(8);
    cards_->addStretch(1);
    scroll->setWidget(cardsHost_);
    column->addWidget(scroll, 1);
    return pane;
}

QString LeaveManagementPage::monthTitle() const
{
    return QLocale(QLocale::English).toString(focused_, QStringLiteral("MMMM yyyy"));
}

void LeaveManagementPage::setFocusedDay(const QDate& day, bool load)
{
    focused_ = std::clamp(day, kFirstMonth, QDate(2030, 12, 31));
    title_->setText(monthTitle());
    calendar_->setCurrentPage(focused_.year(), focused_.month());
    previous_->setEnabled(firstOfMonth(focused_) > kFirstMonth);
    next_->setEnabled(firstOfMonth(focused_) < kLastMonth);
    if (load) reload();
}

void LeaveManagementPage::showPreviousMonth()
{
    if (firstOfMonth(focused_) <= kFirstMonth) return;
    setFocusedDay(firstOfMonth(focused_).addMonths(-1), true);
}

void LeaveManagementPage::showNextMonth()
{
    if (firstOfMonth(focused_) >= kLastMonth) return;
    setFocusedDay(firstOfMonth(focused_).addMonths(1), true);
}

void LeaveManagementPage::reload()
{
    const int generation = ++generation_;
    loading_ = true;
    stack_->setCurrentIndex(0);
    const QDate month = firstOfMonth(focused_);
    runHrRead(
        this, context_, [month](const HrServiceContext& c) { return readBoard(c, month); },
        [this, generation](std::optional<LeaveBoard> board) {
            if (generation != generation_) return;
            // A failed load keeps what was shown.
            if (board) applyBoard(std::move(*board));
            loading_ = false;
            stack_->setCurrentIndex(1);
            emit loaded();
        });
}

void LeaveManagementPage::applyBoard(LeaveBoard board)
{
    board_ = std::move(board);
    std::set<QDate> days;
    for (const auto& request : board_.approved)
        if (request.isApproved()) days.merge(request.leaveDays());
    calendar_->setLeaveDays(std::move(days));
    while (cards_->count() > 1) {
        auto* item = cards_->takeAt(0);
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < int(board_.pendingCards.size()); ++i) cards_->insertWidget(i, buildCard(i));
    // Requests whose employee is gone show no card, yet the list is not empty.
    noPending_->setVisible(board_.pendingRequests.empty());
}

QWidget* LeaveManagementPage::buildCard(int index)
{
    const auto& pending = board_.pendingCards[size_t(index)];
    auto* card = new QFrame(cardsHost_);
    card->setObjectName(QStringLiteral("pendingLeaveCard"));
    card->setStyleSheet(QStringLiteral("#pendingLeaveCard{border:1px solid #E5E7EB;border-radius:10px;}"));
    auto* column = new QVBoxLayout(card);
    auto* top = new QHBoxLayout;
    auto* avatar = new QLabel(card);
    avatar->setPixmap(EmployeeAvatar::render({}, pending.initials, 36, devicePixelRatioF()));
    top->addWidget(avatar);
    auto* texts = new QVBoxLayout;
    auto* name = new QLabel(pending.employeeName, card);
    name->setStyleSheet(QStringLiteral("font-weight:600;"));
    auto* line = new QLabel(pending.leaveTypeName + QStringLiteral(" • ") + pending.request.dateRange() +
                                QStringLiteral(" (") + pending.request.daysText() + QLatin1Char(')'),
                            card);
    line->setWordWrap(true);
    line->setStyleSheet(QStringLiteral("color:#6B7280;"));
    texts->addWidget(name);
    texts->addWidget(line);
    top->addLayout(texts, 1);
    auto* badge = new QLabel(QStringLiteral("Pending"), card);
    badge->setStyleSheet(
        QStringLiteral("color:#C2410C;background:#FFEDD5;border-radius:8px;padding:2px 8px;font-size:11px;"));
    top->addWidget(badge, 0, Qt::AlignTop);
    column->addLayout(top);
    if (pending.request.reason && !pending.request.reason->isEmpty()) {
        auto* reason = new QLabel(*pending.request.reason, card);
        reason->setObjectName(QStringLiteral("leaveReason"));
        reason->setWordWrap(true);
        column->addWidget(reason);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* rejectButton = flatButton(QStringLiteral("Reject"), QStringLiteral("rejectLeave"), card);
    auto* approveButton = flatButton(QStringLiteral("Approve"), QStringLiteral("approveLeave"), card);
    approveButton->setStyleSheet(
        QStringLiteral("background:#8B5CF6;color:white;border:none;border-radius:6px;padding:6px 14px;"));
    buttons->addWidget(rejectButton);
    buttons->addWidget(approveButton);
    column->addLayout(buttons);
    connect(rejectButton, &QPushButton::clicked, this, [this, index] { (void)reject(index); });
    connect(approveButton, &QPushButton::clicked, this, [this, index] { (void)approve(index); });
    return card;
}

bool LeaveManagementPage::approve(int index) { return decide(index, true); }
bool LeaveManagementPage::reject(int index) { return decide(index, false); }

bool LeaveManagementPage::decide(int index, bool approve)
{
    if (index < 0 || index >= int(board_.pendingCards.size())) return false;
    const QString id = board_.pendingCards[size_t(index)].request.id;
    LeaveService leave(context_);
    try {
        if (!(approve ? leave.approveLeaveRequest(id) : leave.rejectLeaveRequest(id))) return false;
    } catch (const std::exception&) {
        // Logged by the service; the card stays for another try.
        return false;
    }
    // The message shows at once; the reload lands later.
    QTimer::singleShot(0, this, &LeaveManagementPage::reload);
    emit messageRequested(approve ? QStringLiteral("Leave request approved") : QStringLiteral("Leave request rejected"));
    return true;
}

std::vector<QStringList> LeaveManagementPage::cardTexts() const
{
    std::vector<QStringList> texts;
    for (int i = 0; i < cards_->count(); ++i) {
        auto* card = cards_->itemAt(i)->widget();
        if (!card) continue;
        QStringList lines;
        for (auto* label : card->findChildren<QLabel*>())
            if (!label->text().isEmpty()) lines << label->text();
        texts.push_back(lines);
    }
    return texts;
}

bool LeaveManagementPage::showsNoPendingText() const { return !noPending_->isHidden(); }

HrTabPage* makeLeaveManagementPage(const HrServiceContext& context) { return new LeaveManagementPage(context); }

}  // namespace orvo

#include "moc_leave_management_page.cpp"
