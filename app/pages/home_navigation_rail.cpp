#include "app/pages/home_navigation_rail.h"

#include "app/pages/home_controller.h"
#include "app/pages/home_profile_button.h"
#include "app/pages/nav_entry_scroll.h"
#include "app/pages/nav_hover_bubble.h"
#include "app/pages/page_registry.h"
#include "app/pages/update_status_button.h"
#include "app/theme/app_theme.h"
#include "app/widgets/enter_activates.h"
#include "app/widgets/focus_keeper.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/sender_guard.h"
#include "app/widgets/text_look.h"
#include "app/widgets/theme_change.h"

#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QEvent>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace orvo {

namespace {
const QColor kGlyphGrey(0xFF757575);

// The Services glyph with the due dot: 8 px in the error colour, ringed in
// the window background, on the glyph's top-right corner.
QIcon withDueDot(const QIcon& glyph, const ColorSchemeData& scheme)
{
    QPixmap pixmap = glyph.pixmap(QSize(24, 24));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(scheme.background, 1));
    painter.setBrush(scheme.error);
    painter.drawEllipse(QRectF(15.5, 0.5, 8, 8));
    return QIcon(pixmap);
}
// The rail's hover label: the entry's name in a dark bubble beside it, over
// the whole window. The tall form's icons show it after a 500 ms rest; the
// compact form's squares at once. It never takes the pointer and goes when
// the pointer leaves or presses; after a press it stays away, also on the
// entry the rail rebuilds under the pointer, until the pointer leaves.
// Lives on the entry it labels (UI thread); `pressed` is the rail's.
class RailHoverLabel : public QObject {
public:
    RailHoverLabel(QToolButton* entry, bool compact, QString* pressed)
        : QObject(entry), entry_(entry), compact_(compact), pressed_(pressed)
    {
        timer_.setSingleShot(true);
        timer_.setInterval(HomeNavigationRail::kHoverDelayMs);
        connect(&timer_, &QTimer::timeout, this, &RailHoverLabel::show);
        entry->installEventFilter(this);
    }
    ~RailHoverLabel() override { NavHoverBubble::remove(bubble_); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        // The bubble stands in for the system tooltip.
        case QEvent::ToolTip: return true;
        case QEvent::Enter:
            hovered_ = true;
            if (*pressed_ == entry_->objectName()) break;
            if (compact_) show();
            else timer_.start();
            break;
        case QEvent::MouseButtonPress:
            *pressed_ = entry_->objectName();
            hovered_ = false;
            hide();
            break;
        case QEvent::Leave:
            // An entry that goes away under the resting pointer (the rail
            // rebuilt after the press) is told Leave too: only a pointer
            // that moved off the square lets the name come back.
            if (*pressed_ == entry_->objectName() && !entry_->rect().contains(entry_->mapFromGlobal(QCursor::pos())))
                pressed_->clear();
            hovered_ = false;
            hide();
            break;
        case QEvent::Hide:
            hovered_ = false;
            hide();
            break;
        default: break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void show()
    {
        hide();
        QWidget* window = entry_->window();
        if (!hovered_ || !entry_->isVisible() || entry_->width() <= 0 || !window) return;
        bubble_ = NavHoverBubble::make(window, entry_->toolTip(), QStringLiteral("railHoverLabel"));
        // Tall: 40 px from the icon's left edge; compact: 4 px past the square.
        const int iconSide = HomeNavigationRail::kGlyphSize;
        const QRect icon(entry_->mapTo(window, QPoint((entry_->width() - iconSide) / 2, (entry_->height() - iconSide) / 2)),
                         QSize(iconSide, iconSide));
        const QPoint square = entry_->mapTo(window, QPoint(0, 0));
        const bool rtl = entry_->layoutDirection() == Qt::RightToLeft;
        int x = compact_ ? square.x() + HomeNavigationRail::kWidth + 4 : icon.x() + 40;
        if (rtl) x = compact_ ? square.x() - 4 - bubble_->width() : icon.right() + 1 - 40 - bubble_->width();
        const int y = (compact_ ? square.y() + entry_->height() / 2 : icon.y() + iconSide / 2) - bubble_->height() / 2;
        bubble_->move(x, y);
        bubble_->show();
        bubble_->raise();
    }
    void hide()
    {
        timer_.stop();
        NavHoverBubble::remove(bubble_);
    }

    QToolButton* entry_;
    bool compact_;
    QString* pressed_;
    bool hovered_ = false;
    QTimer timer_{this};
    QPointer<QLabel> bubble_;
};

// A soft edge over the compact form's scrolling list: the window's
// background fading to transparent, so entries fade out at the edges. It
// never takes the pointer.
class RailEdgeFade : public QWidget {
public:
    RailEdgeFade(bool top, QWidget* parent) : QWidget(parent), top_(top)
    {
        setObjectName(top ? QStringLiteral("railFadeTop") : QStringLiteral("railFadeBottom"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QColor solid = AppTheme::current().pageBackground;
        QColor clear = solid;
        clear.setAlpha(0);
        QLinearGradient fade(0, 0, 0, height());
        fade.setColorAt(0, top_ ? solid : clear);
        fade.setColorAt(1, top_ ? clear : solid);
        painter.fillRect(rect(), fade);
    }

private:
    bool top_;
};

}  // namespace

HomeNavigationRail::HomeNavigationRail(HomeController* home, const QString& username, const QString& version,
                                       UpdateCheckController* update,
                                       QWidget* parent)
    : HomeNavigationColumn(home, username, version, parent)
{
    setObjectName(QStringLiteral("navigationRail"));
    setFixedWidth(kWidth);
    setAttribute(Qt::WA_StyledBackground, true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(0);
    layout->addWidget(profile_);
    scroll_ = makeNavEntryScroll(this, QStringLiteral("railScroll"));
    layout->addWidget(scroll_, 1);
    // The fades follow the list wherever the column places it.
    scroll_->installEventFilter(this);
    // Hidden by itself until a check has produced a state.
    if (update) layout->addWidget(new UpdateStatusButton(update, this), 0, Qt::AlignHCenter);
    bottom_ = new QLabel(this);
    bottom_->setObjectName(QStringLiteral("versionText"));
    bottom_->setAlignment(Qt::AlignCenter);
    bottom_->setWordWrap(true);
    // The theme's own colour: a faded one did not read at this size.
    TextLook::apply(bottom_, 10, QFont::Normal, AppTheme::current().scheme.primary);
    layout->addWidget(bottom_);

    connect(home_, &HomeController::changed, this, &HomeNavigationRail::rebuild);
    connect(home_, &HomeController::currentPageChanged, this, &HomeNavigationRail::rebuild);
    connect(home_, &HomeController::menuPulse, this, &HomeNavigationRail::pulse);
    rebuild();
    // The marked glyph and the due dot's ring are drawn in the theme's
    // colours: a switch while the window is open draws them again.
    ThemeChange::whenApplied(this, [this] { rebuild(); });
}

QToolButton* HomeNavigationRail::entry(const QString& key) const
{
    return entries_ ? entries_->findChild<QToolButton*>(QStringLiteral("railEntry_") + key) : nullptr;
}

void HomeNavigationRail::placeFades()
{
    if (!fadeTop_) {
        fadeTop_ = new RailEdgeFade(true, this);
        fadeBottom_ = new RailEdgeFade(false, this);
    }
    // Only the compact form scrolls.
    fadeTop_->setVisible(compact_);
    fadeBottom_->setVisible(compact_);
    if (!compact_) return;
    const QRect list = scroll_->geometry();
    fadeTop_->setGeometry(list.x(), list.y(), list.width(), kTopFade);
    fadeBottom_->setGeometry(list.x(), list.bottom() + 1 - kBottomFade, list.width(), kBottomFade);
    fadeTop_->raise();
    fadeBottom_->raise();
}

bool HomeNavigationRail::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == scroll_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) placeFades();
    return QWidget::eventFilter(watched, event);
}

void HomeNavigationRail::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The hover labels and names are the pages' names in the active language.
    if (event->type() == QEvent::LanguageChange) rebuild();
}

