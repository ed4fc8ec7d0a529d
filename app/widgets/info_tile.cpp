/*
 * Draws a labelled value as a painted card and swaps it for a line edit while editing. Hover,
 * setValue(), setEditing() and style changes all end in refresh(), which derives texts, icons,
 * colours, cursor and focus policy from options_, editing_ and hovered_. The frame runs beside
 * that: animateFrame() picks a target, the animation moves levels_ towards it, and paintEvent()
 * draws from levels_. A tap marks field_ for focus and calls onTap; the tile does not change its
 * own mode, so the mark waits until the owner calls setEditing(true), which uses it up.
 */
#include "app/widgets/info_tile.h"
#include "app/theme/readable_tone.h"

#include "app/theme/app_theme.h"
#include "app/widgets/accessible_names.h"
#include "app/theme/theme_style_sheet.h"
#include "app/widgets/material_icons.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace orvo {

namespace {

constexpr char16_t kEditIcon = 0xe3c9;
constexpr int kRadius = 12;
// Pixels kept free around the frame for the shadow, since a widget cannot paint outside its own
// rectangle. The layout margins add the same amount, so frame and content move together when this
// changes.
constexpr int kShadowRoom = 4;

// The set is made on first use and shared by all tiles. Its pointers are keys that are compared
// and not followed.
QSet<const QObject*>& pendingFocus()
{
    static QSet<const QObject*> marks;
    return marks;
}

QString css(const QColor& color)
{
    return ThemeStyleSheet::color(color);
}

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(alpha);
    return color;
}

}  // namespace

void InfoTileFocusManager::requestFocus(const QObject* controller)
{
    pendingFocus().insert(controller);
}

bool InfoTileFocusManager::shouldFocus(const QObject* controller)
{
    return pendingFocus().contains(controller);
}

void InfoTileFocusManager::clearFocus(const QObject* controller)
{
    pendingFocus().remove(controller);
}

// The column layout must exist before buildHeader() and buildBody(), because both fetch it through
// layout(). The header comes first: it puts its row on top and creates label_, which buildBody()
// needs for the buddy.
InfoTile::InfoTile(Options options, QWidget* parent) : QFrame(parent), options_(std::move(options))
{
    setObjectName(QStringLiteral("infoTile"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover, true);
    auto* column = new QVBoxLayout(this);
    // The sides come to 12 + 4 = 16 pixels, which leaves 12 between the painted frame and the
    // content.
    column->setContentsMargins(12 + kShadowRoom, 10 + kShadowRoom, 12 + kShadowRoom, 10 + kShadowRoom);
    column->setSpacing(8);
    buildHeader();
    buildBody();
    frameAnimation_ = new QVariantAnimation(this);
    frameAnimation_->setDuration(kFrameAnimationMs);
    frameAnimation_->setStartValue(0.0);
    frameAnimation_->setEndValue(1.0);
    connect(frameAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double t = value.toDouble();
        const auto mix = [t](double from, double to) { return from + (to - from) * t; };
        // At the end the target is copied whole, so no rounding remainder stays in levels_. On the
        // way each level is a straight mix: from 0.4 to 1.0 at t = 0.5 gives 0.7.
        levels_ = t >= 1.0 ? toLevels_
                           : FrameLevels{mix(fromLevels_.ground, toLevels_.ground),
                                         mix(fromLevels_.shadow, toLevels_.shadow), mix(fromLevels_.edit, toLevels_.edit)};
        update();
    });
    // Comes last because it touches every child made above and frees no one from a null check.
    refresh();
}

InfoTile::~InfoTile()
{
    // The editor goes with the tile: a mark left for it must not match a later object at the same address.
    InfoTileFocusManager::clearFocus(field_);
}

void InfoTile::buildHeader()
{
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    iconBox_ = new QLabel(this);
    iconBox_->setObjectName(QStringLiteral("infoTileIcon"));
    iconBox_->setFixedSize(26, 26);
    iconBox_->setAlignment(Qt::AlignCenter);
    label_ = new QLabel(options_.label, this);
    label_->setObjectName(QStringLiteral("infoTileLabel"));
    pencil_ = new QLabel(this);
    pencil_->setObjectName(QStringLiteral("infoTilePencil"));
    lock_ = new QLabel(this);
    lock_->setObjectName(QStringLiteral("infoTileLock"));
    row->addWidget(iconBox_);
    row->addWidget(label_, 1);
    row->addWidget(pencil_);
    if (options_.badge) {
        // The new parent makes the tile delete the badge with its other children. Its visibility
        // is set in refresh().
        options_.badge->setParent(this);
        row->addWidget(options_.badge);
    }
    row->addWidget(lock_);
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
}

