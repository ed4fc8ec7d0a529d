#include "app/pages/home_drawer_navigation.h"

#include "app/pages/home_controller.h"
#include "app/pages/home_profile_button.h"
#include "app/pages/nav_entry_scroll.h"
#include "app/pages/nav_hover_bubble.h"
#include "app/pages/update_status_button.h"
#include "app/theme/app_theme.h"
#include "app/widgets/enter_activates.h"
#include "app/widgets/focus_keeper.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/sender_guard.h"
#include "app/widgets/text_look.h"
#include "app/widgets/theme_change.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace orvo {

namespace {
constexpr char16_t kChevronLeft = 0xe5cb;

QString rgba(QColor color, double alpha)
{
    color.setAlphaF(alpha);
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(alpha, 0, 'f', 2);
}

// A collapsed square's name: the rail's dark bubble, at once while the
// pointer is on the square, 8 px past its side (mirrored right to left). A
// press leaves it; leaving takes it away. Lives on the square (UI thread).
class DrawerHoverLabel : public QObject {
public:
    explicit DrawerHoverLabel(QWidget* square) : QObject(square), square_(square) { square->installEventFilter(this); }
    ~DrawerHoverLabel() override { NavHoverBubble::remove(bubble_); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        // The bubble stands in for the system tooltip.
        case QEvent::ToolTip: return true;
        case QEvent::Enter: show(); break;
        case QEvent::Leave:
        case QEvent::Hide: NavHoverBubble::remove(bubble_); break;
        default: break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void show()
    {
        NavHoverBubble::remove(bubble_);
        QWidget* window = square_->window();
        if (!square_->isVisible() || square_->width() <= 0 || !window) return;
        bubble_ = NavHoverBubble::make(window, square_->toolTip(), QStringLiteral("drawerHoverLabel"));
        const QPoint at = square_->mapTo(window, QPoint(0, 0));
        const bool rtl = square_->layoutDirection() == Qt::RightToLeft;
        const int x = rtl ? at.x() - 8 - bubble_->width() : at.x() + square_->width() + 8;
        bubble_->move(x, at.y() + square_->height() / 2 - bubble_->height() / 2);
        bubble_->show();
        bubble_->raise();
    }

    QWidget* square_;
    QPointer<QLabel> bubble_;
};
}  // namespace

HomeDrawerNavigation::HomeDrawerNavigation(HomeController* home, const QString& username, const QString& version,
                                           UpdateCheckController* update,
                                           QWidget* parent)
    : HomeNavigationColumn(home, username, version, parent), widthAnimation_(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("drawerNavigation"));
    setAttribute(Qt::WA_StyledBackground, true);
    expanded_ = home_->isDrawerExpanded();
    setFixedWidth(expanded_ ? kExpandedWidth : kCollapsedWidth);
    wide_ = width() > kWideFormAbove;

    const ThemeData& theme = AppTheme::current();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 12, 0, 8);
    layout->setSpacing(0);
    layout->addWidget(profile_);
    layout->addSpacing(6);

    auto* toggle = new QPushButton(this);
    toggle->setObjectName(QStringLiteral("drawerToggle"));
    toggle->setFixedHeight(40);
    toggle->setCursor(Qt::PointingHandCursor);
    // Wide: "Navigation" at the start, the chevron at the end; narrow: the menu glyph centred.
    auto* toggleRow = new QHBoxLayout(toggle);
    toggleRow->setContentsMargins(12, 0, 12, 0);
    toggleText_ = new QLabel(toggle);
    toggleText_->setObjectName(QStringLiteral("drawerToggleText"));
    TextLook::apply(toggleText_, 14, QFont::DemiBold, theme.scheme.primary);
    toggleIcon_ = new QLabel(toggle);
    toggleIcon_->setAlignment(Qt::AlignCenter);
    for (QLabel* part : {toggleText_, toggleIcon_}) part->setAttribute(Qt::WA_TransparentForMouseEvents);
    toggleRow->addWidget(toggleText_, 1);
    toggleRow->addWidget(toggleIcon_, 0);
    toggle_ = toggle;
    restyleToggle();
    auto* toggleHolder = new QHBoxLayout;
    toggleHolder->setContentsMargins(8, 0, 8, 0);
    toggleHolder->addWidget(toggle_);
    layout->addLayout(toggleHolder);
    layout->addSpacing(8);
    auto* line = new QFrame(this);
    line->setFixedHeight(1);
    TextLook::fill(line, theme.colors.divider);
    layout->addWidget(line);

    scroll_ = makeNavEntryScroll(this, QStringLiteral("drawerScroll"));
    layout->addWidget(scroll_, 1);

    // Wide: the status button, then the text, in one row; narrow: a column.
    bottomRow_ = new QBoxLayout(QBoxLayout::LeftToRight);
    bottomRow_->setContentsMargins(0, 0, 0, 0);
    if (update) {
        updateButton_ = new UpdateStatusButton(update, this);
        bottomRow_->addWidget(updateButton_, 0, Qt::AlignCenter);
    }
    bottom_ = new QLabel(this);
    bottom_->setObjectName(QStringLiteral("versionText"));
    // The theme's own colour: a faded one did not read at this size.
    TextLook::apply(bottom_, 11, QFont::Medium, theme.scheme.primary);
    bottomRow_->addWidget(bottom_, 1);
    layout->addLayout(bottomRow_);

    widthAnimation_->setDuration(kAnimationMs);
    widthAnimation_->setEasingCurve(QEasingCurve::InOutCubic);
    connect(widthAnimation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) {
                setFixedWidth(value.toInt());
                // Growing towards the start (right to left) moves the column
                // as it widens; the toggle's tint lets through what the moved
                // chevron left behind unless the column is painted anew.
                this->update();
            });

    connect(toggle_, &QPushButton::clicked, home_, [this] {
        const SenderGuard guard(toggle_, "drawer toggle");
        home_->toggleDrawer();
    });
    connect(home_, &HomeController::changed, this, [this] {
        if (home_->isDrawerExpanded() != expanded_) animateWidth();
        rebuild();
    });
    connect(home_, &HomeController::currentPageChanged, this, &HomeDrawerNavigation::rebuild);
    rebuild();
    // The tint, the glyphs and the marked entry are drawn in the theme's
    // colours: a switch while the window is open draws them again.
    ThemeChange::whenApplied(this, [this] {
        restyleToggle();
        rebuild();
    });
}

