// The cards of the Apps page and the grid that lays them out.
#include "app/pages/apps_page_cards.h"

#include "app/pages/apps_page_dialogs.h"

#include "app/l10n/app_localizations.h"
#include "app/theme/app_theme.h"
#include "app/theme/theme_style_sheet.h"
#include "app/widgets/accessible_names.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace orvo {

namespace {

using apps_look::iconSquare;
using apps_look::texts;

// A one-line label that ends in an ellipsis when it does not fit.
class ElidedLabel : public QLabel {
public:
    using QLabel::QLabel;
    // QLabel would ask for the full width of its one line as its minimum. Reporting 10 lets the
    // card's layout squeeze the label below its text, which is what makes the ellipsis possible.
    [[nodiscard]] QSize minimumSizeHint() const override { return {10, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
        // Cut short, the whole text is a hover away.
        const QString whole = shown == text() ? QString() : text();
        // Compared first because this runs on each paint, and setting a tool tip sends the widget
        // a change event. The tip goes away again once the label is wide enough.
        if (toolTip() != whole) setToolTip(whole);
        painter.drawText(contentsRect(), int(Qt::AlignVCenter | Qt::AlignLeading), shown);
    }
};

}  // namespace

namespace apps_look {

// The card's small switch: coloured track with the knob at the end when on,
// grey with the knob at the start when off; the knob slides in 150 ms.
class SwitchToggle : public QWidget {
public:
    SwitchToggle(QColor accent, bool on, std::function<void()> onClick, QWidget* parent)
        : QWidget(parent), accent_(std::move(accent)), on_(on), position_(on ? 1 : 0), onClick_(std::move(onClick))
    {
        setObjectName(QStringLiteral("appSwitch"));
        AccessibleNames::setSwitchState(this, on);
        setFixedSize(40, 22);
        setCursor(Qt::PointingHandCursor);
        animation_ = new QVariantAnimation(this);
        animation_->setDuration(150);
        // Each step of the slide lands here: the position is stored and a repaint is queued, so
        // paintEvent needs only position_ to place the knob.
        connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            position_ = value.toDouble();
            update();
        });
    }
    [[nodiscard]] bool isOn() const { return on_; }
    // The logical state and the accessible state change at once; only the knob lags behind. A call
    // with the present value returns early and leaves a running slide alone.
    void setOn(bool on, bool animate)
    {
        if (on == on_) return;
        on_ = on;
        AccessibleNames::setSwitchState(this, on);
        // A slide still running would go on writing position_ over the value set below. Stopping
        // it keeps the knob where it is.
        animation_->stop();
        if (!animate) {
            position_ = on ? 1 : 0;
            update();
            return;
        }
        // Starting from the present position avoids a jump when the switch is flipped back in
        // mid-slide: at 0.4 on the way up, the knob returns from 0.4 to 0.
        animation_->setStartValue(position_);
        animation_->setEndValue(on ? 1.0 : 0.0);
        animation_->start();
    }

protected:
    // A click only reports itself; on_ changes through setOn, so the owner can ask or refuse
    // first. The base handler is not called, since it would ignore the event and the release would
    // travel up to the card and open its functions too.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick_) onClick_();
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The track's colour follows on_ and not position_, so it changes at the start of the
        // slide.
        painter.setBrush(on_ ? accent_ : appColors().neutralLight);
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        // At 40 by 22 the knob is 16 wide and travels 18, so x runs from 3 to 21 and 3 pixels stay
        // free at either end.
        const double knob = height() - 6;
        const double travel = width() - knob - 6;
        // At the right when on, in both directions of writing.
        const double x = 3 + travel * position_;
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(x, 3, knob, knob));
    }

private:
    QColor accent_;
    bool on_;
    // From 0 (knob at the left, off) to 1 (knob at the right, on), with values between them during
    // a slide.
    double position_;
    std::function<void()> onClick_;
    QVariantAnimation* animation_;
};

QFrame* comingSoonCard(const ComingSoonApp& app, QWidget* parent)
{
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("comingSoonCard"));
    card->setProperty("appName", app.name);
    // The selector names the card itself, so its border and background do not spread to the labels
    // inside.
    card->setStyleSheet(QStringLiteral("QFrame#comingSoonCard { background-color: %1; border: 1px solid %2;"
                                       " border-radius: 12px; }")
                            .arg(ThemeStyleSheet::color(AppTheme::current().cardColor), ThemeStyleSheet::color(appColors().border)));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    row->addWidget(iconSquare(app.icon, appColors().textSecondary, card));
    auto* name = new ElidedLabel(app.name, card);
    name->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 600; border: none; color: %1;")
                            .arg(ThemeStyleSheet::color(appColors().textSecondary)));
    // The stretch hands the name whatever width the icon and badge leave, and the name is the part
    // that gets cut short.
    row->addWidget(name, 1);
    auto* badge = new QLabel(texts().soon(), card);
    badge->setStyleSheet(QStringLiteral("background-color: transparent; color: %1; border: 1px solid %2;"
                                        " border-radius: 8px; padding: 1px 7px; font-size: 11px; font-weight: 600;")
                             .arg(ThemeStyleSheet::color(appColors().textSecondary), ThemeStyleSheet::color(appColors().border)));
    row->addWidget(badge, 0, Qt::AlignVCenter);
    return card;
}

