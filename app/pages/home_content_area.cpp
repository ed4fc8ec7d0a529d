/*
 * Keeps the header and the page panes in step with HomeController and SplitViewService. Their
 * change signals lead to refresh(), which compares the service's split state with split_, builds
 * or takes down the split where they differ, and then fills the panes, the title and the buttons.
 * The header buttons change nothing here themselves: they call the controller or emit a signal,
 * and the result comes back through refresh(). Apart from that, an event filter follows the
 * widgets in the header and lays the sync line into the widest gap they leave.
 */
#include "app/pages/home_content_area.h"

#include "app/pages/home_controller.h"
#include "app/pages/home_page_catalog.h"
#include "app/pages/home_page_pane.h"
#include "app/pages/sync_rows_bar.h"
#include "app/services/layout/split_view_service.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/split_view_widget.h"
#include "app/widgets/text_look.h"
#include "app/widgets/theme_change.h"

#include <QChildEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace orvo {

namespace {
constexpr char16_t kSwapHoriz = 0xe8d4;

QToolButton* iconButton(const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setFixedSize(32, 32);
    button->setIconSize(QSize(20, 20));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}
// The button's name, and in its tooltip the window's shortcut for it (Ctrl+Alt with an arrow).
void nameWithShortcut(QToolButton* button, const QString& name, Qt::Key arrow)
{
    const QKeySequence keys(Qt::CTRL | Qt::ALT | arrow);
    button->setAccessibleName(name);
    button->setToolTip(QStringLiteral("%1 (%2)").arg(name, keys.toString(QKeySequence::PortableText)));
}
}  // namespace

// The header and the first pane are built before the signals are connected, because refresh() uses
// both without a null check. The closing refresh() brings the view to the present state, including
// a split that is already on.
HomeContentArea::HomeContentArea(HomeController* home, QWidget* parent) : QWidget(parent), home_(home)
{
    setObjectName(QStringLiteral("homeContentArea"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    header_ = buildHeader();
    layout->addWidget(header_);
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("homeBody"));
    bodyLayout_ = new QVBoxLayout(body);
    bodyLayout_->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(body, 1);
    first_ = new HomePagePane(home_, QString::fromLatin1(HomeController::kLeftPane), body);
    bodyLayout_->addWidget(first_);

    connect(home_, &HomeController::changed, this, &HomeContentArea::refresh);
    connect(home_, &HomeController::currentPageChanged, this, &HomeContentArea::refresh);
    connect(&SplitViewService::instance(), &SplitViewService::changed, this, &HomeContentArea::refresh);
    refresh();
}

QWidget* HomeContentArea::buildHeader()
{
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("headerBar"));
    header->setFixedHeight(kHeaderHeight);
    header->setAttribute(Qt::WA_StyledBackground, true);
    headerLayout_ = new QHBoxLayout(header);
    headerLayout_->setContentsMargins(8, 0, 8, 0);
    headerLayout_->setSpacing(0);

    indicator_ = new QWidget(header);
    auto* indicatorLayout = new QHBoxLayout(indicator_);
    indicatorLayout->setContentsMargins(4, 0, 8, 0);
    indicatorIcon_ = new QLabel(indicator_);
    indicatorIcon_->setObjectName(QStringLiteral("currentPageIndicator"));
    indicatorLayout->addWidget(indicatorIcon_);
    separator_ = new QWidget(indicator_);
    separator_->setFixedSize(1, 24);
    indicatorLayout->addSpacing(8);
    indicatorLayout->addWidget(separator_);
    headerLayout_->addWidget(indicator_);

    title_ = new QLabel(header);
    title_->setObjectName(QStringLiteral("headerTitle"));
    headerLayout_->addWidget(title_);
    headerLayout_->addSpacing(16);
    // The sync's rows line has a room of its own in the header, kept while
    // it is hidden: its coming and going never moves the page under the pointer.
    // The line itself stays out of the layout: what floats over the header
    // (the assistant's search, centred in this room) cuts the room, and the
    // line takes the widest piece left.
    rowsRoom_ = new QWidget(header);
    rowsRoom_->setObjectName(QLatin1String(kHeaderRoomName));
    rowsRoom_->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    rowsRoom_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    headerLayout_->addWidget(rowsRoom_, 1);
    rows_ = new SyncRowsBar(&SyncProgressService::instance(), header);
    header->installEventFilter(this);
    // The title and the buttons share a layout with the room, so a change in their size moves or
    // resizes the room, and watching the room covers them.
    rowsRoom_->installEventFilter(this);

    splitButton_ = iconButton(QStringLiteral("splitViewButton"), header);
    directionButton_ = iconButton(QStringLiteral("toggleSplitDirectionButton"), header);
    swapButton_ = iconButton(QStringLiteral("swapPanesButton"), header);
    closeButton_ = iconButton(QStringLiteral("closeSplitButton"), header);
    for (QToolButton* button : {splitButton_, directionButton_, swapButton_, closeButton_})
        headerLayout_->addWidget(button);

    connect(splitButton_, &QToolButton::clicked, this, &HomeContentArea::splitSetupRequested);
    connect(directionButton_, &QToolButton::clicked, home_, &HomeController::toggleSplitDirection);
    connect(swapButton_, &QToolButton::clicked, home_, &HomeController::swapPanes);
    connect(closeButton_, &QToolButton::clicked, home_, &HomeController::closeSplit);
    // Set here, before the constructor assigns the returned value, because restyleHeader() reads
    // header_ and would find it null if the theme hook called it at once.
    header_ = header;
    ThemeChange::follow(header, [this] { restyleHeader(); });
    return header;
}

