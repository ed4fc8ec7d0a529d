#include "app/features/calendar/pages/scheduled_orders_page.h"

#include "app/utils/while_alive.h"
#include "app/widgets/deferred_delete.h"
#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "app/features/calendar/pages/scheduled_order_customer_dialog.h"
#include "app/features/calendar/pages/scheduled_order_details_panel.h"
#include "app/features/calendar/pages/scheduled_order_palette.h"
#include "app/features/calendar/pages/scheduled_orders_prompts.h"
#include "app/features/calendar/pages/scheduled_orders_proxy.h"
#include "app/features/pos/services/calendar_service.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/bidi_text.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/language_change.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/theme_change.h"
#include "base/workers/worker_pool.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <cmath>

namespace orvo {

namespace pal = scheduled_palette;

namespace {

// Paints the header of the group the top card belongs to over the list.
class PinnedHeader : public QWidget {
public:
    PinnedHeader(ScheduledOrderCardDelegate& delegate, ScheduledOrdersProxy& proxy, QWidget* parent)
        : QWidget(parent), delegate_(delegate), proxy_(proxy)
    {
        setObjectName(QStringLiteral("pinnedGroupHeader"));
        setCursor(Qt::PointingHandCursor);
    }
    QModelIndex headerIndex;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!headerIndex.isValid()) return;
        QPainter p(this);
        delegate_.paintHeader(&p, rect(), headerIndex);
    }
    void mousePressEvent(QMouseEvent*) override
    {
        if (headerIndex.isValid()) proxy_.toggleCollapsed(headerIndex.data(ScheduledOrdersProxy::GroupLabelRole).toString());
    }

private:
    ScheduledOrderCardDelegate& delegate_;
    ScheduledOrdersProxy& proxy_;
};

double luminance(const QColor& c)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

QString textOn(const QColor& fill)
{
    return 1.05 / (luminance(fill) + 0.05) >= 4.5 ? QStringLiteral("white") : QStringLiteral("#212121");
}

}  // namespace

