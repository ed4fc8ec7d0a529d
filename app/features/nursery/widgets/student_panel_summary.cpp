/*
 * Paints a profile card, up to two parent cards and one or two tiles in a single widget, with
 * transparent tool buttons laid over the parts that can be pressed. setContent stores the content,
 * fixes the height and repaints what changed. Painting, hit testing and button placement all start
 * from geometryFor, which works left to right, and placed() mirrors the result for right-to-left.
 * Button clicks and the widget's own mouse handlers both end in press(), which emits the signal.
 * Laid-out text stays in lines_ between paints until the font or the layout direction changes.
 */
#include "app/features/nursery/widgets/student_panel_summary.h"
#include "app/features/nursery/widgets/school_icons.h"

#include "app/l10n/bidi_text.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/enter_activates.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/plain_tool_tip.h"

#include <QEvent>
#include <QFontInfo>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QPainter>
#include <QStaticText>
#include <QTextOption>
#include <QStyle>
#include <QToolButton>
#include <QToolTip>

#include <utility>

namespace orvo {

namespace {

// Sizes in pixels. geometryFor and paintParent both add up the line heights, so a line added to
// one must be added to the other or the text leaves its card.
constexpr int kPad = 10;
constexpr int kGap = 10;
constexpr int kAvatar = 48;
constexpr int kButton = 28;
constexpr int kTileHeight = 70;
constexpr int kNameLine = 23;
constexpr int kPhoneLine = 22;
constexpr int kCaptionLine = 18;

QFont sizedFont(QFont f, int points, QFont::Weight weight = QFont::Normal)
{
    f.setPointSize(points);
    f.setWeight(weight);
    return f;
}

QColor outline() { return {0, 0, 0, 30}; }

void drawCard(QPainter& p, const QRect& r, const QColor& fill = Qt::transparent)
{
    p.setPen(QPen(outline(), 1));
    p.setBrush(fill);
    // The half-pixel inset centres the 1 px pen on whole pixels; on the bare rectangle an
    // antialiased outline would blur over two and lose its outer half at the widget's edge.
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

// A photo is stretched to the rectangle and not clipped, so a round picture has to arrive already
// round. Without one, the letters go on a pale disc.
void drawAvatar(QPainter& p, const QRect& r, const QString& letters, const QPixmap& photo, const QFont& font,
                const QColor& text)
{
    if (!photo.isNull()) {
        p.drawPixmap(r, photo);
        return;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(33, 150, 243, 40));
    p.drawEllipse(r);
    p.setPen(text);
    p.setFont(font);
    p.drawText(r, Qt::AlignCenter, letters);
}

}  // namespace

StudentPanelSummary::StudentPanelSummary(QWidget* parent) : QWidget(parent)
{
    // Without tracking, move events come only while a button is held and mouseMoveEvent could not
    // follow a plain hover.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Fonts come first: drawLine is given pointers to these members, and they have to be set
    // before the first paint.
    refreshFonts();
    buildKeyButtons();
}

// Makes the buttons that bring the painted parts into the Tab order and give them accessible
// names. They are made once and afterwards only moved, shown or hidden by placeKeyButtons.
void StudentPanelSummary::buildKeyButtons()
{
    const struct {
        Region region;
        const char* name;
    } parts[] = {{Region::message, "summaryMessage"},
                 {Region::call, "summaryCall"},
                 {Region::attendance, "summaryAttendance"},
                 {Region::balance, "summaryBalance"}};
    for (const auto& part : parts) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(part.name));
        button->setAutoRaise(true);
        // Reached by Tab, while a mouse click leaves the focus where it was.
        button->setFocusPolicy(Qt::TabFocus);
        // The painting shows through; the control lights it as the pointer passes.
        button->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; }"));
        button->setCursor(Qt::PointingHandCursor);
        button->installEventFilter(this);
        // The region is captured by value because parts is gone once this method returns.
        connect(button, &QToolButton::clicked, this, [this, region = part.region] { press(region); });
        EnterActivates::install(button);
        keyButtons_.insert(int(part.region), button);
    }
    placeKeyButtons();
}

