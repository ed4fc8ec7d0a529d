// A document's number inside a sentence (questions, notices, titles of every
// kind of document). In Arabic, "#" and the number kept together and read left
// to right, so that the bidirectional layout neither moves the "#" to the
// number's far side nor breaks "FF34-D001" across two lines; in English, the
// number kept whole.
#pragma once

#include <QChar>
#include <QString>

namespace orvo {

// A document's number as it stands in a sentence of either language: a word
// joiner after each hyphen keeps a wrapped line from breaking "FB0B-Q001"
// after "FB0B-" (a break the line breaker allows before a letter). The
// characters shown are the number's own.
[[nodiscard]] inline QString unbrokenDocumentNumber(const QString& number)
{
    QString whole = number;
    whole.replace(QLatin1Char('-'), QStringLiteral("-") + QChar(0x2060));
    return whole;
}

[[nodiscard]] inline QString arabicDocumentNumber(const QString& number)
{
    // Left-to-right marks either side: the "#" between two strong left-to-right
    // characters takes their direction.
    return QChar(0x200E) + QStringLiteral("#") + unbrokenDocumentNumber(number) + QChar(0x200E);
}

}  // namespace orvo
