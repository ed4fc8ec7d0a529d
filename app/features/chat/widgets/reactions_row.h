// The chips under a bubble that carries reactions: one per emoji with at
// least one reactor, the count beside it when more than one reacted, a frame
// around the chips that include the signed-in user. Laid out once with the
// row, so painting and hit testing agree. A tap on a chip the user alone
// chose takes the reaction back; any other opens the reactors sheet. UI thread.
#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

class QPainter;

namespace orvo {

// Emoji in stored order with their reactors; empty lists kept (the row skips them).
using ReactionList = std::vector<std::pair<QString, QStringList>>;

struct ReactionChip {
    QString emoji;
    int count = 0;
    bool mine = false;
    QRectF rect;  // in the row's coordinates
};

enum class ReactionTap { takeBack, openSheet };

class ReactionsRow {
public:
    static constexpr double spacing = 4;
    static constexpr double chipHeight = 24;
    static constexpr double overlap = 4;  // the row rises over the bubble's lower edge

    // "{}", empty, or anything but an object of string arrays: none.
    [[nodiscard]] static ReactionList parse(const QString& reactions);

    ReactionsRow() = default;
    // Lays out the chips within [left, right], wrapping, against the right
    // edge (`alignRight`) or the left.
    ReactionsRow(const QString& reactions, const QString& currentUserId, double left, double right, bool alignRight);

    [[nodiscard]] bool isEmpty() const { return chips_.empty(); }
    [[nodiscard]] double height() const { return height_; }
    [[nodiscard]] const std::vector<ReactionChip>& chips() const { return chips_; }
    [[nodiscard]] const ReactionChip* chipAt(QPointF at) const;
    [[nodiscard]] static ReactionTap tapOf(const ReactionChip& chip)
    {
        return chip.mine && chip.count == 1 ? ReactionTap::takeBack : ReactionTap::openSheet;
    }
    void paint(QPainter& painter, QPointF origin, const QColor& fill, const QColor& text, const QColor& frame) const;

private:
    std::vector<ReactionChip> chips_;
    double height_ = 0;
};

}  // namespace orvo
