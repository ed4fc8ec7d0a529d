/*
 * Shows the history of stock adjustments under a header with count, search and filter. Records are
 * read on a worker and put into the list model; filter and search are settings of that model, and
 * the page follows its resets. Everything visible that depends on state is set in refreshLook(),
 * from the model and loading_, so code that changes either has to end there. The header must be
 * built before the body, because building the body already calls refreshLook(), which touches the
 * header's widgets.
 */
#include "app/features/warehouse/pages/stock_adjustments_history_page.h"

#include "app/data/app_database.h"
#include "app/features/warehouse/models/stock_adjustment_list_model.h"
#include "app/features/warehouse/pages/stock_adjustment_card_delegate.h"
#include "app/features/warehouse/pages/warehouse_page_parts.h"
#include "app/l10n/app_localizations.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

// Indexes into body_. They must match the order in which buildBody() adds the pages: the list
// first, then the empty state, both behind the loading page.
enum BodyPage { kLoadingPage, kListPage, kEmptyPage };

QColor filterColour(const QString& type)
{
    // Other values, "all" among them, get the neutral colour.
    if (type == QLatin1String("increase")) return appColors().success;
    if (type == QLatin1String("decrease")) return appColors().error;
    return appColors().textSecondary;
}

}  // namespace

StockAdjustmentsHistoryPage::StockAdjustmentsHistoryPage(AppDatabase& db, std::function<void()> onBack,
                                                         QWidget* parent)
    : QWidget(parent), db_(db), onBack_(std::move(onBack)), model_(new StockAdjustmentListModel(this))
{
    setObjectName(QStringLiteral("stockAdjustmentsHistoryPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildHeader();
    buildBody();
    // Connected before the first load, so a reset caused by new records or a new search updates
    // badge and body without further calls.
    connect(model_, &QAbstractItemModel::modelReset, this, &StockAdjustmentsHistoryPage::refreshLook);
    loadAdjustments();
}

bool StockAdjustmentsHistoryPage::arabic() const
{
    return AppLocalizations::of(this).localeName() == QLatin1String("ar");
}

void StockAdjustmentsHistoryPage::buildHeader()
{
    const bool ar = arabic();
    const auto [header, row] = makePageHeader(this, QStringLiteral("historyHeader"), 12, 8);
    // The back arrow points against the reading direction, so each layout direction has its own
    // glyph.
    const char16_t backIcon = layoutDirection() == Qt::RightToLeft ? 0xe5c8 : 0xe5c4;
    auto* back = makeHeaderIconButton(header, QStringLiteral("backButton"), backIcon,
                                      ar ? QStringLiteral("رجوع") : QStringLiteral("Back"));
    connect(back, &QToolButton::clicked, this, [this] {
        // onBack may be empty, and calling an empty std::function throws.
        if (onBack_) onBack_();
    });
    row->addWidget(back);
    row->addWidget(makePageTitle(header, ar ? QStringLiteral("تعديلات المخزون") : QStringLiteral("Stock Adjustments"), 1.15));
    badge_ = makeCountBadge(header, QStringLiteral("0"));
    badge_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(badge_);
    // This stretch and the one after the toolbar share the free width, which holds the toolbar
    // between the title and the refresh button.
    row->addStretch(1);

    auto* toolbar = new QFrame(header);
    toolbar->setObjectName(QStringLiteral("historyToolbar"));
    toolbar->setFixedHeight(40);
    // The selector names the object because QLabel is a QFrame too: a plain QFrame rule would also
    // draw a border round the chip's label.
    toolbar->setStyleSheet(QStringLiteral("QFrame#historyToolbar { border: 1px solid %1; border-radius: 6px; }").arg(appColors().border.name()));
    auto* tools = new QHBoxLayout(toolbar);
    tools->setContentsMargins(6, 0, 2, 0);
    tools->setSpacing(4);
    filterChip_ = new QFrame(toolbar);
    filterChip_->setObjectName(QStringLiteral("historyFilterChip"));
    auto* chipRow = new QHBoxLayout(filterChip_);
    chipRow->setContentsMargins(6, 0, 4, 0);
    filterChipLabel_ = new QLabel(filterChip_);
    filterChipLabel_->setObjectName(QStringLiteral("filterChipLabel"));
    auto* clear = new QToolButton(filterChip_);
    clear->setIcon(MaterialIcons::icon(0xe5cd, appColors().textSecondary, 12));
    clear->setAutoRaise(true);
    clear->setCursor(Qt::PointingHandCursor);
    // Clearing the chip means choosing "all", and refreshLook() then hides the chip.
    connect(clear, &QToolButton::clicked, this, [this] { setFilterType(QStringLiteral("all")); });
    chipRow->addWidget(filterChipLabel_);
    chipRow->addWidget(clear);
    tools->addWidget(filterChip_);
    search_ = new QLineEdit(toolbar);
    search_->setObjectName(QStringLiteral("historySearch"));
    search_->setFrame(false);
    search_->setStyleSheet(QStringLiteral("QLineEdit#historySearch { border: none; background: transparent; padding: 0 4px; }"));
    search_->setPlaceholderText(ar ? QStringLiteral("بحث") : QStringLiteral("Search"));
    search_->setClearButtonEnabled(true);
    search_->addAction(MaterialIcons::icon(0xe8b6, appColors().textSecondary, 16), QLineEdit::LeadingPosition);
    // The model filters on every change of the text, whether typed, cleared with the button or set
    // by setSearchText().
    connect(search_, &QLineEdit::textChanged, model_, &StockAdjustmentListModel::setSearchQuery);
    tools->addWidget(search_);
    tools->addWidget(makeHeaderDivider(toolbar, QStringLiteral("historyDivider"), 20, appColors().border));
    filterButton_ = makeHeaderIconButton(toolbar, QStringLiteral("filterButton"), 0xe429,
                                         ar ? QStringLiteral("تصفية") : QStringLiteral("Filter"));
    connect(filterButton_, &QToolButton::clicked, this, &StockAdjustmentsHistoryPage::showFilterMenu);
    tools->addWidget(filterButton_);
    row->addWidget(toolbar);
    row->addStretch(1);
    auto* refresh = makeHeaderIconButton(header, QStringLiteral("refreshButton"), 0xe5d5,
                                         ar ? QStringLiteral("تحديث") : QStringLiteral("Refresh"));
    connect(refresh, &QToolButton::clicked, this, &StockAdjustmentsHistoryPage::loadAdjustments);
    row->addWidget(refresh);
    layout()->addWidget(header);
}

void StockAdjustmentsHistoryPage::buildBody()
{
    body_ = makeLoadingStack(this);
    list_ = new QListView;
    // A view does not own its delegate, so the list is made the parent that deletes it.
    auto* delegate = new StockAdjustmentCardDelegate(list_);
    body_->addWidget(makeCardListBox(body_, list_, QStringLiteral("historyList"), model_, delegate, {12, 12, 12, 0}));
    list_->setSpacing(0);
    const EmptyState empty = makeEmptyState(body_, 0xe1a1,
                                            arabic() ? QStringLiteral("لم يتم العثور على تعديلات للمخزون")
                                                     : QStringLiteral("No stock adjustments found"));
    empty.text->setStyleSheet(QStringLiteral("color: %1;").arg(appColors().textSecondary.name()));
    body_->addWidget(empty.box);
    layout()->addWidget(body_);
    // Sets the first look before a record has arrived; loading_ starts as true, so this is the
    // loading page.
    refreshLook();
}

void StockAdjustmentsHistoryPage::loadAdjustments()
{
    // Set before refreshLook(), which then covers the old list with the loading page until the
    // answer is in.
    loading_ = true;
    refreshLook();
    // Only the database path is taken from db_. The worker's lambda captures nothing and reads
    // through the AppDatabase it is handed, so it never touches the page or its widgets.
    loadNewestOnWorker(
        this, loadSerial_, db_.connection().path(),
        [](AppDatabase& db) { return StockAdjustmentHistoryService(db).getAdjustments(); },
        [this](const QFuture<std::vector<StockAdjustmentRecord>>& records) {
            try {
                // result() throws again here what the worker threw, which is why it stands inside
                // the try.
                model_->setRecords(records.result());
            } catch (const std::exception&) {
                // The earlier list stays; the user can refresh again.
            }
            // Reached after success and failure alike, so a failed read does not leave the page
            // loading. loaded() therefore means the load has ended, not that new records came.
            loading_ = false;
            refreshLook();
            emit loaded();
        });
}

void StockAdjustmentsHistoryPage::setFilterType(const QString& type)
{
    // The values used here are "all", "increase" and "decrease". The chip labels whatever is
    // neither "all" nor "increase" as a decrease, so pass no others.
    model_->setFilterType(type);
    refreshLook();
}

// Goes through the field and not to the model, so the text shown and the search in force stay the
// same.
void StockAdjustmentsHistoryPage::setSearchText(const QString& text) { search_->setText(text); }

QString StockAdjustmentsHistoryPage::badgeText() const { return badge_->text(); }

bool StockAdjustmentsHistoryPage::showsEmptyState() const { return body_->currentIndex() == kEmptyPage; }

void StockAdjustmentsHistoryPage::refreshLook()
{
    // Counts the model's current rows, not the records that were loaded.
    badge_->setText(QString::number(model_->rowCount()));
    const QString type = model_->filterType();
    const bool active = type != QLatin1String("all");
    const QColor tone = filterColour(type);
    filterChip_->setVisible(active);
    if (active) {
        const bool up = type == QLatin1String("increase");
        filterChipLabel_->setText(arabic() ? (up ? QStringLiteral("زيادة") : QStringLiteral("نقص"))
                                           : (up ? QStringLiteral("Increase") : QStringLiteral("Decrease")));
        filterChipLabel_->setStyleSheet(QStringLiteral("color: %1;").arg(tone.name()));
        filterChip_->setStyleSheet(QStringLiteral("QFrame#historyFilterChip { background: rgba(%1,%2,%3,0.1); "
                                                  "border: 1px solid rgba(%1,%2,%3,0.5); border-radius: 10px; }")
                                       .arg(tone.red()).arg(tone.green()).arg(tone.blue()));
    }
    // Gives 40 px to the chip while a filter is on.
    search_->setFixedWidth(active ? 160 : 200);
    filterButton_->setIcon(MaterialIcons::icon(0xe429, tone, 20));
    // Loading comes first, whatever rows the model still holds. After that 0 rows give the empty
    // state, also when a filter or search has left nothing.
    body_->setCurrentIndex(loading_ ? kLoadingPage : (model_->rowCount() > 0 ? kListPage : kEmptyPage));
}

void StockAdjustmentsHistoryPage::showFilterMenu()
{
    const bool ar = arabic();
    auto* menu = new QMenu(this);
    // popup() returns at once, so the menu has to delete itself when it closes. A new one is built
    // on each click, with its check marks read from the model.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setMinimumWidth(180);
    menu->addSection(ar ? QStringLiteral("تصفية") : QStringLiteral("Filter"));
    struct Option {
        const char* value;
        QString label;
        char16_t icon;
        QColor colour;
    };
    const Option options[] = {
        {"all", ar ? QStringLiteral("الكل") : QStringLiteral("All"), 0xe896, appColors().warning},
        {"increase", ar ? QStringLiteral("زيادة") : QStringLiteral("Increase"), 0xe147, appColors().success},
        {"decrease", ar ? QStringLiteral("نقص") : QStringLiteral("Decrease"), 0xe15d, appColors().error},
    };
    for (const Option& o : options) {
        // A copy of its own for the lambda below: the options array is gone by the time an entry
        // is chosen.
        const QString value = QString::fromLatin1(o.value);
        const bool chosen = model_->filterType() == value;
        QAction* action = menu->addAction(MaterialIcons::icon(o.icon, chosen ? o.colour : appColors().textSecondary, 18),
                                          o.label);
        action->setCheckable(true);
        action->setChecked(chosen);
        if (chosen) {
            QFont f = action->font();
            f.setWeight(QFont::DemiBold);
            action->setFont(f);
        }
        QPointer<StockAdjustmentsHistoryPage> self(this);
        connect(action, &QAction::triggered, this, [self, value] {
            if (self) self->setFilterType(value);
        });
    }
    const QPoint below = filterButton_->mapToGlobal(QPoint(filterButton_->width(), filterButton_->height() + 4));
    // Lines up the menu's right edge with the button's, 4 px under it. With that edge at x 900 and
    // a menu 180 wide, it opens at 720.
    menu->popup(QPoint(below.x() - menu->sizeHint().width(), below.y()));
}

}  // namespace orvo

#include "moc_stock_adjustments_history_page.cpp"