void HomeNavigationRail::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool compact = height() < kTallMinHeight;
    if (compact != compact_) {
        compact_ = compact;
        rebuild();
    }
}

void HomeNavigationRail::rebuild()
{
    const ThemeData& theme = AppTheme::current();
    const QStringList full = home_->fullList();
    listed_ = compact_ ? home_->compactList() : full;
    // Tall: the entry at the selection, else the first. Compact: the selected
    // page's place in the compact list, else nothing.
    const QString selectedInFull = HomePageCatalog::keyAt(full, home_->selectedIndex());
    if (compact_)
        selected_ = listed_.contains(selectedInFull) ? selectedInFull : QString();
    else
        selected_ = home_->selectedIndex() < listed_.size() ? selectedInFull : listed_.value(0);

    // A redraw that would draw the same entries keeps them (every finished
    // sync redraws the window): a key pressed on an entry keeps its release.
    QStringList drawn{QString::number(compact_), selected_, theme.scheme.primary.name(QColor::HexArgb),
                      theme.scheme.surface.name(QColor::HexArgb), version_,
                      QString::number(PageRegistry::hasDueSubscriptions())};
    for (const QString& key : listed_) drawn << key << HomeController::label(key);
    drawn << HomePageCatalog::tr2("Menu", "القائمة");
    if (entries_ && drawn == drawn_) return;
    drawn_ = drawn;

    // A keyboard user on an entry stays on it (or where it was) across the rebuild.
    const FocusKeeper focus(scroll_);
    entries_ = new QWidget;
    entries_->setObjectName(QStringLiteral("railEntries"));
    auto* column = new QVBoxLayout(entries_);
    column->setContentsMargins(0, 4, 0, 4);
    // Compact rows are as tall as the glyph's target needs, so every page
    // fits a 720-pixel window without the wheel.
    column->setSpacing(compact_ ? 2 : 8);
    for (int position = 0; position < listed_.size(); ++position) {
        const QString& key = listed_.at(position);
        const bool isMenu = key == QLatin1String(HomePageCatalog::kAppsMenu);
        const bool selected = key == selected_;
        auto* button = new QToolButton(entries_);
        button->setObjectName(QStringLiteral("railEntry_") + key);
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setFixedSize(compact_ ? QSize(56, 36) : QSize(56, kTallEntryHeight));
        button->setIconSize(QSize(kGlyphSize, kGlyphSize));
        // The application's tool-button padding left the entry 16 px for its
        // glyph, shrunk so that its right and bottom strokes all but faded.
        button->setStyleSheet(QStringLiteral("padding: 0px;"));
        // The Menu glyph is marked like any entry: primary only while marked.
        const QColor color = selected ? theme.scheme.primary : kGlyphGrey;
        const QIcon glyph = MaterialIcons::icon(isMenu ? MaterialIcons::menu : HomeController::icon(key), color, 24);
        const bool dueDot = key == QLatin1String("recurring") && PageRegistry::hasDueSubscriptions();
        button->setIcon(dueDot ? withDueDot(glyph, theme.scheme) : glyph);
        button->setProperty("dueDot", dueDot);
        button->setToolTip(isMenu ? HomePageCatalog::tr2("Menu", "القائمة") : HomeController::label(key));
        button->setAccessibleName(button->toolTip());
        button->setProperty("selected", selected);
        if (isMenu) menuButton_ = button;
        new RailHoverLabel(button, compact_, &pressedEntry_);
        EnterActivates::install(button);
        const bool compact = compact_;
        connect(button, &QToolButton::clicked, home_, [this, position, compact, button] {
            const SenderGuard guard(button, "rail entry");
            home_->tapRail(position, compact);
        });
        column->addWidget(button, 0, Qt::AlignHCenter);
        if (isMenu) addMenuUnderline(column);
    }
    column->addStretch(1);
    swapNavEntries(scroll_, entries_, entry(selected_));
    focus.restore(entry(selected_) ? entry(selected_) : entries_->findChild<QToolButton*>());
    scroll_->setVerticalScrollBarPolicy(compact_ ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    placeFades();

    // The status itself shows in the button above (its tooltip names it).
    bottom_->setText(QStringLiteral("v") + (version_.isEmpty() ? QStringLiteral("1.0.0") : version_));
}

void HomeNavigationRail::addMenuUnderline(QVBoxLayout* column)
{
    // A thin light line under the Menu glyph, 8 px wider on each side and
    // 12 px below its lower edge, parts the Menu from the pages it opens.
    auto* line = new QFrame(entries_);
    line->setObjectName(QStringLiteral("menuUnderline"));
    line->setFixedSize(kGlyphSize + 2 * kMenuLineOverhang, 1);
    line->setStyleSheet(QStringLiteral("background-color: #E0E0E0; border: none;"));
    // The glyph ends 4 px above the entry's edge; the tall column's 8 px
    // spacing makes up the rest of the 12.
    column->addWidget(line, 0, Qt::AlignHCenter);
}

void HomeNavigationRail::pulse()
{
    if (!menuButton_) return;
    // 300 ms out to 1.2 and back.
    auto* animation = new QVariantAnimation(menuButton_);
    animation->setDuration(600);
    animation->setKeyValueAt(0, 24);
    animation->setKeyValueAt(0.5, 29);
    animation->setKeyValueAt(1, 24);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    QPointer<QToolButton> button = menuButton_;
    connect(animation, &QVariantAnimation::valueChanged, animation, [button](const QVariant& value) {
        if (button) button->setIconSize(QSize(value.toInt(), value.toInt()));
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace orvo

#include "moc_home_navigation_rail.cpp"
