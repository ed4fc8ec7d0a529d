/*
 * Turns the stored reactions JSON into chips with fixed rectangles, then paints and hit tests from
 * those same rectangles. The constructor calls parse(), measures each chip, breaks the chips into
 * lines and places the lines; nothing is laid out again later. The two font helpers serve both
 * measuring and painting, so the text fits the room reserved for it.
 */
#include "app/features/chat/widgets/reactions_row.h"

#include "app/features/chat/widgets/emoji_font.h"

#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include <algorithm>

namespace orvo {

namespace {

QFont chipEmojiFont() { return EmojiFont::font(14); }

QFont countFont()
{
    QFont f;
    f.setPixelSize(11);
    f.setWeight(QFont::Medium);
    return f;
}

}  // namespace

ReactionList ReactionsRow::parse(const QString& reactions)
{
    if (reactions.isEmpty() || reactions == QLatin1String("{}")) return {};
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(reactions.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return {};
    // QJsonObject sorts its keys; the stored order is the text's.
    ReactionList out;
    const QJsonObject object = doc.object();
    const QByteArray raw = reactions.toUtf8();
    std::vector<std::pair<qsizetype, QString>> order;
    for (auto it = object.begin(); it != object.end(); ++it) {
        // One malformed value discards the whole result rather than just its key; the user check
        // below does the same.
        if (!it.value().isArray()) return {};
        // Writes the key as a one-element JSON array and strips the brackets, which leaves it
        // quoted and escaped as JSON has it. In {"b":["u1"],"a":["u2"]} the quoted keys are found
        // at 1 and 12, so b stays first although the object iterates a first.
        const QByteArray quoted = QJsonDocument(QJsonArray{it.key()}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
        qsizetype at = raw.indexOf(quoted);
        // The text may escape the key differently from Qt, so the bare key is tried next. If that
        // fails too, -1 sorts it to the front.
        if (at < 0) at = raw.indexOf(it.key().toUtf8());
        order.emplace_back(at, it.key());
    }
    std::sort(order.begin(), order.end());
    for (const auto& [at, key] : order) {
        QStringList users;
        for (const QJsonValue& v : object.value(key).toArray()) {
            if (!v.isString()) return {};
            users << v.toString();
        }
        out.emplace_back(key, users);
    }
    return out;
}

ReactionsRow::ReactionsRow(const QString& reactions, const QString& currentUserId, double left, double right,
                           bool alignRight)
{
    const QFontMetricsF emoji(chipEmojiFont());
    const QFontMetricsF count(countFont());
    std::vector<std::vector<ReactionChip>> lines(1);
    double lineWidth = 0;
    const double room = std::max(0.0, right - left);
    for (const auto& [key, users] : parse(reactions)) {
        if (users.isEmpty()) continue;
        ReactionChip chip;
        chip.emoji = key;
        chip.count = int(users.size());
        chip.mine = !currentUserId.isEmpty() && users.contains(currentUserId);
        // 6 of padding on each side, and 3 between emoji and count. paint() draws at the matching
        // offsets 6 and 9 plus the emoji's width; change them together.
        double w = 12 + emoji.horizontalAdvance(key);
        if (chip.count > 1) w += 3 + count.horizontalAdvance(QString::number(chip.count));
        chip.rect = QRectF(0, 0, w, chipHeight);
        const double needed = lineWidth == 0 ? w : lineWidth + spacing + w;
        // With 100 of room and chips 40 wide, two take 84 and the third would need 128, so it
        // wraps. A chip wider than the room still gets a line to itself, as an empty line never
        // wraps.
        if (needed > room && lineWidth > 0) {
            lines.emplace_back();
            lineWidth = w;
        } else {
            lineWidth = needed;
        }
        lines.back().push_back(chip);
    }
    if (lines.front().empty()) return;
    double y = 0;
    for (auto& line : lines) {
        // Starts one spacing short because the loop adds one per chip: two chips of 40 give 84,
        // and with right at 300 the line starts at 216.
        double total = -spacing;
        for (const auto& c : line) total += c.rect.width() + spacing;
        double x = alignRight ? right - total : left;
        for (auto& c : line) {
            c.rect.moveTo(x, y);
            x += c.rect.width() + spacing;
            chips_.push_back(c);
        }
        y += chipHeight + spacing;
    }
    height_ = y - spacing;
}

// Takes a point in the row's coordinates, without the origin that paint() adds. The pointer aims
// into chips_ and lasts only as long as this row is unchanged; a gap between chips gives null.
const ReactionChip* ReactionsRow::chipAt(QPointF at) const
{
    for (const ReactionChip& c : chips_) {
        if (c.rect.contains(at)) return &c;
    }
    return nullptr;
}

void ReactionsRow::paint(QPainter& painter, QPointF origin, const QColor& fill, const QColor& text,
                         const QColor& frame) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const ReactionChip& c : chips_) {
        const QRectF r = c.rect.translated(origin);
        QColor edge = text;
        edge.setAlphaF(0.15);
        painter.setPen(c.mine ? QPen(frame, 1.5) : QPen(edge, 1));
        painter.setBrush(fill);
        // The inset is half of the thicker 1.5 pen, so the frame stays within the chip's
        // rectangle.
        painter.drawRoundedRect(r.adjusted(0.75, 0.75, -0.75, -0.75), chipHeight / 2, chipHeight / 2);
        painter.setPen(text);
        painter.setFont(chipEmojiFont());
        const double emojiWidth = QFontMetricsF(chipEmojiFont()).horizontalAdvance(c.emoji);
        painter.drawText(QRectF(r.left() + 6, r.top(), emojiWidth, r.height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::AlignAbsolute, c.emoji);
        if (c.count > 1) {
            QColor secondary = text;
            secondary.setAlphaF(0.7);
            painter.setPen(secondary);
            painter.setFont(countFont());
            painter.drawText(QRectF(r.left() + 9 + emojiWidth, r.top(), r.width(), r.height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::AlignAbsolute,
                             QString::number(c.count));
        }
    }
    painter.restore();
}

}  // namespace orvo