QAbstractButton* StudentPanelSummary::keyButton(Region region) const { return keyButtons_.value(int(region)); }

// Has to run after a change of content or width, since both move the regions. The message button
// stands for the primary parent and the call button for the secondary one.
void StudentPanelSummary::placeKeyButtons()
{
    const auto parentOf = [this](Region r) -> const Parent* {
        if (r == Region::message) return content_.primary ? &*content_.primary : nullptr;
        if (r == Region::call) return content_.secondary ? &*content_.secondary : nullptr;
        return nullptr;
    };
    for (auto it = keyButtons_.cbegin(); it != keyButtons_.cend(); ++it) {
        const auto region = Region(it.key());
        const QRect r = regionRect(region);
        QAbstractButton* button = it.value();
        button->setGeometry(r);
        // regionRect is empty for a part the content lacks, which hides the button and takes it
        // out of the Tab order too.
        button->setVisible(!r.isEmpty());
        const Parent* parent = parentOf(region);
        // A parent's button is named by its tip and a tile by its caption. Tiles get no tool tip,
        // as their caption is already on show.
        const QString name = parent                        ? parent->buttonTip
                             : region == Region::attendance ? content_.attendanceCaption
                                                             : content_.balanceCaption.value_or(QString());
        button->setAccessibleName(name);
        button->setToolTip(parent ? plainToolTip(parent->buttonTip) : QString());
    }
}

// With the pointer over a button, the moves go to the button and not to mouseMoveEvent, so its
// Enter and Leave set hovered_ for the painting beneath. The event is then passed on, not
// swallowed, so the button still handles it.
bool StudentPanelSummary::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave)
        for (auto it = keyButtons_.cbegin(); it != keyButtons_.cend(); ++it)
            if (it.value() == watched) {
                hovered_ = event->type() == QEvent::Enter ? Region(it.key()) : Region::none;
                update();
            }
    return QWidget::eventFilter(watched, event);
}

void StudentPanelSummary::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeKeyButtons();
}

// Derives the fonts from the widget's own. They are assigned in place, so their addresses stay the
// same while their looks change; changeEvent therefore has to empty lines_, which is keyed by
// those addresses.
void StudentPanelSummary::refreshFonts()
{
    const QFont base = font();
    name_ = sizedFont(base, 13, QFont::DemiBold);
    chip_ = sizedFont(base, 8, QFont::DemiBold);
    parentName_ = sizedFont(base, 11, QFont::DemiBold);
    phone_ = sizedFont(base, 9);
    // A phone leads with its country's flag: the emoji font named as the first
    // fallback, after the family the font resolves to (its digits unchanged),
    // spares the first paint a fontconfig match per fallback family.
    phone_.setFamilies({QFontInfo(phone_).family(), QStringLiteral("Noto Color Emoji")});
    caption_ = sizedFont(base, 8);
    tileCaption_ = sizedFont(base, 9);
    tileValue_ = sizedFont(base, 13, QFont::DemiBold);
    avatar_ = base;
    avatar_.setBold(true);
}

