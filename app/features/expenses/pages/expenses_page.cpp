/*
 * Builds the expenses page and keeps its lists fresh. An outer stack holds the loading view and
 * the main view; the main view has a header above an inner stack of the list, three empty views
 * and the reports. load() takes a snapshot of the proxy's arrangement and the reports' options,
 * has both lists read and prepared against it, and hands the results to the proxy and the reports.
 * Each read takes a number from loadGeneration_, and a result that is no longer the newest is
 * dropped. The constructor builds the views first, then applies the stored preferences, then
 * starts the first load.
 */
#include "app/features/expenses/pages/expenses_page.h"
#include "app/widgets/cards_on_page.h"

#include "app/core/app_logger.h"
#include "app/core/preferences.h"
#include "app/data/app_database.h"
#include "app/data/queries/table_change_follower.h"
#include "app/features/expenses/services/expense_service.h"
#include "app/features/expenses/widgets/expense_card_delegate.h"
#include "app/features/expenses/widgets/expense_reports_view.h"
#include "app/features/expenses/widgets/expenses_filter_popup.h"
#include "app/features/expenses/widgets/expenses_list_view.h"
#include "app/l10n/app_localizations.h"
#include "app/theme/app_theme.h"
#include "app/utils/while_alive.h"
#include "app/widgets/material_icons.h"
#include "app/theme/muted_ink.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

const QString kGroupingKey = QStringLiteral("expense_grouping_type");
const QString kSortKey = QStringLiteral("expense_sort_order");

// The stored index, when it is a whole number in [0, last]; throws otherwise.
std::optional<int> storedIndex(const QString& key, int last)
{
    const QVariant value = Preferences::open()->value(key);
    // A key that was never stored is no error: the caller then leaves the proxy's own default in
    // place.
    if (!value.isValid()) return std::nullopt;
    bool ok = false;
    // Read through text, so a number stored as a string is accepted too. With last = 3, "3"
    // passes, while "4", "-1" and "abc" throw.
    const int index = value.toString().toInt(&ok);
    if (!ok) throw std::runtime_error("not an integer: " + value.toString().toStdString());
    if (index < 0 || index > last) throw std::runtime_error("out of range: " + std::to_string(index));
    return index;
}

// A read of both lists as the worker leaves it for the UI thread. Moved,
// never copied: a future hands a copyable result on by copying it, there.
struct PreparedExpenses {
    // Declaring the other constructors removes the implicit default one, which load() needs to
    // start from an empty result.
    PreparedExpenses() = default;
    PreparedExpenses(PreparedExpenses&&) = default;
    PreparedExpenses& operator=(PreparedExpenses&&) = default;
    PreparedExpenses(const PreparedExpenses&) = delete;
    PreparedExpenses& operator=(const PreparedExpenses&) = delete;

    ExpensesProxy::Lists lists;
    ExpenseReportsView::Prepared forReports;
};

}  // namespace