ScheduledOrdersPage::ScheduledOrdersPage(AppDatabase& db, ScheduledOrdersPageOptions options, QWidget* parent)
    : QWidget(parent), db_(db), options_(std::move(options))
{
    setObjectName(QStringLiteral("scheduledOrdersPage"));
    setFollowsLanguage(this);
    if (!options_.prompts) options_.prompts = std::make_shared<ScheduledOrdersPrompts>();
    proxy_ = new ScheduledOrdersProxy(this);
    proxy_->setArabic(arabic());
    delegate_ = new ScheduledOrderCardDelegate(*proxy_, this);

    auto* layout = new QVBoxLayout(this);
    headerRow_ = new QWidget;
    headerRow_->setObjectName(QStringLiteral("headerRow"));
    auto* header = new QHBoxLayout(headerRow_);
    header->setContentsMargins(0, 0, 0, 0);
    buildHeader(header);
    layout->addWidget(headerRow_);
    layout->addWidget(buildChips());

    // While loading the page shows only this: a spinner over its text.
    loadingView_ = new QWidget;
    loadingView_->setObjectName(QStringLiteral("loadingView"));
    auto* loading = new QVBoxLayout(loadingView_);
    loading->addStretch();
    auto* spinner = new QProgressBar;
    spinner->setObjectName(QStringLiteral("loadingIndicator"));
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedWidth(160);
    loading->addWidget(spinner, 0, Qt::AlignHCenter);
    loadingText_ = new QLabel;
    loadingText_->setAlignment(Qt::AlignCenter);
    loading->addWidget(loadingText_);
    loading->addStretch();
    layout->addWidget(loadingView_, 1);

    emptyView_ = new QWidget;
    auto* empty = new QVBoxLayout(emptyView_);
    empty->addStretch();
    auto* emptyIcon = new QLabel;
    emptyIcon->setObjectName(QStringLiteral("emptyIcon"));
    emptyIcon->setAlignment(Qt::AlignCenter);
    empty->addWidget(emptyIcon);
    empty->addSpacing(12);
    auto* emptyTitle = new QLabel;
    emptyTitle->setObjectName(QStringLiteral("emptyTitle"));
    emptyTitle->setAlignment(Qt::AlignCenter);
    auto* emptyText = new QLabel;
    emptyText->setObjectName(QStringLiteral("emptyText"));
    emptyText->setAlignment(Qt::AlignCenter);
    empty->addWidget(emptyTitle);
    empty->addWidget(emptyText);
    empty->addStretch();
    layout->addWidget(emptyView_, 1);

    body_ = new QWidget;
    auto* body = new QHBoxLayout(body_);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    list_ = new QListView;
    list_->setObjectName(QStringLiteral("scheduledOrdersList"));
    list_->setModel(proxy_);
    list_->setItemDelegate(delegate_);
    list_->setUniformItemSizes(false);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setResizeMode(QListView::Adjust);
    list_->viewport()->installEventFilter(this);
    pinned_ = new PinnedHeader(*delegate_, *proxy_, list_->viewport());
    pinned_->hide();
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, &ScheduledOrdersPage::updatePinnedHeader);
    body->addWidget(list_, 2);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::VLine);
    divider->setObjectName(QStringLiteral("panelDivider"));
    body->addWidget(divider);
    panel_ = new ScheduledOrderDetailsPanel;
    body->addWidget(panel_, 1);
    layout->addWidget(body_, 1);
    connect(panel_, &ScheduledOrderDetailsPanel::closeRequested, this, &ScheduledOrdersPage::closePanel);
    connect(panel_, &ScheduledOrderDetailsPanel::editOrderNoteRequested, this, [this] { editOrderNote(panel_->order()); });
    connect(panel_, &ScheduledOrderDetailsPanel::editItemNoteRequested, this,
            [this](int index) { editItemNote(panel_->order(), index); });
    connect(panel_, &ScheduledOrderDetailsPanel::customerRequested, this, [this] {
        if (!panel_->order().customer) return;
        (new ScheduledOrderCustomerDialog(*panel_->order().customer, arabic(), this))->open();
    });
    connect(proxy_, &QAbstractItemModel::modelReset, this, [this] {
        refreshChrome();
        QTimer::singleShot(0, this, &ScheduledOrdersPage::updatePinnedHeader);
    });

    refreshChrome();
    // Icons, chips and the empty view take their colours from the theme: drawn again on a switch.
    ThemeChange::whenApplied(this, [this] { refreshChrome(); });
    watchOrders();
    reload();
}

void ScheduledOrdersPage::watchOrders()
{
    // Several writes in a row (a pull's batch, an action's own) make one quiet read.
    ordersChanged_ = new QTimer(this);
    ordersChanged_->setSingleShot(true);
    ordersChanged_->setInterval(0);
    connect(ordersChanged_, &QTimer::timeout, this, [this] { load(true); });
    const QPointer<ScheduledOrdersPage> self(this);
    ordersWatch_ = std::make_unique<sql::ChangeSubscription>(db_.connection().subscribe([self](const QSet<QString>& tables) {
        if (self && tables.contains(QStringLiteral("order_events"))) self->ordersChanged_->start();
    }));
}

ScheduledOrdersPage::~ScheduledOrdersPage()
{
    *alive_ = false;
    if (popup_) popup_->deleteLater();
}

bool ScheduledOrdersPage::arabic() const { return AppLocalizations::of(this).localeName() != QLatin1String("en"); }

QString ScheduledOrdersPage::t(const char* en, const char* ar) const
{
    return arabic() ? QString::fromUtf8(ar) : QString::fromUtf8(en);
}

void ScheduledOrdersPage::reload() { load(false); }

