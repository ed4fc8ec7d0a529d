/*
 * Builds the two kinds of card and turns a left click released inside one into a call of the
 * function given at construction. A category card takes its selected and modified look once, in
 * its constructor, so a new state needs a new card; later it only adjusts margins and font size. A
 * result card paints its changing look in setHovered(), which the pointer, focus and direction
 * handlers call, so pointer and keys share one highlight. Its arrow keys walk the layout of the
 * parent widget, so neighbouring cards have to sit in that same layout.
 */
#include "app/features/settings/pages/settings_hub_cards.h"

#include "app/features/settings/pages/settings_search_items.h"
#include "app/features/settings/widgets/settings_icons.h"
#include "app/theme/app_theme.h"
#include "app/widgets/accessible_names.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/sender_guard.h"
#include "app/widgets/text_look.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTransform>
#include <QVBoxLayout>

namespace orvo {

namespace {

// Writes a colour as style sheet text with its own alpha, given as a fraction; the alpha of `c`
// itself is ignored. Red 10, green 20, blue 30 with 0.08 gives rgba(10,20,30,0.08).
QString sheetColor(QColor c, double alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

}  // namespace

// `index` has to be a valid category number, because the name is looked up with it here. `onTap`
// may be empty; a click then does nothing.
SettingsCategoryCard::SettingsCategoryCard(int index, bool english, bool selected, bool modified,
                                           std::function<void()> onTap, QWidget* parent)
    : QFrame(parent), index_(index), selected_(selected), modified_(modified), onTap_(std::move(onTap))
{
    const ThemeData& theme = AppTheme::current();
    setObjectName(QStringLiteral("settingsCategoryCard"));
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(44);
    row_ = new QHBoxLayout(this);
    auto* row = row_;
    // Needs row_ set first, since it writes the margins of that layout.
    placeEdges();
    row->setSpacing(10);
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("selectionBar"));
    bar->setFixedWidth(4);
    bar->setStyleSheet(QStringLiteral("background:%1;border-radius:2px").arg(theme.scheme.primary.name()));
    bar->setVisible(selected);
    row->addWidget(bar);
    // A hidden bar takes no room in the layout, so its 4 px are added as plain space instead.
    if (!selected) row->addSpacing(4);
    name_ = new QLabel(SettingsSearchItems::categories().at(index).name.in(english), this);
    name_->setObjectName(QStringLiteral("categoryName"));
    TextLook::apply(name_, 14, selected ? QFont::DemiBold : QFont::Normal,
                    selected ? theme.scheme.primary : theme.scheme.onSurface);
    row->addWidget(name_, 1);
    if (modified) {
        auto* dot = new QFrame(this);
        dot->setObjectName(QStringLiteral("modifiedDot"));
        dot->setFixedSize(8, 8);
        dot->setStyleSheet(QStringLiteral("background:%1;border-radius:4px").arg(theme.scheme.primary.name()));
        row->addWidget(dot);
    }
    if (selected)
        setStyleSheet(QStringLiteral("QFrame#settingsCategoryCard{background:%1}").arg(sheetColor(theme.scheme.primary, 0.08)));
}

// The selection bar stands flush at the reading start and the dot 12 px in
// from the reading end: a box layout mirrors its items but not its margins.
void SettingsCategoryCard::placeEdges()
{
    if (layoutDirection() == Qt::RightToLeft) row_->setContentsMargins(12, 0, 0, 0);
    else row_->setContentsMargins(0, 0, 12, 0);
}

void SettingsCategoryCard::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LayoutDirectionChange) placeEdges();
    QFrame::changeEvent(event);
}

// The list is 160 px wide; a long name (the Arabic "POS & Sales", semi-bold
// when selected) was cut at the far edge, so it steps down to 11 px to fit whole.
void SettingsCategoryCard::fitName()
{
    const QMargins m = row_->contentsMargins();
    // What the name may use: at 160 px with the 12 px margin, 160 - 12 - 4 - 10 leaves 134 px. The
    // dot and the spacing before it take 18 more, leaving 116 px. Both margins are subtracted, so
    // the result is the same in either reading direction and a direction change needs no new fit.
    const int room = width() - m.left() - m.right() - 4 - row_->spacing() - (modified_ ? 8 + row_->spacing() : 0);
    QFont f = name_->font();
    // Starts from 14 each time, so a name that was made smaller grows back when the card widens.
    // The first size that fits wins; if even 11 px is too wide, the loop ends with 11 and the name
    // is cut.
    for (int size = 14; size >= 11; --size) {
        f.setPixelSize(size);
        if (QFontMetrics(f).horizontalAdvance(name_->text()) <= room) break;
    }
    // Setting a font asks for a new layout, so it is skipped when the size stays as it is.
    if (f != name_->font()) name_->setFont(f);
}

void SettingsCategoryCard::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    fitName();
}

QString SettingsCategoryCard::name() const
{
    return name_->text();
}

void SettingsCategoryCard::mouseReleaseEvent(QMouseEvent* event)
{
    // Acts on release, and only while the pointer is still over the card: pressing and then
    // dragging off it cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) {
        const SenderGuard guard(this, "settings category card");
        onTap_();
    }
}

