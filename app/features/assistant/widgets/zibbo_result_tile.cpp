/*
 * Draws the rows of the answers list, gives them their heights and turns clicks into signals.
 * Sizing, painting, clicks and tooltips each look the answer up again by its row, which works only
 * when the index belongs to a ZibboResultModel directly; through a proxy the rows get no height
 * and stay blank. Rectangles are worked out left to right and mirrored as a last step for
 * right-to-left languages. The heights in sizeHint and the line offsets in the paint functions
 * depend on each other, so change them together.
 */
#include "app/features/assistant/widgets/zibbo_result_tile.h"
#include "app/features/assistant/widgets/zibbo_glyphs.h"

#include "app/features/assistant/widgets/zibbo_result_model.h"
#include "app/l10n/program_language.h"
#include "app/theme/app_fonts.h"
#include "app/widgets/enhanced_snack_bar.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QTextOption>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace orvo {
namespace {

// All in pixels except kMaxItems. Text starts kPad + kBox + kPad = 60 pixels into the tile.
constexpr int kPad = 12;
constexpr int kBox = 36;
constexpr int kHeaderHeight = 30;
constexpr int kItemHeight = 22;
constexpr int kMaxItems = 5;

struct TileColors {
    QColor primary;
    QColor text;
    QColor dim;
    QColor dimmer;
};

// Relative luminance as WCAG defines it, from 0 for black to 1 for white. The channels are made
// linear before they are weighted, which the contrast ratio in readableAccent relies on.
double luminance(const QColor& colour) {
    const auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

// The accent darkened on a light card, lightened on a dark one, until it
// reads on the card and on a highlighted tile (amber and purple did not).
QColor readableAccent(QColor accent, const QColor& ground) {
    const double back = luminance(ground);
    // At a luminance of 0.18 black and white stand out about equally, at roughly 4.6:1, so this
    // picks the direction with more contrast to gain.
    const bool darkGround = back < 0.18;
    // The step limit matters: a mid-tone ground cannot give 5.5:1 even against black or white, and
    // the loop would not end there. After twelve steps the colour is returned as it stands. On a
    // white ground the loop stops once the accent's luminance is about 0.14 or less, as 1.05 /
    // 0.19 is just over 5.5.
    for (int step = 0; step < 12; ++step) {
        const double ink = luminance(accent);
        if ((std::max(ink, back) + 0.05) / (std::min(ink, back) + 0.05) >= 5.5) break;
        accent = darkGround ? accent.lighter(115) : accent.darker(115);
    }
    return accent;
}

// The window's text colour, not the list's: the program's style sheet gives
// lists the table text colour, which does not read on the assistant's card.
// The dimmed lines stay at 4.5:1 on the card and on the highlight.
TileColors colorsOf(const QStyleOptionViewItem& option) {
    const QPalette& palette = option.widget ? option.widget->window()->palette() : option.palette;
    const QColor text = palette.color(QPalette::Text);
    // The dimmed colours are the text colour with some transparency, so they blend with the card
    // or the highlight beneath them instead of being fixed greys.
    QColor dim = text;
    dim.setAlphaF(0.92F);
    QColor dimmer = text;
    dimmer.setAlphaF(0.86F);
    return {readableAccent(palette.color(QPalette::Highlight), palette.color(QPalette::Window)), text, dim, dimmer};
}

QColor accentOf(const ZibboResult& result, const QPalette& palette) {
    // Amber stays for the one kind not tested below, the query answers. Whatever the kind, the
    // colour still passes through readableAccent, so the painted shade can differ from the one
    // named here.
    QColor accent(0xff, 0xb3, 0x00);
    if (std::holds_alternative<ZibboSearchResult>(result)) {
        accent = palette.color(QPalette::Highlight);
    } else if (std::holds_alternative<ZibboActionResult>(result)) {
        accent = palette.color(QPalette::Link).darker(110);
    } else if (std::holds_alternative<ZibboCalculationResult>(result)) {
        accent = QColor(0x7b, 0x5e, 0xa7);
    }
    return readableAccent(accent, palette.color(QPalette::Window));
}

// Bold is set either way, so a bold base font comes out regular unless bold is asked for.
QFont sized(const QFont& base, qreal factor, bool bold = false) {
    QFont font = AppFonts::scaled(base, factor);
    font.setBold(bold);
    return font;
}

// The icon box at the tile's leading edge, tinted with the accent colour.
void paintIconBox(QPainter* p, const QRect& box, const QString& icon, const QColor& accent, const QColor& ground) {
    QColor tint = accent;
    tint.setAlphaF(0.15F);
    p->setPen(Qt::NoPen);
    p->setBrush(tint);
    p->drawRoundedRect(box, 8, 8);
    p->setFont(ZibboGlyphs::font(20));
    // Read against the tinted box, not the card.
    const auto mix = [](double a, double b) { return a + (b - a) * 0.15; };
    // The opaque colour that the 15% tint gives over the ground; the 0.15 in mix has to match the
    // tint's alpha above. A ground channel of 1.0 under an accent channel of 0.2 gives 1.0 - 0.8 *
    // 0.15 = 0.88.
    const QColor box15 = QColor::fromRgbF(mix(ground.redF(), accent.redF()), mix(ground.greenF(), accent.greenF()),
                                          mix(ground.blueF(), accent.blueF()));
    p->setPen(readableAccent(accent, box15));
    // The icon is a name drawn as text in the glyph font set above, with "search" standing in for
    // an empty one.
    p->drawText(box, Qt::AlignCenter, icon.isEmpty() ? QStringLiteral("search") : icon);
}

// Draws one line of text cut with an ellipsis; returns nothing, moves nothing.
void paintLine(QPainter* p, const QRect& rect, const QString& text, const QFont& font, const QColor& color,
               Qt::Alignment align = Qt::AlignLeading | Qt::AlignVCenter) {
    p->setFont(font);
    p->setPen(color);
    const QString cut = QFontMetrics(font).elidedText(text, Qt::ElideRight, rect.width());
    // Placed by the language's direction, read in the text's own: "100 USD"
    // stays as written in Arabic.
    QTextOption option(QStyle::visualAlignment(p->layoutDirection(), align));
    // QTextOption wraps by default, which could push the last word onto a second line outside the
    // rectangle.
    option.setWrapMode(QTextOption::NoWrap);
    // visualAlignment marks its result as absolute, so a right-to-left text direction does not
    // flip the side a second time.
    option.setTextDirection(cut.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    p->drawText(QRectF(rect), cut, option);
}

// The text column's rectangle: after the icon box, before `trailing` pixels.
QRect textColumn(const QRect& tile, int trailing) {
    // A tile 300 pixels wide with 40 trailing leaves 300 - 60 - 52 = 188 for text.
    return tile.adjusted(kPad + kBox + kPad, 0, -(kPad + trailing), 0);
}

// Reflects r about the middle of `within`; only the horizontal position changes. QRect::right() is
// the last pixel inside, so no correction by one is needed: in a tile covering 0 to 299, a box at
// 12 with width 36 ends at 47 and moves to 299 - 47 = 252, again 12 pixels from the edge.
// Mirroring twice gives the first rectangle back.
QRect mirrored(const QRect& r, const QRect& within, Qt::LayoutDirection direction) {
    if (direction != Qt::RightToLeft) return r;
    return QRect(within.left() + within.right() - r.right(), r.top(), r.width(), r.height());
}

}  // namespace

QString ZibboResultTile::copyText(const CalculationResult& result) {
    // Only a currency result is copied with both sides, as in "100 USD = 92 EUR". Other types copy
    // the main value alone, even when the tile shows a second one.
    if (result.type == CalculationResultType::currency && result.secondaryValue) {
        return result.displayValue + QStringLiteral(" = ") + *result.secondaryValue;
    }
    return result.displayValue;
}

void ZibboResultTile::copyToClipboard(QWidget* context, const CalculationResult& result) {
    const QString text = copyText(result);
    QGuiApplication::clipboard()->setText(text);
    EnhancedSnackBar::showSuccess(context, inProgramLanguage("Copied: ", "تم النسخ: ") + text, {}, {},
                                  EnhancedSnackBar::Duration(2000));
}

// sizeHint and paintQueryTile both count through here, so a tile has room for exactly the items it
// draws.
int ZibboResultTile::shownItemCount(const QueryResult& result) {
    return std::min(kMaxItems, static_cast<int>(result.items.size()));
}

// The value takes its width first and the title gets the rest after the gap. In a row of 200 a
// value with an advance of 59 gets 60 pixels from offset 140, and the title gets 200 - 60 - 8 =
// 132. A value as wide as the row leaves the title a width of 0.
ZibboResultTile::ItemColumns ZibboResultTile::itemColumns(const QRect& row, const QString& value,
                                                         const QFont& valueFont) {
    constexpr int gap = 8;
    // One pixel over the advance: an exact fit is cut by the ellipsis on rounding.
    const int valueWidth = std::min(row.width(), QFontMetrics(valueFont).horizontalAdvance(value) + 1);
    const QRect valueRect(row.right() - valueWidth + 1, row.top(), valueWidth, row.height());
    const QRect titleRect(row.left(), row.top(), std::max(0, row.width() - valueWidth - gap), row.height());
    return {titleRect, valueRect};
}

// Painting, clicks and the tooltip share this rectangle, so what reacts is what is drawn. Pass the
// inset tile, not the full row. The result is already mirrored.
QRect ZibboResultTile::copyButtonRect(const QRect& tile, Qt::LayoutDirection direction) {
    const QRect leftToRight(tile.right() - kPad - 32, tile.center().y() - 16, 32, 32);
    return mirrored(leftToRight, tile, direction);
}

// The switch has no default, so compilers can warn when a new type has no icon; the return after
// it covers a value outside the enumerators.
QString ZibboResultTile::calculationIcon(CalculationResultType type) {
    switch (type) {
    case CalculationResultType::arithmetic: return QStringLiteral("calculate");
    case CalculationResultType::currency: return QStringLiteral("currency_exchange");
    case CalculationResultType::percentage: return QStringLiteral("percent");
    }
    return QStringLiteral("calculate");
}

QSize ZibboResultTile::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int width = option.rect.width();
    if (index.data(ZibboResultModel::isHeaderRole).toBool()) return {width, kHeaderHeight};
    const auto* model = qobject_cast<const ZibboResultModel*>(index.model());
    const ZibboResult* result = model ? model->resultOfRow(index.row()) : nullptr;
    // A model of another class ends here too, and its row collapses.
    if (result == nullptr) return {width, 0};
    if (const auto* calc = std::get_if<ZibboCalculationResult>(result)) {
        // The lines take 26 + 18 + 18 = 62 pixels with a second value and 44 without, which leaves
        // about the same margin in both cases.
        return {width, calc->calculation.secondaryValue ? 88 : 72};
    }
    if (const auto* query = std::get_if<ZibboQueryResult>(result)) {
        // In paintQueryTile the items start 64 pixels below the tile's top, itself 1 below the
        // row's. Three items give 72 + 66 = 138, and the last one ends at 65 + 66 = 131.
        return {width, 72 + kItemHeight * shownItemCount(query->queryResult)};
    }
    if (const auto* found = std::get_if<ZibboSearchResult>(result)) {
        return {width, found->searchResult.preview ? 68 : 56};
    }
    return {width, 56};
}

namespace {

void paintSearchTile(QPainter* p, const QRect& tile, const SearchResult& r, const TileColors& c,
                     const QFont& base, Qt::LayoutDirection dir) {
    // Keeps 24 pixels free: 20 for the chevron and 4 between it and the text.
    const int trailing = ZibboResultTile::showsChevron(r) ? 24 : 0;
    const QRect column = textColumn(tile, trailing);
    // A preview stays the dimmest line even without a subtitle above it.
    std::vector<std::pair<QString, QColor>> lines{{r.title, c.text}};
    if (r.subtitle) lines.emplace_back(*r.subtitle, c.dim);
    if (r.preview) lines.emplace_back(*r.preview, c.dimmer);
    const int lineHeight = 18;
    // Centres however many lines there are: three take 54 pixels and start 27 above the middle,
    // while a title alone starts 9 above it.
    int y = tile.center().y() - lineHeight * static_cast<int>(lines.size()) / 2;
    for (size_t i = 0; i < lines.size(); ++i, y += lineHeight) {
        const QRect line(column.left(), y, column.width(), lineHeight);
        paintLine(p, mirrored(line, tile, dir), lines[i].first, i == 0 ? sized(base, 1.0, true) : sized(base, 0.9),
                  lines[i].second);
    }
    if (trailing > 0) {
        const QFont glyphs = ZibboGlyphs::font(20);
        const QRect chevron(tile.right() - kPad - 20, tile.center().y() - 10, 20, 20);
        // Mirroring moves the rectangle but does not turn the glyph, so the name is swapped as
        // well to keep the chevron pointing outwards.
        paintLine(p, mirrored(chevron, tile, dir),
                  dir == Qt::RightToLeft ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right"), glyphs,
                  c.dim, Qt::AlignCenter);
    }
}

void paintActionTile(QPainter* p, const QRect& tile, const ZibboAction& a, const TileColors& c, const QFont& base,
                     Qt::LayoutDirection dir) {
    const QRect column = textColumn(tile, 0);
    // Two lines of 18 pixels meet at the tile's middle. An empty description keeps its place, so
    // the title does not move.
    const int top = tile.center().y() - 18;
    paintLine(p, mirrored(QRect(column.left(), top, column.width(), 18), tile, dir), a.title, sized(base, 1.0, true),
              c.text);
    paintLine(p, mirrored(QRect(column.left(), top + 18, column.width(), 18), tile, dir), a.description,
              sized(base, 0.9), c.dim);
}

void paintCalculationTile(QPainter* p, const QRect& tile, const CalculationResult& r, const TileColors& c,
                          const QFont& base, Qt::LayoutDirection dir) {
    const QRect column = textColumn(tile, 40);
    const int rows = r.secondaryValue ? 3 : 2;
    // The value's line is 26 high for its larger font and the others are 18. With a second value
    // the block is 62 high and starts 31 above the middle; without one it is 44 and starts 22
    // above.
    int y = tile.center().y() - (26 + 18 * (rows - 1)) / 2;
    paintLine(p, mirrored(QRect(column.left(), y, column.width(), 26), tile, dir), r.displayValue,
              sized(base, 1.5, true), c.text);
    y += 26;
    if (r.secondaryValue) {
        paintLine(p, mirrored(QRect(column.left(), y, column.width(), 18), tile, dir),
                  QStringLiteral("= ") + *r.secondaryValue, sized(base, 1.0, true), c.primary);
        y += 18;
    }
    paintLine(p, mirrored(QRect(column.left(), y, column.width(), 18), tile, dir), r.description, sized(base, 0.9),
              c.dim);
    // Not passed through mirrored(), since copyButtonRect has done that; a second pass would put
    // the glyph on the wrong side, away from the area that takes the click.
    paintLine(p, ZibboResultTile::copyButtonRect(tile, dir), QStringLiteral("content_copy"), ZibboGlyphs::font(18), c.dim,
              Qt::AlignCenter);
}

void paintQueryTile(QPainter* p, const QRect& tile, const QueryResult& r, const TileColors& c, const QFont& base,
                    Qt::LayoutDirection dir) {
    const QRect column = textColumn(tile, 0);
    // Laid out from the top, not centred, because the tile grows with its items. The 8 must match
    // boxTop in paint, or the title slips off the icon's row.
    int y = tile.top() + 8;
    // The title shares the icon box's row, centred on it.
    paintLine(p, mirrored(QRect(column.left(), y, column.width(), kBox), tile, dir), r.title, sized(base, 1.4, true),
              c.text);
    y += kBox - 2;
    paintLine(p, mirrored(QRect(column.left(), y, column.width(), 20), tile, dir), r.description, sized(base, 0.9),
              c.dim);
    y += 22;
    const int shown = ZibboResultTile::shownItemCount(r);
    for (int i = 0; i < shown; ++i, y += kItemHeight) {
        const QueryResultItem& item = r.items[static_cast<size_t>(i)];
        const QRect row(column.left(), y, column.width(), kItemHeight);
        // The same font measures and paints the value; measuring with the regular one would give
        // bold text too little room and cut it.
        const QFont valueFont = sized(base, 1.0, true);
        const auto [titleRect, valueRect] = ZibboResultTile::itemColumns(row, item.value, valueFont);
        paintLine(p, mirrored(titleRect, tile, dir), item.title, base, c.text);
        // Title and value are both mirrored about the tile, so they swap sides in a right-to-left
        // language, and the trailing alignment keeps the value against the outer edge.
        paintLine(p, mirrored(valueRect, tile, dir), item.value, valueFont, c.primary,
                  Qt::AlignTrailing | Qt::AlignVCenter);
    }
}

}  // namespace

void ZibboResultTile::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const TileColors colors = colorsOf(option);
    const Qt::LayoutDirection dir = option.direction;
    // The view draws its rows with one painter, so the font, pen and direction set here must not
    // carry over to the next row. Each return below therefore restores first.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setLayoutDirection(dir);  // leading and trailing follow the language
    if (index.data(ZibboResultModel::isHeaderRole).toBool()) {
        // The same padding on both sides, so this needs no mirroring; paintLine puts the title at
        // the right end.
        const QRect line = option.rect.adjusted(kPad, 6, -kPad, 0);
        paintLine(p, line, index.data(Qt::DisplayRole).toString(), sized(option.font, 0.8, true), colors.primary);
        p->restore();
        return;
    }
    const auto* model = qobject_cast<const ZibboResultModel*>(index.model());
    const ZibboResult* result = model ? model->resultOfRow(index.row()) : nullptr;
    if (result == nullptr) {
        p->restore();
        return;
    }
    // The click and tooltip handlers repeat this inset to find the copy button. Change it in all
    // three places or the button drifts away from its click area.
    const QRect tile = option.rect.adjusted(4, 1, -4, -1);
    QColor background = Qt::transparent;
    // The selection wins over the hover, so a selected tile looks the same with the pointer on it.
    if (index.data(ZibboResultModel::isSelectedRole).toBool()) {
        background = colors.primary;
        background.setAlphaF(0.09F);
    } else if (option.state & QStyle::State_MouseOver) {
        background = colors.text;
        background.setAlphaF(0.05F);
    }
    p->setPen(Qt::NoPen);
    p->setBrush(background);
    p->drawRoundedRect(tile, 8, 8);

