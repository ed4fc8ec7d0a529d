/*
 * Builds the filter popup's panel and keeps its marks in step with the chosen status and date
 * direction. A click on an option stores the choice in the popup, redraws the marks through
 * refreshMarks() and then tells the owner through a callback; the popup itself never touches the
 * orders. The refresh button only calls its callback. The overlay does not remove itself: a press
 * outside the panel emits closed(), and the owner decides what to do with it.
 */
#include "app/features/kitchen_display/pages/kitchen_display_filter_popup.h"

#include "app/features/kitchen_display/services/kitchen_texts.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

constexpr char16_t kCheckIcon = 0xe5ca;
constexpr char16_t kRefreshIcon = 0xe5d5;
constexpr char16_t kUpIcon = 0xe5d8;
constexpr char16_t kDownIcon = 0xe5db;

QLabel* heading(const QString& text)
{
    auto* label = new QLabel(text);
    QFont f = label->font();
    f.setWeight(QFont::DemiBold);
    label->setFont(f);
    return label;
}

// A thin line in the theme's divider colour (a plain frame line is drawn in
// the text colour, glaring white on the dark theme).
QFrame* divider(QFrame::Shape shape)
{
    auto* line = new QFrame;
    line->setObjectName(QStringLiteral("kitchenFilterDivider"));
    line->setFrameShape(QFrame::NoFrame);
    // With the frame switched off, the visible line is the filled background. The shape only
    // decides which side is held at one pixel; the layout stretches the other.
    if (shape == QFrame::VLine) line->setFixedWidth(1);
    else line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, AppTheme::current().colors.divider);
    line->setPalette(palette);
    return line;
}

QToolButton* iconButton(char16_t icon, const QString& tip, const QColor& color)
{
    auto* button = new QToolButton;
    button->setIcon(QIcon(MaterialIcons::pixmap(icon, color, 22)));
    button->setIconSize(QSize(22, 22));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    return button;
}

}  // namespace

// Lines the popup up with the button's right edge, or with its left edge in right-to-left layouts,
// then pulls it back inside the overlay. 328 is kWidth plus a margin of 8. With a button at 900,
// 40 wide, in an overlay of 1000, left is 620; right to left it starts at 900, would end at 1220,
// and becomes 672. The check against 8 comes last, so in an overlay too narrow for both margins
// the left one wins.
QRect KitchenDisplayFilterPopup::popupGeometry(const QRect& button, int overlayWidth, bool rightToLeft, int height)
{
    int left = rightToLeft ? button.left() : button.left() + button.width() - kWidth;
    if (left + kWidth > overlayWidth) left = overlayWidth - 328;
    if (left < 8) left = 8;
    return {left, button.top() + button.height() + 4, kWidth, height};
}

KitchenDisplayFilterPopup::KitchenDisplayFilterPopup(QWidget* overlayParent, const QRect& button, bool sortAscending,
                                                     const QString& statusFilter, Callbacks callbacks)
    : QWidget(overlayParent),
      currentSortAscending_(sortAscending),
      currentStatusFilter_(statusFilter),
      callbacks_(std::move(callbacks))
{
    setObjectName(QStringLiteral("kitchenFilterOverlay"));
    // Covering the whole board is what brings presses outside the panel to mousePressEvent().
    setGeometry(overlayParent->rect());
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("kitchenFilterPopup"));
    frame->setAutoFillBackground(true);
    frame->setFrameShape(QFrame::StyledPanel);
    const ThemeData& theme = AppTheme::current();
    // The id selector keeps the border and background on the panel; a plain rule would be
    // inherited by the widgets inside it.
    frame->setStyleSheet(QStringLiteral("#kitchenFilterPopup { background: %1; border: 1px solid %2; border-radius: 12px; }")
                             .arg(theme.cardColor.name(), palette().color(QPalette::Mid).name()));
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(12, 12, 12, 12);
    row->addWidget(buildStatusColumn(), 1);
    row->addWidget(divider(QFrame::VLine));
    row->addWidget(buildSortColumn(), 1);
    panel_ = frame;
    // Needs both columns built, since it uses the direction buttons and the caption without a null
    // check. It also runs before sizeHint() is read, so the height counts the icons and the
    // caption text.
    refreshMarks();
    frame->setGeometry(popupGeometry(button, overlayParent->width(), layoutDirection() == Qt::RightToLeft,
                                     frame->sizeHint().height()));
    // A child added to a parent that is already visible stays hidden until shown; raise() puts it
    // above the board's other children.
    show();
    raise();
}

QWidget* KitchenDisplayFilterPopup::buildStatusColumn()
{
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(heading(kitchen_text::statusHeading()));
    for (const char* value : {"all", "new", "preparing", "ready"}) {
        const QString v = QString::fromLatin1(value);
        auto* option = new QToolButton;
        option->setText(kitchen_text::filterOption(v));
        option->setObjectName(QStringLiteral("status_") + v);
        option->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        option->setIconSize(QSize(18, 18));
        option->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The choice is stored and marked before the callback runs, so the popup already shows the
        // new state whatever the owner does in it. The callback is tested because calling an empty
        // std::function throws.
        connect(option, &QToolButton::clicked, this, [this, v] {
            currentStatusFilter_ = v;
            refreshMarks();
            if (callbacks_.onStatusChanged) callbacks_.onStatusChanged(v);
        });
        // refreshMarks() finds the row to mark by comparing this value with the current filter, so
        // a filter outside the four values marks no row.
        statusButtons_.append({v, option});
        layout->addWidget(option);
    }
    layout->addStretch();
    return column;
}