void StudentPanelSummary::setContent(Content content)
{
    // Taken before the exchange, because geometryFor reads content_ and would otherwise measure
    // the new content twice.
    const Geometry before = geometryFor(width());
    const Content old = std::exchange(content_, std::move(content));
    const Geometry g = geometryFor(width());
    setFixedHeight(g.height);
    placeKeyButtons();
    // The balance rectangle is compared as well as the height: a balance tile that comes or goes
    // leaves the height alone but halves or widens the attendance tile.
    if (g.height != before.height || g.balance != before.balance) {
        update();
        return;
    }
    // Only the cards whose texts changed are painted again: the figures
    // landing change two values, not the whole panel.
    const Content& c = content_;
    // Two absent parents count as the same, one present and one absent as different.
    auto sameParent = [](const std::optional<Parent>& a, const std::optional<Parent>& b) {
        if (!a || !b) return !a && !b;
        return a->initial == b->initial && a->name == b->name && a->phone == b->phone && a->button == b->button;
    };
    // The cache key tells whether it is the same pixmap without comparing pixels; copies of one
    // pixmap share their key.
    if (c.initials != old.initials || c.photo.cacheKey() != old.photo.cacheKey() || c.name != old.name ||
        c.status != old.status || c.statusColour != old.statusColour || c.group != old.group)
        update(placed(g.profile));
    if (!sameParent(c.primary, old.primary)) update(placed(g.primary));
    if (!sameParent(c.secondary, old.secondary)) update(placed(g.secondary));
    if (c.attendanceCaption != old.attendanceCaption || c.attendanceValue != old.attendanceValue)
        update(placed(g.attendance));
    if (c.balanceCaption != old.balanceCaption || c.balanceValue != old.balanceValue) update(placed(g.balance));
}

// Lists the non-empty texts from top to bottom. The initials count only when no photo covers them,
// and the balance value only with its caption, as in the painting. Phones are given as stored, not
// as figureInLine words them for drawing.
QStringList StudentPanelSummary::texts() const
{
    QStringList out;
    auto add = [&out](const QString& text) {
        if (!text.isEmpty()) out << text;
    };
    const Content& c = content_;
    if (c.photo.isNull()) add(c.initials);
    add(c.name);
    add(c.status);
    if (c.group) add(*c.group);
    for (const auto* parent : {&c.primary, &c.secondary}) {
        if (!*parent) continue;
        add((*parent)->initial);
        add((*parent)->name);
        add((*parent)->phone);
        add((*parent)->caption);
    }
    add(c.attendanceCaption);
    add(c.attendanceValue);
    if (c.balanceCaption) {
        add(*c.balanceCaption);
        add(c.balanceValue);
    }
    return out;
}

// Stacks the cards from the top, unmirrored; callers pass the rectangles through placed(). An
// absent parent or balance keeps an empty rectangle and takes no room. With one parent who has a
// name and a phone the height is 118 + 10 + 83 + 10 + 70 = 291.
StudentPanelSummary::Geometry StudentPanelSummary::geometryFor(int width) const
{
    Geometry g;
    int y = 0;
    auto next = [&](QRect& r, int height) {
        if (y > 0) y += kGap;
        r = QRect(0, y, width, height);
        y += height;
    };
    // Padding, avatar, 6 px gap, name line of 24, 4 px gap, chip line of 16, padding: 118 in all.
    // paintProfile uses the same steps, so the two must change together.
    next(g.profile, kPad + kAvatar + 6 + 24 + 4 + 16 + kPad);
    // Name, phone and caption need 23 + 22 + 18 + 20 = 83. Without the phone the lines need only
    // 61, and the avatar with its padding sets the height at 68.
    auto parentHeight = [](const Parent& p) {
        const int lines = (p.name.isEmpty() ? 0 : kNameLine) + (p.phone.isEmpty() ? 0 : kPhoneLine) + kCaptionLine;
        return std::max(kAvatar + 2 * kPad, lines + 2 * kPad);
    };
    if (content_.primary) next(g.primary, parentHeight(*content_.primary));
    if (content_.secondary) next(g.secondary, parentHeight(*content_.secondary));
    next(g.attendance, kTileHeight);
    // The balance shares the attendance row, so y does not move. The odd pixel goes to the
    // balance: at width 301, attendance gets 147 and balance 148, starting at 153.
    if (content_.balanceCaption) {
        const int half = (width - 6) / 2;
        g.balance = QRect(g.attendance.left() + half + 6, g.attendance.top(), width - half - 6, kTileHeight);
        g.attendance.setWidth(half);
    }
    g.height = y;
    return g;
}