void ScheduledOrdersPage::load(bool quiet)
{
    if (!quiet) {
        loading_ = true;
        refreshChrome();
    }
    const QString path = db_.connection().path();
    QFuture<std::vector<OrderEvent>> future = QtConcurrent::run(orvo::workerPool(), [path] {
        // Its own connection: the UI thread's stays free meanwhile.
        std::unique_ptr<AppDatabase> worker = AppDatabase::open(path);
        std::vector<OrderEvent> orders = CalendarService(*worker).getAllOrderEvents();
        worker.reset();
        return orders;
    });
    const QPointer<ScheduledOrdersPage> self(this);
    // The page may be closed while the worker reads: then nothing below runs.
    whileAlive(this, future)
        .then([self, quiet](std::vector<OrderEvent> orders) {
            if (!self) return;
            // A quiet read while a full one runs leaves the loading view to it.
            if (quiet && self->loading_) return;
            QScrollBar* bar = self->list_->verticalScrollBar();
            const int scrolled = bar->value();
            self->loading_ = false;
            self->proxy_->setOrders(std::move(orders));
            self->refreshChrome();
            if (quiet) bar->setValue(scrolled);
            emit self->loaded();
        })
        .onFailed([self, quiet](const std::exception& error) {
            if (!self) return;
            AppLogger::e(QStringLiteral("Error loading scheduled orders"), error);
            if (quiet && self->loading_) return;
            self->loading_ = false;
            self->refreshChrome();
            emit self->loaded();
        });
}

void ScheduledOrdersPage::buildHeader(QHBoxLayout* row)
{
    title_ = new QLabel;
    title_->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: 700;"));
    row->addWidget(title_);
    multiToggle_ = new QPushButton;
    multiToggle_->setObjectName(QStringLiteral("multiSelectToggle"));
    multiToggle_->setStyleSheet(QStringLiteral("border: 1px solid #E0E0E0; border-radius: 12px; padding: 3px 10px;"));
    connect(multiToggle_, &QPushButton::clicked, this, [this] {
        if (multiSelect_) exitMultiSelectMode();
        else enterMultiSelectMode();
    });
    row->addWidget(multiToggle_);
    selectAll_ = new QToolButton;
    selectAll_->setObjectName(QStringLiteral("selectAll"));
    connect(selectAll_, &QToolButton::clicked, this, [this] {
        if (selectedIds_.size() == int(proxy_->filtered().size())) deselectAll();
        else selectAllVisible();
    });
    row->addWidget(selectAll_);
    row->addStretch();
    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("searchField"));
    search_->setFixedWidth(250);
    // The header's height: the program's full field is taller, and the header grew when the
    // search opened, moving the chips and the list down.
    search_->setFixedHeight(36);
    search_->setStyleSheet(QStringLiteral("QLineEdit { padding: 4px 10px; font-size: 14px; }"));
    search_->hide();
    connect(search_, &QLineEdit::textChanged, proxy_, &ScheduledOrdersProxy::setSearchQuery);
    row->addWidget(search_);
    searchToggle_ = new QToolButton;
    searchToggle_->setObjectName(QStringLiteral("searchToggle"));
    searchToggle_->setIconSize(QSize(22, 22));
    searchToggle_->setAutoRaise(true);
    connect(searchToggle_, &QToolButton::clicked, this, [this] {
        showSearch_ = !showSearch_;
        if (!showSearch_) search_->clear();
        refreshChrome();
        if (showSearch_) search_->setFocus();
    });
    row->addWidget(searchToggle_);
    filterButton_ = new QToolButton;
    filterButton_->setObjectName(QStringLiteral("filterButton"));
    filterButton_->setIconSize(QSize(22, 22));
    filterButton_->setAutoRaise(true);
    connect(filterButton_, &QToolButton::clicked, this, &ScheduledOrdersPage::showFilterPopup);
    row->addWidget(filterButton_);
}

// The chips in a strip that scrolls sideways when the page is narrower than they are.
QWidget* ScheduledOrdersPage::buildChips()
{
    chipScroll_ = new QScrollArea;
    chipScroll_->setObjectName(QStringLiteral("chipStrip"));
    chipScroll_->setFrameShape(QFrame::NoFrame);
    chipScroll_->setWidgetResizable(true);
    chipScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    chipScroll_->setStyleSheet(QStringLiteral("#chipStrip, #chipRow { background: transparent; }"));
    chipScroll_->viewport()->setAutoFillBackground(false);
    chipRow_ = new QWidget;
    chipRow_->setObjectName(QStringLiteral("chipRow"));
    chipLayout_ = new QHBoxLayout(chipRow_);
    chipLayout_->setContentsMargins(0, 0, 0, 0);
    chipScroll_->setWidget(chipRow_);
    // Refitted when its width changes and when the chips, shown after the event loop takes them up, are laid out.
    chipScroll_->installEventFilter(this);
    chipRow_->installEventFilter(this);
    return chipScroll_;
}