void InfoTile::buildBody()
{
    // The stack sizes itself for the larger of its pages, so the tile keeps its height when the
    // value box and the field change places.
    body_ = new QStackedWidget(this);
    valueBox_ = new QLabel(this);
    valueBox_->setObjectName(QStringLiteral("infoTileValue"));
    valueBox_->setMinimumHeight(36);
    // Without text interaction the label leaves mouse events unhandled, so a click on the value
    // travels up to the tile's mouseReleaseEvent().
    valueBox_->setTextInteractionFlags(Qt::NoTextInteraction);
    field_ = new QLineEdit(options_.value, this);
    field_->setObjectName(QStringLiteral("infoTileField"));
    field_->setFrame(false);
    field_->setMinimumHeight(36);
    // Enter just reports the text. The stored value and the mode stay as they are until the owner
    // calls setValue() or setEditing().
    connect(field_, &QLineEdit::returnPressed, this, [this] {
        if (options_.onSubmitted) options_.onSubmitted(field_->text());
    });
    body_->addWidget(valueBox_);
    body_->addWidget(field_);
    // The field is read by its label's name; a label with "&" would make a shortcut of it.
    if (!label_->text().contains(QLatin1Char('&'))) label_->setBuddy(field_);
    static_cast<QVBoxLayout*>(layout())->addWidget(body_);
}

bool InfoTile::isEditable() const
{
    return options_.onTap && !options_.locked && !editing_;
}

QString InfoTile::shownValue() const
{
    return options_.value.isEmpty() ? QString::fromUtf8(kEmptyValue) : options_.value;
}

bool InfoTile::pencilVisible() const
{
    return hovered_ && isEditable();
}

bool InfoTile::lockVisible() const
{
    return options_.locked;
}

// While editing, the new value goes to options_ and the hidden value box, and the text being typed
// is left alone. Outside editing the field is kept equal to the value, so the next edit starts
// from it.
void InfoTile::setValue(const QString& value)
{
    options_.value = value;
    if (!editing_) field_->setText(value);
    refresh();
}

void InfoTile::setEditing(bool editing)
{
    // A repeated call with the same mode must not restart the animation or use up a focus mark.
    if (editing == editing_) return;
    editing_ = editing;
    if (editing && InfoTileFocusManager::shouldFocus(field_)) {
        // One tap earns one focus: a mark left in the set would pull the focus here on a later
        // switch the user did not start from this tile.
        InfoTileFocusManager::clearFocus(field_);
        // After the owner has switched every tile, so the focus is not taken back.
        QTimer::singleShot(0, this, [this] {
            // The mode is checked again because the owner may have ended editing before the timer
            // fired. With the tile as context, the call is dropped if the tile is destroyed first.
            if (editing_) field_->setFocus(Qt::MouseFocusReason);
        });
    }
    animateFrame();
    refresh();
}

void InfoTile::handleTap()
{
    if (editing_ || !options_.onTap) return;
    // The mark must be set before the callback, since onTap may call setEditing(true) before it
    // returns and the mark is read there.
    InfoTileFocusManager::requestFocus(field_);
    options_.onTap();
}

void InfoTile::refresh()
{
    const ThemeData& theme = AppTheme::current();
    const AppColors& colors = theme.colors;
    const QColor iconColor = options_.locked ? colors.iconMuted : theme.scheme.primary;
    // Without an icon the box stays empty but keeps its size and tint, so labels line up from tile
    // to tile.
    if (options_.icon) iconBox_->setPixmap(MaterialIcons::pixmap(options_.icon, iconColor, 16, devicePixelRatioF()));
    iconBox_->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 6px;")
                                .arg(css(withAlpha(iconColor, 0.12))));
    label_->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 600; color: %1;")
                              .arg(css(options_.locked ? colors.textHint : colors.textSecondary)));
    pencil_->setPixmap(MaterialIcons::pixmap(kEditIcon, colors.textSecondary, 16, devicePixelRatioF()));
    pencil_->setVisible(pencilVisible());
    lock_->setPixmap(MaterialIcons::pixmap(MaterialIcons::lock, colors.iconMuted, 16, devicePixelRatioF()));
    lock_->setVisible(lockVisible());
    if (options_.badge) options_.badge->setVisible(options_.locked);

    // The primary tint marks a filled, unlocked value; an empty or locked one sits on the plain
    // container colour.
    const bool tinted = !options_.value.isEmpty() && !options_.locked;
    QColor text = theme.text.bodyLarge.color;
    // The empty mark reads too (a hint grey on the grey box did not).
    if (options_.value.isEmpty())
        text = readableTone(colors.textHint, colors.surfaceContainer, 7.0);
    else if (options_.locked)
        text = colors.textSecondary;
    valueBox_->setText(shownValue());
    // The value under its label, at the reading start: a Latin or empty value
    // aligned by its own direction stood at the tile's far side in Arabic.
    valueBox_->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter | (isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft));
    valueBox_->setStyleSheet(QStringLiteral("background-color: %1; color: %2; border-radius: 8px; padding: 8px 10px;"
                                            " font-size: 15px;")
                                 .arg(css(tinted ? withAlpha(theme.scheme.primary, 0.06) : colors.surfaceContainer),
                                      css(text)));
    // The editor's frame shows the focus (3:1 against the tile's ground, hovered or not).
    field_->setStyleSheet(QStringLiteral("QLineEdit { border: 2px solid transparent; border-radius: 6px;"
                                         " background: transparent; padding: 4px 2px; font-size: 15px; color: %1; }"
                                         " QLineEdit:focus { border-color: %2; }")
                              .arg(css(theme.text.bodyLarge.color),
                                   css(readableTone(theme.scheme.primary, colors.surfaceContainer, 3.2))));
    // The field becomes visible here, before the focus timer set in setEditing() fires.
    body_->setCurrentWidget(editing_ ? static_cast<QWidget*>(field_) : valueBox_);
    setCursor(isEditable() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // A tile that starts editing is reached by Tab (pressed by Enter or Space: AccessibleNames).
    setFocusPolicy(isEditable() ? Qt::StrongFocus : Qt::NoFocus);
    AccessibleNames::pressByKeys(this);
    // An editable tile is announced as a whole, for example "Price: 12", or "Price: —" when empty.
    // In other states the name is cleared.
    setAccessibleName(isEditable() ? options_.label + QStringLiteral(": ") + shownValue() : QString());
    update();
}