// Draws one line, cut with an ellipsis to fit, in the painter's current pen. Colour is not part of
// the key, so one layout serves any colour.
void StudentPanelSummary::drawLine(QPainter& p, const QRect& r, const QFont* font, const QString& text,
                                   Qt::Alignment align) const
{
    if (text.isEmpty() || r.width() <= 0) return;
    // Laid out once while the text, font and width stay: a selection changes
    // a few lines, and every repaint laid them all out twice (elide, draw).
    const LineKey key{font, text, r.width()};
    auto it = lines_.find(key);
    if (it == lines_.end()) {
        QStaticText laid(QFontMetrics(*font).elidedText(text, Qt::ElideRight, r.width()));
        laid.setTextFormat(Qt::PlainText);  // typed names, never markup
        QTextOption option;
        // The direction is fixed into the layout, which is why changeEvent drops the lines when it
        // changes.
        option.setTextDirection(layoutDirection());
        option.setWrapMode(QTextOption::NoWrap);
        laid.setTextOption(option);
        laid.setPerformanceHint(QStaticText::AggressiveCaching);
        // Prepared with the very font set on the painter below; a different font there would force
        // a new layout at drawing time.
        laid.prepare(QTransform(), *font);
        it = lines_.insert(key, {laid, false});
    }
    // Marks the line as still in use for the sweep at the end of paintEvent.
    it->used = true;
    const QSizeF size = it->text.size();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    double x = r.left();
    // Anything not centred goes to the leading edge. QRect::right() is the last pixel inside, so
    // the + 1 gives the true edge.
    if (align & Qt::AlignHCenter) x = r.left() + (r.width() - size.width()) / 2;
    else if (rtl) x = r.right() + 1 - size.width();
    p.setFont(*font);
    p.drawStaticText(QPointF(x, r.top() + (r.height() - size.height()) / 2), it->text);
}

// Mirrors within the whole widget, and does nothing in left-to-right. Mirroring twice gives the
// first rectangle back, so a rectangle must go through here just once.
QRect StudentPanelSummary::placed(const QRect& r) const { return QStyle::visualRect(layoutDirection(), rect(), r); }

// The button at the trailing end of an unmirrored card. On a card 300 wide starting at 0 it covers
// 262 to 289, leaving 10 px; the + 1 makes up for right() and center() falling short by a pixel.
QRect StudentPanelSummary::buttonRect(const QRect& card) const
{
    return {card.right() - kPad - kButton + 1, card.center().y() - kButton / 2 + 1, kButton, kButton};
}

// Where a region lies on screen, or an empty rectangle when the content lacks it. A parent card
// can be pressed only on its button, a tile over its whole face.
QRect StudentPanelSummary::regionRect(Region region) const
{
    const Geometry g = geometryFor(width());
    switch (region) {
    case Region::message:
        return content_.primary && content_.primary->button ? placed(buttonRect(g.primary)) : QRect();
    case Region::call:
        return content_.secondary && content_.secondary->button ? placed(buttonRect(g.secondary)) : QRect();
    case Region::attendance:
        return placed(g.attendance);
    case Region::balance:
        return content_.balanceCaption ? placed(g.balance) : QRect();
    case Region::none:
        break;
    }
    return {};
}

// An empty rectangle contains no point, so absent regions never match.
StudentPanelSummary::Region StudentPanelSummary::regionAt(const QPoint& pos) const
{
    for (Region r : {Region::message, Region::call, Region::attendance, Region::balance})
        if (regionRect(r).contains(pos)) return r;
    return Region::none;
}

