/*
 * Paints a contact's row as a rounded card with avatar, name, badges, info line and action
 * buttons, and turns a mouse release on a button into the actionPressed signal. The buttons are
 * drawn, not widgets: painting, tooltips and clicks all take their list from actionsOf and their
 * place from buttonRect, so what is seen is what is hit. That holds only while paint, helpEvent
 * and editorEvent cut the card out of the row by the same margins. The contact comes from the
 * row's ContactListModel; a row without one is painted as a progress ring and has no buttons.
 */
#include "app/features/contacts/pages/contact_card_delegate.h"

#include "app/features/contacts/pages/contact_list_model.h"
#include "app/features/shared_contacts/widgets/contact_text.h"
#include "app/l10n/bidi_text.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/utils/phone_number_utils.h"
#include "app/widgets/material_icons.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <vector>

namespace orvo {

namespace {

const QColor kBusinessAccent(0x8E, 0x44, 0xAD);
const QColor kInfoColor(0x1E, 0x88, 0xE5);
const QColor kCustomerColor(0x2E, 0x7D, 0x32);
const QColor kVendorColor(0xEF, 0x6C, 0x00);
constexpr char16_t kBusinessGlyph = 0xe0af;    // business
constexpr char16_t kStorefrontGlyph = 0xea12;  // storefront
// Side of a chip's icon. It counts, with a 2 px gap, in drawBadge and again in paintCard's
// badgeWidth, and the two must agree.
constexpr int kChipIcon = 11;

// Replaces the colour's alpha rather than multiplying it.
QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}

// An empty string counts as missing, so it gets neither a button nor a place in the info line.
bool present(const std::optional<QString>& v) { return v && !v->isEmpty(); }

// A small label on a tinted pill; returns the width it took.
// An icon, when given, comes first on the reading side.
// `face` is the card's colour under the pill.
int drawBadge(QPainter* p, int x, int centreY, const QString& text, const QColor& fg, const QColor& bg, const QColor& face,
              int pointSize = 7, const QPixmap* icon = nullptr, bool rtl = false)
{
    // The font, pen and brush set here stay on the painter after the call, so the caller sets its
    // own before drawing on.
    QFont f = p->font();
    f.setPointSize(pointSize);
    f.setWeight(QFont::DemiBold);
    p->setFont(f);
    const int iconRoom = icon ? kChipIcon + 2 : 0;
    // The 10 is 5 px of padding on either side: a 40 px text takes 50 px, or 63 with an icon.
    const int w = QFontMetrics(f).horizontalAdvance(text) + 10 + iconRoom;
    const QRect pill(x, centreY - 8, w, 16);
    p->setPen(withAlpha(fg, 0.3));
    p->setBrush(bg);
    p->drawRoundedRect(pill, 4, 4);
    QRect r = pill;
    if (icon) {
        // QRect::right() is the last pixel inside the rectangle, so the 4 here leaves the same 5
        // px margin as the left-hand case.
        const QRect iconRect(rtl ? pill.right() - 4 - kChipIcon : pill.left() + 5, centreY - kChipIcon / 2, kChipIcon,
                             kChipIcon);
        p->drawPixmap(iconRect, *icon);
        // The icon's room is taken off its own side, so the text is centred in what remains.
        r = rtl ? pill.adjusted(0, 0, -iconRoom, 0) : pill.adjusted(iconRoom, 0, 0, 0);
    }
    // The tone's shade that reads on the pill over the card's own face.
    p->setPen(readableTone(fg, toneOver(bg, face)));
    p->drawText(r, Qt::AlignCenter, text);
    return w;
}

char16_t actionGlyph(ContactCardDelegate::Action a)
{
    switch (a) {
    case ContactCardDelegate::Action::message: return 0xe0c9;  // message
    case ContactCardDelegate::Action::edit: return 0xe3c9;     // edit (pencil)
    case ContactCardDelegate::Action::restore: return 0xe8b3;  // restore
    case ContactCardDelegate::Action::remove: return 0xe872;   // delete (dustbin)
    default: return 0;
    }
}

// Position 0 lies farthest from the card's end and the last position nearest to it, with 4 px
// between neighbours. Left to right, the last button starts kButton + 8 px before card.right();
// right to left the row is mirrored and the last one starts 12 px after card.left(). paintCard's
// buttonsWidth depends on these distances.
QRect buttonRect(const QRect& card, int position, int count, Qt::LayoutDirection direction)
{
    const int y = card.center().y() - ContactCardDelegate::kButton / 2;
    const int fromEnd = (count - position) * (ContactCardDelegate::kButton + 4) + 8;
    const int x = direction == Qt::RightToLeft ? card.left() + fromEnd - ContactCardDelegate::kButton
                                               : card.right() - fromEnd + 4;
    return QRect(x, y, ContactCardDelegate::kButton, ContactCardDelegate::kButton);
}

}  // namespace

