#include "app/features/hr/pages/leave_management_page.h"

#include "app/features/hr/pages/hr_loading_pane.h"
#include "app/features/hr/pages/hr_page_words.h"
#include "app/features/hr/pages/hr_worker_read.h"
#include "app/features/hr/services/employee_service.h"
#include "app/features/hr/services/leave_decision_rights.h"
#include "app/features/hr/services/leave_service.h"
#include "app/features/hr/widgets/leave_calendar.h"
#include "app/l10n/bidi_text.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/theme_change.h"
#include "base/sqlite/connection.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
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

// "<type> • <dates> (<days>)" in the page's language.
QString cardDetail(const LeaveRequest& request, const QString& type, const HrPageWords& w)
{
    if (w.english)
        return type + QStringLiteral(" • ") + request.dateRange() + QStringLiteral(" (") + request.daysText() +
               QLatin1Char(')');
    const auto days = request.leaveDays();
    QString dates;
    if (!days.empty()) {
        const QString pattern = QStringLiteral("MMM d, yyyy");
        dates = w.day(*days.begin(), pattern);
        if (*days.rbegin() != *days.begin()) dates += QStringLiteral(" - ") + w.day(*days.rbegin(), pattern);
    }
    // A Latin type isolated: it took the first day's figure into its own run
    // ("Annual Leave • 4" read before "يناير").
    return sentenceStart(true) + textInLine(type, true) + QStringLiteral(" • ") + dates + QStringLiteral(" (") +
           figureInLine(QString::number(request.daysRequested, 'f', 1), true) + QStringLiteral(" يوم)");
}

// Who decides a request the user may not: her managers by name, else the
// users with people-management rights, so a card never waits on nobody.
QString decidedByText(const LeaveDecisionRights& rights, const QString& requesterId, const HrPageWords& w)
{
    const QStringList managers = rights.decidersOf(requesterId);
    if (managers.isEmpty())
        return w("Decided by the main user (people-management rights)",
                 "يبت فيه المستخدم الرئيسي (صلاحيات إدارة الموظفين)");
    return w("Decided by %1 (manager)", "يبت فيه %1 (المدير)").arg(managers.join(w(" or ", " أو ")));
}

LeaveBoard readBoard(const HrServiceContext& context, const QDate& month, bool withPending, const HrPageWords& w)
{
    LeaveService leave(context);
    LeaveBoard board;
    for (const auto& request : leave.getLeaveRequestsForMonth(month))
        if (request.isApproved()) board.leaveDays.merge(request.leaveDays());
    if (!withPending) return board;
    EmployeeService employees(context);
    const LeaveDecisionRights rights(context);
    board.pending = LeaveBoard::Pending{};
    auto& pending = *board.pending;
    const auto requests = leave.getPendingLeaveRequests();
    pending.any = !requests.empty();
    std::map<QString, std::optional<Employee>> people;
    std::map<QString, QString> types;
    for (const auto& request : requests) {
        auto person = people.find(request.employeeId);
        if (person == people.end())
            person = people.emplace(request.employeeId, employees.getEmployeeById(request.employeeId)).first;
        if (!person->second) continue;
        auto type = types.find(request.leaveTypeId);
        if (type == types.end()) {
            const auto found = leave.getLeaveTypeById(request.leaveTypeId);
            type = types.emplace(request.leaveTypeId, found ? found->name : w("Leave", "إجازة")).first;
        }
        // A reason may be private (an illness): read by the requester and by
        // those who decide, not by every colleague who sees the card.
        const bool decides = rights.mayDecideFor(request.employeeId);
        const bool own = rights.signedInEmployee() == request.employeeId;
        pending.cards.push_back({request.id, person->second->fullName(), person->second->initials(),
                                 cardDetail(request, type->second, w),
                                 decides || own ? request.reason.value_or(QString()) : QString(), decides,
                                 decides ? QString() : decidedByText(rights, request.employeeId, w),
                                 w.label(request.halfDaysText())});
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
    followTables();
}

LeaveManagementPage::~LeaveManagementPage() = default;

void LeaveManagementPage::followTables()
{
    // Requests decided or pulled elsewhere (a sync, the employee's page):
    // read again once per turn of the loop, keeping the board shown meanwhile.
    changeBatch_ = new QTimer(this);
    changeBatch_->setSingleShot(true);
    changeBatch_->setInterval(0);
    connect(changeBatch_, &QTimer::timeout, this, [this] { read(true); });
    QPointer<LeaveManagementPage> self(this);
    tableChanges_ = std::make_unique<sql::ChangeSubscription>(
        context_.database().connection().subscribe([self](const QSet<QString>& tables) {
            if (!self) return;
            if (!tables.contains(QStringLiteral("leave_requests")) && !tables.contains(QStringLiteral("leave_types")) &&
                !tables.contains(QStringLiteral("employees")))
                return;
            self->changeBatch_->start();
        }));
}

QWidget* LeaveManagementPage::buildCalendarPane()
{
    auto* pane = new QWidget(this);
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    const HrPageWords w;
    previous_ = flatButton(w("Previous", "السابق"), QStringLiteral("previousMonth"), pane);
    next_ = flatButton(w("Next", "التالي"), QStringLiteral("nextMonth"), pane);
    // Drawn chevrons, chosen again whenever the page's direction changes: the
    // page takes its window's direction only once it is placed in it, after
    // it is built (typed "‹" and "›" pointed inwards on an Arabic page).
    ThemeChange::follow(previous_, [this] { pointChevrons(); });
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
    connect(calendar_, &LeaveCalendar::monthStepRequested, this, [this](int step) {
        if (step < 0) showPreviousMonth();
        else showNextMonth();
    });
    // The grid turned its page itself (its keys): the title and the leave follow.
    connect(calendar_, &QCalendarWidget::currentPageChanged, this, [this](int year, int month) {
        if (QDate(year, month, 1) != firstOfMonth(focused_)) setFocusedDay(QDate(year, month, 1), true);
    });
    connect(calendar_, &QCalendarWidget::clicked, this, [this](const QDate& day) {
        setFocusedDay(day, firstOfMonth(day) != firstOfMonth(focused_));
    });
    return pane;
}

void LeaveManagementPage::pointChevrons()
{
    if (!previous_ || !next_) return;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    constexpr char16_t kChevronLeft = 0xe5cb, kChevronRight = 0xe5cc;
    const char16_t back = rtl ? kChevronRight : kChevronLeft, on = rtl ? kChevronLeft : kChevronRight;
    // Next carries its chevron after its label: a button lays its icon out
    // first, so it reads in the other direction.
    next_->setLayoutDirection(rtl ? Qt::LeftToRight : Qt::RightToLeft);
    previous_->setProperty("glyph", int(back));
    next_->setProperty("glyph", int(on));
    const QColor ink = AppTheme::current().scheme.onPrimary;
    previous_->setIcon(MaterialIcons::icon(back, ink, 18));
    next_->setIcon(MaterialIcons::icon(on, ink, 18));
}

void LeaveManagementPage::changeEvent(QEvent* event)
{
    HrTabPage::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) pointChevrons();
}

