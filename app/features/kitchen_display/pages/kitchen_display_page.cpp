/*
 * Shows the kitchen board and turns input into calls on the controller, which holds the orders,
 * the selection, the filter and the board's state. Taps, long presses, reorders and header buttons
 * go to the controller; its changed() signal leads back to rebuild(), which redraws the header,
 * picks the visible content and refills the model. The widgets therefore keep no order state of
 * their own. The bulk buttons and the filter popup float over the layout as direct children of the
 * page, so they are placed by hand and follow its size in resizeEvent().
 */
#include "app/features/kitchen_display/pages/kitchen_display_page.h"

#include "app/features/kitchen_display/pages/kitchen_display_filter_popup.h"
#include "app/features/kitchen_display/pages/kitchen_order_list_view.h"
#include "app/features/kitchen_display/pages/kitchen_orders_model.h"
#include "app/features/kitchen_display/services/kitchen_texts.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

constexpr char16_t kBackIcon = 0xe5c4;
constexpr char16_t kChecklistIcon = 0xe6b1;
constexpr char16_t kFilterIcon = 0xe152;
constexpr char16_t kSelectAllIcon = 0xe162;
constexpr char16_t kDeselectIcon = 0xebb6;
constexpr char16_t kReceiptIcon = 0xe8b0;
constexpr char16_t kLockIcon = 0xe897;

// Indexes of the pages in stack_. buildContent() must insert them in this order, because
// QStackedWidget appends a page whose index lies beyond its current count and the numbers would no
// longer match.
enum Content { kLoading, kEmpty, kMessage, kList };

QToolButton* headerButton(char16_t icon, const QString& name)
{
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(QIcon(MaterialIcons::pixmap(icon, AppTheme::current().scheme.onSurface, 24)));
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    return button;
}

QPushButton* floatingButton(const QString& text, const QColor& color, const QString& name)
{
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setMinimumSize(150, 44);
    // White or near-black, whichever reads on the fill: white on the orange,
    // the green and the dark theme's light grey primary was 1.9 to 2.8:1.
    const QColor white(Qt::white), dark(0x212121);
    // Takes the ink with the higher contrast against the fill; a tie goes to white.
    const QColor ink = toneContrast(white, color) >= toneContrast(dark, color) ? white : dark;
    // The radius of 22 is half the minimum height of 44, which gives round ends at that height.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 22px;"
                                         " font-weight: 600; padding: 0 20px; }")
                              .arg(color.name(), ink.name()));
    return button;
}

}  // namespace

