#include "app/pages/home_grid_menu.h"

#include "app/core/app_logger.h"
#include "app/pages/home_controller.h"
#include "app/theme/app_theme.h"
#include "app/theme/theme_style_sheet.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/sender_guard.h"
#include "app/widgets/text_look.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace orvo {

namespace {
constexpr char16_t kCheck = 0xe5ca;
constexpr int kMinPanelHeight = 300;

}  // namespace

HomeGridMenuPanel::HomeGridMenuPanel(HomeController* home, QWidget* window, QWidget* headerBar)
    : QWidget(window), home_(home), headerBar_(headerBar), panel_(new QWidget(this))
{
    setObjectName(QStringLiteral("gridMenuLayer"));
    setAccessibleName(QStringLiteral("Grid Menu"));
    panel_->setObjectName(QStringLiteral("gridMenuPanel"));
    panel_->setAttribute(Qt::WA_StyledBackground, true);
    const ThemeData& theme = AppTheme::current();
    panel_->setStyleSheet(QStringLiteral("#gridMenuPanel{background:%1;border-bottom-right-radius:12px}")
                              .arg(theme.cardColor.name()));
    auto* shadow = new QGraphicsDropShadowEffect(panel_);
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 60));
    panel_->setGraphicsEffect(shadow);
    build();
    window->installEventFilter(this);
    place();
    show();
    raise();
}

QAbstractButton* HomeGridMenuPanel::item(const QString& key) const
{
    return panel_->findChild<QAbstractButton*>(QStringLiteral("gridItem_") + key);
}

void HomeGridMenuPanel::build()
{
    const ThemeData& theme = AppTheme::current();
    const QColor primary = theme.scheme.primary;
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
        auto* header = new QWidget(content);
        header->setObjectName(QStringLiteral("gridGroupHeader"));
        header->setAttribute(Qt::WA_StyledBackground, true);
        QColor tint = primary;
        tint.setAlphaF(0.06);
        header->setStyleSheet(QStringLiteral("#gridGroupHeader{background:%1;border-left:2px solid %2}")
                                  .arg(ThemeStyleSheet::color(tint), primary.name()));
        auto* headerRow = new QHBoxLayout(header);
        headerRow->setContentsMargins(12, 4, 12, 4);
        auto* groupIcon = new QLabel(header);
        QColor soft = primary;
        soft.setAlphaF(0.75);
        groupIcon->setPixmap(MaterialIcons::pixmap(group.icon, soft, 12, devicePixelRatioF()));
        auto* caption = new QLabel(group.caption.toUpper(), header);
        QFont font = caption->font();
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
        caption->setFont(font);
        TextLook::apply(caption, 9, QFont::DemiBold, soft);
        headerRow->addWidget(groupIcon);
        headerRow->addSpacing(6);
        headerRow->addWidget(caption, 1);
        column->addWidget(header);
        captions_ << group.caption;
        for (const QString& key : group.keys) {
            const bool current = key == home_->currentPage();
            auto* row = new QPushButton(content);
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
            column->addWidget(row);
            listed_ << key;
        }
    }
    scroll_->setWidget(content);
    outer->addWidget(scroll_);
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
    const int panelHeight = std::min(maxHeight, content.height() + 2);
    const int left = layoutDirection() == Qt::RightToLeft ? width() - panelWidth : 0;
    panel_->setGeometry(left, top, panelWidth, panelHeight);
    panel_->show();
}

void HomeGridMenuPanel::dismiss()
{
    if (parentWidget()) parentWidget()->removeEventFilter(this);
    hide();
    deleteLater();
}

void HomeGridMenuPanel::mousePressEvent(QMouseEvent* event)
{
    if (!panel_->geometry().contains(event->position().toPoint())) dismiss();
}

void HomeGridMenuPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 66));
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
    setIcon(MaterialIcons::icon(MaterialIcons::menu, AppTheme::current().scheme.primary, 24));
    setToolTip(QStringLiteral("Menu"));
    connect(this, &QToolButton::clicked, this, &HomeGridMenuButton::openMenu);
}

HomeGridMenuButton::~HomeGridMenuButton()
{
    if (panel_) panel_->dismiss();
}

void HomeGridMenuButton::openMenu()
{
    if (!isVisible() || !window()) return;
    if (panel_) panel_->dismiss();
    panel_ = new HomeGridMenuPanel(home_, window(), headerBar_);
    // Journeys on the real program read what the panel lists, in its order.
    AppLogger::i(QStringLiteral("Grid menu opened: ") + panel_->listedKeys().join(QStringLiteral(", ")));
}

}  // namespace orvo

#include "moc_home_grid_menu.cpp"
