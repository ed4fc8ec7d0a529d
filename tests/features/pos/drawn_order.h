// Whether an amount inside a line of right-to-left text is drawn as it is
// written: its first character ("$", "-") to the left of the rest, as a
// reader of either language expects "$2.30" or "-$2.30". After Arabic words
// the bidirectional algorithm may move the sign past the digits ("2.30$").
#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QTextLayout>
#include <QTextOption>

namespace orvo::test {

// The text must hold `amount`; the line is laid out right to left.
[[nodiscard]] inline bool drawnAsWritten(const QString &text,
                                         const QString &amount,
                                         const QFont &font = QFont()) {
  const qsizetype at = text.indexOf(amount);
  if (at < 0 || amount.size() < 2)
    return false;
  QTextLayout layout(text, font);
  QTextOption option;
  option.setTextDirection(Qt::RightToLeft);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setLineWidth(10000);
  layout.endLayout();
  // Each character's left edge, from the glyphs drawn for it alone.
  const auto leftOf = [&](qsizetype i) {
    const QList<QGlyphRun> runs = layout.glyphRuns(int(i), 1);
    return runs.isEmpty() ? qreal(-1) : runs.front().boundingRect().left();
  };
  for (qsizetype i = at + 1; i < at + amount.size(); ++i)
    if (leftOf(i) < 0 || leftOf(at) >= leftOf(i))
      return false;
  return true;
}

} // namespace orvo::test