ContactCardDelegate::ContactCardDelegate(QObject* parent) : QStyledItemDelegate(parent)
{
    MaterialIcons::ensureLoaded();
}

// The order is the buttons' order towards the card's end, so delete or restore is the outermost.
// Without a user name there are two actions and edit moves to position 0; a button's place
// therefore has to be worked out from the contact, never from the action alone.
std::vector<ContactCardDelegate::Action> ContactCardDelegate::actionsOf(const Contact& contact, bool deletedFilter)
{
    std::vector<Action> out;
    if (present(contact.username)) out.push_back(Action::message);
    out.push_back(Action::edit);
    out.push_back(deletedFilter ? Action::restore : Action::remove);
    return out;
}

// `card` and `pos` must share one coordinate system, here the view's viewport. The gaps between
// buttons and the rest of the card give Action::none.
ContactCardDelegate::Action ContactCardDelegate::actionAt(const QRect& card, const Contact& contact,
                                                          bool deletedFilter, const QPoint& pos,
                                                          Qt::LayoutDirection direction)
{
    const auto actions = actionsOf(contact, deletedFilter);
    for (int i = 0; i < int(actions.size()); ++i)
        if (buttonRect(card, i, int(actions.size()), direction).contains(pos)) return actions[std::size_t(i)];
    return Action::none;
}

QString ContactCardDelegate::customerBadge() { return contactText("CUSTOMER", "عميل"); }
QString ContactCardDelegate::vendorBadge() { return contactText("VENDOR", "مورد"); }
QString ContactCardDelegate::studentBadge() { return contactText("STUDENT", "طالب"); }

// A missing part takes its separator with it, and a contact with none of the three gives an empty
// string, which paintCard replaces with a placeholder text.
QString ContactCardDelegate::infoLine(const Contact& c)
{
    QStringList parts;
    if (present(c.position)) parts << *c.position;
    // Isolated in either language: after an Arabic position even an English
    // line took the groups for Arabic figures and drew "222 111 03".
    if (present(c.phoneNumber)) parts << figureInLine(formatPhoneWithFlag(c.phoneNumber), true);
    if (present(c.email)) parts << *c.email;
    return parts.join(QStringLiteral("  \u2022  "));
}

QSize ContactCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool progress = index.data(ContactListModel::progressRole).toBool();
    // No width of its own: the list gives every row its full width.
    (void)option;
    // The kGap in the height is what paint takes off again, half above and half below the card.
    return QSize(1, progress ? 40 : kCardHeight + kGap);
}

void ContactCardDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const auto* model = qobject_cast<const ContactListModel*>(index.model());
    const Contact* c = model ? model->contactAt(index.row()) : nullptr;
    if (!c) {
        // The progress row: a small ring.
        const QRect r(option.rect.center().x() - 10, option.rect.center().y() - 10, 20, 20);
        p->setPen(QPen(AppTheme::current().scheme.primary, 2.5));
        // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock: this one
        // starts at the top and runs 270 degrees, leaving the upper right quarter open.
        p->drawArc(r, 90 * 16, 270 * 16);
        p->restore();
        return;
    }
    // helpEvent and editorEvent repeat these margins; a change here without them would move the
    // drawn buttons away from their hit areas.
    const QRect card = option.rect.adjusted(8, kGap / 2, -8, -kGap / 2);
    paintCard(p, card, *c, index.data(ContactListModel::selectedRole).toBool(),
              index.data(ContactListModel::studentRole).toBool(),
              model->typeFilter() == QLatin1String("deleted"), option.direction,
              option.widget ? option.widget->palette().color(QPalette::Base) : AppTheme::current().scheme.surface);
    p->restore();
}

