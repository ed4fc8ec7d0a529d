/*
 * Draws a student as a card and turns mouse events on it into actions and tooltips. `paint` takes
 * the student from the list model, trims the row to the card and passes it to `paintCard`, which
 * lays the frame first and then avatar, name line, info line and buttons over it. Clicks and
 * tooltips go through the same button geometry as the painting. Fonts, laid-out texts, photos and
 * frames are cached for one base font, while the small shapes sit in a cache shared by all
 * delegates. Painting also records where the profile face fell, which the tooltip reads later.
 */
#include "app/features/nursery/pages/student_card_delegate.h"

#include "app/features/nursery/pages/student_list_model.h"
#include "app/l10n/bidi_text.h"
#include "app/l10n/program_language.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/card_frame_cache.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/text_layout_cache.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolTip>

#include <cmath>

namespace orvo {

namespace {

// Replaces the alpha and keeps the hue, so the result is translucent. Where a text colour must be
// chosen against it, it is first laid over its background with `toneOver`.
QColor cardTint(QColor c, double alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}

// More than a few screens of photos: start again rather than grow.
constexpr int kMaxPhotos = 300;
// On reaching this count the shape cache is emptied whole before the next shape goes in.
constexpr int kMaxShapes = 64;

// The antialiased avatar circles, badges and button frames, drawn once per
// shape, size, colours and pixel ratio and then copied: filling and stroking
// them on every card was much of a first list paint. Shared by every card
// list, so the start-up warm-up's list draws them ahead. UI thread.
void drawShape(QPainter* p, const QRect& r, qreal radius, const QColor& fill, const QPen& pen)
{
    static QHash<QString, QPixmap> shapes;
    const qreal dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
    // An outline is centred on the edge, so half of it falls outside the rectangle. One spare
    // pixel on every side keeps it from being cut off; without a pen no margin is needed.
    const int spill = pen.style() == Qt::NoPen ? 0 : 1;
    // Whatever changes the pixels has to be in the key, or one shape would be drawn in place of
    // another. The pixel ratio is part of it, so a screen with another scale gets its own pixmap.
    const QString key = QStringLiteral("%1x%2/%3/%4/%5/%6/%7")
                            .arg(r.width())
                            .arg(r.height())
                            .arg(radius)
                            .arg(fill.rgba())
                            .arg(pen.style() == Qt::NoPen ? 0u : pen.color().rgba())
                            .arg(pen.widthF())
                            .arg(dpr);
    auto it = shapes.find(key);
    if (it == shapes.end()) {
        if (shapes.size() >= kMaxShapes) shapes.clear();
        const QSize outer = r.size() + QSize(2 * spill, 2 * spill);
        // Rounded up so a fractional ratio loses no edge: 45 units at 1.25 are 56.25 pixels and
        // take 57.
        QPixmap shape(QSize(int(std::ceil(outer.width() * dpr)), int(std::ceil(outer.height() * dpr))));
        shape.setDevicePixelRatio(dpr);
        shape.fill(Qt::transparent);
        QPainter sp(&shape);
        sp.setRenderHint(QPainter::Antialiasing);
        sp.setPen(pen);
        sp.setBrush(fill);
        const QRect at(QPoint(spill, spill), r.size());
        // A square whose radius reaches half its side is a circle: the 44 pixel avatar with radius
        // 22 comes here, a badge with radius 4 does not.
        if (radius * 2 >= r.width() && r.width() == r.height()) sp.drawEllipse(at);
        else sp.drawRoundedRect(at, radius, radius);
        // The painter must let go of the pixmap before it is copied into the hash.
        sp.end();
        it = shapes.insert(key, shape);
    }
    // Moved back by the margin, so the shape itself lands exactly on `r`.
    p->drawPixmap(r.topLeft() - QPoint(spill, spill), *it);
}

}  // namespace

// Everything here belongs to the font in `base` and is replaced together when that font changes,
// the photos included.
struct StudentCardDelegate::PaintCache {
    QFont base;
    QFont avatar, name, badge, small;
    TextLayoutCache texts;
    QHash<QString, QImage> photos;
    CardFrameCache frames;
};

namespace {

// Works on its own copy of the font, so the base font that the cache is compared against stays as
// it was.
QFont sized(QFont f, int points, QFont::Weight weight)
{
    f.setPointSize(points);
    f.setWeight(weight);
    return f;
}

// Position 1 lies 12 pixels from the card's end and position 0 one button and a 6 pixel gap
// further in, mirrored for right-to-left. Painting and hit testing both call this, so a change
// here moves the picture and the clickable area together.
QRect cardButtonRect(const QRect& card, int position, Qt::LayoutDirection direction)
{
    // Two buttons at the card's end, Edit first.
    const int y = card.center().y() - StudentCardDelegate::kButton / 2;
    const int fromEnd = 12 + (1 - position) * (StudentCardDelegate::kButton + 6);
    const int x = direction == Qt::RightToLeft ? card.left() + fromEnd
                                               : card.right() - fromEnd - StudentCardDelegate::kButton;
    return {x, y, StudentCardDelegate::kButton, StudentCardDelegate::kButton};
}

}  // namespace

StudentCardDelegate::StudentCardDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

StudentCardDelegate::~StudentCardDelegate() = default;

StudentCardDelegate::PaintCache& StudentCardDelegate::cacheFor(const QFont& base) const
{
    // The reference handed out holds until a call with a different font, which destroys the old
    // cache. Painters should take it once per card and not keep it.
    if (cache_ && cache_->base == base) return *cache_;
    // The fonts each part of a card is drawn in, made from the list's font.
    cache_ = std::make_unique<PaintCache>();
    cache_->base = base;
    cache_->avatar = sized(base, 12, QFont::Bold);
    cache_->name = sized(base, 11, QFont::DemiBold);
    cache_->badge = sized(base, 7, QFont::DemiBold);
    cache_->small = sized(base, 9, QFont::Normal);
    return *cache_;
}

// The buttons lie inside the card, so they are tested before it; otherwise every press would be a
// tap. Whether the second button restores or deletes follows the list's filter, not the student's
// own deletion mark.
StudentCardDelegate::Action StudentCardDelegate::actionAt(const QRect& card, bool deletedFilter, const QPoint& pos,
                                                          Qt::LayoutDirection direction)
{
    if (cardButtonRect(card, 0, direction).contains(pos)) return Action::edit;
    if (cardButtonRect(card, 1, direction).contains(pos)) return deletedFilter ? Action::restore : Action::remove;
    return card.contains(pos) ? Action::tap : Action::none;
}

QString StudentCardDelegate::infoLine(const db::Student& s, const QHash<qint64, QString>& groupNames)
{
    // On an Arabic page each part keeps its own direction: a Latin class name
    // beside the date ran into one left-to-right run that moved its brackets
    // and the date out of their places.
    const bool arabic = programIsArabic();
    QStringList parts;
    if (s.studentId && !s.studentId->isEmpty()) parts << inProgramLanguage("ID: ", "الرقم: ") + figureInLine(*s.studentId, arabic);
    // A group that is not in `groupNames` is left out without a placeholder, so the line simply
    // gets shorter.
    if (s.classGroupId) {
        const auto it = groupNames.find(*s.classGroupId);
        if (it != groupNames.end()) parts << textInLine(*it, arabic);
    }
    const QDate born = s.dateOfBirth.toQDateTime().toLocalTime().date();
    // Day first and without leading zeros: 5 March 2019 gives 5/3/2019. This part is added for
    // every student, so the line is never empty.
    parts << figureInLine(QStringLiteral("%1/%2/%3").arg(born.day()).arg(born.month()).arg(born.year()), arabic);
    return parts.join(QStringLiteral(" \u2022 "));
}

// An empty name adds nothing: "ann" and "lee" give "AL", "ann" alone gives "A", and two empty
// names leave the circle blank.
QString StudentCardDelegate::initials(const db::Student& s)
{
    QString out;
    if (!s.firstName.isEmpty()) out += s.firstName.left(1).toUpper();
    if (!s.lastName.isEmpty()) out += s.lastName.left(1).toUpper();
    return out;
}

QString StudentCardDelegate::statusChip(const QString& status)
{
    if (status == QLatin1String("active")) return inProgramLanguage("ACTIVE", "نشط");
    if (status == QLatin1String("inactive")) return inProgramLanguage("INACTIVE", "غير نشط");
    if (status == QLatin1String("graduated")) return inProgramLanguage("GRADUATED", "متخرج");
    if (status == QLatin1String("withdrawn")) return inProgramLanguage("WITHDRAWN", "منسحب");
    // A status not listed above still gets a chip, untranslated: "paused" shows as "PAUSED".
    return status.toUpper();
}

QColor StudentCardDelegate::statusColor(const QString& status)
{
    if (status == QLatin1String("active")) return appColors().success;
    if (status == QLatin1String("inactive")) return appColors().warning;
    if (status == QLatin1String("graduated")) return QColor(0x21, 0x96, 0xF3);
    // Withdrawn shares this pale grey with any status not known here. It is too light for text as
    // it stands, so the chip's text goes through `statusTextColor`.
    return QColor(0xE0, 0xE0, 0xE0);
}

QColor StudentCardDelegate::statusTextColor(const QString& status, const QColor& cardFill)
{
    // The status's own hue, dark enough to read on its wash over the card
    // (a selected card is blue: the plain green was lost on it).
    const QColor tone = statusColor(status);
    // Two layers are worked out in the order they are painted: the card fill over the surface,
    // then the status wash over that. The 0.1 must stay equal to the wash `paintNameLine` gives
    // the chip, or the contrast is measured against a background that is not there.
    const QColor card = toneOver(cardFill, AppTheme::current().scheme.surface);
    return readableTone(tone, toneOver(cardTint(tone, 0.1), card));
}

// The selected fill is translucent and must be laid over the surface before it is compared with a
// text colour.
QColor StudentCardDelegate::cardFill(bool selected)
{
    const auto& scheme = AppTheme::current().scheme;
    return selected ? cardTint(scheme.primary, 0.08) : scheme.surface;
}

QSize StudentCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    if (index.data(StudentListModel::progressRole).toBool()) return {200, 48};
    // The gap is part of the row's height because `paint` trims half of it above and half below
    // the card.
    return {200, kCardHeight + kGap};
}

void StudentCardDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The view has to use the `StudentListModel` directly: behind a proxy model this cast gives
    // null and the row stays blank.
    const auto* model = qobject_cast<const StudentListModel*>(index.model());
    if (!model) return;
    const db::Student* s = model->studentAt(index.row());
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (!s) {
        // The progress row while more students wait below.
        p->setPen(QPen(AppTheme::current().scheme.primary, 2.5));
        const QRect ring(option.rect.center().x() - 10, option.rect.center().y() - 10, 20, 20);
        // Angles are in sixteenths of a degree. The arc starts at twelve o'clock and runs three
        // quarters counter-clockwise, leaving the upper right quarter open.
        p->drawArc(ring, 90 * 16, 270 * 16);
        p->restore();
        return;
    }
    // `editorEvent` and `helpEvent` trim the row by the same amounts. Change all three together,
    // or presses and tooltips drift away from the painted card.
    const QRect card = option.rect.adjusted(8, kGap / 2, -8, -kGap / 2);
    paintCard(p, card, *s, model->selectedId() == s->id, model->statusFilter() == QLatin1String("deleted"),
              model->groupNames(), option.direction);
    p->restore();
}

// Gets all it shows through its arguments and does not ask the model. The text column is what
// remains between the avatar and the buttons, so the avatar is painted first and its rectangle
// used to place the text.
void StudentCardDelegate::paintCard(QPainter* p, const QRect& card, const db::Student& s, bool selected,
                                    bool deletedFilter, const QHash<qint64, QString>& groupNames,
                                    Qt::LayoutDirection direction) const
{
    const auto& scheme = AppTheme::current().scheme;
    PaintCache& cache = cacheFor(p->font());
    const bool rtl = direction == Qt::RightToLeft;
    const bool deleted = s.deletedAt.has_value();
    QColor fill = cardFill(selected);
    // A deleted student's grey replaces the selection's fill, while the selected border below
    // still shows.
    if (deleted) fill = cardTint(scheme.onSurface, 0.05);
    // Laid on the surface itself: a tinted card over the page would read darker than its colours were chosen for.
    cache.frames.paint(p, QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 10, toneOver(fill, scheme.surface),
                       selected ? cardTint(scheme.primary, 0.5) : cardTint(scheme.onSurface, 0.12), selected ? 1.5 : 1.0);

    const QRect avatar = paintAvatar(p, cache, card, s, fill, rtl);
    // Both buttons, the 6 pixels between them, and 12 pixels on either side of the pair: to the
    // card's edge and to the text.
    const int buttonsWidth = 2 * kButton + 6 + 24;
    TextColumn column;
    column.start = rtl ? card.left() + buttonsWidth : avatar.right() + 12;
    column.end = rtl ? avatar.left() - 12 : card.right() - buttonsWidth;
    // On a very narrow card the start can pass the end; zero then tells the line painters that
    // there is no room.
    column.width = std::max(0, column.end - column.start);
    column.lineY = card.top() + 24;
    // Left and right are already chosen for the direction here. `AlignAbsolute` stops Qt from
    // mirroring them a second time on a right-to-left page.
    column.lead = Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    paintNameLine(p, cache, card, s, fill, column, rtl);
    paintInfoLine(p, cache, s, fill, column, groupNames);
    paintCardButtons(p, card, deletedFilter, direction);
}

