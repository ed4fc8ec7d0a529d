#include "app/pages/home_grid_menu.h"

#include "app/core/app_logger.h"
#include "app/pages/home_controller.h"
#include "app/theme/app_theme.h"
#include "app/theme/theme_style_sheet.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/sender_guard.h"
#include "app/widgets/text_look.h"

#include <QEasingCurve>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace orvo {

namespace {
constexpr char16_t kCheck = 0xe5ca;
constexpr char16_t kArrowUp = 0xe316;    // keyboard_arrow_up
constexpr char16_t kArrowDown = 0xe313;  // keyboard_arrow_down
constexpr int kMinPanelHeight = 300;
// The panel slides down from a tenth of its height above its place.
constexpr double kSlideFraction = 0.1;

QLabel* scrollArrow(char16_t glyph, const QString& name, QWidget* parent)
{
    auto* arrow = new QLabel(parent);
    arrow->setObjectName(name);
    arrow->setAlignment(Qt::AlignCenter);
    QColor soft = AppTheme::current().scheme.primary;
    soft.setAlphaF(0.7);
    arrow->setPixmap(MaterialIcons::pixmap(glyph, soft, 18, parent->devicePixelRatioF()));
    arrow->setFixedHeight(20);
    arrow->hide();
    return arrow;
}

}  // namespace

HomeGridMenuPanel::HomeGridMenuPanel(HomeController* home, QWidget* window, QWidget* headerBar)
    : QWidget(window), home_(home), headerBar_(headerBar), panel_(new QWidget(this))
{
    setObjectName(QStringLiteral("gridMenuLayer"));
    setAccessibleName(QStringLiteral("Grid Menu"));
    panel_->setObjectName(QStringLiteral("gridMenuPanel"));
    panel_->setAttribute(Qt::WA_StyledBackground, true);
    const ThemeData& theme = AppTheme::current();
    // The corner away from the window's edge is the rounded one.
    const bool rtl = window->layoutDirection() == Qt::RightToLeft;
    panel_->setStyleSheet(QStringLiteral("#gridMenuPanel{background:%1;border-bottom-%2-radius:12px}")
                              .arg(theme.cardColor.name(), rtl ? QStringLiteral("left") : QStringLiteral("right")));
    build();
    window->installEventFilter(this);
    place();
    transition_ = new QVariantAnimation(this);
    transition_->setStartValue(0.0);
    transition_->setEndValue(1.0);
    transition_->setDuration(kTransitionMs);
    connect(transition_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { applyTransition(value.toDouble()); });
    connect(transition_, &QVariantAnimation::finished, this, [this] {
        if (closing_) {
            hide();
            deleteLater();
            return;
        }
        applyTransition(1.0);
    });
    applyTransition(0.0);
    show();
    raise();
    transition_->start();
}

void HomeGridMenuPanel::applyTransition(double progress)
{
    shown_ = progress;
    static const QEasingCurve slide(QEasingCurve::OutCubic);
    const int offset = qRound(kSlideFraction * panel_->height() * (1.0 - slide.valueForProgress(progress)));
    panel_->move(panel_->x(), restTop_ - offset);
    // While it moves the layer paints a picture of the panel at the
    // transition's strength: a widget under an opacity effect paints its
    // scrolled list dark.
    const bool moving = closing_ || progress < 1.0;
    if (moving && snapshot_.isNull() && headerBar_) snapshot_ = takeSnapshot();
    if (!moving) snapshot_ = QPixmap();
    panel_->setVisible(headerBar_ && !moving);
    update();
}

QPixmap HomeGridMenuPanel::takeSnapshot()
{
    if (panel_->isVisible()) return panel_->grab();
    // Not shown yet: the first grab gives the list its size, so its range and
    // arrows; the second shows them laid out.
    panel_->layout()->activate();
    (void)panel_->grab();
    panel_->layout()->activate();
    return panel_->grab();
}

void HomeGridMenuPanel::updateScrollIndicators()
{
    // A list that fits has nothing to scroll to, whatever a layout not yet
    // settled says.
    const QScrollBar* bar = scroll_->verticalScrollBar();
    moreAbove_ = !fits_ && bar->value() > 0;
    moreBelow_ = !fits_ && bar->value() < bar->maximum();
    upArrow_->setVisible(moreAbove_);
    downArrow_->setVisible(moreBelow_);
}

QAbstractButton* HomeGridMenuPanel::item(const QString& key) const
{
    return panel_->findChild<QAbstractButton*>(QStringLiteral("gridItem_") + key);
}