QWidget* KitchenDisplayFilterPopup::buildSortColumn()
{
    const QColor muted = palette().color(QPalette::WindowText);
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    top->addWidget(heading(kitchen_text::sortBy()), 1);
    auto* refresh = iconButton(kRefreshIcon, kitchen_text::refresh(), muted);
    refresh->setObjectName(QStringLiteral("refresh"));
    connect(refresh, &QToolButton::clicked, this, [this] {
        if (callbacks_.onRefresh) callbacks_.onRefresh();
    });
    top->addWidget(refresh);
    layout->addLayout(top);
    auto* directions = new QHBoxLayout;
    ascending_ = iconButton(kUpIcon, kitchen_text::ascending(), muted);
    descending_ = iconButton(kDownIcon, kitchen_text::descending(), muted);
    ascending_->setObjectName(QStringLiteral("ascending"));
    descending_->setObjectName(QStringLiteral("descending"));
    for (auto* button : {ascending_, descending_}) {
        button->setCheckable(true);
        const bool up = button == ascending_;
        // The direction is fixed per button when connecting, not read from the checked state,
        // which the click has already toggled.
        connect(button, &QAbstractButton::clicked, this, [this, up] {
            currentSortAscending_ = up;
            refreshMarks();
            if (callbacks_.onSortChanged) callbacks_.onSortChanged(up);
        });
        directions->addWidget(button);
    }
    directions->addStretch();
    layout->addLayout(directions);
    layout->addWidget(divider(QFrame::HLine));
    caption_ = new QLabel;
    caption_->setObjectName(QStringLiteral("sortCaption"));
    layout->addWidget(caption_);
    layout->addStretch();
    return column;
}

// Redraws every mark from currentStatusFilter_ and currentSortAscending_, so it can be called
// after any change and gives the same result when repeated.
void KitchenDisplayFilterPopup::refreshMarks()
{
    const QColor primary = AppTheme::current().scheme.primary;
    for (const auto& [value, button] : statusButtons_) {
        const bool chosen = value == currentStatusFilter_;
        if (chosen) button->setIcon(QIcon(MaterialIcons::pixmap(kCheckIcon, primary, 18)));
        // The application style sheet styles buttons; this one reads as a list row.
        button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 6px 4px;"
                                             " color: %1; font-weight: %2; }")
                                  .arg((chosen ? primary : palette().color(QPalette::WindowText)).name())
                                  .arg(chosen ? 600 : 400));
        // Rows without the mark keep their text in line with the marked one.
        if (!chosen) {
            QPixmap blank(18, 18);
            blank.fill(Qt::transparent);
            button->setIcon(QIcon(blank));
        }
    }
    const QColor muted = palette().color(QPalette::WindowText);
    // Clicking a checkable button toggles it, so a click on the active direction would leave it
    // unchecked. Setting both from the stored direction undoes that and keeps exactly one checked.
    // setChecked() does not emit clicked(), so the click handlers are not entered again.
    ascending_->setChecked(currentSortAscending_);
    descending_->setChecked(!currentSortAscending_);
    ascending_->setIcon(QIcon(MaterialIcons::pixmap(kUpIcon, currentSortAscending_ ? primary : muted, 22)));
    descending_->setIcon(QIcon(MaterialIcons::pixmap(kDownIcon, currentSortAscending_ ? muted : primary, 22)));
    // The active direction sits on a tint of the primary: on the dark theme
    // the primary glyph alone was fainter than the other one.
    QColor tint = primary;
    tint.setAlphaF(0.18F);
    for (QAbstractButton* button : {ascending_, descending_}) {
        // Reads isChecked(), so it must follow the setChecked() calls above. The checked button
        // gets an rgba() fill with alpha 0.18, the other stays transparent.
        button->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 8px; padding: 4px; background: %1; }")
                                  .arg(button->isChecked() ? QStringLiteral("rgba(%1,%2,%3,%4)")
                                                                 .arg(tint.red())
                                                                 .arg(tint.green())
                                                                 .arg(tint.blue())
                                                                 .arg(tint.alphaF(), 0, 'f', 2)
                                                           : QStringLiteral("transparent")));
    }
    caption_->setText(currentSortAscending_ ? kitchen_text::oldestFirst() : kitchen_text::newestFirst());
}

void KitchenDisplayFilterPopup::mousePressEvent(QMouseEvent* event)
{
    // A press on an empty spot of the panel also ends up here, because the frame does not take it,
    // hence the geometry test. An outside press stays accepted and does not go on to the board
    // below; one inside is handed to the base class.
    if (!panel_->geometry().contains(event->position().toPoint())) {
        emit closed();
        return;
    }
    QWidget::mousePressEvent(event);
}

}  // namespace orvo
