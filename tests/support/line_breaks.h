// Whether a wrapped sentence ends a line right after a given character: how
// the tests see a document number split at its hyphen.
#pragma once

#include <QApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <QTextLayout>
#include <QTextOption>

namespace orvo::test {

[[nodiscard]] inline bool endsALineAfter(const QString& sentence, int at, double width, Qt::LayoutDirection direction)
{
    QTextLayout layout(sentence, QApplication::font());
    QTextOption option;
    option.setTextDirection(direction);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) line.setLineWidth(width);
    layout.endLayout();
    for (int i = 0; i < layout.lineCount(); ++i) {
        const int end = layout.lineAt(i).textStart() + layout.lineAt(i).textLength();
        if (end == at || end == at + 1) return true;
    }
    return false;
}

// An English sentence given just the room for itself up to and with the
// number's hyphen: does a line end there?
[[nodiscard]] inline bool breaksEnglishNumberAtHyphen(const QString& sentence, const QString& numberHead)
{
    const int afterDash = int(sentence.indexOf(numberHead)) + int(numberHead.size());
    const double width = QFontMetricsF(QApplication::font()).horizontalAdvance(sentence.left(afterDash)) + 2;
    return endsALineAfter(sentence, afterDash, width, Qt::LeftToRight);
}

}  // namespace orvo::test