bool HomeContentArea::eventFilter(QObject* watched, QEvent* event)
{
    // The header's ChildAdded event brings later widgets under the filter, and a move, resize,
    // show or hide of a watched widget lays the line out again. rows_ is left out because
    // placeRows() sets its geometry: watching it would make each placement ask for another. The
    // event itself is passed on, not consumed.
    const QEvent::Type type = event->type();
    if (watched == header_ && type == QEvent::ChildAdded) {
        // Widgets set over the header later (the search) are watched as they come.
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child != rows_) child->installEventFilter(this);
    } else if (watched != header_ && watched != rows_ &&
               (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show || type == QEvent::Hide)) {
        placeRows();
    }
    return QWidget::eventFilter(watched, event);
}

// Starts with the room as one free stretch, subtracts each shown sibling with a 12-pixel gap on
// both sides, and gives the line the widest stretch left. For a room from 100 to 500 and a widget
// at 250 that is 100 wide, the cut runs from 238 to 362. That leaves 100 to 238 and 362 to 500,
// both 138 wide, so the right one wins in a left-to-right layout and the left one in a
// right-to-left layout.
void HomeContentArea::placeRows()
{
    if (!rows_ || !rowsRoom_) return;
    // The room and the header's other children are placed in the header's coordinates, so their
    // rectangles compare directly. Stretches are half-open, which is why 1 is added to
    // QRect::right(), the last pixel inside the rectangle.
    const QRect room = rowsRoom_->geometry();
    // Free stretches of the room's width, cut by every shown widget over it.
    std::vector<std::pair<int, int>> free{{room.left(), room.right() + 1}};
    constexpr int kGap = 12;
    for (QObject* object : header_->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        // isHidden() tells the widget's own state, so a shown widget still cuts the room while the
        // whole header is off screen.
        if (!child || child == rows_ || child == rowsRoom_ || child->isHidden()) continue;
        const QRect at = child->geometry();
        if (!at.intersects(room)) continue;
        const int cutFrom = at.left() - kGap;
        const int cutTo = at.right() + 1 + kGap;
        std::vector<std::pair<int, int>> left;
        for (const auto& [from, to] : free) {
            // A stretch the cut misses is kept whole. Otherwise up to two remainders survive, and
            // none when the cut covers the stretch entirely.
            if (cutTo <= from || cutFrom >= to) {
                left.emplace_back(from, to);
                continue;
            }
            if (cutFrom > from) left.emplace_back(from, cutFrom);
            if (cutTo < to) left.emplace_back(cutTo, to);
        }
        free = std::move(left);
    }
    // Of two pieces as wide, the one on the reading end.
    const bool rtl = header_->layoutDirection() == Qt::RightToLeft;
    // Begins with zero width, so a room that is covered completely gives the line an empty
    // rectangle at the room's left edge.
    std::pair<int, int> widest{room.left(), room.left()};
    for (const auto& piece : free) {
        const int width = piece.second - piece.first;
        const int best = widest.second - widest.first;
        if (width > best || (width == best && !rtl)) widest = piece;
    }
    rows_->setGeometry(widest.first, room.top(), widest.second - widest.first, room.height());
}