// Keeps plain pointers and neither reparents nor deletes the cards. When cards are destroyed, a
// new list must be set before the next layout.
void Grid::setCards(std::vector<QWidget*> cards)
{
    cards_ = std::move(cards);
    relayout();
}

// Must be called after a card is hidden or shown, because the grid itself reacts only to resizing.
// At width 1200 there are 5 columns, so a card is (1200 - 40) / 5 = 232 wide and 66 high.
void Grid::relayout()
{
    const int cols = columns();
    const int cardWidth = std::max(1, (width() - (cols - 1) * AppsPageModel::kCardSpacing) / cols);
    const int cardHeight = int(std::lround(cardWidth / AppsPageModel::kCardAspect));
    int index = 0;
    for (QWidget* card : cards_) {
        // isHidden tells whether the card itself is hidden, not whether it is on screen, so cards
        // get their places before the page is shown. index counts placed cards only, which closes
        // the gaps a search leaves.
        if (card->isHidden()) continue;
        const int row = index / cols;
        const int col = index % cols;
        int x = col * (cardWidth + AppsPageModel::kCardSpacing);
        // Mirrors the column: at width 1200 the first card moves from 0 to 1200 - 0 - 232 = 968.
        if (layoutDirection() == Qt::RightToLeft) x = width() - x - cardWidth;
        card->setGeometry(x, row * (cardHeight + AppsPageModel::kCardSpacing), cardWidth, cardHeight);
        ++index;
    }
    // Rounds up: 9 cards in 5 columns give (9 + 4) / 5 = 2 rows, 142 pixels high with 66-pixel
    // cards. Without the test for no rows, the spacing term would make the height -10.
    const int rows = (index + cols - 1) / cols;
    setFixedHeight(rows ? rows * cardHeight + (rows - 1) * AppsPageModel::kCardSpacing : 0);
}

// The on state goes straight into the switch and is held there alone; the card keeps just the
// accent and the open callback.
ModuleCard::ModuleCard(const AppModuleInfo& info, bool on, std::function<void()> onSwitch,
                                 std::function<void()> onOpen, QWidget* parent)
    : QFrame(parent), accent_(info.accent), onOpen_(std::move(onOpen))
{
    setObjectName(QStringLiteral("appCard_") + info.id);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    row->addWidget(iconSquare(info.icon, info.accent, this));
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* name = new ElidedLabel(info.name, this);
    name->setObjectName(QStringLiteral("cardName"));
    name->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 600;"));
    auto* description = new ElidedLabel(info.description, this);
    description->setObjectName(QStringLiteral("cardDescription"));
    description->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(ThemeStyleSheet::color(appColors().textSecondary)));
    column->addStretch(1);
    column->addWidget(name);
    column->addWidget(description);
    column->addStretch(1);
    row->addLayout(column, 1);
    switch_ = new apps_look::SwitchToggle(info.accent, on, std::move(onSwitch), this);
    switch_->setAccessibleName(info.name);
    row->addWidget(switch_, 0, Qt::AlignVCenter);
    applyLook();
}

bool ModuleCard::isOn() const
{
    return switch_->isOn();
}

// The card's border depends on the switch too, so the card is repainted along with it.
void ModuleCard::setOn(bool on, bool animate)
{
    switch_->setOn(on, animate);
    applyLook();
}

// Clicks on the icon and the texts arrive here because plain labels pass mouse events on to their
// parent; the switch keeps its own.
void ModuleCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onOpen_) onOpen_();
}

void ModuleCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool on = switch_->isOn();
    const double width = on ? 2.0 : 1.0;
    QPainterPath path;
    // A pen is centred on its path, so the path is inset by half the pen width. Otherwise the
    // outer half of the 2-pixel border would be clipped at the card's edge.
    path.addRoundedRect(QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2), 12, 12);
    painter.fillPath(path, AppTheme::current().cardColor);
    painter.setPen(QPen(on ? accent_ : appColors().border, width));
    painter.drawPath(path);
}

void ModuleCard::applyLook()
{
    update();
}

}  // namespace apps_look
}  // namespace orvo