// As tall as the chips, and the scroll bar's height more only while they overflow.
void ScheduledOrdersPage::fitChipStrip()
{
    const QSize wanted = chipRow_->sizeHint();
    const bool overflows = wanted.width() > chipScroll_->width();
    chipScroll_->setFixedHeight(wanted.height() + (overflows ? chipScroll_->horizontalScrollBar()->sizeHint().height() : 0));
}

void ScheduledOrdersPage::refreshChrome()
{
    refreshHeaderControls();
    // Chips: rebuilt, they are few.
    while (QLayoutItem* item = chipLayout_->takeAt(0)) {
        deleteAfterSignal(item->widget());
        delete item;
    }
    addStatusChips();
    addGroupingChip();
    chipLayout_->addStretch();
    addBulkActions();
    // Shown now rather than when the event loop gets to them, so the strip is fitted to them at once.
    for (QWidget* chip : chipRow_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) chip->show();
    fitChipStrip();

    loadingText_->setText(t("Loading scheduled orders...", "جاري تحميل الطلبات المجدولة..."));
    loadingView_->setVisible(loading_);
    headerRow_->setVisible(!loading_);
    chipScroll_->setVisible(!loading_);
    // Muted grey toned to the page's own background: the fixed grey faded into the dark theme's.
    const QString muted = readableTone(AppTheme::current().colors.textSecondary, palette().color(QPalette::Window)).name();
    auto* emptyTitle = emptyView_->findChild<QLabel*>(QStringLiteral("emptyTitle"));
    emptyTitle->setText(t("No scheduled orders", "لا توجد طلبات مجدولة"));
    emptyTitle->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 600; color: %1;").arg(muted));
    emptyView_->findChild<QLabel*>(QStringLiteral("emptyIcon"))
        ->setPixmap(MaterialIcons::pixmap(0xe8b5, QColor(muted), 64, devicePixelRatioF()));  // schedule
    auto* emptyText = emptyView_->findChild<QLabel*>(QStringLiteral("emptyText"));
    emptyText->setText(t("Scheduled orders from POS will appear here", "ستظهر الطلبات المجدولة من نقطة البيع هنا"));
    emptyText->setStyleSheet(QStringLiteral("color: %1;").arg(muted));
    emptyView_->setVisible(!loading_ && proxy_->filtered().empty());
    body_->setVisible(!loading_ && !proxy_->filtered().empty());
    panel_->setVisible(selectedOrder_.has_value());
    body_->findChild<QFrame*>(QStringLiteral("panelDivider"))->setVisible(selectedOrder_.has_value());
    refreshCards();
}

// The title, the selection counter and the search and filter buttons, in the current language.
void ScheduledOrdersPage::refreshHeaderControls()
{
    const bool ar = arabic();
    setLayoutDirection(ar ? Qt::RightToLeft : Qt::LeftToRight);
    title_->setText(t("Scheduled Orders", "الطلبات المجدولة"));
    const int filtered = int(proxy_->filtered().size());
    multiToggle_->setText(multiSelect_ ? QStringLiteral("%1 / %2").arg(selectedIds_.size()).arg(filtered)
                                       : QString::number(filtered));
    multiToggle_->setToolTip(multiSelect_ ? t("Exit Selection", "إنهاء التحديد") : t("Select Multiple", "تحديد متعدد"));
    const bool allSelected = selectedIds_.size() == filtered;
    selectAll_->setVisible(multiSelect_);
    // The program's select-all and deselect icons (the ballot-box characters stood there, small and grey).
    selectAll_->setIcon(MaterialIcons::icon(allSelected ? 0xebb6 : 0xe162, AppTheme::current().scheme.primary, 22));
    selectAll_->setIconSize(QSize(22, 22));
    selectAll_->setToolTip(allSelected ? t("Deselect All", "إلغاء تحديد الكل") : t("Select All", "تحديد الكل"));
    search_->setPlaceholderText(t("Search orders...", "البحث في الطلبات..."));
    searchToggle_->setVisible(!multiSelect_);
    searchToggle_->setToolTip(showSearch_ ? t("Close Search", "إغلاق البحث") : t("Search", "بحث"));
    const QColor ink = AppTheme::current().scheme.onSurface;
    searchToggle_->setIcon(MaterialIcons::icon(showSearch_ ? 0xe5cd : 0xe8b6, ink, 22));  // close, search
    filterButton_->setIcon(MaterialIcons::icon(0xe429, ink, 22));                                 // tune
    filterButton_->setVisible(!multiSelect_);
    filterButton_->setToolTip(t("Filter", "تصفية"));
    // Hidden while selecting, and back after it with the text that still narrows the list.
    search_->setVisible(showSearch_ && !multiSelect_);
}