// Keeps one drawn card background for chosen rows and one for the others, so scrolling does not
// draw the rounded shape again for each row. A slot is redrawn when the size, pixel ratio or
// colours differ, which also covers a theme change. The reference points into the slot, so a later
// call may change what it shows.
const QPixmap& ContactCardDelegate::cardFace(QSize size, qreal pixelRatio, bool selected) const
{
    const auto& s = AppTheme::current().scheme;
    const QColor border = selected ? withAlpha(s.primary, 0.5) : withAlpha(s.onSurface, 0.12);
    const QColor fill = selected ? withAlpha(s.primary, 0.08) : s.surface;
    Face& face = faces_[selected ? 1 : 0];
    if (face.size == size && face.pixelRatio == pixelRatio && face.border == border && face.fill == fill)
        return face.pixmap;
    // Allocated in device pixels: a 400 x 80 card at ratio 1.5 takes 600 x 120, and the ratio set
    // next makes it draw at 400 x 80 again.
    QPixmap pixmap(size * pixelRatio);
    pixmap.setDevicePixelRatio(pixelRatio);
    // A new pixmap's content is undefined, and the corners outside the rounded shape must let the
    // list show through.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(border, selected ? 2 : 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.end();
    face = {size, pixelRatio, border, fill, pixmap};
    return face.pixmap;
}