    // A query tile keeps its icon beside the title at the top, as the items run on below; the
    // other kinds centre it.
    const int boxTop = std::holds_alternative<ZibboQueryResult>(*result) ? tile.top() + 8 : tile.center().y() - kBox / 2;
    const QRect box = mirrored(QRect(tile.left() + kPad, boxTop, kBox, kBox), tile, dir);
    const QPalette& windowPalette = option.widget ? option.widget->window()->palette() : option.palette;
    const QColor accent = accentOf(*result, windowPalette);
    const QColor ground = windowPalette.color(QPalette::Window);
    if (const auto* found = std::get_if<ZibboSearchResult>(result)) {
        paintIconBox(p, box, found->searchResult.icon, accent, ground);
        paintSearchTile(p, tile, found->searchResult, colors, option.font, dir);
    } else if (const auto* action = std::get_if<ZibboActionResult>(result)) {
        paintIconBox(p, box, action->action.icon, accent, ground);
        paintActionTile(p, tile, action->action, colors, option.font, dir);
    } else if (const auto* calc = std::get_if<ZibboCalculationResult>(result)) {
        paintIconBox(p, box, calculationIcon(calc->calculation.type), accent, ground);
        paintCalculationTile(p, tile, calc->calculation, colors, option.font, dir);
    } else if (const auto* query = std::get_if<ZibboQueryResult>(result)) {
        paintIconBox(p, box, QStringLiteral("lightbulb"), accent, ground);
        paintQueryTile(p, tile, query->queryResult, colors, option.font, dir);
    }
    p->restore();
}