void HomeDrawerNavigation::restyleToggle()
{
    toggle_->setStyleSheet(QStringLiteral("QPushButton{background:%1;border:none;border-radius:8px}")
                               .arg(rgba(AppTheme::current().scheme.primary, 0.1)));
}

QAbstractButton* HomeDrawerNavigation::entry(const QString& key) const
{
    return entries_ ? entries_->findChild<QAbstractButton*>(QStringLiteral("drawerEntry_") + key) : nullptr;
}

void HomeDrawerNavigation::animateWidth()
{
    expanded_ = home_->isDrawerExpanded();
    widthAnimation_->stop();
    widthAnimation_->setStartValue(width());
    widthAnimation_->setEndValue(expanded_ ? kExpandedWidth : kCollapsedWidth);
    widthAnimation_->start();
}

void HomeDrawerNavigation::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Captions, labels and hover names are in the active language.
    if (event->type() == QEvent::LanguageChange) rebuild();
}

void HomeDrawerNavigation::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool wide = width() > kWideFormAbove;
    if (wide != wide_) {
        wide_ = wide;
        rebuild();
    }
}

void HomeDrawerNavigation::rebuild()
{
    const ThemeData& theme = AppTheme::current();
    const QColor primary = theme.scheme.primary;
    const QColor grey = theme.colors.textSecondary;
    toggleText_->setText(HomePageCatalog::tr2("Navigation", "التنقل"));
    toggle_->setAccessibleName(toggleText_->text());
    toggleText_->setVisible(wide_);
    toggleIcon_->setPixmap(MaterialIcons::pixmap(wide_ ? kChevronLeft : MaterialIcons::menu, primary, 20, devicePixelRatioF()));
    static_cast<QHBoxLayout*>(toggle_->layout())->setStretch(1, wide_ ? 0 : 1);

    // A redraw that would draw the same entries keeps them (every finished
    // sync redraws the window): a key pressed on an entry keeps its release.
    QStringList drawn{QString::number(wide_), home_->currentPage(), primary.name(QColor::HexArgb), grey.name(QColor::HexArgb),
                      theme.scheme.onSurface.name(QColor::HexArgb)};
    for (const PageGroup& group : HomePageCatalog::navigationGroups(home_->compactList())) {
        drawn << group.caption;
        for (const QString& key : group.keys) drawn << key << HomeController::label(key);
    }
    if (!entries_ || drawn != drawn_) {
        drawn_ = drawn;
        rebuildEntries();
    }
    refreshFoot();
}