// One chip per status with its count; the chosen one filled.
void ScheduledOrdersPage::addStatusChips()
{
    struct Chip {
        const char* key;
        const char* icon;
        const char* en;
        const char* ar;
    };
    const Chip chips[] = {{"open", "○", "Open", "مفتوح"},
                          {"overdue", "⚠", "Overdue", "متأخر"},
                          {"complete", "✓", "Complete", "مكتمل"},
                          {"cancelled", "⊘", "Cancelled", "ملغى"},
                          {"all", "☰", "All", "الكل"}};
    for (const Chip& c : chips) {
        const QString key = QString::fromLatin1(c.key);
        auto* chip = new QPushButton(
            QStringLiteral("%1 %2  %3").arg(QString::fromUtf8(c.icon), t(c.en, c.ar)).arg(proxy_->countFor(key)));
        chip->setObjectName(QStringLiteral("chip_") + key);
        const bool on = proxy_->statusKey() == key;
        // The chosen one filled with the chip's colour, in both themes; white text where it reads, near-black on
        // orange or green. The others outlined in it on no fill (the program's button fill would make every
        // chip look chosen).
        QColor outline = chipColor(key);
        outline.setAlphaF(0.5);
        const QColor fill = chipColor(key);
        chip->setStyleSheet(on ? QStringLiteral("background: %1; color: %2; font-weight: 600; border-radius: 14px; "
                                                "padding: 5px 12px;")
                                     .arg(fill.name(), textOn(fill))
                               : QStringLiteral("background: transparent; color: %1; border: 1px solid %2; "
                                                "border-radius: 14px; padding: 5px 12px;")
                                     .arg(palette().color(QPalette::Text).name(), outline.name(QColor::HexArgb)));
        connect(chip, &QPushButton::clicked, this, [this, key] { setStatusKey(key); });
        chipLayout_->addWidget(chip);
    }
}

// The grouping in force, as a chip that ends it.
void ScheduledOrdersPage::addGroupingChip()
{
    const QString grouping = proxy_->groupingKey();
    if (grouping == QLatin1String("none")) return;
    const QString label = grouping == QLatin1String("date")       ? t("by date", "حسب التاريخ")
                          : grouping == QLatin1String("customer") ? t("by customer", "حسب العميل")
                                                                  : t("by time", "حسب الوقت");
    auto* chip = new QPushButton(label + QStringLiteral("  ✕"));
    chip->setObjectName(QStringLiteral("groupingChip"));
    // A tint of the primary over the page, its text a shade of it that reads there, in either theme (a fixed
    // pale blue stood out as a light chip on the dark page).
    const QColor page = palette().color(QPalette::Window);
    const QColor primary = AppTheme::current().scheme.primary;
    const QColor shown = QColor::fromRgbF(page.redF() + (primary.redF() - page.redF()) * 0.14,
                                          page.greenF() + (primary.greenF() - page.greenF()) * 0.14,
                                          page.blueF() + (primary.blueF() - page.blueF()) * 0.14);
    QColor border = primary;
    border.setAlphaF(0.5);
    chip->setStyleSheet(QStringLiteral("background: %1; border: 1px solid %2; color: %3; "
                                       "border-radius: 14px; padding: 5px 12px;")
                            .arg(shown.name(), border.name(QColor::HexArgb), readableTone(primary, shown).name()));
    connect(chip, &QPushButton::clicked, this, [this] { proxy_->setGroupingKey(QStringLiteral("none")); });
    chipLayout_->addWidget(chip);
}