// Avatar: the photo, else the initials on a tint of the primary colour.
QRect StudentCardDelegate::paintAvatar(QPainter* p, PaintCache& cache, const QRect& card, const db::Student& s,
                                       const QColor& fill, bool rtl) const
{
    const auto& scheme = AppTheme::current().scheme;
    const int d = 44;
    const QRect avatar(rtl ? card.right() - 12 - d : card.left() + 12, card.center().y() - d / 2, d, d);
    // Asked for at twice the avatar's size, 88 by 88, so it stays sharp on a screen with a pixel
    // ratio of 2. A missing or undecodable photo gives a null image and so falls through to the
    // initials.
    const QImage photo = s.photo && !s.photo->isEmpty() ? cachedPhoto(cache, s, avatar.size() * 2) : QImage();
    if (!photo.isNull()) {
        QPainterPath clip;
        clip.addEllipse(avatar);
        // The round clip is undone straight after the photo; left in place it would cut off the
        // name and buttons painted next.
        p->save();
        p->setClipPath(clip);
        p->drawImage(avatar, photo);
        p->restore();
    } else {
        drawShape(p, avatar, d / 2.0, cardTint(scheme.primary, 0.15), Qt::NoPen);
        p->setFont(cache.avatar);
        // The initials in the primary's shade that reads on their pale circle.
        p->setPen(readableTone(scheme.primary, toneOver(cardTint(scheme.primary, 0.15), toneOver(fill, scheme.surface))));
        TextLayoutCache::draw(p, avatar, cache.texts.laidOut(p, initials(s)).text, Qt::AlignHCenter);
    }
    return avatar;
}

