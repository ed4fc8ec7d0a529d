// ExpensesPage: the header bar (back, title, count badge, deleted badge,
// search, filter, grouping chip, reports, add) and what it shows per view.
#include "app/features/expenses/pages/expenses_page.h"

#include "app/features/expenses/widgets/expense_reports_view.h"
#include "app/features/expenses/widgets/expenses_list_view.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

namespace orvo {

namespace {

// The tooltip doubles as the object name, so that name changes with the interface language. Code
// that looks a button up needs a fixed name set afterwards, as searchToggle_ gets.
QToolButton* headerButton(char16_t icon, const QString& tip, QWidget* parent, const QColor& color)
{
    auto* button = new QToolButton(parent);
    button->setIcon(MaterialIcons::icon(icon, color, 22));
    button->setIconSize(QSize(22, 22));
    button->setToolTip(tip);
    button->setObjectName(tip);
    button->setAutoRaise(true);
    return button;
}

// Builds a tinted, rounded box with icon, text and a small close button. The label comes back
// empty and the close button unconnected, both through the reference parameters; the caller fills
// and connects them. The box owns them, so hiding it hides all three.
QWidget* pill(QWidget* parent, const QColor& color, char16_t icon, QLabel*& label, QToolButton*& close)
{
    auto* box = new QFrame(parent);
    QColor tint = color;
    // Only the background gets the 12 percent opacity; text and icons use the full colour. HexArgb
    // below keeps the alpha, which the plain "#RRGGBB" form would lose.
    tint.setAlphaF(0.12);
    box->setObjectName(QStringLiteral("pill"));
    box->setStyleSheet(QStringLiteral("#pill{background:%1;border-radius:14px;} QLabel{color:%2;font-weight:600;"
                                      "background:transparent;}")
                           .arg(tint.name(QColor::HexArgb), color.name()));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(10, 2, 4, 2);
    row->setSpacing(4);
    auto* picture = new QLabel(box);
    picture->setPixmap(MaterialIcons::pixmap(icon, color, 16));
    row->addWidget(picture);
    label = new QLabel(box);
    row->addWidget(label);
    close = new QToolButton(box);
    close->setIcon(MaterialIcons::icon(0xe5cd, color, 14));
    close->setAutoRaise(true);
    row->addWidget(close);
    return box;
}

}  // namespace

// Creates every header widget once, whatever the view; refreshChrome() later shows, hides and
// labels them. mainView_ must exist before the call, as it is the bar's parent. Colours and
// translated texts are fixed at this point, apart from those refreshChrome() sets again.
QWidget* ExpensesPage::buildHeader()
{
    auto* bar = new QWidget(mainView_);
    bar->setObjectName(QStringLiteral("expensesHeader"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(8);
    const QColor text = palette().color(QPalette::Text);
    backButton_ = headerButton(0xe5c4, t("Back to Expenses List", "العودة إلى قائمة المصروفات"), bar, text);
    connect(backButton_, &QToolButton::clicked, this, &ExpensesPage::toggleReports);
    row->addWidget(backButton_);
    title_ = new QLabel(bar);
    title_->setStyleSheet(QStringLiteral("font-size:20px;font-weight:bold;"));
    row->addWidget(title_);
    countBadge_ = new QLabel(bar);
    countBadge_->setObjectName(QStringLiteral("countBadge"));
    countBadge_->setStyleSheet(QStringLiteral("background:palette(highlight);color:palette(highlighted-text);"
                                              "border-radius:10px;padding:2px 8px;font-weight:600;"));
    row->addWidget(countBadge_);
    // The stretch takes the spare width, holding back button, title and count at the leading edge
    // and everything added after it at the other.
    row->addStretch();

    QLabel* deletedLabel = nullptr;
    QToolButton* deletedClose = nullptr;
    deletedBadge_ = pill(bar, appColors().error, 0xe872, deletedLabel, deletedClose);
    deletedLabel->setText(t("Show Deleted", "إظهار المحذوفة"));
    deletedClose->setObjectName(QStringLiteral("closeDeletedView"));
    // The second argument marks the call as not coming from the popup, so the number of cards
    // shown is kept.
    connect(deletedClose, &QToolButton::clicked, this, [this] { setShowDeleted(false, false); });
    row->addWidget(deletedBadge_);

    search_ = new QLineEdit(bar);
    search_->setObjectName(QStringLiteral("searchField"));
    search_->setFixedWidth(250);
    search_->setPlaceholderText(t("Search", "بحث"));
    search_->addAction(MaterialIcons::icon(0xe8b6, text, 18), QLineEdit::LeadingPosition);
    // Runs on each change of the text, typed or set by code. A new query starts again at the first
    // page, and the chrome follows because the match count decides between the list and the empty
    // search view.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& query) {
        proxy_->setSearchQuery(query);
        proxy_->setVisibleCount(ExpensesProxy::kFirstPage);
        refreshChrome();
    });
    row->addWidget(search_);
    searchToggle_ = headerButton(0xe8b6, t("Search", "بحث"), bar, text);
    searchToggle_->setObjectName(QStringLiteral("searchToggle"));
    connect(searchToggle_, &QToolButton::clicked, this, [this] { setSearchVisible(!searchVisible_); });
    row->addWidget(searchToggle_);
    filterButton_ = headerButton(0xe429, t("Filter", "تصفية"), bar, text);
    connect(filterButton_, &QToolButton::clicked, this, &ExpensesPage::showFilterPopup);
    row->addWidget(filterButton_);

    QToolButton* chipClose = nullptr;
    // groupingLabel_ is kept as a member because its text changes with the grouping; the deleted
    // badge's label is written once and needs no member.
    groupingChip_ = pill(bar, palette().color(QPalette::Highlight), 0xe53b, groupingLabel_, chipClose);
    chipClose->setObjectName(QStringLiteral("clearGrouping"));
    connect(chipClose, &QToolButton::clicked, this, &ExpensesPage::clearGrouping);
    row->addWidget(groupingChip_);
    reportsButton_ = headerButton(0xef3e, t("View Reports", "عرض التقارير"), bar, text);
    connect(reportsButton_, &QToolButton::clicked, this, &ExpensesPage::toggleReports);
    row->addWidget(reportsButton_);
    // The label and icon in the theme's colour on its primary: white stood on
    // the dark theme's light grey primary at 1.5:1.
    addButton_ = new QPushButton(MaterialIcons::icon(0xe145, palette().color(QPalette::HighlightedText), 18),
                                 t("Add Expense", "إضافة مصروف"), bar);
    addButton_->setObjectName(QStringLiteral("addExpense"));
    addButton_->setStyleSheet(QStringLiteral("QPushButton{background:qlineargradient(x1:0,y1:0,x2:1,y2:1,"
                                             "stop:0 palette(highlight),stop:1 palette(link));color:palette(highlighted-text);"
                                             "border-radius:20px;padding:0 18px;font-weight:600;}"));
    // A radius over half the height is not drawn at all: 40 high, it is a pill.
    addButton_->setFixedHeight(40);
    connect(addButton_, &QPushButton::clicked, this, &ExpensesPage::addExpense);
    row->addWidget(addButton_);
    return bar;
}

// Opening leaves the query as it is; closing empties it, so no hidden filter stays on the list.
void ExpensesPage::setSearchVisible(bool visible)
{
    searchVisible_ = visible;
    if (visible) {
        search_->show();
        // The field takes the focus once it is laid out.
        QTimer::singleShot(0, search_, [field = search_] { field->setFocus(); });
    } else {
        search_->hide();
        // Without the blocker, clear() would send textChanged and its handler would put the list
        // back to the first page. The handler is skipped, so the proxy's query has to be emptied
        // by hand below.
        const QSignalBlocker blocker(search_);
        search_->clear();
        search_->clearFocus();
        proxy_->setSearchQuery(QString());  // the number of cards shown stays
    }
    refreshChrome();
}

// Opens the field first, so a filter never applies without being visible in list view. The proxy
// is reached through textChanged, which setText() sends only when the text differs.
void ExpensesPage::setSearchText(const QString& text)
{
    if (!searchVisible_) setSearchVisible(true);
    search_->setText(text);
}

// Loading is tested first: content_ keeps its current page underneath while pages_ shows the
// loading view. For the empty views the object name is the answer, so renaming one changes this
// result.
QString ExpensesPage::shownView() const
{
    if (loading_) return QStringLiteral("loading");
    QWidget* shown = content_->currentWidget();
    if (shown == list_) return QStringLiteral("list");
    if (shown == reports_) return QStringLiteral("reports");
    return shown->objectName();
}

QString ExpensesPage::countBadgeText() const
{
    return countBadge_->text();
}

// Derives the whole look of the page from loading_, showReports_, searchVisible_ and the proxy. It
// changes none of them, so it can be called again at no cost to the state; whatever changes one of
// them must call it afterwards.
void ExpensesPage::refreshChrome()
{
    pages_->setCurrentWidget(loading_ ? loadingView_ : mainView_);
    const bool listView = !showReports_;
    const bool searching = searchVisible_;
    backButton_->setVisible(showReports_);
    title_->setText(showReports_ ? t("Expense Reports", "تقارير المصروفات") : t("Expenses", "المصروفات"));
    // Counts the active expenses in every view: with 12 active and 3 deleted it reads 12, also
    // while the deleted ones are shown or a search narrows the list.
    countBadge_->setText(QString::number(proxy_->activeExpenses().size()));
    deletedBadge_->setVisible(listView && proxy_->showDeleted());
    // An open search stays open behind the reports: searchVisible_ is untouched, and the field
    // returns with the list.
    search_->setVisible(listView && searching);
    searchToggle_->setVisible(listView);
    searchToggle_->setIcon(MaterialIcons::icon(searching ? 0xe5cd : 0xe8b6, palette().color(QPalette::Text), 22));
    searchToggle_->setToolTip(searching ? t("Close Search", "إغلاق البحث") : t("Search", "بحث"));
    filterButton_->setVisible(listView);
    const ExpenseGroupingType grouping = proxy_->grouping();
    groupingChip_->setVisible(listView && grouping != ExpenseGroupingType::none);
    // The last branch also catches "none", which does no harm because the chip is hidden then.
    groupingLabel_->setText(grouping == ExpenseGroupingType::category ? t("By Category", "حسب الفئة")
                            : grouping == ExpenseGroupingType::date   ? t("By Date", "حسب التاريخ")
                                                                      : t("By Month", "حسب الشهر"));
    reportsButton_->setVisible(listView);
    addButton_->setVisible(listView);

    // The reports take the content area whatever the lists hold, so the choice of an empty view
    // below is skipped.
    if (showReports_) {
        content_->setCurrentWidget(reports_);
        return;
    }
    const bool deleted = proxy_->showDeleted();
    QString empty;
    // An empty list wins over a fruitless search: with 0 expenses and a query the page shows
    // "empty", with 5 expenses and 0 matches "emptySearch". These strings must equal the object
    // names of the pages in content_, where they are looked up.
    if (proxy_->currentList().empty()) empty = deleted ? QStringLiteral("emptyDeleted") : QStringLiteral("empty");
    else if (proxy_->matchCount() == 0) empty = QStringLiteral("emptySearch");
    if (empty.isEmpty()) content_->setCurrentWidget(list_);
    else content_->setCurrentWidget(content_->findChild<QWidget*>(empty, Qt::FindDirectChildrenOnly));
}

}  // namespace orvo
