/*
 * Shows the employees in a searchable card list that is read on a worker. A stack switches between
 * a loading pane, an empty text and the list, and showState picks the one to show from loading_
 * and the model's row count. setValues passes the search on to the model and starts a new read
 * only when the refresh key changes. loadEmployees numbers each read through generation_, so an
 * answer overtaken by a newer request is dropped.
 */
#include "app/features/hr/pages/employees_page.h"
#include "app/features/hr/pages/hr_page_words.h"

#include "app/features/hr/pages/employee_list_delegate.h"
#include "app/features/hr/pages/employee_list_model.h"
#include "app/features/hr/pages/hr_loading_pane.h"
#include "app/features/hr/pages/hr_worker_read.h"
#include "app/features/hr/services/employee_card_facts.h"
#include "app/features/hr/services/employee_service.h"
#include "app/features/hr/widgets/employee_avatar.h"
#include "app/widgets/enter_activates.h"
#include "app/widgets/cards_on_page.h"

#include <QLabel>
#include <QListView>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace orvo {

EmployeesPage::EmployeesPage(HrServiceContext context, QWidget* parent)
    : HrTabPage(parent), context_(std::move(context)), model_(new EmployeeListModel(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 8);
    stack_ = new QStackedWidget(this);
    auto* loadingPane = makeHrLoadingPane(stack_);
    empty_ = new QLabel(HrPageWords()("No employees found", "لم يتم العثور على موظفين"), stack_);
    empty_->setObjectName(QStringLiteral("employeesEmpty"));
    empty_->setAlignment(Qt::AlignCenter);
    list_ = new QListView(stack_);
    list_->setObjectName(QStringLiteral("employeesList"));
    list_->setModel(model_);
    delegate_ = new EmployeeListDelegate(model_, list_);
    list_->setItemDelegate(delegate_);
    connect(delegate_, &EmployeeListDelegate::avatarReady, list_->viewport(), qOverload<>(&QWidget::update));
    list_->setUniformItemSizes(true);
    showCardsOnPage(*list_);
    // Cards as wide as the list: laid out again when it narrows (a split pane).
    list_->setResizeMode(QListView::Adjust);
    list_->setMouseTracking(true);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Mouse clicks and the Enter key share this handler, so both open the row in the same way.
    const auto open = [this](const QModelIndex& index) { emit viewEmployeeRequested(model_->employeeAt(index.row())); };
    connect(list_, &QListView::clicked, this, open);
    EnterOpensCurrentRow::install(list_, open);
    // The order of adding sets the stack's indexes that showState relies on: 0 loading, 1 empty, 2
    // list.
    stack_->addWidget(loadingPane);
    stack_->addWidget(empty_);
    stack_->addWidget(list_);
    layout->addWidget(stack_);
    // Loaded once shown, so the shell's first values arrive before the read.
    QTimer::singleShot(0, this, [this] {
        // Skipped when a read has already been started, for example by a changed refresh key, so
        // the list is not read twice at the start.
        if (loads_ == 0) loadEmployees();
    });
}

void EmployeesPage::setValues(const HrPageValues& values)
{
    // The first key is only remembered, as the constructor's timer does the first read. With keys
    // 1, 1, 2 in turn, only the 2 reloads here.
    const bool reload = refreshKey_ && *refreshKey_ != values.refreshKey;
    refreshKey_ = values.refreshKey;
    // Must come before loadEmployees, which takes the search text from values() to choose the
    // photos it prepares.
    HrTabPage::setValues(values);
    model_->setSearchQuery(values.searchQuery);
    if (reload) loadEmployees();
    else showState();
}

void EmployeesPage::loadEmployees()
{
    ++loads_;
    loading_ = true;
    showState();
    // If reads 1 and 2 are both under way, generation_ is 2: the answer of 1 is ignored and the
    // loading pane stays until 2 lands.
    const int generation = ++generation_;
    struct Rows {
        std::vector<Employee> employees;
        QHash<QString, EmployeeCardFacts> facts;
        QHash<QString, QImage> avatars;  // the first screen's
    };
    const qreal dpr = devicePixelRatioF();
    // The loading pane is in front at this point and the list may not have its final height, so
    // the larger of list and page height is used.
    const int firstRows = EmployeeListDelegate::firstScreenRows(qMax(list_->height(), height()));
    // The first function runs on the worker and therefore gets its values by copy and touches no
    // widget. The second takes the answer and updates the page.
    runHrRead(
        this, context_,
        [dpr, firstRows, query = values().searchQuery.toLower()](const HrServiceContext& context) {
            // A failed read answers an empty list, which shows as no employees.
            Rows rows{EmployeeService(context).getAllEmployees(), {}, {}};
            rows.facts = EmployeeCardFactsService(context).load(rows.employees);
            // The rows land with the photos the first screen shows.
            int taken = 0;
            // Counts the rows that pass the search, with or without a photo. If eight rows fit,
            // the photos among the first eight matches are rendered here, even when fewer than
            // eight have one.
            for (const Employee& e : rows.employees) {
                if (taken == firstRows) break;
                if (!query.isEmpty() && !EmployeeListModel::matches(e, query)) continue;
                ++taken;
                if (e.photo && !e.photo->isEmpty())
                    rows.avatars.insert(e.id, EmployeeAvatar::renderImage(*e.photo, e.initials(),
                                                                          EmployeeListDelegate::avatarSize, dpr));
            }
            return rows;
        },
        [this, generation, dpr](std::optional<Rows> rows) {
            // A newer read was asked for meanwhile: its answer is the one shown.
            if (generation != generation_) return;
            // Without an answer the rows already shown are kept, yet loading still ends and
            // loaded() is still emitted.
            if (rows) {
                // Added before the rows, so the delegate already has the photos when the new rows
                // are first painted.
                delegate_->addAvatars(rows->avatars, dpr);
                setEmployeesKeepingCurrent(*list_, *model_, std::move(rows->employees), std::move(rows->facts));
            }
            loading_ = false;
            showState();
            emit loaded();
        });
}

void EmployeesPage::showState()
{
    // The row count is taken after the search, so a search without a match shows the empty text
    // too.
    if (loading_) stack_->setCurrentIndex(0);
    else stack_->setCurrentIndex(model_->rowCount() == 0 ? 1 : 2);
}

QString EmployeesPage::emptyText() const { return stack_->currentWidget() == empty_ ? empty_->text() : QString(); }

}  // namespace orvo

#include "moc_employees_page.cpp"