ExpensesPage::ExpensesPage(AppDatabase& db, ExpensesPagePrompts prompts, QWidget* parent)
    : QWidget(parent), db_(db), prompts_(std::move(prompts)),
      english_(AppLocalizations::of(parent).localeName() == QLatin1String("en"))
{
    setObjectName(QStringLiteral("expensesPage"));
    setLayoutDirection(english_ ? Qt::LeftToRight : Qt::RightToLeft);
    proxy_ = new ExpensesProxy(this);
    // Set before the first load, since the language is part of the arrangement the worker prepares
    // under.
    proxy_->setEnglish(english_);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    pages_ = new QStackedWidget(this);
    outer->addWidget(pages_);

    loadingView_ = new QWidget(pages_);
    auto* loadingColumn = new QVBoxLayout(loadingView_);
    auto* loadingText = new QLabel(t("Loading expenses...", "جاري تحميل المصروفات..."), loadingView_);
    loadingText->setAlignment(Qt::AlignCenter);
    loadingColumn->addStretch();
    loadingColumn->addWidget(loadingText);
    loadingColumn->addStretch();
    pages_->addWidget(loadingView_);

    mainView_ = new QWidget(pages_);
    auto* column = new QVBoxLayout(mainView_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // buildHeader() runs before the constructor assigns content_, list_ and reports_, so it cannot
    // use them while it builds.
    column->addWidget(buildHeader());
    content_ = new QStackedWidget(mainView_);
    list_ = new ExpensesListView(proxy_, content_);
    showCardsOnPage(*list_);
    content_->addWidget(list_);
    content_->addWidget(buildEmptyView(0xe25c, t("No expenses recorded yet", "لم يتم تسجيل مصروفات بعد"),
                                       t("Tap the + button to add your first expense", "اضغط على زر + لإضافة أول مصروف"),
                                       QStringLiteral("empty")));
    content_->addWidget(buildEmptyView(0xe872, t("No deleted expenses", "لا توجد مصروفات محذوفة"),
                                       t("Deleted expenses will appear here when you delete them",
                                         "ستظهر المصروفات المحذوفة هنا عند حذفها"),
                                       QStringLiteral("emptyDeleted")));
    // The empty second text makes buildEmptyView() leave out the lower label.
    content_->addWidget(buildEmptyView(0xea76, t("No results", "لا توجد نتائج"), QString(), QStringLiteral("emptySearch")));
    // The clock is passed as a function, not as a time, so the view can ask for the present moment
    // whenever it needs it. load() reads this view's options, so it must exist before the first
    // load.
    reports_ = new ExpenseReportsView(english_, &QDateTime::currentDateTime, content_);
    content_->addWidget(reports_);
    column->addWidget(content_, 1);
    pages_->addWidget(mainView_);

    // These signals carry titles and ids, not row numbers, so they still fit after a reload has
    // moved the rows.
    ExpenseCardDelegate* cards = list_->cardDelegate();
    connect(cards, &ExpenseCardDelegate::headerTapped, this, [this](const QString& title) { proxy_->toggleCollapsed(title); });
    connect(cards, &ExpenseCardDelegate::cardTapped, this, [this](const QString& id) { proxy_->toggleExpanded(id); });
    connect(cards, &ExpenseCardDelegate::actionPressed, this,
            [this](const QString& id, ExpenseCardAction action) { onAction(id, int(action)); });
    // Reloading, searching and regrouping reset the model and so refresh the chrome. Paging and
    // folding only add or drop rows and do not come through here.
    connect(proxy_, &QAbstractItemModel::modelReset, this, &ExpensesPage::refreshChrome);

    // Goes before the load, which copies the arrangement. Were the grouping changed afterwards,
    // the worker's groups would no longer fit and setLists() would arrange everything again on the
    // UI thread.
    loadPreferences();
    loadExpenses();
    // Rows a sync brings (another device's edit, a merge of two) are read
    // again while the page is open: a card left as it was showed the old
    // values, and editing it wrote them back over the other device's change.
    TableChangeFollower::follow(db_.connection(), this, {QStringLiteral("expenses")}, [this] { load(true); });
}

ExpensesPage::~ExpensesPage()
{
    // Closed here while the members are still alive; the child widgets go later, in the QWidget
    // base destructor.
    closeFilterPopup();
}

QString ExpensesPage::t(const char* english, const char* arabic) const
{
    // The Arabic literals hold UTF-8 bytes, so both texts are decoded as such.
    return english_ ? QString::fromUtf8(english) : QString::fromUtf8(arabic);
}

QWidget* ExpensesPage::buildEmptyView(char16_t icon, const QString& title, const QString& line, const QString& name)
{
    auto* view = new QWidget(content_);
    view->setObjectName(name);
    auto* column = new QVBoxLayout(view);
    // This stretch and the one at the end share the spare height, which keeps the block in the
    // middle.
    column->addStretch();
    auto* picture = new QLabel(view);
    picture->setPixmap(MaterialIcons::pixmap(icon, palette().color(QPalette::PlaceholderText), 64));
    picture->setAlignment(Qt::AlignCenter);
    column->addWidget(picture);
    auto* heading = new QLabel(title, view);
    // The heading's object name comes from the view's: "empty" gives "emptyTitle".
    heading->setObjectName(name + QStringLiteral("Title"));
    heading->setAlignment(Qt::AlignCenter);
    heading->setStyleSheet(QStringLiteral("font-size:18px;font-weight:600;"));
    column->addWidget(heading);
    if (!line.isEmpty()) {
        auto* sub = new QLabel(line, view);
        sub->setAlignment(Qt::AlignCenter);
        sub->setStyleSheet(mutedSheet(QStringLiteral("color:palette(placeholder-text);")));
        column->addWidget(sub);
    }
    column->addStretch();
    return view;
}

void ExpensesPage::loadPreferences()
{
    // Each preference has its own try, so a bad value costs only itself: a stored grouping of "7"
    // is logged and the grouping stays as it was, while the sort order is still read.
    try {
        // 3 is the last ExpenseGroupingType, as 1 below is the last ExpenseSortOrder. The limit
        // keeps the cast within the enum and must grow with it.
        if (const auto index = storedIndex(kGroupingKey, 3)) proxy_->setGrouping(ExpenseGroupingType(*index));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error loading grouping preference"), error);
    }
    try {
        if (const auto index = storedIndex(kSortKey, 1)) proxy_->setSortOrder(ExpenseSortOrder(*index));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error loading sort preference"), error);
    }
}

void ExpensesPage::loadExpenses()
{
    load(false);
}

void ExpensesPage::load(bool quiet)
{
    // A quiet read leaves loading_ alone, so a sync does not put an open page back into its
    // loading state.
    if (!quiet) {
        loading_ = true;
        refreshChrome();
    }
    // Counted up at the start of each read, which makes the results of all earlier ones stale at
    // once.
    const int generation = ++loadGeneration_;
    // What the list searches and sorts by, its groups under the search and
    // grouping of the moment, and the reports' copy with its figures under
    // their options of the moment are made on the worker too: for tens of
    // thousands of rows that work held the UI thread for frames at each read
    // a sync's commits brought.
    auto prepare = [arrangement = proxy_->arrangement(), options = reports_->options()](QFuture<ExpenseLists> read) {
        // Works on copies of the arrangement and options captured on the UI thread, so it need not
        // touch the proxy or the reports view while the user goes on changing them.
        ExpenseLists lists = read.takeResult();  // rethrows the read's failure
        PreparedExpenses out;
        out.lists = ExpensesProxy::prepare(std::move(lists.active), std::move(lists.deleted), arrangement);
        // Reads the active expenses from out.lists, because the line above has moved them out of
        // the first lists.
        out.forReports = ExpenseReportsView::prepare(out.lists.active, options);
        return out;
    };
    auto prepared = ExpenseService::loadLists().then(std::move(prepare));
    whileAlive(this, std::move(prepared)).then([this, generation](QFuture<PreparedExpenses> done) {
        // An older read finishing late changes nothing: only the newest applies.
        if (generation != loadGeneration_) return;
        try {
            // A failed read or preparation throws here, before either view is touched, so the page
            // keeps the rows it had.
            PreparedExpenses read = done.takeResult();
            proxy_->setLists(std::move(read.lists));
            reports_->setPrepared(std::move(read.forReports));
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Error loading expenses"), error);
        }
        // Reached after a failure too: the loading state ends, and loaded() means that the newest
        // read is over, not that it succeeded.
        loading_ = false;
        refreshChrome();
        emit loaded();
    });
}

void ExpensesPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::PaletteChange) return;
    // The list paints on its viewport, so that is the widget to repaint.
    if (list_) list_->viewport()->update();
    // The icon is made with a fixed colour, so a new palette needs a new icon; a repaint would
    // show the old one.
    if (addButton_) addButton_->setIcon(MaterialIcons::icon(0xe145, palette().color(QPalette::HighlightedText), 18));
}

}  // namespace orvo

#include "moc_expenses_page.cpp"