void InfoTile::animateFrame()
{
    // A hovered, editable tile aims at {1, 1, 0}. Once it starts editing under the pointer the
    // target is {0, 1, 1}: the grey ground fades, the shadow stays and the border comes in.
    const FrameLevels target{hovered_ && !editing_ && !options_.locked ? 1.0 : 0.0, hovered_ ? 1.0 : 0.0,
                             editing_ ? 1.0 : 0.0};
    frameAnimation_->stop();
    // Starting from the current levels keeps a reversed hover smooth: leaving at shadow 0.4 runs
    // from 0.4 down to 0 without a jump. Both ends are set before start(), which can deliver its
    // first value at once.
    fromLevels_ = levels_;
    toLevels_ = target;
    frameAnimation_->start();
}

void InfoTile::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    animateFrame();
    refresh();
    QFrame::enterEvent(event);
}

void InfoTile::leaveEvent(QEvent* event)
{
    hovered_ = false;
    animateFrame();
    refresh();
    QFrame::leaveEvent(event);
}

void InfoTile::mouseReleaseEvent(QMouseEvent* event)
{
    // The release must fall inside the tile, so a press can be called off by dragging out before
    // letting go.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) handleTap();
    QFrame::mouseReleaseEvent(event);
}

void InfoTile::changeEvent(QEvent* event)
{
    // The style sheets set in refresh() go to child widgets. One set on the tile itself would send
    // StyleChange back here and loop.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) refresh();
    QFrame::changeEvent(event);
}

void InfoTile::paintEvent(QPaintEvent*)
{
    const ThemeData& theme = AppTheme::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Insets are 4 at the sides, 2 at the top and 5 at the bottom, because the shadow is shifted
    // one pixel down and needs more room below.
    const QRectF frame = QRectF(rect()).adjusted(kShadowRoom, kShadowRoom - 2, -kShadowRoom, -kShadowRoom - 1);
    if (!theme.isDark()) {
        // A soft shadow that grows while hovered.
        for (int i = 1; i <= 3; ++i) {
            QPainterPath shadow;
            // At rest the three layers spread 0.6, 1.2 and 1.8 pixels; fully hovered, 1.1, 2.2 and
            // 3.3. With the shift the largest reaches 4.3 pixels below the frame, within the 5
            // kept free.
            const double spread = i * (0.6 + 0.5 * levels_.shadow);
            shadow.addRoundedRect(frame.adjusted(-spread, -spread + 1, spread, spread + 1), kRadius + spread,
                                  kRadius + spread);
            // Alpha goes from 6 to 10 out of 255 per layer. The layers overlap, so the shadow is
            // darkest next to the frame.
            painter.fillPath(shadow, QColor(0, 0, 0, int(6 + 4 * levels_.shadow)));
        }
    }
    const auto mix = [](const QColor& from, const QColor& to, double t) {
        return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                                float(from.greenF() + (to.greenF() - from.greenF()) * t),
                                float(from.blueF() + (to.blueF() - from.blueF()) * t),
                                float(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
    };
    const QColor ground = mix(theme.cardColor, theme.colors.surfaceContainer, levels_.ground);
    const QColor border = mix(theme.colors.border, withAlpha(theme.scheme.primary, 0.3), levels_.edit);
    const double width = 1.0 + levels_.edit;
    QPainterPath path;
    // A pen is centred on its path, so the path is drawn in by half the width. The outer edge then
    // stays put while the border grows from 1 to 2 pixels.
    path.addRoundedRect(frame.adjusted(width / 2, width / 2, -width / 2, -width / 2), kRadius, kRadius);
    painter.fillPath(path, ground);
    painter.setPen(QPen(border, width));
    painter.drawPath(path);
}

}  // namespace orvo

#include "moc_info_tile.cpp"
