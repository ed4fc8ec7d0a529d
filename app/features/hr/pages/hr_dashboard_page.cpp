/*
 * Shows staff figures and recent employees, read in the background and swapped in when ready. The
 * constructor builds a two-page stack, loading pane and content, and leaves the first load to the
 * event loop. Loads asked for and quiet re-reads after a table change both go through read(),
 * which stamps itself with a new generation_ number and drops an answer that is no longer the
 * newest. An accepted answer fills stats_ and recent_, rebuilds the cards, sizes the list and
 * turns the stack to the content.
 */
#include "app/features/hr/pages/hr_dashboard_page.h"

#include "app/features/hr/pages/employee_list_delegate.h"
#include "app/features/hr/pages/employee_list_model.h"
#include "app/features/hr/pages/hr_loading_pane.h"
#include "app/features/hr/pages/hr_page_words.h"
#include "app/features/hr/pages/hr_worker_read.h"
#include "app/features/hr/services/employee_card_facts.h"
#include "app/features/hr/services/employee_service.h"
#include "app/features/hr/services/hr_dashboard_service.h"
#include "app/theme/muted_ink.h"
#include "app/features/hr/widgets/stat_card_widget.h"
#include "app/widgets/enter_activates.h"
#include "base/sqlite/connection.h"
#include "app/widgets/cards_on_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QScrollArea>
#include <QShortcut>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace orvo {

namespace {

// The figure's sign stays before its digits on an Arabic card: the bidi
// rules would carry a leading "+" or "-" to the far side of the number.
QString monthlyChangeText(const HrDashboardStats& s, const HrPageWords& words)
{
    if (words.english) return s.monthlyChangeText();
    if (s.monthlyChange == 0) return QStringLiteral("لا تغيير هذا الشهر");
    const QString figure = s.monthlyChange > 0 ? QStringLiteral("+%1").arg(s.monthlyChange)
                                               : QString::number(s.monthlyChange);
    // U+2066 opens a left-to-right isolate and U+2069 closes it, so just the figure is held in
    // that order and the Arabic words after it keep theirs.
    return QStringLiteral("\u2066") + figure + QStringLiteral("\u2069 هذا الشهر");
}

}  // namespace