// The name, then the badges after it: status, deleted, and the face of a student linked to a contact.
void StudentCardDelegate::paintNameLine(QPainter* p, PaintCache& cache, const QRect& card, const db::Student& s,
                                        const QColor& fill, const TextColumn& column, bool rtl) const
{
    const auto& scheme = AppTheme::current().scheme;
    const bool deleted = s.deletedAt.has_value();
    p->setFont(cache.name);
    const QString full = s.firstName + QLatin1Char(' ') + s.lastName;
    const TextLayoutCache::Text& whole = cache.texts.laidOut(p, full);
    // Up to 140 pixels are held back for the badges. In a column of 300, a name 100 wide gets 102,
    // while one 200 wide is cut to 160. At 140 or less the name gets no width and is not drawn,
    // but the badges still are.
    const int nameWidth = std::min(whole.advance + 2, std::max(0, column.width - 140));
    p->setPen(deleted ? cardTint(scheme.onSurface, 0.45) : scheme.onSurface);
    const QRect nameRect(rtl ? column.end - nameWidth : column.start, column.lineY - 10, nameWidth, 20);
    // A name with room to spare is the whole text: not shaped again to elide it.
    if (nameWidth > 0)
        TextLayoutCache::draw(p, nameRect,
                              nameWidth == whole.advance + 2 && !full.contains(QChar(0x9c)) ? whole.text : cache.texts.laidOut(p, full, nameWidth).text,
                              column.lead);
    int x = rtl ? nameRect.left() - 8 : nameRect.right() + 8;
    p->setFont(cache.badge);
    // Draws one badge at `x` and moves `x` past it, so the order of the calls is the order on the
    // card. With `x` at 200 and text 40 wide, the badge takes 50 pixels from 200 and the next
    // starts at 254; right-to-left it starts at 150 and `x` becomes 146.
    auto place = [&](const QString& text, const QColor& fg, const QColor& bg) {
        const TextLayoutCache::Text& t = cache.texts.laidOut(p, text);
        const int w = t.advance + 10;
        const QRect r(rtl ? x - w : x, column.lineY - 8, w, 16);
        drawShape(p, r, 4, bg, Qt::NoPen);
        p->setPen(fg);
        TextLayoutCache::draw(p, r, t.text, Qt::AlignHCenter);
        x += rtl ? -(w + 4) : w + 4;
    };
    const QColor status = statusColor(s.status);
    place(statusChip(s.status), statusTextColor(s.status, fill), cardTint(status, 0.1));
    if (deleted)
        place(inProgramLanguage("DELETED", "محذوف"), readableTone(QColor(0xC6, 0x28, 0x28),
                                                         toneOver(cardTint(QColor(0xD3, 0x2F, 0x2F), 0.1), toneOver(fill, scheme.surface))),
              cardTint(QColor(0xD3, 0x2F, 0x2F), 0.1));
    if (s.contactId && !s.contactId->isEmpty()) {
        // Linked to a contact: a face, drawn from the icon font (the UI font has no such glyph).
        const int size = 13;
        const QRect face(rtl ? x - size - 3 : x + 3, column.lineY - size / 2, size, size);
        p->drawPixmap(face.topLeft(), MaterialIcons::cachedPixmap(0xe87c, scheme.primary, size));
        // Kept relative to the card's corner, so it still fits after the list scrolls, and grown
        // by 2 pixels on each side to make the small face easier to hit.
        profileFaces_.insert(s.id, face.adjusted(-2, -2, 2, 2).translated(-card.topLeft()));
    } else {
        // Drops the place of a face drawn earlier, for a student who is no longer linked.
        profileFaces_.remove(s.id);
    }
}