// Keeps a reference to `item`, not a copy, so the item has to outlive the card; setHovered() reads
// its category again on each repaint.
SettingsResultCard::SettingsResultCard(const SearchableSettingItem& item, bool english, std::function<void()> onTap,
                                       QWidget* parent)
    : QFrame(parent), item_(item), onTap_(std::move(onTap))
{
    const ThemeData& theme = AppTheme::current();
    const SettingsCategoryInfo& category = SettingsSearchItems::categories().at(item.categoryIndex);
    setObjectName(QStringLiteral("settingsResultCard"));
    setCursor(Qt::PointingHandCursor);
    // A Tab stop from the start (Enter and Space open it), not only once shown.
    setFocusPolicy(Qt::StrongFocus);
    AccessibleNames::pressByKeys(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(14);
    auto* icon = new QLabel(this);
    // Drawn at the pixel ratio the card has now; the icon is not drawn again later, unlike the
    // arrow.
    icon->setPixmap(MaterialIcons::pixmap(category.icon, category.color, 24, devicePixelRatioF()));
    icon->setFixedSize(40, 40);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("background:%1;border-radius:8px").arg(sheetColor(category.color, 0.12)));
    row->addWidget(icon);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    title_ = new QLabel(item.title.in(english), this);
    title_->setObjectName(QStringLiteral("resultTitle"));
    TextLook::apply(title_, 15, QFont::DemiBold, theme.scheme.onSurface);
    titleRow->addWidget(title_);
    auto* chip = new QLabel(category.name.in(english), this);
    chip->setObjectName(QStringLiteral("resultCategory"));
    chip->setStyleSheet(QStringLiteral("background:%1;color:%2;border-radius:8px;padding:2px 8px;font-size:11px")
                            .arg(sheetColor(category.color, 0.12), category.color.name()));
    titleRow->addWidget(chip);
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    auto* description = new QLabel(item.description.in(english), this);
    description->setObjectName(QStringLiteral("resultDescription"));
    description->setWordWrap(true);
    TextLook::apply(description, 13, QFont::Normal, theme.colors.textSecondary);
    texts->addWidget(description);
    row->addLayout(texts, 1);

    arrow_ = new QLabel(this);
    arrow_->setFixedSize(20, 20);
    row->addWidget(arrow_);
    // Gives the arrow its first picture and the card its frame, so it has to come after arrow_ is
    // made.
    setHovered(false);
}

QString SettingsResultCard::title() const
{
    return title_->text();
}

// Paints the whole look for one state and remembers nothing, so each caller works out whether the
// card is highlighted by pointer or focus. Background, border and arrow change together.
void SettingsResultCard::setHovered(bool hovered)
{
    const ThemeData& theme = AppTheme::current();
    const QColor color = SettingsSearchItems::categories().at(item_.categoryIndex).color;
    QPixmap arrow = MaterialIcons::pixmap(SettingsIcons::arrowForward, hovered ? color : theme.colors.textSecondary, 16,
                                          devicePixelRatioF());
    // Forward points to the reading end.
    if (isRightToLeft()) arrow = arrow.transformed(QTransform().scale(-1, 1));
    arrow_->setPixmap(arrow);
    setStyleSheet(QStringLiteral("QFrame#settingsResultCard{background:%1;border:1px solid %2;border-radius:12px}")
                      .arg(hovered ? sheetColor(color, 0.08) : theme.cardColor.name(),
                           hovered ? color.name() : theme.colors.border.name()));
}

void SettingsResultCard::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    // The arrow has to be mirrored for the new direction. The highlight is worked out from pointer
    // and focus, so a direction change does not drop it.
    if (event->type() == QEvent::LayoutDirectionChange) setHovered(underMouse() || hasFocus());
}

// Up and Down walk the list of results as it reads; past its first card Up
// goes back to whatever came before it in the Tab chain (the search field).
void SettingsResultCard::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    QLayout* list = parentWidget() ? parentWidget()->layout() : nullptr;
    // Arrow keys held with a modifier, other keys, and a card whose parent has no layout get the
    // default handling.
    if ((key != Qt::Key_Up && key != Qt::Key_Down) || event->modifiers() != Qt::NoModifier || !list) {
        QFrame::keyPressEvent(event);
        return;
    }
    const int step = key == Qt::Key_Down ? 1 : -1;
    // Items without a result card, such as a closing stretch, are stepped over, and so are hidden
    // cards. With cards at 0 to 2 and a stretch at 3, Down on card 2 finds nothing and the focus
    // stays; Up on card 0 starts at -1, skips the loop and reaches the step back below.
    for (int i = list->indexOf(this) + step; i >= 0 && i < list->count(); i += step) {
        if (auto* card = qobject_cast<SettingsResultCard*>(list->itemAt(i)->widget()); card && card->isVisible()) {
            card->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    if (step < 0) focusNextPrevChild(false);
}

// The card's own look follows the keys as it follows the pointer.
void SettingsResultCard::focusInEvent(QFocusEvent* event)
{
    QFrame::focusInEvent(event);
    setHovered(true);
}

void SettingsResultCard::focusOutEvent(QFocusEvent* event)
{
    QFrame::focusOutEvent(event);
    // Losing the keys ends the highlight only when the pointer is elsewhere; leaveEvent() does the
    // same the other way round for a focused card.
    setHovered(underMouse());
}

void SettingsResultCard::enterEvent(QEnterEvent*)
{
    setHovered(true);
}

void SettingsResultCard::leaveEvent(QEvent*)
{
    setHovered(hasFocus());
}

void SettingsResultCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) {
        const SenderGuard guard(this, "settings search result");
        onTap_();
    }
}

}  // namespace orvo

#include "moc_settings_hub_cards.cpp"