// The check on first_ covers a call made while the constructor is still building the header; the
// constructor's own refresh() then draws the remaining icons.
void HomeContentArea::restyleHeader()
{
    const ThemeData& theme = AppTheme::current();
    header_->setStyleSheet(QStringLiteral("#headerBar{border-bottom:1px solid %1;}").arg(theme.colors.divider.name()));
    TextLook::fill(separator_, theme.colors.divider);
    TextLook::apply(title_, 14, QFont::DemiBold, theme.scheme.onSurface);
    const QColor iconColor = theme.scheme.onSurface;
    splitButton_->setIcon(MaterialIcons::icon(MaterialIcons::verticalSplit, iconColor, 20));
    swapButton_->setIcon(MaterialIcons::icon(kSwapHoriz, iconColor, 20));
    closeButton_->setIcon(MaterialIcons::icon(MaterialIcons::close, iconColor, 20));
    // The page's icon and the split direction's are drawn as the page is shown.
    if (first_) refresh();
}

// The leading widget goes in front of the page indicator and the trailing one behind the close
// button. The last call applies the style already stored, so setGridStyle() may come before or
// after this method.
void HomeContentArea::setGridWidgets(QWidget* leading, QWidget* trailing)
{
    gridLeading_ = leading;
    gridTrailing_ = trailing;
    if (leading) headerLayout_->insertWidget(0, leading);
    if (trailing) {
        headerLayout_->addSpacing(8);
        headerLayout_->addWidget(trailing);
    }
    setGridStyle(gridStyle_);
}

void HomeContentArea::setGridStyle(bool gridStyle)
{
    gridStyle_ = gridStyle;
    indicator_->setVisible(gridStyle);
    // The two grid widgets are held by QPointer, so one that has been deleted reads as null and is
    // skipped.
    if (gridLeading_) gridLeading_->setVisible(gridStyle);
    if (gridTrailing_) gridTrailing_->setVisible(gridStyle);
}

QString HomeContentArea::titleText() const
{
    return title_->text();
}

void HomeContentArea::refresh()
{
    // splitOn is what the service wants and split_ is what is built. Settling the difference first
    // means that below this point split_ and second_ are either both set or both null, so testing
    // split_ is enough before using second_.
    const SplitViewService& split = SplitViewService::instance();
    const QString current = home_->currentPage();
    const bool splitOn = split.isSplitEnabled();
    if (splitOn && !split_) enterSplit();
    if (!splitOn && split_) leaveSplit();

    // In a split the first pane shows the service's left page, which need not be the current page.
    // A side without a page id falls back to the current page.
    first_->showKey(splitOn ? split.leftPageId().value_or(current) : current);
    if (split_) {
        second_->showKey(split.rightPageId().value_or(current));
        split_->setAxis(split.splitDirection());
        // The ratio goes both ways: the split widget's callback writes it to the service, and a
        // change the service signals arrives here again.
        split_->setRatio(split.splitRatio());
        first_->setBlinking(split.blinkingPane() == QLatin1String(HomeController::kLeftPane));
        second_->setBlinking(split.blinkingPane() == QLatin1String(HomeController::kRightPane));
    } else {
        first_->setBlinking(false);
    }

    // Each pane is named from its key in the language now active: a title
    // stored when the split began would stay in that day's language.
    const auto paneTitle = [&current](const std::optional<QString>& key, const std::optional<QString>& stored) {
        // A key wins over the stored title, so a pane keyed "inventory" is named from the catalog
        // even when a title was stored. With no key or an empty one the stored title is used, and
        // without that the current page's title.
        if (key && !key->isEmpty()) return HomePageCatalog::title(*key);
        return stored.value_or(HomePageCatalog::title(current));
    };
    title_->setText(splitOn ? paneTitle(split.leftPageId(), split.leftPageTitle()) + QStringLiteral(" | ") +
                                  paneTitle(split.rightPageId(), split.rightPageTitle())
                            : HomePageCatalog::title(current));
    nameWithShortcut(splitButton_, HomePageCatalog::tr2("Split View", "تقسيم الشاشة"), Qt::Key_Left);
    nameWithShortcut(directionButton_, HomePageCatalog::tr2("Toggle Split Direction", "تبديل اتجاه التقسيم"), Qt::Key_Up);
    nameWithShortcut(swapButton_, HomePageCatalog::tr2("Swap Panes", "تبديل الجزأين"), Qt::Key_Right);
    nameWithShortcut(closeButton_, HomePageCatalog::tr2("Close Split View", "إغلاق تقسيم الشاشة"), Qt::Key_Down);
    const ThemeData& theme = AppTheme::current();
    // Drawn at this widget's pixel ratio so that the icon stays sharp on scaled screens.
    indicatorIcon_->setPixmap(
        MaterialIcons::pixmap(HomeController::icon(current), theme.scheme.primary, 22, devicePixelRatioF()));
    indicatorIcon_->setToolTip(HomeController::label(current));
    // The split button and the three split controls exclude each other: one set is shown without a
    // split, the other with it.
    splitButton_->setVisible(!splitOn);
    for (QToolButton* button : {directionButton_, swapButton_, closeButton_}) button->setVisible(splitOn);
    // Qt::Horizontal means that the panes lie next to each other, so the icon shows the present
    // direction, not the one a click would bring.
    const bool sideBySide = split.splitDirection() == Qt::Horizontal;
    directionButton_->setIcon(
        MaterialIcons::icon(sideBySide ? MaterialIcons::verticalSplit : MaterialIcons::horizontalSplit, theme.scheme.onSurface, 20));
}