void StudentCardDelegate::paintInfoLine(QPainter* p, PaintCache& cache, const db::Student& s, const QColor& fill,
                                        const TextColumn& column, const QHash<qint64, QString>& groupNames) const
{
    const auto& scheme = AppTheme::current().scheme;
    p->setFont(cache.small);
    // Softer than the name, still 4.5:1 on the card.
    const QColor cardBack = toneOver(fill, scheme.surface);
    // The 60% tint is blended with the card first, so that `readableTone` compares two colours as
    // they appear on screen.
    p->setPen(readableTone(toneOver(cardTint(scheme.onSurface, 0.6), cardBack), cardBack));
    if (column.width > 0)
        TextLayoutCache::draw(p, QRect(column.start, column.lineY + 12, column.width, 20),
                              cache.texts.laidOut(p, infoLine(s, groupNames), column.width).text, column.lead);
}

// Positions mean the same here as in `cardButtonRect` and `actionAt`: 0 is edit, 1 is delete or
// restore. If one of them changes alone, an icon will stand on a button that does something else.
StudentCardDelegate::ButtonLook StudentCardDelegate::buttonLook(int position, bool deletedFilter)
{
    if (position == 0) return {char16_t(0xe3c9), appColors().info};  // edit
    if (deletedFilter) return {char16_t(0xe8b3), appColors().success};  // restore
    return {char16_t(0xe872), AppTheme::current().scheme.error};  // delete: a bin, as on the groups' cards
}

// Edit, then Delete or Restore, as icons: symbols the UI font lacks
// made every first paint look through the fallback fonts.
void StudentCardDelegate::paintCardButtons(QPainter* p, const QRect& card, bool deletedFilter, Qt::LayoutDirection direction)
{
    for (int i = 0; i < 2; ++i) {
        const ButtonLook look = buttonLook(i, deletedFilter);
        const QRect r = cardButtonRect(card, i, direction);
        drawShape(p, r, 6, cardTint(look.colour, 0.1), QPen(cardTint(look.colour, 0.3)));
        constexpr int icon = 16;
        // `QRect::center` rounds towards the top left for an even side, hence the added 1. A
        // button 32 wide starting at 0 has its centre at 15, so the icon starts at 8 and leaves 8
        // pixels on both sides.
        p->drawPixmap(r.center().x() - icon / 2 + 1, r.center().y() - icon / 2 + 1,
                      MaterialIcons::cachedPixmap(look.icon, look.colour, icon));
    }
}