// Lays the card out from both ends: the avatar at the reading start, the buttons at the end, and
// the two text lines in what is left between them. Sides are chosen by hand from `direction`, so
// each horizontal position has a right-to-left counterpart that must change with it.
void ContactCardDelegate::paintCard(QPainter* p, const QRect& card, const Contact& c, bool selected, bool student,
                                    bool deletedFilter, Qt::LayoutDirection direction, const QColor& ground) const
{
    const auto& s = AppTheme::current().scheme;
    // What the badges stand on: a chosen card's tint lets the list's ground through.
    const QColor face = selected ? toneOver(withAlpha(s.primary, 0.08), ground) : s.surface;
    const bool rtl = direction == Qt::RightToLeft;
    p->drawPixmap(card.topLeft(), cardFace(card.size(), p->device()->devicePixelRatioF(), selected));

    // Avatar.
    const int avatar = 44;
    const QRect av(rtl ? card.right() - 12 - avatar : card.left() + 12, card.center().y() - avatar / 2, avatar, avatar);
    const bool business = c.type == QLatin1String("business");
    const QColor accent = business ? kBusinessAccent : s.primary;
    QImage image;
    // Bytes that do not decode leave the image null, so such a contact gets the icon like one
    // without a picture.
    if (c.image && !c.image->isEmpty()) image.loadFromData(*c.image);
    if (!image.isNull()) {
        QPainterPath clip;
        clip.addEllipse(av);
        // The round clip has to be undone before the text and buttons, or they would be cut to the
        // avatar's circle.
        p->save();
        p->setClipPath(clip);
        p->drawImage(av, image.scaled(av.size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
        p->restore();
    } else {
        p->setPen(Qt::NoPen);
        p->setBrush(withAlpha(accent, 0.15));
        p->drawEllipse(av);
        const QPixmap& icon = MaterialIcons::cachedPixmap(business ? kBusinessGlyph : MaterialIcons::person, accent, 24);
        // The pixmap may hold more pixels than it covers on a high-density screen, so it is
        // centred by its logical size.
        const QSize iconSize = icon.deviceIndependentSize().toSize();
        // QRect::center() rounds down: in the 44 px circle it is 21, so a 24 px icon starts at 21
        // - 12 + 1 = 10 and has 10 px on both sides.
        p->drawPixmap(QRect(QPoint(av.center().x() - iconSize.width() / 2 + 1, av.center().y() - iconSize.height() / 2 + 1),
                            iconSize),
                      icon);
    }

    const auto actions = actionsOf(c, deletedFilter);
    const int buttonsWidth = int(actions.size()) * (kButton + 4) + 12;
    // 8 px clear of the buttons on either side (the left-hand start had 4).
    const int textStart = rtl ? card.left() + buttonsWidth + 4 : av.right() + 12;
    const int textEnd = rtl ? av.left() - 12 : card.right() - buttonsWidth;
    // A card too narrow for its avatar and buttons would otherwise give a negative width.
    const int textWidth = std::max(0, textEnd - textStart);

    // First line: name, type chip, role badges.
    QFont nameFont = p->font();
    nameFont.setPointSize(10);
    nameFont.setWeight(QFont::DemiBold);
    p->setFont(nameFont);
    const QFontMetrics nm(nameFont);
    // The vertical middle of the first line: the name's box and the pills are centred on it, and
    // the second line starts 12 px below it.
    const int lineY = card.top() + 24;
    const QString chip = business ? contactText("Business", "شركة") : contactText("Individual", "فرد");
    // The type chip leads with its icon: a storefront or a person.
    const QColor chipTone = business ? kBusinessAccent : kInfoColor;
    struct Badge {
        QString text;
        QColor fg, bg;
        // Borrowed from the icon cache, not owned; it is drawn before this method asks the cache
        // for another pixmap.
        const QPixmap* icon = nullptr;
    };
    // The type chip comes first, so it is the last to be left out when room is short.
    std::vector<Badge> badges{{chip, chipTone, withAlpha(chipTone, 0.12),
                               &MaterialIcons::cachedPixmap(business ? kStorefrontGlyph : MaterialIcons::person,
                                                            chipTone, kChipIcon)}};
    if (c.isCustomer) badges.push_back({customerBadge(), kCustomerColor, withAlpha(kCustomerColor, 0.12)});
    if (c.isVendor) badges.push_back({vendorBadge(), kVendorColor, withAlpha(kVendorColor, 0.12)});
    if (student) badges.push_back({studentBadge(), s.primary, withAlpha(s.primary, 0.15)});
    QFont badgeFont = p->font();
    badgeFont.setPointSize(7);
    badgeFont.setWeight(QFont::DemiBold);
    // Must give the width drawBadge will take, with the same font, padding and icon room;
    // otherwise badges overlap or run into the buttons.
    const auto badgeWidth = [&](const Badge& b) {
        return QFontMetrics(badgeFont).horizontalAdvance(b.text) + 10 + (b.icon ? kChipIcon + 2 : 0);
    };
    int badgesWidth = 8 - 4;  // 8 after the name, 4 between badges
    // The start value of 4 makes up for the gap added after the last badge: widths 60 and 50 give
    // 4 + 64 + 54 = 122, which is 8 + 60 + 4 + 50.
    for (const Badge& b : badges) badgesWidth += badgeWidth(b) + 4;
    // The name gives way to the badges down to half the line; badges that
    // then find no room before the buttons are left out, the last first.
    const QString name =
        nm.elidedText(c.name, Qt::ElideRight, std::max({40, textWidth - badgesWidth, textWidth / 2}));
    // Measured after eliding, as a short name uses less than its allowance and the badges follow
    // it directly.
    const int nameWidth = nm.horizontalAdvance(name);
    p->setPen(s.onSurface);
    // The box is exactly as wide as the name, so it does not matter that a right-to-left painter
    // swaps the alignment.
    const QRect nameRect(rtl ? textEnd - nameWidth : textStart, lineY - 10, nameWidth, 20);
    p->drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft, name);
    int room = textWidth - nameWidth - 8;
    // The edge where the next badge begins: its left edge, or its right edge when reading right to
    // left.
    int x = rtl ? nameRect.left() - 8 : nameRect.right() + 8;
    for (const Badge& b : badges) {
        const int w = badgeWidth(b);
        // Stops at the first badge that does not fit, even if a later one would. With 300 px of
        // text, a long name held to 150 and badges of 60, 50 and 40, room goes 142, 78, 24, and
        // the third is dropped.
        if (w > room) break;
        // drawBadge takes the left edge, so right to left the width comes off before drawing and
        // only the gap after it.
        if (rtl) x -= w;
        drawBadge(p, x, lineY, b.text, b.fg, b.bg, face, 7, b.icon, rtl);
        if (!rtl) x += w + 4;
        else x -= 4;
        room -= w + 4;
    }

    // Second line.
    QFont small = p->font();
    // The painter's font still has the size and weight of the name or the badges, so both are set
    // again.
    small.setPointSize(9);
    small.setWeight(QFont::Normal);
    const QString info = infoLine(c);
    if (info.isEmpty()) {
        small.setItalic(true);
        p->setPen(withAlpha(s.onSurface, 0.45));
    } else {
        p->setPen(withAlpha(s.onSurface, 0.7));
    }
    p->setFont(small);
    const QString line = info.isEmpty() ? contactText("No contact info", "لا توجد معلومات اتصال") : info;
    // Absolute: the painter of a right-to-left list would swap the sides again.
    p->drawText(QRect(textStart, lineY + 12, textWidth, 20),
                Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft),
                QFontMetrics(small).elidedText(line, Qt::ElideRight, textWidth));

    // Action buttons.
    for (int i = 0; i < int(actions.size()); ++i) {
        const Action a = actions[std::size_t(i)];
        const QColor col = a == Action::remove ? s.error
                           : a == Action::message ? kInfoColor
                           : a == Action::restore ? kCustomerColor
                                                  : s.primary;
        const QRect r = buttonRect(card, i, int(actions.size()), direction);
        p->setPen(withAlpha(col, 0.3));
        p->setBrush(withAlpha(col, 0.1));
        p->drawRoundedRect(r, 6, 6);
        const QPixmap& icon = MaterialIcons::cachedPixmap(actionGlyph(a), col, 18);
        const QSize iconSize = icon.deviceIndependentSize().toSize();
        p->drawPixmap(QRect(r.center() - QPoint(iconSize.width() / 2 - 1, iconSize.height() / 2 - 1), iconSize), icon);
    }
}