// All three parts are built before the first rebuild(), which uses their widgets without null
// checks. The signals are connected before start(), so a change reported while starting is not
// missed.
KitchenDisplayPage::KitchenDisplayPage(KitchenBoardController::ConnectionSource source, Options options, QWidget* parent)
    : QWidget(parent),
      controller_(new KitchenBoardController(std::move(source), this)),
      model_(new KitchenOrdersModel(this)),
      inMainWindow_(options.inMainWindow)
{
    setObjectName(QStringLiteral("kitchenDisplayPage"));
    setProperty("role", QStringLiteral("page"));
    setAttribute(Qt::WA_StyledBackground, true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    layout->addWidget(buildContent(), 1);
    floating_ = buildMultiSelectActions();

    connect(controller_, &KitchenBoardController::changed, this, &KitchenDisplayPage::rebuild);
    connect(controller_, &KitchenBoardController::writeFailed, this,
            [this](const QString& message) { EnhancedSnackBar::showError(this, message); });
    rebuild();
    controller_->start(inMainWindow_);
}

KitchenDisplayPage::~KitchenDisplayPage()
{
    // Stops the controller while the page is still whole; as a child object it would otherwise be
    // destroyed only in the base class destructor, after the page's own members.
    controller_->stop();
    closeFilterPopup();
}

QWidget* KitchenDisplayPage::buildHeader()
{
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("kitchenHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(12, 8, 12, 8);
    if (inMainWindow_) {
        auto* back = headerButton(kBackIcon, QStringLiteral("back"));
        // The arrow glyph points left, so it is mirrored horizontally to point back in
        // right-to-left layouts.
        if (layoutDirection() == Qt::RightToLeft) {
            back->setIcon(QIcon(MaterialIcons::pixmap(kBackIcon, AppTheme::current().scheme.onSurface, 24)
                                    .transformed(QTransform().scale(-1, 1))));
        }
        connect(back, &QToolButton::clicked, this, &KitchenDisplayPage::backRequested);
        row->addWidget(back);
    }
    auto* title = new QLabel(kitchen_text::title());
    title->setObjectName(QStringLiteral("title"));
    QFont f = title->font();
    f.setPixelSize(22);
    f.setWeight(QFont::Bold);
    title->setFont(f);
    row->addWidget(title);
    row->addSpacing(12);
    selectionButton_ = headerButton(kChecklistIcon, QStringLiteral("selection"));
    selectionButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    selectionButton_->setIconSize(QSize(18, 18));
    // A radius above half the height is drawn square: the height is fixed so the ends stay round.
    selectionButton_->setFixedHeight(28);
    selectionButton_->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid palette(mid); border-radius: 14px;"
                                                   " padding: 2px 10px; }"));
    connect(selectionButton_, &QToolButton::clicked, this, [this] {
        if (controller_->isMultiSelectMode()) controller_->exitMultiSelectMode();
        else controller_->enterMultiSelectMode();
    });
    row->addWidget(selectionButton_);
    selectAllButton_ = headerButton(kSelectAllIcon, QStringLiteral("selectAll"));
    connect(selectAllButton_, &QToolButton::clicked, this, [this] {
        // Compares counts, not ids: with 5 orders shown, 5 selected clears the selection, while 3
        // selected extends it to all. rebuild() uses the same comparison for the icon and tooltip,
        // so keep the two alike or the button will announce the opposite of what it does.
        if (controller_->selection().size() == qsizetype(controller_->filteredOrders().size()))
            controller_->deselectAll();
        else controller_->selectAllVisible();
    });
    row->addWidget(selectAllButton_);
    row->addStretch();
    filterButton_ = headerButton(kFilterIcon, QStringLiteral("filter"));
    filterButton_->setToolTip(kitchen_text::filter());
    connect(filterButton_, &QToolButton::clicked, this, &KitchenDisplayPage::showFilterPopup);
    row->addWidget(filterButton_);
    return header;
}

// Builds a page with an icon above a text and hands the label back through `label`, which must not
// be null. The label is set by the time this returns, so the caller can fill it right after
// inserting the page.
QWidget* KitchenDisplayPage::centredMessage(char16_t icon, QLabel** label)
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->addStretch();
    auto* picture = new QLabel;
    picture->setPixmap(MaterialIcons::pixmap(icon, palette().color(QPalette::PlaceholderText), 64));
    picture->setAlignment(Qt::AlignCenter);
    column->addWidget(picture);
    *label = new QLabel;
    (*label)->setAlignment(Qt::AlignCenter);
    (*label)->setWordWrap(true);
    // A fixed width lets the wrapped text take the height it needs.
    (*label)->setFixedWidth(520);
    column->addWidget(*label, 0, Qt::AlignHCenter);
    column->addStretch();
    return page;
}