// A group's caption with its icon, drawn as a tinted band with a rule on
// the reading side.
QWidget* HomeGridMenuPanel::groupHeader(const PageGroup& group, QWidget* parent) const
{
    const QColor primary = AppTheme::current().scheme.primary;
    const bool rtl = parentWidget()->layoutDirection() == Qt::RightToLeft;
    auto* header = new QWidget(parent);
    header->setObjectName(QStringLiteral("gridGroupHeader"));
    header->setAttribute(Qt::WA_StyledBackground, true);
    QColor tint = primary;
    tint.setAlphaF(0.06);
    header->setStyleSheet(QStringLiteral("#gridGroupHeader{background:%1;border-%2:2px solid %3}")
                              .arg(ThemeStyleSheet::color(tint), rtl ? QStringLiteral("right") : QStringLiteral("left"),
                                   primary.name()));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 4, 12, 4);
    auto* groupIcon = new QLabel(header);
    QColor soft = primary;
    soft.setAlphaF(0.75);
    groupIcon->setPixmap(MaterialIcons::pixmap(group.icon, soft, 12, devicePixelRatioF()));
    auto* caption = new QLabel(group.caption.toUpper(), header);
    caption->setObjectName(QStringLiteral("gridGroupCaption"));
    QFont font = caption->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, HomePageCatalog::captionSpacing(group.caption, 0.8));
    caption->setFont(font);
    TextLook::apply(caption, 9, QFont::DemiBold, soft);
    headerRow->addWidget(groupIcon);
    headerRow->addSpacing(6);
    headerRow->addWidget(caption, 1);
    return header;
}

// One page's row: icon, name and, on the page shown, a check.
QPushButton* HomeGridMenuPanel::pageRow(const QString& key, QWidget* parent)
{
    const ThemeData& theme = AppTheme::current();
    const QColor primary = theme.scheme.primary;
    const bool current = key == home_->currentPage();
    auto* row = new QPushButton(parent);
    row->setObjectName(QStringLiteral("gridItem_") + key);
    row->setCursor(Qt::PointingHandCursor);
    row->setProperty("selected", current);
    QColor rowTint = primary;
    rowTint.setAlphaF(0.1);
    row->setStyleSheet(QStringLiteral("QPushButton{border:none;text-align:left;padding:10px 16px;"
                                      "background:%1}QPushButton:hover{background:%2}")
                           .arg(current ? ThemeStyleSheet::color(rowTint) : QStringLiteral("transparent"),
                                ThemeStyleSheet::color(rowTint)));
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(16, 10, 16, 10);
    rowLayout->setSpacing(12);
    auto* icon = new QLabel(row);
    icon->setPixmap(MaterialIcons::pixmap(HomeController::icon(key),
                                          current ? primary : theme.colors.neutralDark, 20,
                                          devicePixelRatioF()));
    auto* label = new QLabel(HomeController::label(key), row);
    TextLook::apply(label, 14, current ? QFont::DemiBold : QFont::Normal,
                    current ? primary : theme.scheme.onSurface);
    rowLayout->addWidget(icon);
    rowLayout->addWidget(label, 1);
    if (current) {
        auto* check = new QLabel(row);
        check->setObjectName(QStringLiteral("gridItemCheck"));
        check->setPixmap(MaterialIcons::pixmap(kCheck, primary, 18, devicePixelRatioF()));
        rowLayout->addWidget(check);
    }
    for (QLabel* part : row->findChildren<QLabel*>()) part->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->setMinimumHeight(44);
    row->setMinimumWidth(rowLayout->sizeHint().width() + 24);
    QPointer<HomeController> home = home_;
    connect(row, &QPushButton::clicked, this, [this, home, key, row] {
        const SenderGuard guard(row, "grid menu item");
        dismiss();
        if (home) home->navigate(key, HomeController::Source::grid);
    });
    return row;
}

void HomeGridMenuPanel::build()
{
    auto* outer = new QVBoxLayout(panel_);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(panel_);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea{background:transparent}"));
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("gridMenuContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(0);
    const QStringList pages = home_->compactList();
    bool first = true;
    for (const PageGroup& group : HomePageCatalog::navigationGroups(pages)) {
        column->addSpacing(first ? 4 : 8);
        first = false;
        column->addWidget(groupHeader(group, content));
        captions_ << group.caption;
        for (const QString& key : group.keys) {
            column->addWidget(pageRow(key, content));
            listed_ << key;
        }
    }
    scroll_->setWidget(content);
    // The list shows the panel's card and its rounded corner, not a square
    // of the window's background.
    content->setAutoFillBackground(false);
    scroll_->viewport()->setAutoFillBackground(false);
    upArrow_ = scrollArrow(kArrowUp, QStringLiteral("gridMenuMoreAbove"), panel_);
    downArrow_ = scrollArrow(kArrowDown, QStringLiteral("gridMenuMoreBelow"), panel_);
    outer->addWidget(upArrow_);
    outer->addWidget(scroll_, 1);
    outer->addWidget(downArrow_);
    // The range is known once the list is laid out; it changes with the
    // window and with an arrow taking its row.
    const QScrollBar* bar = scroll_->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &HomeGridMenuPanel::updateScrollIndicators);
    connect(bar, &QScrollBar::rangeChanged, this, &HomeGridMenuPanel::updateScrollIndicators);
}

