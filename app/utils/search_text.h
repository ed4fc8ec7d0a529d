// How the lists' search boxes compare a shown text with what was typed, and
// how a typed digit is read whatever keyboard typed it.
// Pure functions; any thread.
#pragma once

#include <QString>

namespace orvo {

// Whether `text` holds `query` as a person searching means it: letter case is
// ignored and, in Arabic, so are the written variants of one letter (the
// hamza forms of alef, alef maqsura for yeh, teh marbuta for heh), the vowel
// marks and the tatweel, which people type or leave out at will.
[[nodiscard]] bool searchTextContains(const QString& text, const QString& query);

// The ASCII digit `c` stands for: ASCII, Arabic-Indic and Extended
// Arabic-Indic (Persian keyboard) digits alike; a null QChar for anything else.
[[nodiscard]] QChar latinDigit(QChar c);

// A typed number as QString::toDouble reads it: every digit as its ASCII one
// and the Arabic decimal separator "٫" as a point, so an amount typed on an
// Arabic or Persian keyboard reads as the same amount.
[[nodiscard]] QString latinNumberText(QString text);

}  // namespace orvo