// The round bulk buttons while chosen orders can still be acted on.
void ScheduledOrdersPage::addBulkActions()
{
    if (!multiSelect_ || selectedIds_.isEmpty() || selectedActionableOrders().empty()) return;
    // Drawn icons, 14 px: the stopwatch character had its top cut off in the 30 px circle.
    const auto fab = [this](const QString& name, char16_t icon, const QColor& color, void (ScheduledOrdersPage::*action)()) {
        auto* b = new QToolButton;
        b->setObjectName(name);
        b->setIcon(MaterialIcons::icon(icon, color, 14));
        b->setIconSize(QSize(14, 14));
        b->setFixedSize(30, 30);
        QColor bg = color;
        bg.setAlphaF(0.1);
        QColor frame = color;
        frame.setAlphaF(0.3);
        b->setStyleSheet(QStringLiteral("color: %1; background: %2; border: 1px solid %3; border-radius: 15px;")
                             .arg(color.name(), bg.name(QColor::HexArgb), frame.name(QColor::HexArgb)));
        connect(b, &QToolButton::clicked, this, action);
        chipLayout_->addWidget(b);
    };
    fab(QStringLiteral("bulkComplete"), 0xe5ca, pal::success(), &ScheduledOrdersPage::bulkComplete);  // check
    fab(QStringLiteral("bulkPostpone"), 0xe8b5, chipColor(QStringLiteral("cancelled")),                 // schedule
        &ScheduledOrdersPage::bulkPostpone);
    fab(QStringLiteral("bulkCancel"), 0xe5cd, pal::error(), &ScheduledOrdersPage::bulkCancel);  // close
}

QColor ScheduledOrdersPage::chipColor(const QString& statusKey)
{
    // A theme's red can be too light for either ink on a filled chip: darkened until white reads on it.
    if (statusKey == QLatin1String("overdue")) return readableTone(pal::error(), Qt::white);
    if (statusKey == QLatin1String("complete")) return pal::success();
    // Postponing shares it: an order put off is neither done nor gone.
    if (statusKey == QLatin1String("cancelled")) return pal::warning();
    return pal::primary();
}

void ScheduledOrdersPage::refreshCards()
{
    ScheduledOrderCardDelegate::ViewState state;
    state.arabic = arabic();
    state.multiSelect = multiSelect_;
    state.selectedIds = selectedIds_;
    state.panelOrderId = selectedOrder_ ? selectedOrder_->id : QString();
    state.busyIds = busyIds_;
    delegate_->setViewState(std::move(state));
    list_->viewport()->update();
    pinned_->update();
}

void ScheduledOrdersPage::updatePinnedHeader()
{
    auto* header = static_cast<PinnedHeader*>(pinned_);
    const QModelIndex top = list_->indexAt(QPoint(4, 2));
    int group = -1;
    if (top.isValid()) group = proxy_->rowAt(top.row()).group;
    const bool firstIsHeader = top.isValid() && list_->visualRect(top).top() >= 0 &&
                               proxy_->rowAt(top.row()).kind == ScheduledOrdersProxy::Kind::header;
    if (group < 0 || firstIsHeader) {
        pinned_->hide();
        return;
    }
    for (int r = top.row(); r >= 0; --r) {
        if (proxy_->rowAt(r).kind == ScheduledOrdersProxy::Kind::header) {
            header->headerIndex = proxy_->index(r);
            break;
        }
    }
    pinned_->setGeometry(0, 0, list_->viewport()->width(), ScheduledOrderCardDelegate::kHeaderHeight);
    pinned_->show();
    pinned_->raise();
    pinned_->update();
}

void ScheduledOrdersPage::setStatusKey(const QString& key)
{
    if (multiSelect_) {
        multiSelect_ = false;
        selectedIds_.clear();
    }
    selectedOrder_.reset();
    proxy_->setStatusKey(key);
    refreshChrome();
}

void ScheduledOrdersPage::openOrder(const OrderEvent& order)
{
    selectedOrder_ = order;
    panel_->showOrder(order, arabic(), QDateTime::currentDateTime(), MoneySettings::current());
    refreshChrome();
}

void ScheduledOrdersPage::closePanel()
{
    selectedOrder_.reset();
    refreshChrome();
}

void ScheduledOrdersPage::enterMultiSelectMode(const std::optional<QString>& orderId)
{
    multiSelect_ = true;
    selectedIds_.clear();
    selectedOrder_.reset();
    if (orderId) selectedIds_.insert(*orderId);
    refreshChrome();
}