void StudentPanelSummary::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Geometry g = geometryFor(width());
    // This is the bounding box of the area to repaint, so cards lying between two changed ones are
    // drawn as well.
    const QRect dirty = event->rect();
    auto due = [&](const QRect& card) { return placed(card).intersects(dirty); };
    if (due(g.profile)) paintProfile(p, placed(g.profile));
    if (content_.primary && due(g.primary)) paintParent(p, placed(g.primary), *content_.primary);
    if (content_.secondary && due(g.secondary)) paintParent(p, placed(g.secondary), *content_.secondary);
    if (due(g.attendance))
        paintTile(p, placed(g.attendance), Region::attendance, content_.attendanceCaption, school_icon::check,
                  content_.attendanceValue);
    if (content_.balanceCaption && due(g.balance))
        paintTile(p, placed(g.balance), Region::balance, *content_.balanceCaption, school_icon::wallet, content_.balanceValue);
    // A partial paint leaves out lines that are still on show, so only a whole one may judge which
    // are unused. Marks from partial paints count too, so a line that has since gone can last
    // until the next whole paint.
    if (!dirty.contains(rect())) return;
    // Lines a whole paint did not draw are gone from the panel.
    for (auto it = lines_.begin(); it != lines_.end();) {
        if (!it->used) {
            it = lines_.erase(it);
        } else {
            it->used = false;
            ++it;
        }
    }
}

void StudentPanelSummary::paintProfile(QPainter& p, const QRect& card) const
{
    drawCard(p, card);
    const QColor text = palette().color(QPalette::WindowText);
    // center() rounds down on an even size; the + 1 evens out the sides.
    const QRect avatar(card.center().x() - kAvatar / 2 + 1, card.top() + kPad, kAvatar, kAvatar);
    drawAvatar(p, avatar, content_.initials, content_.photo, avatar_, text);
    p.setPen(text);
    const QRect inner = card.adjusted(kPad, 0, -kPad, 0);
    drawLine(p, QRect(inner.left(), avatar.bottom() + 7, inner.width(), 24), &name_, content_.name, Qt::AlignHCenter);
    // The status, then the class, centred together.
    const int chipsTop = avatar.bottom() + 7 + 24 + 4;
    const QFontMetrics status(chip_), group(caption_);
    // A little room past the measured advance, which rounds down.
    const int statusWidth = status.horizontalAdvance(content_.status) + 4;
    // Both are chips padded 6 px each side, so 16 px apart keeps a gap between them.
    const int chipGap = 16;
    // The gap is counted only with a class, so a status alone stays centred.
    const int groupWidth = content_.group ? group.horizontalAdvance(*content_.group) + 4 + chipGap : 0;
    // With advances of 40 and 60 the widths are 44 and 80, 124 together. On a card 300 wide x is
    // 88, the status covers 88 to 131 and the class 148 to 211, with 88 px free on either side.
    const int width = std::min(inner.width(), statusWidth + groupWidth);
    int x = inner.center().x() - width / 2 + 1;
    // Cards span the width, so mirroring within the widget mirrors within the card.
    const QRect statusRect = placed(QRect(x, chipsTop, std::min(statusWidth, width), 16));
    // When room is short the class gives way first, down to zero width, where it is not drawn at
    // all. The status shrinks only when it alone is too wide.
    const QRect groupRect =
        placed(QRect(x + statusWidth + chipGap, chipsTop, std::max(0, width - statusWidth - chipGap), 16));
    if (content_.statusColour.isValid()) {
        // A chip in the status's hue, the text deepened to read on its wash.
        QColor wash = content_.statusColour;
        wash.setAlphaF(0.15f);
        p.setPen(Qt::NoPen);
        p.setBrush(wash);
        p.drawRoundedRect(QRectF(statusRect).adjusted(-6, -2, 6, 2), 8, 8);
        // The tone is picked against the wash as it looks over the base colour, not against the
        // half-transparent wash itself.
        p.setPen(readableTone(content_.statusColour, toneOver(wash, palette().color(QPalette::Base))));
    }
    drawLine(p, statusRect, &chip_, content_.status, Qt::AlignHCenter);
    // The status may have left its own colour in the pen.
    p.setPen(text);
    if (content_.group && groupRect.width() > 0) {
        // The class as a chip on a light wash of the primary colour.
        QColor wash = AppTheme::current().scheme.primary;
        wash.setAlphaF(0.12f);
        p.setPen(Qt::NoPen);
        p.setBrush(wash);
        p.drawRoundedRect(QRectF(groupRect).adjusted(-6, -2, 6, 2), 8, 8);
        p.setPen(text);
        drawLine(p, groupRect, &caption_, *content_.group, Qt::AlignHCenter);
    }
}