bool ZibboResultTile::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) {
    // Acts on release alone. Returning false leaves the event to the view, as for other buttons
    // and for header rows, which have no answer.
    if (event->type() != QEvent::MouseButtonRelease) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const auto* results = qobject_cast<const ZibboResultModel*>(model);
    const ZibboResult* result = results ? results->resultOfRow(index.row()) : nullptr;
    if (mouse->button() != Qt::LeftButton || result == nullptr) return false;
    const auto* calc = std::get_if<ZibboCalculationResult>(result);
    // Tested before the tap, so that a click on the copy button copies without also opening the
    // answer.
    if (calc != nullptr && copyButtonRect(option.rect.adjusted(4, 1, -4, -1), option.direction)
                               .contains(mouse->position().toPoint())) {
        emit copyRequested(calc->calculation);
        return true;
    }
    // Sends the position among the answers, which is what resultAt and setSelectedIndex take, not
    // the row, which counts headers too.
    emit tapped(index.data(ZibboResultModel::flatIndexRole).toInt());
    return true;
}

bool ZibboResultTile::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                const QModelIndex& index) {
    const auto* results = qobject_cast<const ZibboResultModel*>(index.model());
    const ZibboResult* result = results ? results->resultOfRow(index.row()) : nullptr;
    if (result != nullptr && std::holds_alternative<ZibboCalculationResult>(*result) &&
        copyButtonRect(option.rect.adjusted(4, 1, -4, -1), option.direction).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), inProgramLanguage("Copy result", "نسخ النتيجة"), view);
        return true;
    }
    // Elsewhere the base class asks the model for Qt::ToolTipRole, for which ZibboResultModel
    // returns nothing, so no tip is shown.
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

}  // namespace orvo