void HomeContentArea::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The title and the buttons' names are in the active language.
    if (event->type() == QEvent::LanguageChange) refresh();
}

void HomeContentArea::enterSplit()
{
    const SplitViewService& split = SplitViewService::instance();
    // The existing first pane moves into the split instead of being made anew, which keeps its
    // page and whatever the user has entered there. It leaves the body's layout first, since the
    // split widget will manage its place.
    bodyLayout_->removeWidget(first_);
    second_ = new HomePagePane(home_, QString::fromLatin1(HomeController::kRightPane));
    // The callback captures nothing and reaches the service through its instance, so it does not
    // depend on this widget's lifetime.
    split_ = new SplitViewWidget(first_, second_, split.splitDirection(), split.splitRatio(),
                                 [](double ratio) { SplitViewService::instance().updateSplitRatio(ratio); });
    split_->setObjectName(QStringLiteral("homeSplitView"));
    // A page opened from inside a pane stays in that pane; dialogs still cover the window.
    first_->setKeepsOpenedPages(true);
    second_->setKeepsOpenedPages(true);
    bodyLayout_->addWidget(split_);
    // Qt hides a widget when its parent changes, so the panes are shown explicitly.
    first_->show();
    second_->show();
    // While this area is not on show itself, the split is left to appear together with its parent.
    if (isVisible()) split_->show();
    emit panesRearranged();
}

void HomeContentArea::leaveSplit()
{
    // The first pane goes back to being the single page; the second goes with the split.
    // Pages opened from the single page cover the window again.
    first_->setKeepsOpenedPages(false);
    // The pane must have its old parent back before the split is deleted, because Qt deletes a
    // widget's children with it.
    first_->setParent(bodyLayout_->parentWidget());
    bodyLayout_->removeWidget(split_);
    bodyLayout_->addWidget(first_);
    first_->show();
    // Clears the controller's record of the right pane, so later checks for unsaved edits do not
    // look at a page that is about to go.
    home_->setShownPage(QString::fromLatin1(HomeController::kRightPane), nullptr);
    // Deletion waits for the event loop, so a handler of the split or its panes that is still
    // running can return first. The pointers are cleared now, so that refresh() takes the
    // single-page path at once and the next split is built anew.
    split_->deleteLater();
    split_ = nullptr;
    second_ = nullptr;
    emit panesRearranged();
}

}  // namespace orvo

#include "moc_home_content_area.cpp"