HrDashboardPage::HrDashboardPage(HrServiceContext context, QWidget* parent)
    : HrTabPage(parent), context_(std::move(context)), recent_(new EmployeeListModel(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    auto* loadingPane = makeHrLoadingPane(stack_);
    auto* scroll = new QScrollArea(stack_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(12);
    cardRow_ = new QWidget(content);
    auto* row = new QHBoxLayout(cardRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    column->addWidget(cardRow_);
    const HrPageWords words;
    auto* heading = new QLabel(words("Recent Employees", "أحدث الموظفين"), content);
    heading->setStyleSheet(QStringLiteral("font-size:16px;font-weight:600;"));
    column->addWidget(heading);
    noEmployees_ = new QLabel(words("No employees yet", "لا يوجد موظفون بعد"), content);
    noEmployees_->setObjectName(QStringLiteral("noEmployees"));
    noEmployees_->setStyleSheet(mutedSheet(QStringLiteral("color:palette(placeholder-text);")));
    column->addWidget(noEmployees_);
    list_ = new QListView(content);
    list_->setModel(recent_);
    list_->setItemDelegate(new EmployeeListDelegate(recent_, list_));
    showCardsOnPage(*list_);
    // Cards as wide as the list: laid out again when it narrows (a split pane).
    list_->setResizeMode(QListView::Adjust);
    // The list shows no bar of its own: read() makes it as tall as its rows, and the scroll area
    // around the whole content does the scrolling.
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const auto open = [this](const QModelIndex& index) { emit viewEmployeeRequested(recent_->employeeAt(index.row())); };
    connect(list_, &QListView::clicked, this, open);
    EnterOpensCurrentRow::install(list_, open);
    column->addWidget(list_);
    column->addStretch(1);
    scroll->setWidget(content);
    // read() turns the stack by number, so the order counts: the loading pane is 0 and the content
    // 1.
    stack_->addWidget(loadingPane);
    stack_->addWidget(scroll);
    layout->addWidget(stack_);
    // The desktop's pull to refresh: F5 anywhere on the page loads anew.
    auto* refresh = new QShortcut(QKeySequence::Refresh, this);
    refresh->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QShortcut::activated, this, &HrDashboardPage::loadDashboardData);
    // The first load waits for the event loop. If loadDashboardData() was called before then,
    // loads_ is no longer 0 and a second read is spared.
    QTimer::singleShot(0, this, [this] {
        if (loads_ == 0) loadDashboardData();
    });
    followTables();
}

// The unique_ptr to sql::ChangeSubscription needs the complete type to destroy it, and the header
// only forward-declares that class, so the destructor is defined here.
HrDashboardPage::~HrDashboardPage() = default;

void HrDashboardPage::followTables()
{
    // Staff and leave pulled by a sync or changed on another page count at
    // once, read again once per turn of the loop with the figures kept shown.
    auto* batch = new QTimer(this);
    batch->setSingleShot(true);
    // Starting a running single-shot timer restarts it, so three notices in one turn still end in
    // one read(false).
    batch->setInterval(0);
    connect(batch, &QTimer::timeout, this, [this] { read(false); });
    // The callback holds the timer weakly and not the page. The timer is the page's child: once it
    // is gone the guard is null and a late notice does nothing.
    QPointer<QTimer> guard(batch);
    tableChanges_ = std::make_unique<sql::ChangeSubscription>(
        context_.database().connection().subscribe([guard](const QSet<QString>& tables) {
            if (guard && (tables.contains(QStringLiteral("leave_requests")) ||
                          tables.contains(QStringLiteral("employees"))))
                guard->start();
        }));
}

void HrDashboardPage::setValues(const HrPageValues& values)
{
    // The first key is just remembered, since the constructor has already queued the first load.
    // Keys 4, 4, 5 thus reload once, at the 5.
    const bool reload = refreshKey_ && *refreshKey_ != values.refreshKey;
    refreshKey_ = values.refreshKey;
    HrTabPage::setValues(values);
    if (reload) loadDashboardData();
}

void HrDashboardPage::loadDashboardData() { read(true); }

void HrDashboardPage::read(bool showLoading)
{
    // A quiet read after a change elsewhere is no load asked for.
    if (showLoading) {
        ++loads_;
        stack_->setCurrentIndex(0);
    }
    loading_ = true;
    // With reads 1 and 2 both under way generation_ is 2: answer 1 is dropped whether it lands
    // before or after answer 2, and touches neither loading_ nor the stack.
    const int generation = ++generation_;
    struct Figures {
        std::optional<HrDashboardStats> stats;
        std::vector<Employee> recent;
        QHash<QString, EmployeeCardFacts> facts;
    };
    runHrRead(
        this, context_,
        [](const HrServiceContext& context) {
            // Both services answer neutral values on their own failure.
            Figures figures{HrDashboardService(context).getDashboardStats(),
                            EmployeeService(context).getRecentEmployees(), {}};
            // The facts are looked up for the employees just fetched, so this has to follow the
            // list.
            figures.facts = EmployeeCardFactsService(context).load(figures.recent);
            return figures;
        },
        [this, generation](std::optional<Figures> figures) {
            // A newer read was asked for meanwhile: its answer is the one shown.
            if (generation != generation_) return;
            // Without figures the earlier cards and rows stay, but the steps below still run, or
            // the loading pane would stay up.
            if (figures) {
                stats_ = std::move(figures->stats);
                setEmployeesKeepingCurrent(*list_, *recent_, std::move(figures->recent), std::move(figures->facts));
                buildCards();
            }
            noEmployees_->setVisible(recent_->rowCount() == 0);
            list_->setVisible(recent_->rowCount() > 0);
            list_->setFixedHeight(recent_->rowCount() * EmployeeListDelegate::rowHeight + 4);
            loading_ = false;
            // Done for quiet reads as well: one may have overtaken a load that put the loading
            // pane up, and that load's own answer is dropped.
            stack_->setCurrentIndex(1);
            emit loaded();
        });
}

void HrDashboardPage::buildCards()
{
    auto* row = static_cast<QHBoxLayout*>(cardRow_->layout());
    // The old cards are deleted at once and leave the layout with that, so a second answer
    // replaces the four cards rather than adding four more.
    qDeleteAll(cardRow_->findChildren<StatCardWidget*>(Qt::FindDirectChildrenOnly));
    cardRow_->setVisible(stats_.has_value());
    if (!stats_) return;
    const HrDashboardStats& s = *stats_;
    const HrPageWords words;
    // No change is no bad news: a level grey badge, not a red arrow down.
    const auto trend = s.monthlyChange > 0   ? StatCardWidget::Trend::up
                       : s.monthlyChange < 0 ? StatCardWidget::Trend::down
                                             : StatCardWidget::Trend::level;
    row->addWidget(new StatCardWidget(words("Total Employees", "إجمالي الموظفين"), QString::number(s.totalEmployees),
                                      monthlyChangeText(s, words), trend, cardRow_), 1);
    row->addWidget(new StatCardWidget(words("Active Employees", "الموظفون النشطون"), QString::number(s.activeEmployees),
                                      std::nullopt, true, false, cardRow_), 1);
    row->addWidget(new StatCardWidget(words("On Leave", "في إجازة"), QString::number(s.onLeaveEmployees), std::nullopt,
                                      true, false, cardRow_), 1);
    row->addWidget(new StatCardWidget(words("Pending Requests", "الطلبات المعلقة"),
                                      QString::number(s.pendingLeaveRequests), std::nullopt, true,
                                      s.pendingLeaveRequests > 0, cardRow_), 1);
}

// Looked up afresh among the row's children. buildCards() deletes these widgets on the next
// answer, so the pointers are not for keeping.
QList<StatCardWidget*> HrDashboardPage::cards() const
{
    return cardRow_->findChildren<StatCardWidget*>(Qt::FindDirectChildrenOnly);
}

}  // namespace orvo

#include "moc_hr_dashboard_page.cpp"