void HomeDrawerNavigation::rebuildEntries()
{
    const ThemeData& theme = AppTheme::current();
    const QColor primary = theme.scheme.primary;
    const QColor grey = theme.colors.textSecondary;
    captions_.clear();
    listed_.clear();
    // A keyboard user on an entry stays on it (or where it was) across the rebuild.
    const FocusKeeper focus(scroll_);
    entries_ = new QWidget;
    entries_->setObjectName(QStringLiteral("drawerEntries"));
    auto* column = new QVBoxLayout(entries_);
    // Narrow, the squares sit close, so every page fits a 720-pixel window without the wheel.
    column->setContentsMargins(8, wide_ ? 8 : 4, 8, wide_ ? 8 : 4);
    column->setSpacing(wide_ ? 4 : 2);
    for (const PageGroup& group : HomePageCatalog::navigationGroups(home_->compactList())) {
        if (wide_) {
            column->addSpacing(12);
            auto* caption = new QLabel(group.caption.toUpper(), entries_);
            caption->setObjectName(QStringLiteral("drawerCaption"));
            QFont font = caption->font();
            font.setLetterSpacing(QFont::AbsoluteSpacing, HomePageCatalog::captionSpacing(group.caption, 1.2));
            caption->setFont(font);
            TextLook::apply(caption, 10, QFont::Bold, grey);
            column->addWidget(caption);
            captions_ << group.caption;
        } else {
            column->addSpacing(2);
        }
        for (const QString& key : group.keys) {
            const bool selected = key == home_->currentPage();
            const QString label = HomeController::label(key);
            QAbstractButton* button;
            if (wide_) {
                auto* row = new QPushButton(label, entries_);
                row->setFixedHeight(44);
                row->setStyleSheet(
                    QStringLiteral("QPushButton{text-align:left;padding:0px 12px;margin:0px;min-height:44px;border:none;border-radius:8px;"
                                   "background:%1;color:%2;font-weight:%3}"
                                   "QPushButton:hover{background:%4}")
                        .arg(selected ? rgba(primary, 0.15) : QStringLiteral("transparent"),
                             selected ? primary.name() : theme.scheme.onSurface.name(),
                             selected ? QStringLiteral("600") : QStringLiteral("400"), rgba(primary, 0.08)));
                if (selected) {
                    // The selected entry's mark: a short bar 8 px from the row's end.
                    auto* line = new QHBoxLayout(row);
                    line->setContentsMargins(0, 0, 8, 0);
                    line->addStretch(1);
                    auto* bar = new QFrame(row);
                    bar->setObjectName(QStringLiteral("drawerSelectedBar"));
                    bar->setFixedSize(4, 20);
                    bar->setStyleSheet(QStringLiteral("background:%1;border-radius:2px").arg(primary.name()));
                    bar->setAttribute(Qt::WA_TransparentForMouseEvents);
                    line->addWidget(bar, 0, Qt::AlignVCenter);
                }
                button = row;
            } else {
                auto* square = new QToolButton(entries_);
                square->setFixedSize(36, 32);
                square->setToolTip(label);
                square->setAccessibleName(label);
                new DrawerHoverLabel(square);
                // No padding: the application's left the glyph 16 px of its 20.
                square->setStyleSheet(QStringLiteral("QToolButton{border:none;border-radius:8px;padding:0px;background:%1}"
                                                     "QToolButton:hover{background:%2}")
                                          .arg(selected ? rgba(primary, 0.15) : QStringLiteral("transparent"),
                                               rgba(primary, 0.08)));
                button = square;
            }
            button->setObjectName(QStringLiteral("drawerEntry_") + key);
            button->setCursor(Qt::PointingHandCursor);
            const int glyph = wide_ ? 22 : 20;
            button->setIconSize(QSize(glyph, glyph));
            button->setIcon(MaterialIcons::icon(HomeController::icon(key), selected ? primary : grey, glyph));
            button->setProperty("selected", selected);
            EnterActivates::install(button);
            connect(button, &QAbstractButton::clicked, home_, [this, key, button] {
                const SenderGuard guard(button, "drawer entry");
                home_->navigate(key, HomeController::Source::drawer);
            });
            column->addWidget(button, 0, wide_ ? Qt::Alignment() : Qt::AlignHCenter);
            listed_ << key;
        }
    }
    column->addStretch(1);
    swapNavEntries(scroll_, entries_, entry(home_->currentPage()));
    focus.restore(entry(home_->currentPage()) ? entry(home_->currentPage()) : entries_->findChild<QAbstractButton*>());
}

void HomeDrawerNavigation::refreshFoot()
{
    const QString version = QStringLiteral("v") + (version_.isEmpty() ? QStringLiteral("1.0.0") : version_);
    const QString status = home_->updateStatus();
    bottom_->setAlignment(wide_ ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    bottomRow_->setDirection(wide_ ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    bottomRow_->setSpacing(wide_ ? 10 : 8);
    if (updateButton_) bottomRow_->setAlignment(updateButton_, wide_ ? Qt::AlignVCenter | Qt::AlignLeft : Qt::AlignHCenter);
    bottom_->setContentsMargins(wide_ ? 16 : 0, 4, 0, 0);
    bottom_->setText(wide_ && !status.isEmpty() ? version + QStringLiteral(" - ") + status : version);
}

}  // namespace orvo

#include "moc_home_drawer_navigation.cpp"
