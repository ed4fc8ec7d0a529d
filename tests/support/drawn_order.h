// Where the characters of a line of right-to-left text are drawn, and
// whether an amount inside it is drawn as it is written: its first character
// ("$", "-") to the left of the rest, as a reader of either language expects
// "$2.30" or "-$2.30". After Arabic words the bidirectional algorithm may move
// the sign past the digits ("2.30$").
#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QTextLayout>
#include <QTextOption>

#include <vector>

namespace orvo::test {

// Each character's left edge, from the glyphs drawn for it alone, with the
// line laid out right to left as an Arabic card draws it; -1 for a character
// drawn by no glyph of its own.
[[nodiscard]] inline std::vector<qreal> leftEdgesRightToLeft(const QString& text, const QFont& font = QFont())
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(10000);
    layout.endLayout();
    std::vector<qreal> edges;
    edges.reserve(size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QList<QGlyphRun> runs = layout.glyphRuns(int(i), 1);
        edges.push_back(runs.isEmpty() ? qreal(-1) : runs.front().boundingRect().left());
    }
    return edges;
}

// The text must hold `amount`.
[[nodiscard]] inline bool drawnAsWritten(const QString& text, const QString& amount, const QFont& font = QFont())
{
    const qsizetype at = text.indexOf(amount);
    if (at < 0 || amount.size() < 2) return false;
    const std::vector<qreal> left = leftEdgesRightToLeft(text, font);
    for (qsizetype i = at + 1; i < at + amount.size(); ++i)
        if (left[size_t(i)] < 0 || left[size_t(at)] >= left[size_t(i)]) return false;
    return true;
}

}  // namespace orvo::test