QWidget* LeaveManagementPage::buildPendingPane()
{
    auto* pane = new QWidget(this);
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    const HrPageWords w;
    auto* heading = new QLabel(w("Pending Requests", "الطلبات المعلقة"), pane);
    heading->setStyleSheet(QStringLiteral("font-size:16px;font-weight:600;"));
    column->addWidget(heading);
    noPending_ = new QLabel(w("No pending requests", "لا توجد طلبات معلقة"), pane);
    noPending_->setObjectName(QStringLiteral("noPendingRequests"));
    noPending_->setStyleSheet(QStringLiteral("color:#6B7280;"));
    column->addWidget(noPending_);
    cards_ = new PendingLeaveList(pane);
    column->addWidget(cards_, 1);
    connect(cards_, &PendingLeaveList::approveClicked, this, [this](int row) { (void)approve(row); });
    connect(cards_, &PendingLeaveList::rejectClicked, this, [this](int row) { (void)reject(row); });
    return pane;
}

QString LeaveManagementPage::monthTitle() const
{
    const HrPageWords w;
    if (w.english) return QLocale(QLocale::English).toString(focused_, QStringLiteral("MMMM yyyy"));
    return QLocale(QLocale::Arabic).monthName(focused_.month()) + QLatin1Char(' ') +
           figureInLine(QString::number(focused_.year()), true);
}

void LeaveManagementPage::setFocusedDay(const QDate& day, bool load)
{
    focused_ = std::clamp(day, kFirstMonth, QDate(2030, 12, 31));
    title_->setText(monthTitle());
    calendar_->setCurrentPage(focused_.year(), focused_.month());
    previous_->setEnabled(firstOfMonth(focused_) > kFirstMonth);
    next_->setEnabled(firstOfMonth(focused_) < kLastMonth);
    if (load) read(false);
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
    stack_->setCurrentIndex(0);
    read(true);
}

void LeaveManagementPage::read(bool withPending)
{
    const int generation = ++generation_;
    loading_ = true;
    // A month step that replaces a read of the pending requests reads them too.
    pendingStale_ = pendingStale_ || withPending;
    const QDate month = firstOfMonth(focused_);
    runHrRead(
        this, context_,
        [month, withPending = pendingStale_, words = HrPageWords()](const HrServiceContext& c) {
            return readBoard(c, month, withPending, words);
        },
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
    calendar_->setLeaveDays(std::move(board.leaveDays));
    if (!board.pending) return;
    pendingStale_ = false;
    cards_->setCards(std::move(board.pending->cards));
    // Requests whose employee is gone show no card, yet the list is not empty.
    noPending_->setVisible(!board.pending->any);
}

bool LeaveManagementPage::approve(int index) { return decide(index, true); }
bool LeaveManagementPage::reject(int index) { return decide(index, false); }

bool LeaveManagementPage::decide(int index, bool approve)
{
    const auto& cards = cards_->cards();
    if (index < 0 || index >= int(cards.size())) return false;
    const QString id = cards[size_t(index)].requestId;
    LeaveService leave(context_);
    try {
        if (!(approve ? leave.approveLeaveRequest(id) : leave.rejectLeaveRequest(id))) return false;
    } catch (const HrRuleError& refusal) {
        // The right changed since the cards were read: say so, and show them again.
        emit messageRequested(HrPageWords().failure(refusal));
        QTimer::singleShot(0, this, [this] { read(true); });
        return false;
    } catch (const std::exception&) {
        // Logged by the service; the card stays for another try.
        return false;
    }
    // The message shows at once; the reload lands later.
    QTimer::singleShot(0, this, [this] { read(true); });
    const HrPageWords w;
    emit messageRequested(approve ? w("Leave request approved", "تمت الموافقة على طلب الإجازة")
                                  : w("Leave request rejected", "تم رفض طلب الإجازة"));
    return true;
}

std::vector<QStringList> LeaveManagementPage::cardTexts() const { return cards_->cardTexts(); }

bool LeaveManagementPage::showsNoPendingText() const { return !noPending_->isHidden(); }

HrTabPage* makeLeaveManagementPage(const HrServiceContext& context) { return new LeaveManagementPage(context); }

}  // namespace orvo

#include "moc_leave_management_page.cpp"