QString ContactCardDelegate::actionLabel(Action action)
{
    switch (action) {
    case Action::message: return contactText("Message", "رسالة");
    case Action::edit: return contactText("Edit", "تعديل");
    case Action::restore: return contactText("Restore", "استعادة");
    case Action::remove: return contactText("Delete", "حذف");
    default: return {};
    }
}

// Each drawn button gets its own tip, though the view sees only one item per row. Other help
// events, and rows without a contact, go to the base class.
bool ContactCardDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                    const QModelIndex& index)
{
    const auto* list = qobject_cast<const ContactListModel*>(index.model());
    const Contact* c = list ? list->contactAt(index.row()) : nullptr;
    if (event->type() != QEvent::ToolTip || !c) return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QRect card = option.rect.adjusted(8, kGap / 2, -8, -kGap / 2);
    const Action a = actionAt(card, *c, list->typeFilter() == QLatin1String("deleted"), event->pos(), option.direction);
    if (a == Action::none) {
        // Between the buttons an open tip is closed and the event counts as handled, so the base
        // class shows none for the row.
        QToolTip::hideText();
        return true;
    }
    // The rectangle is in viewport coordinates, hence the viewport as the widget; Qt hides the tip
    // once the pointer leaves it.
    QToolTip::showText(event->globalPos(), actionLabel(a), view->viewport(),
                       buttonRectOf(card, *c, list->typeFilter() == QLatin1String("deleted"), a, option.direction));
    return true;
}

// The reverse of actionAt. An action the contact does not offer, such as a message without a user
// name, gives a null rectangle.
QRect ContactCardDelegate::buttonRectOf(const QRect& card, const Contact& contact, bool deletedFilter, Action action,
                                        Qt::LayoutDirection direction)
{
    const auto actions = actionsOf(contact, deletedFilter);
    for (int i = 0; i < int(actions.size()); ++i)
        if (actions[std::size_t(i)] == action) return buttonRect(card, i, int(actions.size()), direction);
    return {};
}

// Reports presses, double-clicks and releases on a button as handled, but only a release emits the
// signal. Elsewhere on the card it returns false, leaving the event to the view.
bool ContactCardDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                      const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease && event->type() != QEvent::MouseButtonPress &&
        event->type() != QEvent::MouseButtonDblClick)
        return false;
    const auto* list = qobject_cast<const ContactListModel*>(model);
    const Contact* c = list ? list->contactAt(index.row()) : nullptr;
    if (!c) return false;
    const QRect card = option.rect.adjusted(8, kGap / 2, -8, -kGap / 2);
    const auto pos = static_cast<QMouseEvent*>(event)->position().toPoint();
    const Action a = actionAt(card, *c, list->typeFilter() == QLatin1String("deleted"), pos, option.direction);
    if (a == Action::none) return false;
    if (event->type() == QEvent::MouseButtonRelease) {
        // Set before the signal goes out. Qt's views report a click after this call returns,
        // within the same release, so the flag can still tell that the click landed on a button.
        actionRelease_ = true;
        // Left standing only when the view reports no click for this release.
        QTimer::singleShot(0, this, [this] { actionRelease_ = false; });
        // `c` was looked up in the model and is not read here after the signal, since a slot may
        // change the list.
        emit actionPressed(*c, a);
    }
    return true;
}

}  // namespace orvo

#include "moc_contact_card_delegate.cpp"