QWidget* KitchenDisplayPage::buildContent()
{
    stack_ = new QStackedWidget;
    auto* loading = new QWidget;
    auto* loadingColumn = new QVBoxLayout(loading);
    auto* spinner = new QProgressBar;
    // An equal minimum and maximum of 0 makes Qt draw a busy indicator instead of a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setMaximumWidth(200);
    loadingColumn->addWidget(spinner, 0, Qt::AlignCenter);
    stack_->insertWidget(kLoading, loading);
    stack_->insertWidget(kEmpty, centredMessage(kReceiptIcon, &emptyLabel_));
    emptyLabel_->setText(kitchen_text::noOrders());
    emptyLabel_->setObjectName(QStringLiteral("emptyLabel"));
    stack_->insertWidget(kMessage, centredMessage(kLockIcon, &messageLabel_));
    messageLabel_->setObjectName(QStringLiteral("messageLabel"));
    list_ = new KitchenOrderListView;
    list_->setModel(model_);
    list_->setContentsMargins(8, 0, 8, 8);
    stack_->insertWidget(kList, list_);

    // A tap counts only while selecting; outside that mode it does nothing.
    connect(list_, &KitchenOrderListView::cardTapped, this, [this](qint64 id) {
        if (controller_->isMultiSelectMode()) controller_->toggleOrderSelection(id);
    });
    // A long press starts selecting with the pressed card. Once the mode is on it is ignored, so
    // it cannot start the mode over and disturb the selection.
    connect(list_, &KitchenOrderListView::cardLongPressed, this, [this](qint64 id) {
        if (!controller_->isMultiSelectMode()) controller_->enterMultiSelectMode(id);
    });
    connect(list_, &KitchenOrderListView::actionRequested, this,
            [this](qint64 id, const QString& status) { controller_->setStatus(id, status); });
    connect(list_, &KitchenOrderListView::reorderRequested, controller_, &KitchenBoardController::onReorder);
    connect(list_, &KitchenOrderListView::refreshRequested, controller_, [this] { controller_->load(); });
    return stack_;
}

QWidget* KitchenDisplayPage::buildMultiSelectActions()
{
    // Parented to the page but added to no layout, so it floats over the list and
    // placeFloatingButtons() has to position it.
    auto* column = new QWidget(this);
    column->setObjectName(QStringLiteral("bulkActions"));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    const struct {
        QString text;
        QColor color;
        const char* status;
    } actions[] = {{kitchen_text::actionPreparing(), QColor(0xFF9800), "preparing"},
                   {kitchen_text::actionReady(), QColor(0x4CAF50), "ready"},
                   {kitchen_text::actionComplete(), AppTheme::current().scheme.primary, "completed"}};
    for (const auto& action : actions) {
        // A QString copy for the lambda, since the actions array is gone when this function
        // returns.
        const QString status = QString::fromLatin1(action.status);
        auto* button = floatingButton(action.text, action.color, QStringLiteral("bulk_") + status);
        connect(button, &QPushButton::clicked, this, [this, status] { controller_->applyToSelection(status); });
        layout->addWidget(button);
    }
    column->adjustSize();
    // Without this the column would appear together with the page; rebuild() shows it once
    // something is selected.
    column->hide();
    return column;
}