// The student must have a photo, since it is dereferenced unchecked; `paintAvatar` tests that
// before calling.
QImage StudentCardDelegate::cachedPhoto(PaintCache& cache, const db::Student& s, const QSize& size) const
{
    // Decoded and scaled once per student, photo and size.
    const QString key = QStringLiteral("%1/%2/%3/%4")
                            .arg(s.id)
                            .arg(qHash(*s.photo))
                            .arg(size.width())
                            .arg(size.height());
    auto it = cache.photos.find(key);
    if (it != cache.photos.end()) return *it;
    if (cache.photos.size() > kMaxPhotos) cache.photos.clear();
    QImage photo;
    photo.loadFromData(*s.photo);
    if (!photo.isNull()) photo = photo.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // A photo that cannot be decoded is stored too, as a null image, so the failed attempt is not
    // repeated at every paint.
    return *cache.photos.insert(key, photo);
}

bool StudentCardDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                      const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease && event->type() != QEvent::MouseButtonPress &&
        event->type() != QEvent::MouseButtonDblClick)
        return false;
    const auto* list = qobject_cast<const StudentListModel*>(model);
    const db::Student* s = list ? list->studentAt(index.row()) : nullptr;
    // The progress row has no student and so takes no presses.
    if (!s) return false;
    const QRect card = option.rect.adjusted(8, kGap / 2, -8, -kGap / 2);
    const auto pos = static_cast<QMouseEvent*>(event)->position().toPoint();
    const Action a = actionAt(card, list->statusFilter() == QLatin1String("deleted"), pos, option.direction);
    // A press in the gap around the card is left to the view.
    if (a == Action::none) return false;
    // Every press counts once, on release; a double click is two taps.
    if (event->type() == QEvent::MouseButtonRelease) emit actionPressed(s->id, a);
    // Presses and double clicks on the card are consumed here as well, though only a release emits
    // the signal.
    return true;
}

// An empty label means there is no button at that point; `tooltipAt` relies on this to go on and
// look for the face.
QString StudentCardDelegate::actionLabel(Action action)
{
    switch (action) {
    case Action::edit: return inProgramLanguage("Edit", "تعديل");
    case Action::restore: return inProgramLanguage("Restore", "استعادة");
    case Action::remove: return inProgramLanguage("Delete", "حذف");
    case Action::tap:
    case Action::none: break;
    }
    return {};
}

QString StudentCardDelegate::tooltipAt(const QRect& card, const db::Student& s, bool deletedFilter, const QPoint& pos,
                                       Qt::LayoutDirection direction) const
{
    if (const QString label = actionLabel(actionAt(card, deletedFilter, pos, direction)); !label.isEmpty()) return label;
    // There is an entry only once the card has been painted with its face. The contact is checked
    // again because the student may have been unlinked since that paint.
    const auto face = profileFaces_.constFind(s.id);
    if (s.contactId && !s.contactId->isEmpty() && face != profileFaces_.cend() &&
        face->translated(card.topLeft()).contains(pos))
        return inProgramLanguage("Has customer profile", "لديه ملف عميل");
    return {};
}

bool StudentCardDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                    const QModelIndex& index)
{
    // Only tooltips are handled here; other help events keep Qt's own behaviour.
    if (event->type() != QEvent::ToolTip) return QStyledItemDelegate::helpEvent(event, view, option, index);
    const auto* list = qobject_cast<const StudentListModel*>(index.model());
    const db::Student* s = list ? list->studentAt(index.row()) : nullptr;
    const QString tip = s ? tooltipAt(option.rect.adjusted(8, kGap / 2, -8, -kGap / 2), *s,
                                      list->statusFilter() == QLatin1String("deleted"), event->pos(), option.direction)
                          : QString();
    if (tip.isEmpty()) {
        // Without this, the tip of a button just left could stay on screen over a spot that has
        // none.
        QToolTip::hideText();
        event->ignore();
        return false;
    }
    QToolTip::showText(event->globalPos(), tip, view);
    return true;
}

}  // namespace orvo

#include "moc_student_card_delegate.cpp"