void StudentPanelSummary::paintParent(QPainter& p, const QRect& card, const Parent& parent) const
{
    drawCard(p, card);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QColor text = palette().color(QPalette::WindowText);
    const int avatarX = rtl ? card.right() - kPad - kAvatar + 1 : card.left() + kPad;
    drawAvatar(p, QRect(avatarX, card.center().y() - kAvatar / 2 + 1, kAvatar, kAvatar), parent.initial, {}, avatar_,
               text);
    // buttonRect expects an unmirrored card, yet this one is already placed. That works because
    // parent cards span the width and mirror onto themselves; a narrower card would need its
    // unplaced rectangle here.
    const QRect button = parent.button ? placed(buttonRect(card)) : QRect();
    const int start = kPad + kAvatar + kPad;
    const int end = parent.button ? kPad + kButton + kPad : kPad;
    // Only the left edge and the width are used. On a card 300 wide with a button, the text gets
    // 300 - 68 - 48 = 184 px.
    QRect lines(card.left() + (rtl ? end : start), card.top() + kPad, card.width() - start - end, 0);
    const int height = (parent.name.isEmpty() ? 0 : kNameLine) + (parent.phone.isEmpty() ? 0 : kPhoneLine) + kCaptionLine;
    int y = card.center().y() - height / 2 + 1;
    p.setPen(text);
    // An empty value draws nothing and does not move y, so the next line closes up.
    auto line = [&](const QString& value, const QFont* font, int lineHeight) {
        if (value.isEmpty()) return;
        drawLine(p, QRect(lines.left(), y, lines.width(), lineHeight), font, value);
        y += lineHeight;
    };
    line(parent.name, &parentName_, kNameLine);
    line(parent.phone.isEmpty() ? QString() : figureInLine(parent.phone, isRightToLeft()), &phone_, kPhoneLine);
    line(parent.caption, &caption_, kCaptionLine);
    if (!parent.button) return;
    const bool hover = hovered_ == (&parent == &*content_.primary ? Region::message : Region::call);
    p.setPen(QPen(QColor(0, 0, 0, 60), 1));
    p.setBrush(hover ? QColor(33, 150, 243, 30) : palette().color(QPalette::Button));
    p.drawRoundedRect(QRectF(button).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    const int icon = 18;
    p.drawPixmap(button.center().x() - icon / 2 + 1, button.center().y() - icon / 2 + 1,
                 MaterialIcons::cachedPixmap(parent.icon, text, icon));
}

// Draws the icon and caption above, the value and chevron below. Unlike paintProfile, it works out
// both directions itself from the placed card, since a half-width tile does not mirror onto
// itself.
void StudentPanelSummary::paintTile(QPainter& p, const QRect& card, Region region, const QString& caption,
                                    char16_t icon, const QString& value) const
{
    const QColor text = palette().color(QPalette::ButtonText);
    // Shown as pressed only while the pointer is still over the tile it went down on.
    const bool down = pressed_ == region && hovered_ == region;
    drawCard(p, card, down ? QColor(33, 150, 243, 45) : hovered_ == region ? QColor(33, 150, 243, 22)
                                                                             : palette().color(QPalette::Button));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int iconSize = 14;
    const QRect top(card.left() + kPad, card.top() + 12, card.width() - 2 * kPad, 18);
    const int iconX = rtl ? top.right() - iconSize + 1 : top.left();
    p.drawPixmap(iconX, top.center().y() - iconSize / 2 + 1, MaterialIcons::cachedPixmap(icon, text, iconSize));
    p.setPen(text);
    drawLine(p, top.adjusted(rtl ? 0 : iconSize + 4, 0, rtl ? -(iconSize + 4) : 0, 0), &tileCaption_, caption);
    // The chevron at the trailing end says the tile opens more.
    const int chevron = 18;
    // The caption row covers 12 to 29 from the card's top and this one 37 to 62, which leaves 7 px
    // of the tile's 70.
    const QRect valueLine(top.left(), top.bottom() + 8, top.width(), 26);
    const int chevronX = rtl ? valueLine.left() : valueLine.right() - chevron + 1;
    p.drawPixmap(chevronX, valueLine.center().y() - chevron / 2 + 1,
                 MaterialIcons::cachedPixmap(rtl ? 0xe5cb : 0xe5cc, palette().color(QPalette::PlaceholderText), chevron));
    // Keeps the chevron's width and 2 px free, so a long value is cut before it runs under the
    // chevron.
    drawLine(p, valueLine.adjusted(rtl ? chevron + 2 : 0, 0, rtl ? 0 : -(chevron + 2), 0), &tileValue_, value);
}

void StudentPanelSummary::mouseMoveEvent(QMouseEvent* event)
{
    const Region r = regionAt(event->position().toPoint());
    // Repaints only when the region changes, not on each move.
    if (r != hovered_) {
        hovered_ = r;
        setCursor(r == Region::none ? Qt::ArrowCursor : Qt::PointingHandCursor);
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void StudentPanelSummary::mousePressEvent(QMouseEvent* event)
{
    // Other buttons go on to the base class. A left press does not, which keeps the event accepted
    // here instead of passing it to the parent widget.
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressed_ = regionAt(event->position().toPoint());
    // A press can come with no move before it, so the hover is set here for the pressed look to
    // show.
    hovered_ = pressed_;
    update();
}

void StudentPanelSummary::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    // Cleared before the signal goes out, so a slot that runs for long does not leave the tile
    // looking pressed.
    const Region pressed = std::exchange(pressed_, Region::none);
    update();
    // A tap counts where it was pressed and released.
    if (pressed == Region::none || regionAt(event->position().toPoint()) != pressed) return;
    press(pressed);
}

void StudentPanelSummary::press(Region region)
{
    switch (region) {
    case Region::message: emit messageRequested(); break;
    case Region::call: emit callRequested(); break;
    case Region::attendance: emit attendanceRequested(); break;
    case Region::balance: emit balanceRequested(); break;
    case Region::none: break;
    }
}

// No move event follows once the pointer is outside, so the highlight and the cursor are reset
// here.
void StudentPanelSummary::leaveEvent(QEvent* event)
{
    hovered_ = Region::none;
    unsetCursor();
    update();
    QWidget::leaveEvent(event);
}

bool StudentPanelSummary::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const Region r = regionAt(help->pos());
        // regionAt gives message only when the primary parent exists and call only when the
        // secondary does, so both can be dereferenced.
        const Parent* parent = r == Region::message ? &*content_.primary : r == Region::call ? &*content_.secondary : nullptr;
        // The region's rectangle goes along so that the tip closes once the pointer leaves it.
        if (parent && !parent->buttonTip.isEmpty())
            QToolTip::showText(help->globalPos(), plainToolTip(parent->buttonTip), this, regionRect(r));
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void StudentPanelSummary::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) refreshFonts();
    // Cached lines carry the old font's glyphs or the old direction under keys that still match,
    // so they would be drawn as they were. A palette change needs only the repaint, as they hold
    // no colour.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange) lines_.clear();
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange ||
        event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}

}  // namespace orvo

#include "moc_student_panel_summary.cpp"