void HomeGridMenuPanel::place()
{
    QWidget* window = parentWidget();
    setGeometry(window->rect());
    if (!headerBar_) {
        panel_->hide();
        return;
    }
    const int top = headerBar_->mapTo(window, QPoint(0, headerBar_->height())).y();
    const int maxHeight = std::max(kMinPanelHeight, height() - top - 16);
    const QSize content = scroll_->widget()->sizeHint();
    const int panelWidth = content.width() + 16;
    fits_ = content.height() + 2 <= maxHeight;
    const int panelHeight = fits_ ? content.height() + 2 : maxHeight;
    const int left = layoutDirection() == Qt::RightToLeft ? width() - panelWidth : 0;
    restTop_ = top;
    panel_->setGeometry(left, top, panelWidth, panelHeight);
    if (transition_) applyTransition(shown_);
    panel_->layout()->activate();
    updateScrollIndicators();
}

void HomeGridMenuPanel::dismiss(bool animated)
{
    if (parentWidget()) parentWidget()->removeEventFilter(this);
    if (!animated) {
        transition_->stop();
        closing_ = true;
        hide();
        deleteLater();
        return;
    }
    if (closing_) return;
    closing_ = true;
    // What is under the closing layer takes the clicks already.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const double from = shown_;
    applyTransition(from);
    transition_->stop();
    transition_->setDirection(QAbstractAnimation::Backward);
    transition_->start();
    transition_->setCurrentTime(qRound(from * kTransitionMs));
}

void HomeGridMenuPanel::mousePressEvent(QMouseEvent* event)
{
    if (!panel_->geometry().contains(event->position().toPoint())) dismiss();
}

void HomeGridMenuPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, qRound(66 * shown_)));
    if (!headerBar_ || shown_ <= 0.0) return;
    const QRect at = panel_->geometry();
    // A soft shadow 4 pixels down, in rings fading outwards, around the panel.
    painter.save();
    painter.setClipRegion(QRegion(rect()) - QRegion(at));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF under = QRectF(at).translated(0, 4);
    constexpr int kRings = 8;
    for (int i = kRings; i >= 1; --i) {
        painter.setBrush(QColor(0, 0, 0, qRound(shown_ * 40.0 / kRings * (kRings + 1 - i) / kRings)));
        painter.drawRoundedRect(under.adjusted(-i, -i, i, i), 12 + i, 12 + i);
    }
    painter.restore();
    if (!snapshot_.isNull()) {
        painter.setOpacity(shown_);
        painter.drawPixmap(at.topLeft(), snapshot_);
    }
}

bool HomeGridMenuPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    return QWidget::eventFilter(watched, event);
}

HomeGridMenuButton::HomeGridMenuButton(HomeController* home, QWidget* headerBar, QWidget* parent)
    : QToolButton(parent), home_(home), headerBar_(headerBar)
{
    setObjectName(QStringLiteral("gridMenuButton"));
    setAutoRaise(true);
    setFixedSize(40, 40);
    setIconSize(QSize(24, 24));
    setCursor(Qt::PointingHandCursor);
    const QColor primary = AppTheme::current().scheme.primary;
    setIcon(MaterialIcons::icon(MaterialIcons::menu, primary, 24));
    QColor hover = primary, press = primary;
    hover.setAlphaF(0.08);
    press.setAlphaF(0.16);
    setStyleSheet(QStringLiteral("QToolButton#gridMenuButton{border-radius:20px}"
                                 "QToolButton#gridMenuButton:hover{background:%1}"
                                 "QToolButton#gridMenuButton:pressed{background:%2}")
                      .arg(ThemeStyleSheet::color(hover), ThemeStyleSheet::color(press)));
    setToolTip(HomePageCatalog::tr2("Menu", "القائمة"));
    connect(this, &QToolButton::clicked, this, &HomeGridMenuButton::openMenu);
}

void HomeGridMenuButton::changeEvent(QEvent* event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) setToolTip(HomePageCatalog::tr2("Menu", "القائمة"));
}

HomeGridMenuButton::~HomeGridMenuButton()
{
    if (panel_) panel_->dismiss(false);
}

void HomeGridMenuButton::openMenu()
{
    if (!isVisible() || !window()) return;
    if (panel_) panel_->dismiss(false);
    panel_ = new HomeGridMenuPanel(home_, window(), headerBar_);
    // Journeys on the real program read what the panel lists, in its order.
    AppLogger::i(QStringLiteral("Grid menu opened: ") + panel_->listedKeys().join(QStringLiteral(", ")));
}

}  // namespace orvo

#include "moc_home_grid_menu.cpp"