void ScheduledOrdersPage::exitMultiSelectMode()
{
    multiSelect_ = false;
    selectedIds_.clear();
    refreshChrome();
}

void ScheduledOrdersPage::toggleOrderSelection(const QString& id)
{
    if (selectedIds_.remove(id)) {
        if (selectedIds_.isEmpty()) multiSelect_ = false;
    } else {
        selectedIds_.insert(id);
    }
    refreshChrome();
}

void ScheduledOrdersPage::selectAllVisible()
{
    for (int i : proxy_->filtered()) selectedIds_.insert(proxy_->orders()[i].id);
    refreshChrome();
}

void ScheduledOrdersPage::deselectAll()
{
    selectedIds_.clear();
    refreshChrome();
}

std::vector<OrderEvent> ScheduledOrdersPage::selectedActionableOrders() const
{
    std::vector<OrderEvent> out;
    for (int i : proxy_->filtered()) {
        const OrderEvent& o = proxy_->orders()[i];
        if (selectedIds_.contains(o.id) && o.isPending()) out.push_back(o);
    }
    return out;
}

void ScheduledOrdersPage::handleListClick(const QPoint& pos, bool longPress)
{
    const QModelIndex index = list_->indexAt(pos);
    if (!index.isValid()) return;
    const auto& row = proxy_->rowAt(index.row());
    if (row.kind == ScheduledOrdersProxy::Kind::header) {
        proxy_->toggleCollapsed(index.data(ScheduledOrdersProxy::GroupLabelRole).toString());
        return;
    }
    const OrderEvent* order = proxy_->orderAt(index);
    if (!order) return;
    const OrderEvent copy = *order;  // the model may reset under an action
    if (!longPress) {
        if (const auto action = delegate_->actionAt(copy, list_->visualRect(index), pos)) {
            switch (*action) {
            case ScheduledOrderCardDelegate::Action::print: return printOrder(copy);
            case ScheduledOrderCardDelegate::Action::complete: return completeOrder(copy);
            case ScheduledOrderCardDelegate::Action::postpone: return postponeOrder(copy);
            case ScheduledOrderCardDelegate::Action::cancel: return cancelOrder(copy);
            }
        }
        // A disabled button ("Cannot print cancelled", one whose action runs) does nothing, not a card click.
        if (!delegate_->buttonTipAt(copy, list_->visualRect(index), pos).isEmpty()) return;
        if (multiSelect_) toggleOrderSelection(copy.id);
        else openOrder(copy);
    } else if (!multiSelect_) {
        enterMultiSelectMode(copy.id);
    }
}

bool ScheduledOrdersPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == chipScroll_ || watched == chipRow_) {
        if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) fitChipStrip();
        return QWidget::eventFilter(watched, event);
    }
    if (list_ && watched == list_->viewport()) {
        static QElapsedTimer pressed;
        if (event->type() == QEvent::MouseButtonPress) pressed.start();
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const bool longPress = pressed.isValid() && pressed.elapsed() >= 500;
            handleListClick(mouse->position().toPoint(), longPress);
            return true;
        }
        if (event->type() == QEvent::Resize) QTimer::singleShot(0, this, &ScheduledOrdersPage::updatePinnedHeader);
    }
    return QWidget::eventFilter(watched, event);
}

void ScheduledOrdersPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LocaleChange) {
        proxy_->setArabic(arabic());
        refreshChrome();
    }
    QWidget::changeEvent(event);
}

void ScheduledOrdersPage::showMessage(const QString& message, const QColor& color)
{
    // An Arabic notice reads from the right also when a Latin label opens it ("POS Order ... تم إكماله").
    const QString text = sentenceStart(arabic()) + message;
    emit messageShown(text, color);
    if (color == pal::error()) EnhancedSnackBar::showError(this, text);
    else if (color == pal::success()) EnhancedSnackBar::showSuccessOnceDurable(this, db_.connection().whenDurable(), text);
    else if (color == pal::warning()) EnhancedSnackBar::showWarning(this, text);
    else EnhancedSnackBar::showInfo(this, text);
}

}  // namespace orvo

#include "moc_scheduled_orders_page.cpp"