// Brings every widget in line with the controller. It takes the orders once, so the counter, the
// choice between empty page and list, and the model all describe the same set.
void KitchenDisplayPage::rebuild()
{
    const auto shown = controller_->filteredOrders();
    const bool multi = controller_->isMultiSelectMode();
    const int visible = int(shown.size());
    const int selected = int(controller_->selection().size());
    // With 7 orders shown and 2 selected the button reads "2 / 7"; outside selection mode it reads
    // "7".
    selectionButton_->setText(multi ? QStringLiteral("%1 / %2").arg(selected).arg(visible) : QString::number(visible));
    selectionButton_->setToolTip(multi ? kitchen_text::exitSelection() : kitchen_text::selectMultiple());
    // Also true when nothing is shown and nothing selected (0 equals 0), as in the button's click
    // handler.
    const bool allSelected = selected == visible;
    selectAllButton_->setVisible(multi);
    selectAllButton_->setToolTip(allSelected ? kitchen_text::deselectAll() : kitchen_text::selectAll());
    selectAllButton_->setIcon(QIcon(MaterialIcons::pixmap(allSelected ? kDeselectIcon : kSelectAllIcon,
                                                          AppTheme::current().scheme.onSurface, 24)));
    const auto state = controller_->state();
    const bool unavailable = state == KitchenBoardController::BoardState::noUser ||
                             state == KitchenBoardController::BoardState::cannotOpen;
    // Without a file there is nothing to select or filter.
    selectionButton_->setVisible(!unavailable);
    filterButton_->setVisible(!multi && !unavailable);
    // The filter button is hidden in these states, so a popup left open would hang under a button
    // that is no longer there.
    if (multi || unavailable) closeFilterPopup();
    if (unavailable) {
        // The text is set before the height is measured, because the number of wrapped lines
        // depends on it.
        messageLabel_->setText(state == KitchenBoardController::BoardState::noUser ? kitchen_text::noUser()
                                                                                   : kitchen_text::cannotOpen());
        // An aligned item in a box layout gets no height-for-width: the wrapped lines need it set.
        messageLabel_->setMinimumHeight(messageLabel_->heightForWidth(messageLabel_->width()));
        stack_->setCurrentIndex(kMessage);
    } else if (controller_->isLoading()) {
        stack_->setCurrentIndex(kLoading);
    } else {
        // Checked after the unavailable and loading states, so "no orders" is never shown while
        // orders are still being read. An active filter that matches nothing leads to the same
        // empty page.
        stack_->setCurrentIndex(shown.empty() ? kEmpty : kList);
    }
    model_->setOrders(shown, controller_->selection(), multi);
    // Selection mode alone is not enough: with no order chosen the bulk actions would have nothing
    // to apply to.
    floating_->setVisible(multi && selected > 0);
    placeFloatingButtons();
}

// Puts the bulk buttons in the bottom trailing corner, 20 pixels from both edges. adjustSize()
// comes first because the position depends on the column's size: at the minimum sizes it is 150 by
// 152 (three buttons of 44 and two gaps of 10), so on a page of 1000 by 700 it lands at 830, 528.
// In right-to-left layouts x is simply 20.
void KitchenDisplayPage::placeFloatingButtons()
{
    floating_->adjustSize();
    const int margin = 20;
    const int x = layoutDirection() == Qt::RightToLeft ? margin : width() - floating_->width() - margin;
    floating_->move(x, height() - floating_->height() - margin);
    floating_->raise();
}

void KitchenDisplayPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeFloatingButtons();
    // Stretches only the overlay, so presses anywhere on the resized page still reach it; the
    // panel keeps the place it was given when the popup was made.
    if (popup_) popup_->setGeometry(rect());
}

// Opens a fresh popup each time, set to the controller's current sort and filter, so it cannot
// show marks from an earlier opening.
void KitchenDisplayPage::showFilterPopup()
{
    closeFilterPopup();
    // The filter button sits inside the header, so its position is mapped to the page, the popup's
    // parent.
    const QRect button(filterButton_->mapTo(this, QPoint(0, 0)), filterButton_->size());
    popup_ = new KitchenDisplayFilterPopup(
        this, button, controller_->sortAscending(), controller_->statusFilter(),
        {.onSortChanged = [this](bool ascending) { controller_->setSortAscending(ascending); },
         .onStatusChanged = [this](const QString& status) { controller_->setStatusFilter(status); },
         .onRefresh =
             [this] {
                 // This lambda is stored in the popup being closed. The deletion is deferred, so
                 // the lambda and its captured `this` are still alive for load() on the next line.
                 closeFilterPopup();
                 controller_->load();
             }});
    connect(popup_, &KitchenDisplayFilterPopup::closed, this, &KitchenDisplayPage::closeFilterPopup);
}

// Can be called with no popup open. deleteLater() is needed because the call may come from the
// popup's own closed() signal or a button inside it, and deleting at once would destroy an object
// whose handler is still running. Clearing popup_ straight away keeps resizeEvent() and a second
// call off the popup while it waits for deletion.
void KitchenDisplayPage::closeFilterPopup()
{
    if (popup_) popup_->deleteLater();
    popup_ = nullptr;
}

}  // namespace orvo
